#include "jobs/job_client2.h"

#include "data/host.h"
#include "data/record_factory.h"
#include "data/record_xml.h"
#include "data/server_user.h"
#include "foundation/ip_text.h"
#include "foundation/text.h"
#include "jobs/job_client.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

namespace {

constexpr const char* kNotifyCalls = "notifycalls";
constexpr const char* kLoginName = "loginname";
constexpr const char* kHostName = "hostname";
constexpr const char* kHostIp = "hostip";
constexpr const char* kPortNumber = "portnumber";
constexpr int kElementCount = 5;

constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;

CVyIMSGJobDataClient2* Client2JobOf(const CVyMessage* message) {
    CVyIMSGJobData* job = message != nullptr && message->GetDataType() == K_VYJBDT_TP_CLIENT2
                              ? VyJobOfMessage(message)
                              : nullptr;
    return job != nullptr ? dynamic_cast<CVyIMSGJobDataClient2*>(job) : nullptr;
}

}  // namespace

CVyIMSGJobDataClient2::CVyIMSGJobDataClient2() : CVyIMSGJobDataAccount(K_VYJBDT_TP_CLIENT2) {}

bool CVyIMSGJobDataClient2::CopyFrom(const CVyIMSGJobData& source) {
    const auto* client = dynamic_cast<const CVyIMSGJobDataClient2*>(&source);
    if (client == nullptr || source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyBaseFrom(source);
    m_notifyCalls = client->m_notifyCalls;
    return true;
}

// ---- XML.

VyResult CVyIMSGJobDataClient2::WriteToXML(CVyXMLData* parent) {
    CVyXMLData* node = nullptr;
    const VyResult result = VyJobBeginNode(*this, Document(), parent, K_VYJOBCLIENT_ELEMENT, node);
    if (node == nullptr) {
        return result;
    }
    const CVyComputerIdent& client = ClientEndpoint();
    return VyJobWriteFields(Document(), node,
                            {{kNotifyCalls, GetNotifyCallsText()},
                             {kLoginName, GetLoginName()},
                             {kHostName, client.GetName()},
                             {kHostIp, client.GetAddressText()},
                             {kPortNumber, std::to_string(client.GetPort())}});
}

VyResult CVyIMSGJobDataClient2::ReadFromXML(const CVyXMLDataList& nodes) {
    const CVyXMLData* node = VyJobFindNode(nodes, K_VYJOBCLIENT_ELEMENT);
    if (node == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) {
        return K_VYRES_FAIL;
    }
    // Each of the five counts once: a repeated element does not stand in for a missing one.
    const char* const names[kElementCount] = {kNotifyCalls, kLoginName, kHostName, kHostIp, kPortNumber};
    bool seen[kElementCount] = {};
    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr || child->GetKind() != K_VYXML_ELEMENT) {
            continue;
        }
        std::string value;
        child->GetDecodedContent(value);
        const std::string& name = child->GetName();
        if (name == kNotifyCalls) {
            m_notifyCalls = VyToLowerCopy(value) == "yes" ? 1 : 0;
        } else if (!VyJobReadPeerField(name, value, *this, result)) {
            continue;
        }
        for (int i = 0; i < kElementCount; ++i) {
            seen[i] = seen[i] || name == names[i];
        }
    }
    for (bool there : seen) {
        if (!there) {
            return K_VYRES_FAIL;
        }
    }
    return result;
}

// ---- sending.

VyResult CVyIMSGJobDataClient2::DirectSend() {
    std::string host;
    std::uint32_t port = 0;
    switch (GetConnectionMode()) {
        case K_VYJOBMODE_SERVER: {
            CVyIPv4Address peer;
            peer.SetAddress(GetPeerAddress());
            host = GetPeerAddress() != 0 ? peer.GetText() : ClientEndpoint().GetName();
            port = ClientEndpoint().GetPort();
            break;
        }
        case K_VYJOBMODE_CLIENT:
            host = ServerEndpoint().GetAddressText();
            port = ServerEndpoint().GetPort();
            break;
        case K_VYJOBMODE_UNSET:
        case K_VYJOBMODE_STANDALONE:
            return K_VYRES_NOMODE;
        default:
            return K_VYRES_BADSTATE;
    }
    const bool swap = GetMessageType() == K_VYMSG_KIND_CONFIRMATION;
    const std::uint32_t idTarget = GetIdTarget();
    const std::uint32_t idSource = GetIdSource();
    if (swap) {
        SetIds(idSource, idTarget);
    }
    VyResult result = SerializeToText();
    if (swap) {
        SetIds(idTarget, idSource);
    }
    if (VySucceeded(result)) {
        result = SendDirect(host, port);
    }
    return result;
}

bool CVyIMSGJobDataClient2::IsFromPeer(const CVyIMSGJobDataClient2& job) const {
    if (GetConnectionMode() == K_VYJOBMODE_SERVER) {
        return job.GetIdSource() == GetIdSource() && job.GetPeerAddress() == GetPeerAddress();
    }
    return job.GetIdSource() == GetIdTarget() && IsFromServer(job);
}

