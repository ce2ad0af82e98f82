#include "jobs/job_client.h"

#include <new>

#include "data/general_settings.h"
#include "data/host.h"
#include "data/record_factory.h"
#include "data/record_xml.h"
#include "data/server_user.h"
#include "foundation/ip_text.h"
#include "foundation/text.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "net/socket_data.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

namespace {

constexpr const char* kNotifyCalls = "notifycalls";
constexpr const char* kVersion = "version";
constexpr const char* kStamp = "stamp";
constexpr const char* kUseTapi = "flagusetapi";

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;
constexpr std::int32_t kDataRequestSubtype = 2;

std::string VersionText(std::uint32_t version) { return std::to_string(version); }

// The client job a message carries; null for any other message.
CVyIMSGJobDataClient* ClientJobOf(const CVyMessage* message) {
    if (message == nullptr || message->GetDataType() != K_VYJBDT_TP_CLIENT) {
        return nullptr;
    }
    CVyIMSGJobData* job = VyJobOfMessage(message);
    return job != nullptr ? dynamic_cast<CVyIMSGJobDataClient*>(job) : nullptr;
}

bool IsEnding(std::int32_t state) {
    return state == K_VYJOBSTATE_SHUTDOWN || state == K_VYJOBSTATE_CLEANUP || state == K_VYJOBSTATE_ENDED;
}

}  // namespace

CVyIMSGJobDataClient::CVyIMSGJobDataClient() : CVyIMSGJobDataAccount(K_VYJBDT_TP_CLIENT) {}

CVyIMSGJobDataClient::~CVyIMSGJobDataClient() = default;

std::uint32_t CVyIMSGJobDataClient::ParseVersion(const std::string& text) {
    std::uint32_t version = 0;
    return VyJobReadDecimal(text, version) ? version : 0;
}

bool CVyIMSGJobDataClient::CopyFrom(const CVyIMSGJobData& source) {
    const auto* client = dynamic_cast<const CVyIMSGJobDataClient*>(&source);
    if (client == nullptr || source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyBaseFrom(source);
    m_notifyCalls = client->m_notifyCalls;
    m_useTapi = client->m_useTapi;
    m_version = client->m_version;
    m_stamp = client->m_stamp;
    m_peerJobId = client->m_peerJobId;
    return true;
}

// ---- XML.

VyResult CVyIMSGJobDataClient::WriteToXML(CVyXMLData* parent) {
    CVyXMLData* node = nullptr;
    const VyResult result = VyJobBeginNode(*this, Document(), parent, K_VYJOBCLIENT_ELEMENT, node);
    if (node == nullptr) {
        return result;
    }
    VyResult written = VyJobWriteFields(Document(), node, {{kNotifyCalls, m_notifyCalls ? "yes" : "no"}});
    if (VySucceeded(written)) {
        written = VyJobWritePeerFields(Document(), node, *this);
    }
    if (VyFailed(written)) {
        return written;
    }
    // The stamp is read but never written.
    return VyJobWriteFields(Document(), node,
                            {{kVersion, m_version}, {kStamp, std::string()}, {kUseTapi, m_useTapi ? "TRUE" : "FALSE"}});
}

VyResult CVyIMSGJobDataClient::ReadFromXML(const CVyXMLDataList& nodes) {
    const CVyXMLData* node = VyJobFindNode(nodes, K_VYJOBCLIENT_ELEMENT);
    if (node == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) {
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr || child->GetKind() != K_VYXML_ELEMENT) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        std::string value;
        child->GetDecodedContent(value);
        const std::string& name = child->GetName();
        if (name == kNotifyCalls) {
            m_notifyCalls = VyToLowerCopy(value) == "yes";
        } else if (VyJobReadPeerField(name, value, *this, result)) {
            continue;
        } else if (name == kVersion) {
            m_version = value;
        } else if (name == kStamp) {
            m_stamp = value;
        } else if (name == kUseTapi) {
            m_useTapi = VyTrimCopy(value) == "TRUE";
        }
    }
    return result;
}

// ---- connecting side.

VyResult CVyIMSGJobDataClient::StateMachineClient() {
    SetWaiting(false);
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ClientPending();
        case K_VYJOBSTATE_WAITFORDATA:
            return ClientWaitForConnection();
        case K_VYJOBSTATE_INITIATE:
            return ClientInitiate();
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return ClientWaitForConfirmation();
        case K_VYJOBSTATE_RUN:
            return ClientRun();
        case K_VYJOBSTATE_SHUTDOWN:
            return ClientShutdown();
        case K_VYJOBSTATE_CLEANUP:
            if (GetJobTable() != nullptr) {
                GetJobTable()->ResetSignal(K_VYSIGNAL_LOGGEDON);
            }
            CleanUp();
            SetState(K_VYJOBSTATE_ENDED);
            return K_VYRES_OK;
        default:
            return K_VYRES_BADSTATE;
    }
}

void CVyIMSGJobDataClient::EndNotConnected() {
    PostStatusText(K_VYSTATUS_SERVER_NOTCONNECTED);
    SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
}

VyResult CVyIMSGJobDataClient::ClientPending() {
    m_version = VersionText(K_VYJOBCLIENT_VERSION);
    DetachCarryingMessage();
    m_connection.reset(new (std::nothrow) CVySocketData());
    if (m_connection == nullptr) {
        EndNotConnected();
        return K_VYRES_NOMEMORY;
    }
    m_connection->SetRequest(ServerHost(), ServerEndpoint().GetPort(), std::string(), K_VYJOB_PEER_SEND_MS);
    m_connection->SetOperation(K_VYSOCKOP_CONNECT);
    if (GetJobTable() != nullptr) {
        GetJobTable()->SetSignal(K_VYSIGNAL_CONNECTREQUESTED);
    }
    TimerSet1().SetTimeout(K_VYJOB_TIMER_REPLY, K_VYJOBCLIENT_CONNECT_TIMEOUT_S, 0);
    SetStates(K_VYJOBSTATE_WAITFORDATA, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::ClientWaitForConnection() {
    CVyData* record = nullptr;
    if (GetSubState() == K_VYJOBSUBSTATE_UNSPECIFIED && m_connection != nullptr) {
        record = VySocketDataAsData(m_connection.release());
    }
    CVyMessagePtr reply;
    const VyResult result = RequestData(reply, K_VYMSG_CODE_UNSPECIFIED, K_VYTHREAD_CONMGR_ID, 0, record,
                                        K_VYDT_CONMGR_SOCKETDATA, kInfoSubtype);
    if (VyFailed(result)) {
        EndNotConnected();
        return result;
    }
    if (reply == nullptr) {
        return K_VYRES_OK;
    }
    if (reply->GetCode() != K_VYMSG_CODE_SUCCEEDED || reply->GetData() == nullptr) {
        EndNotConnected();
        return K_VYRES_OK;
    }
    m_connection = VyTakeSocketData(reply.get());
    // The connection manager answers with the connection's local port in the record's remote end.
    ClientEndpoint().SetPort(m_connection->GetRemotePort());
    SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::ClientInitiate() {
    EnsureTimer(K_VYJOB_TIMER_ALIVE, K_VYJOB_TIMER_ALIVE_S);
    TimerSet1().SetTimeout(K_VYJOB_TIMER_REPLY, K_VYJOB_TIMER_REPLY_DEFAULT_S, 0);
    SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED, 0, GetJobId());
    const VyResult result = SendToPeer();
    if (VyFailed(result)) {
        EndNotConnected();
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return K_VYRES_OK;
}

CVyIMSGJobDataClient* CVyIMSGJobDataClient::FindServerAnswer() {
    bool withoutJob = false;
    CVyIMSGJobData* answer = FindQueuedJob(
        K_VYJBDT_TP_CLIENT, [this](const CVyIMSGJobData& job) { return IsFromServer(job); }, withoutJob);
    return withoutJob ? this : dynamic_cast<CVyIMSGJobDataClient*>(answer);
}

VyResult CVyIMSGJobDataClient::ClientWaitForConfirmation() {
    bool statusPosted = false;
    CVyIMSGJobDataClient* answer = FindServerAnswer();
    if (answer == this) {
        // A message of the type without a client job.
        SetState(K_VYJOBSTATE_CLEANUP);
    } else if (answer != nullptr) {
        if (answer->GetMessageType() != K_VYMSG_KIND_CONFIRMATION) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else if (answer->GetAttribute() == K_VYMSG_CODE_ACCEPTED) {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            SetIdTarget(answer->GetIdSource());
            m_useTapi = answer->m_useTapi;
            if (ParseVersion(answer->m_version) < K_VYJOBCLIENT_LOWEST_VERSION) {
                PostStatusText(K_VYSTATUS_SERVER_TOO_OLD);
                SetState(K_VYJOBSTATE_SHUTDOWN);
            } else {
                PostFollowUpJobs();
                PostStatusText(K_VYSTATUS_EMPTY);
                TimerSet1().Start(K_VYJOB_TIMER_ALIVE);
                if (GetJobTable() != nullptr) {
                    GetJobTable()->SetSignal(K_VYSIGNAL_LOGGEDON);
                }
                SetWaiting(true);
                SetState(K_VYJOBSTATE_RUN);
            }
        } else {
            PostStatusText(K_VYSTATUS_SERVER_REFUSED);
            statusPosted = true;
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSTATE_CLEANUP);
    if (GetState() == K_VYJOBSTATE_CLEANUP && !statusPosted) {
        PostStatusText(K_VYSTATUS_SERVER_NOTCONNECTED);
    }
    return K_VYRES_OK;
}

void CVyIMSGJobDataClient::PostFollowUpJobs() {
    CVyMessagePtr sync = VyNewMessageWithData(K_VYJBDT_TP_SYNCHRONIZE);
    if (sync != nullptr) {
        CVyIMSGJobData* job = VyJobOf(sync->GetData());
        job->ServerEndpoint() = ServerEndpoint();
        job->ClientEndpoint() = ClientEndpoint();
        job->SetLoginName(GetLoginName());
        sync->SetKindCommand(K_VYMSG_KIND_INFO, kInfoSubtype, kSecondWord);
        sync->SetReferences(0, 0, 0);
        Post(std::move(sync), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    }
    const std::int32_t listenType = m_useTapi ? K_VYJBDT_TP_TAPI_LISTEN : K_VYJBDT_TP_LISTEN2;
    CVyMessagePtr listen = VyNewMessageWithData(listenType);
    if (listen != nullptr) {
        CVyIMSGJobData* job = VyJobOf(listen->GetData());
        job->ServerEndpoint() = ServerEndpoint();
        job->ClientEndpoint() = ClientEndpoint();
        job->SetConnectionMode(GetConnectionMode());
        job->SetOwnerThread(GetOwnerThread(), GetOwnerId());
        listen->SetKindCommand(K_VYMSG_KIND_REQUEST, kInfoSubtype, kSecondWord);
        Post(std::move(listen), K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    }
}

VyResult CVyIMSGJobDataClient::ClientRun() {
    VyResult result = K_VYRES_OK;
    CVyIMSGJobDataClient* answer = FindServerAnswer();
    if (answer == this) {
        SetState(K_VYJOBSTATE_CLEANUP);
    } else if (answer != nullptr) {
        const std::int32_t kind = answer->GetMessageType();
        const std::int32_t attribute = answer->GetAttribute();
        if ((kind == K_VYMSG_KIND_REQUEST || kind == K_VYMSG_KIND_INFO) && attribute == K_VYMSG_CODE_ENDED) {
            if (kind == K_VYMSG_KIND_REQUEST) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
                result = SendToPeer();
            }
            SetState(K_VYJOBSTATE_CLEANUP);
        } else if (kind == K_VYMSG_KIND_CONFIRMATION) {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            if (attribute == K_VYMSG_CODE_ALIVE) {
                TimerSet1().Start(K_VYJOB_TIMER_ALIVE);
            } else {
                SetState(K_VYJOBSTATE_CLEANUP);
            }
        } else {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    MessageQueue().ReleaseAll();
    VyKeepFirstFailure(result, KeepAlive([this] { return SendToPeer(); }));
    if (GetState() == K_VYJOBSTATE_CLEANUP) {
        PostStatusText(K_VYSTATUS_SERVER_NOTCONNECTED);
    }
    return result;
}

void CVyIMSGJobDataClient::ShutDownTapiListenJobs() {
    const CVyJobMap* jobs = GetJobTable() != nullptr ? GetJobTable()->GetJobsOfType(K_VYJBDT_TP_TAPI_LISTEN) : nullptr;
    if (jobs == nullptr) {
        return;
    }
    for (const auto& [id, job] : *jobs) {
        if (!IsEnding(job->GetState())) {
            job->SetState(K_VYJOBSTATE_SHUTDOWN);
        }
    }
}

VyResult CVyIMSGJobDataClient::ClientShutdown() {
    CVyIMSGJobDataHandler* table = GetJobTable();
    if (table != nullptr) {
        table->ResetSignal(K_VYSIGNAL_LOGGEDON);
    }
    VyResult result = K_VYRES_OK;
    const std::int32_t previous = GetPreviousState();
    if (previous == K_VYJOBSTATE_RUN || previous == K_VYJOBSTATE_WAITFORCONFIRMATION) {
        if (previous == K_VYJOBSTATE_RUN && m_useTapi) {
            ShutDownTapiListenJobs();
        }
        if (table != nullptr && table->TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0) != 0) {
            SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
            result = SendToPeer();
        }
    }
    if (previous != K_VYJOBSTATE_WAITFORCONFIRMATION) {
        PostStatusText(K_VYSTATUS_SERVER_NOTCONNECTED);
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    return result;
}

// ---- serving side.

VyResult CVyIMSGJobDataClient::StateMachineServer() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ServerPending();
        case K_VYJOBSTATE_WAITFORDATAGENERAL:
            return ServerWaitForGeneral();
        case K_VYJOBSTATE_WAITFORDATACOMPUTER:
            return ServerWaitForComputer();
        case K_VYJOBSTATE_WAITFORDATAUSER:
            return ServerWaitForUser();
        case K_VYJOBSTATE_RUN:
            return ServerRun();
        case K_VYJOBSTATE_WAITFORDATAUSER_2:
            return ServerWaitForLogOff();
        case K_VYJOBSTATE_SHUTDOWN:
            return ServerShutdown();
        case K_VYJOBSTATE_TIMEDOUT:
            return ServerTimedOut();
        case K_VYJOBSTATE_CLEANUP:
            ServerCleanup();
            return K_VYRES_OK;
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataClient::SendToClient() {
    const std::uint32_t idTarget = GetIdTarget();
    const std::uint32_t idSource = GetIdSource();
    SetIds(m_peerJobId, GetJobId());
    const VyResult result = SendToPeer();
    SetIds(idTarget, idSource);
    return result;
}

VyResult CVyIMSGJobDataClient::Answer(std::int32_t code) {
    if (GetMessageType() != K_VYMSG_KIND_REQUEST) {
        return K_VYRES_OK;
    }
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, code);
    return SendToClient();
}

void CVyIMSGJobDataClient::Refuse() {
    Answer(K_VYMSG_CODE_REFUSED);
    SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
}

bool CVyIMSGJobDataClient::IsFromClient(const CVyIMSGJobData& job) const {
    return job.GetPeerAddress() == GetPeerAddress() && job.GetIdSource() == m_peerJobId;
}

VyResult CVyIMSGJobDataClient::RequestLockedUser() {
    return RequestUser(K_VYMSG_CODE_LOCK, NotifyFlag(), GetPeerReference());
}

VyResult CVyIMSGJobDataClient::ServerPending() {
    const std::uint32_t clientVersion = ParseVersion(m_version);
    m_version = VersionText(K_VYJOBCLIENT_VERSION);
    DetachCarryingMessage();
    m_peerJobId = GetIdSource();
    SetWaiting(false);
    CVyIMSGJobDataHandler* table = GetJobTable();
    if (table == nullptr || table->WaitForSignal(0) == 0) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return K_VYRES_OK;
    }
    EnsureTimer(K_VYJOB_TIMER_ALIVEWATCH, K_VYJOB_TIMER_ALIVEWATCH_S);
    EnsureTimer(K_VYJOB_TIMER_LOCKRETRY, K_VYJOB_TIMER_LOCKRETRY_S);
    const std::string login = GetLoginName();
    FillLocalIdentity();
    SetLoginName(login);
    if (clientVersion < K_VYJOBCLIENT_LOWEST_VERSION) {
        Refuse();
        return K_VYRES_OK;
    }
    SetStates(K_VYJOBSTATE_WAITFORDATAGENERAL, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::ServerWaitForGeneral() {
    CVyMessagePtr reply;
    VyResult result = RequestData(reply, K_VYMSG_CODE_UNSPECIFIED, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                  K_VYDT_TP_DTHDLR_DATAGENERAL, kDataRequestSubtype);
    if (VySucceeded(result) && reply != nullptr) {
        if (reply->GetCode() == K_VYMSG_CODE_DATA_FOUND && reply->GetData() != nullptr) {
            m_useTapi = VyRecordAs<CVyDataGeneral>(reply->GetData())->GetUseTapi();
            if (VyFailed(RequestComputer())) {
                result = K_VYRES_FAIL;
            } else {
                SetWaiting(true);
                TimerSet1().Start(K_VYJOB_TIMER_REPLY);
                SetStates(K_VYJOBSTATE_WAITFORDATACOMPUTER, K_VYJOBSUBSTATE_UNSPECIFIED);
            }
        } else {
            result = K_VYJOBCLIENT_RES_NODATA;
        }
    }
    if (VyFailed(result)) {
        Refuse();
        return result;
    }
    return GetState() == K_VYJOBSTATE_WAITFORDATACOMPUTER ? ServerWaitForComputer() : K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::ServerWaitForComputer() {
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    if (queue.GetCount() == 0) {
        SetWaiting(true);
    } else if (const CVyMessage* answer = queue.FindByDataType(K_VYDT_TP_DTHDLR_DATACOMPUTER, false)) {
        if (answer->GetCode() != K_VYMSG_CODE_DATA_FOUND) {
            result = K_VYRES_FAIL;
        } else if (answer->GetData() == nullptr) {
            result = K_VYRES_POINTER;
        } else {
            std::unique_ptr<CVyData> copy;
            answer->GetData()->Clone(copy);
            m_computer.reset(static_cast<CVyDataComputer*>(copy.release()));
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            if (m_computer != nullptr && m_computer->GetAcceptAllUsers() != 0) {
                Answer(K_VYMSG_CODE_ACCEPTED);
                SetIds(GetIdSource(), GetIdTarget());
                TimerSet1().Start(K_VYJOB_TIMER_ALIVEWATCH);
                SetStates(K_VYJOBSTATE_RUN, K_VYJOBSUBSTATE_UNSPECIFIED);
            } else if (VySucceeded(result = RequestLockedUser())) {
                SetWaiting(true);
                TimerSet1().Start(K_VYJOB_TIMER_REPLY);
                SetState(K_VYJOBSTATE_WAITFORDATAUSER);
            }
        }
    } else {
        SetWaiting(true);
    }
    queue.ReleaseAll();
    if (VyFailed(result) ||
        (GetState() == K_VYJOBSTATE_WAITFORDATACOMPUTER && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0)) {
        Refuse();
    }
    return result;
}

VyResult CVyIMSGJobDataClient::ServerWaitForUser() {
    const bool refuse = WaitForLockedUser(
        K_VYJOBSTATE_WAITFORDATAUSER, NotifyFlag(),
        [this](CVyDataServerUser& user) {
            m_notifyCalls = user.GetNotifyCalls() != 0;
            const std::uint32_t address = GetPeerAddress();
            const std::uint32_t port = ClientEndpoint().GetPort();
            const bool loggedOn = VyIdentListHasAddress(user.LoggedOnIdents(), address, port, true);
            if (loggedOn || !VyIdentListHasAddress(user.ComputerIdents(), address, 0, false)) {
                return false;
            }
            std::unique_ptr<CVyData> copy;
            user.Clone(copy);
            m_user.reset(static_cast<CVyDataServerUser*>(copy.release()));
            Answer(K_VYMSG_CODE_ACCEPTED);
            SetIds(GetIdSource(), GetIdTarget());
            // The record goes back with this log-on in it.
            CVyComputerIdent* added = nullptr;
            user.LoggedOnIdents().Add(added, ClientEndpoint().GetName(), address, port);
            TimerSet1().Start(K_VYJOB_TIMER_ALIVEWATCH);
            SetState(K_VYJOBSTATE_RUN);
            return true;
        },
        nullptr);
    if (refuse) {
        Refuse();
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::RequestLogOff() {
    return RequestUserAndWait(NotifyFlag(), K_VYJOBSTATE_WAITFORDATAUSER_2);
}

VyResult CVyIMSGJobDataClient::ServerRun() {
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    if (queue.GetCount() == 0) {
        SetWaiting(true);
    }
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more && GetState() == K_VYJOBSTATE_RUN; more = queue.Next(message)) {
        CVyIMSGJobDataClient* job = ClientJobOf(message);
        if (job != nullptr && !IsFromClient(*job)) {
            // Only the logged-on client speaks for its log-on.
            CVyMessage::ReleaseMessage(queue.RemoveAtPosition());
            continue;
        }
        const std::int32_t kind = job != nullptr ? job->GetMessageType() : -1;
        const std::int32_t attribute = job != nullptr ? job->GetAttribute() : -1;
        if (kind == K_VYMSG_KIND_REQUEST && attribute == K_VYMSG_CODE_ALIVE) {
            SetIds(GetJobId(), job->GetIdSource());
            m_peerJobId = job->GetIdSource();
            SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ALIVE);
            VyKeepFirstFailure(result, SendToClient());
            TimerSet1().Start(K_VYJOB_TIMER_ALIVEWATCH);
            CVyMessage::ReleaseMessage(queue.RemoveAtPosition());
        } else if ((kind == K_VYMSG_KIND_REQUEST || kind == K_VYMSG_KIND_INFO) && attribute == K_VYMSG_CODE_ENDED) {
            CVyMessage::ReleaseMessage(queue.RemoveAtPosition());
            VyKeepFirstFailure(result, RequestLogOff());
            if (kind == K_VYMSG_KIND_REQUEST) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
                VyKeepFirstFailure(result, SendToClient());
            }
        } else {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        }
    }
    if (GetState() != K_VYJOBSTATE_RUN) {
        queue.ReleaseAll();
    } else if (TimerSet1().HasExpired(K_VYJOB_TIMER_ALIVEWATCH) != 0) {
        SetState(K_VYJOBSTATE_TIMEDOUT);
    }
    return result;
}

VyResult CVyIMSGJobDataClient::ServerWaitForLogOff() {
    WaitForLogOffRecord(NotifyFlag(), [this](CVyDataServerUser& user) {
        VyIdentListRemoveAddress(user.LoggedOnIdents(), GetPeerAddress(), ClientEndpoint().GetPort());
    });
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient::ServerShutdown() {
    if (GetPreviousState() != K_VYJOBSTATE_RUN) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return K_VYRES_OK;
    }
    VyResult result = RequestLogOff();
    SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
    VyKeepFirstFailure(result, SendToClient());
    return result;
}

VyResult CVyIMSGJobDataClient::ServerTimedOut() {
    if (GetPreviousState() != K_VYJOBSTATE_RUN) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return K_VYRES_OK;
    }
    return RequestLogOff();
}

void CVyIMSGJobDataClient::StopSecondListenJob() {
    const CVyJobMap* jobs = GetJobTable() != nullptr ? GetJobTable()->GetJobsOfType(K_VYJBDT_TP_LISTEN2) : nullptr;
    if (jobs == nullptr) {
        return;
    }
    for (const auto& [id, job] : *jobs) {
        if (job->GetPeerAddress() == GetPeerAddress() && job->ClientEndpoint().GetPort() == ClientEndpoint().GetPort()) {
            if (!IsEnding(job->GetState())) {
                job->SetState(K_VYJOBSTATE_SHUTDOWN);
            }
            return;
        }
    }
}

void CVyIMSGJobDataClient::ServerCleanup() {
    if (!m_useTapi) {
        StopSecondListenJob();
    }
    CleanUp();
    m_computer.reset();
    m_user.reset();
    SetState(K_VYJOBSTATE_ENDED);
}