CVyIMSGJobDataClient2* CVyIMSGJobDataClient2::FindPeerJob() {
    bool withoutJob = false;
    CVyIMSGJobData* job = FindQueuedJob(
        K_VYJBDT_TP_CLIENT2,
        [this](const CVyIMSGJobData& candidate) {
            return IsFromPeer(static_cast<const CVyIMSGJobDataClient2&>(candidate));
        },
        withoutJob);
    return withoutJob ? this : dynamic_cast<CVyIMSGJobDataClient2*>(job);
}

// ---- client machine.

VyResult CVyIMSGJobDataClient2::StateMachineClient() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ClientPending();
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
            return StepEnding();
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataClient2::ClientPending() {
    EnsureTimer(K_VYJOB_TIMER_ALIVE, K_VYJOB_TIMER_ALIVE_S);
    SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED, 0, GetJobId());
    const VyResult result = DirectSend();
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetState(VyFailed(result) ? K_VYJOBSTATE_CLEANUP : K_VYJOBSTATE_WAITFORCONFIRMATION);
    return result;
}

VyResult CVyIMSGJobDataClient2::ClientWaitForConfirmation() {
    VyResult result = K_VYRES_OK;
    bool withoutJob = false;
    const CVyIMSGJobData* reply = FindQueuedJob(
        K_VYJBDT_TP_CLIENT2, [this](const CVyIMSGJobData& job) { return IsFromServer(job); }, withoutJob);
    if (withoutJob || reply != nullptr) {
        const bool accepted = reply != nullptr && reply->GetMessageType() == K_VYMSG_KIND_CONFIRMATION &&
                              reply->GetAttribute() == K_VYMSG_CODE_ACCEPTED;
        if (!accepted) {
            SetState(K_VYJOBSTATE_CLEANUP);
        } else {
            CVyMessagePtr notice =
                NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_TP_DTHDLR_DATAUSER, kInfoSubtype, kSecondWord, 0, 0, 0);
            if (notice == nullptr) {
                result = K_VYRES_NOMEMORY;
                SetState(K_VYJOBSTATE_CLEANUP);
            } else {
                Post(std::move(notice), K_VYTHREAD_DATA_SERVER_ID);
                TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
                SetIdTarget(reply->GetIdSource());
                TimerSet1().Start(K_VYJOB_TIMER_ALIVE);
                if (GetJobTable() != nullptr) {
                    GetJobTable()->SetSignal(K_VYSIGNAL_LOGGEDON);
                }
                SetState(K_VYJOBSTATE_RUN);
            }
        }
    }
    EndReplyWait(K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSTATE_CLEANUP);
    return result;
}

VyResult CVyIMSGJobDataClient2::ClientRun() {
    VyResult result = K_VYRES_OK;
    CVyIMSGJobDataClient2* peer = FindPeerJob();
    if (peer == this) {
        SetState(K_VYJOBSTATE_CLEANUP);
    } else if (peer != nullptr) {
        const std::int32_t kind = peer->GetMessageType();
        const std::int32_t attribute = peer->GetAttribute();
        if (kind == K_VYMSG_KIND_REQUEST && attribute == K_VYMSG_CODE_ENDED) {
            SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
            result = DirectSend();
            SetState(K_VYJOBSTATE_CLEANUP);
        } else if (kind == K_VYMSG_KIND_CONFIRMATION && attribute == K_VYMSG_CODE_ALIVE) {
            TimerSet1().Start(K_VYJOB_TIMER_ALIVE);
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        } else {
            if (kind == K_VYMSG_KIND_CONFIRMATION) {
                TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            }
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    }
    MessageQueue().ReleaseAll();
    VyKeepFirstFailure(result, KeepAlive([this] { return DirectSend(); }));
    return result;
}

VyResult CVyIMSGJobDataClient2::ClientShutdown() {
    CVyIMSGJobDataHandler* table = GetJobTable();
    VyResult result = K_VYRES_OK;
    if (table != nullptr) {
        table->ResetSignal(K_VYSIGNAL_LOGGEDON);
        if (GetPreviousState() == K_VYJOBSTATE_RUN && table->TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0) != 0) {
            SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
            result = DirectSend();
        }
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    return result;
}

// ---- server machine.

VyResult CVyIMSGJobDataClient2::StateMachineServer() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ServerPending();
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
        case K_VYJOBSTATE_CLEANUP:
            return StepEnding();
        default:
            return K_VYRES_BADSTATE;
    }
}

VyResult CVyIMSGJobDataClient2::Answer(std::int32_t code) {
    if (GetMessageType() != K_VYMSG_KIND_REQUEST) {
        return K_VYRES_OK;
    }
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, code);
    return DirectSend();
}

void CVyIMSGJobDataClient2::Refuse() {
    Answer(K_VYMSG_CODE_REFUSED);
    SetState(K_VYJOBSTATE_CLEANUP);
}

void CVyIMSGJobDataClient2::EnterRun() {
    // The alive watch runs from the acceptance on, so that a client that never sends an
    // alive request is ended too.
    TimerSet1().Start(K_VYJOB_TIMER_ALIVEWATCH);
    SetState(K_VYJOBSTATE_RUN);
}

VyResult CVyIMSGJobDataClient2::RequestLockedUser() {
    return RequestUser(K_VYMSG_CODE_LOCK, NotifyFlag(), GetPeerReference());
}

VyResult CVyIMSGJobDataClient2::ServerPending() {
    EnsureTimer(K_VYJOB_TIMER_ALIVEWATCH, K_VYJOB_TIMER_ALIVEWATCH_S);
    EnsureTimer(K_VYJOB_TIMER_LOCKRETRY, K_VYJOB_TIMER_LOCKRETRY_S);
    const VyResult result = RequestComputer();
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetState(K_VYJOBSTATE_WAITFORDATACOMPUTER);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient2::ServerWaitForComputer() {
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    const CVyMessage* answer = queue.FindByDataType(K_VYDT_TP_DTHDLR_DATACOMPUTER, false);
    if (queue.GetCount() == 0) {
        SetWaiting(true);
    } else if (answer != nullptr && answer->GetCode() == K_VYMSG_CODE_DATA_FOUND && answer->GetData() != nullptr) {
        if (VyRecordAs<CVyDataComputer>(answer->GetData())->GetAcceptAllUsers() != 0) {
            result = Answer(K_VYMSG_CODE_ACCEPTED);
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            EnterRun();
        } else if (VyFailed(result = RequestLockedUser())) {
            Refuse();
        } else {
            SetWaiting(true);
            TimerSet1().Start(K_VYJOB_TIMER_REPLY);
            SetState(K_VYJOBSTATE_WAITFORDATAUSER);
        }
    } else {
        // Unknown computer or a stray message: the client hears of it at once.
        Refuse();
    }
    queue.ReleaseAll();
    if (GetState() == K_VYJOBSTATE_WAITFORDATACOMPUTER && TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        SetState(K_VYJOBSTATE_CLEANUP);
    }
    return result;
}

VyResult CVyIMSGJobDataClient2::ServerWaitForUser() {
    const bool refuse = WaitForLockedUser(
        K_VYJOBSTATE_WAITFORDATAUSER, NotifyFlag(),
        [this](const CVyDataServerUser& user) {
            return user.GetLoginName() == GetLoginName() &&
                   VyIdentListHasAddress(user.ComputerIdents(), GetPeerAddress(), 0, false);
        },
        [this] {
            Answer(K_VYMSG_CODE_ACCEPTED);
            EnterRun();
        });
    if (refuse) {
        Refuse();
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient2::RequestLogOff() {
    return RequestUserAndWait(NotifyFlag(), K_VYJOBSTATE_WAITFORDATAUSER_2);
}

VyResult CVyIMSGJobDataClient2::ServerRun() {
    VyResult result = K_VYRES_OK;
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more && GetState() == K_VYJOBSTATE_RUN; more = queue.Next(message)) {
        const CVyIMSGJobDataClient2* job = Client2JobOf(message);
        if (job != nullptr && !IsFromPeer(*job)) {
            continue;  // not this registration's client: ignored
        }
        const std::int32_t kind = job != nullptr ? job->GetMessageType() : -1;
        const std::int32_t attribute = job != nullptr ? job->GetAttribute() : -1;
        if ((kind == K_VYMSG_KIND_REQUEST || kind == K_VYMSG_KIND_INFO) && attribute == K_VYMSG_CODE_ENDED) {
            VyKeepFirstFailure(result, RequestLogOff());
            if (kind == K_VYMSG_KIND_REQUEST) {
                SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED);
                VyKeepFirstFailure(result, DirectSend());
            }
        } else if (kind == K_VYMSG_KIND_REQUEST && attribute == K_VYMSG_CODE_ALIVE) {
            SetIds(GetJobId(), job->GetIdSource());
            SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ALIVE);
            VyKeepFirstFailure(result, DirectSend());
            TimerSet1().Start(K_VYJOB_TIMER_ALIVEWATCH);
        } else {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        }
    }
    queue.ReleaseAll();
    if (GetState() == K_VYJOBSTATE_RUN && TimerSet1().HasExpired(K_VYJOB_TIMER_ALIVEWATCH) != 0) {
        SetState(K_VYJOBSTATE_SHUTDOWN);
    }
    return result;
}

VyResult CVyIMSGJobDataClient2::ServerWaitForLogOff() {
    WaitForLogOffRecord(NotifyFlag(), nullptr);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataClient2::ServerShutdown() {
    if (GetPreviousState() != K_VYJOBSTATE_RUN) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return K_VYRES_OK;
    }
    VyResult result = RequestLogOff();
    SetIds(GetIdSource(), GetIdTarget());
    SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
    VyKeepFirstFailure(result, DirectSend());
    return result;
}
