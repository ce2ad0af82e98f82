#include "capi/job_capi_server.h"

#include "capi/capi_job.h"
#include "capi/capi_record_types.h"
#include "capi/capi_server_job.h"
#include "data/record_factory.h"
#include "data/record_xml.h"
#include "jobs/job_peers.h"
#include "jobs/job_records.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "threads/message.h"
#include "threads/thread_ids.h"
#include "xml/document.h"

namespace {

constexpr const char* kFields[] = {"loginname", "hostname", "hostip", "portnumber"};

CVyIMSGJobDataCAPIServer* CapiServerJobOf(const CVyMessage& message) {
    CVyIMSGJobData* job = VyJobOfMessage(&message);
    return job != nullptr && job->GetJobType() == K_VYJBDT_TP_CAPISERVER ? static_cast<CVyIMSGJobDataCAPIServer*>(job)
                                                                           : nullptr;
}

std::int32_t CodeOf(const CVyMessage& message) {
    const CVyIMSGJobData* carried = VyJobOfMessage(&message);
    return carried != nullptr ? carried->GetAttribute() : message.GetCode();
}

}  // namespace

// ---- registry

VyResult CVyCAPIApplicationRegistry::Register(std::uint32_t applicationId, CVyIMSGJobDataCAPIServer* job) {
    if (applicationId == 0 || job == nullptr) return K_VYRES_POINTER;
    return m_jobs.emplace(applicationId, job).second ? K_VYRES_OK : K_VYRES_DUPLICATE;
}

void CVyCAPIApplicationRegistry::Unregister(std::uint32_t applicationId) {
    m_jobs.erase(applicationId);
}

CVyIMSGJobDataCAPIServer* CVyCAPIApplicationRegistry::Find(std::uint32_t applicationId) const {
    const auto found = m_jobs.find(applicationId);
    return found == m_jobs.end() ? nullptr : found->second;
}

// ---- job

CVyIMSGJobDataCAPIServer::CVyIMSGJobDataCAPIServer() : CVyIMSGJobData(K_VYJBDT_TP_CAPISERVER) {
    TimerSet1().CreateTimer(K_VYJOB_TIMER_REPLY, K_VYJOBCAPI_TIMER_SECONDS, 0);
}

CVyIMSGJobDataCAPIServer::~CVyIMSGJobDataCAPIServer() {
    if (GetConnectionMode() == K_VYJOBMODE_SERVER) {
        m_pending.DeleteAll();
    } else {
        HandBackAll();
    }
    if (m_ownsCurrent) {
        delete m_current;
    } else if (m_current != nullptr) {
        GiveUpCurrent();
    }
}

bool CVyIMSGJobDataCAPIServer::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != K_VYJBDT_TP_CAPISERVER) return false;
    const auto& other = static_cast<const CVyIMSGJobDataCAPIServer&>(source);
    CopyIdentityFrom(other);
    SetMessageTypeAndAttribute(other.GetMessageType(), other.GetAttribute());
    // A copy without a record of its own makes none.
    if (other.m_current != nullptr) {
        if (m_current == nullptr) {
            m_current = new CVyCAPIFuncData();
            m_ownsCurrent = true;
        }
        m_current->CopyFrom(*other.m_current);
    }
    m_capiPeer = other.m_capiPeer;
    return true;
}

VyResult CVyIMSGJobDataCAPIServer::WriteToXML(CVyXMLData* parent) {
    if (IsXMLWritingSuppressed()) return K_VYRES_OK;
    if (parent == nullptr) return K_VYRES_POINTER;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, &Document(), parent, K_VYJOBCAPI_ELEMENT, nullptr);
    if (VyFailed(result)) return result;
    const CVyComputerIdent& client = ClientEndpoint();
    result = VyDataAddField(Document(), node, kFields[0], GetLoginName());
    VyKeepFirstFailure(result, VyDataAddField(Document(), node, kFields[1], client.GetName()));
    VyKeepFirstFailure(result, VyDataAddField(Document(), node, kFields[2], client.GetAddressText()));
    VyKeepFirstFailure(result, VyDataAddField(Document(), node, kFields[3], std::to_string(client.GetPort())));
    if (m_current != nullptr) VyKeepFirstFailure(result, m_current->WriteToXML(&Document(), node));
    return result;
}

VyResult CVyIMSGJobDataCAPIServer::ReadFromXML(const CVyXMLDataList& nodes) {
    const CVyXMLData* node = nullptr;
    for (const CVyXMLData* candidate : nodes) {
        if (candidate != nullptr && candidate->GetName() == K_VYJOBCAPI_ELEMENT) {
            node = candidate;
            break;
        }
    }
    if (node == nullptr) return K_VYRES_NOTFOUND;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return K_VYRES_FAIL;
    std::size_t count = 0;
    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) continue;
        const std::string& name = child->GetName();
        std::string value;
        if (name == K_CAPIFUNCDATA_ELEMENT) {
            if (m_current == nullptr) {
                m_current = new (std::nothrow) CVyCAPIFuncData();
                if (m_current == nullptr) return K_VYRES_NOMEMORY;
                m_ownsCurrent = true;
            }
            VyKeepFirstFailure(result, m_current->ReadFromXML(node));
            continue;
        }
        child->GetDecodedContent(value);
        if (name == kFields[0]) {
            SetLoginName(value);
        } else if (name == kFields[1]) {
            ClientEndpoint().SetName(value);
        } else if (name == kFields[2]) {
            AddClientAddress(value);
        } else if (name == kFields[3]) {
            std::uint32_t port = 0;
            if (VyFailed(VyJobReadPort(value, port))) return K_VYRES_FAIL;
            ClientEndpoint().SetPort(port);
        } else {
            continue;
        }
        ++count;
    }
    if (count != 4) return K_VYRES_FAIL;
    return result;
}

VyResult CVyIMSGJobDataCAPIServer::SendRecord(CVyCAPIFuncData* record, std::int32_t messageType,
                                              std::int32_t attribute) {
    CVyCAPIFuncData* const kept = m_current;
    const bool keptOwned = m_ownsCurrent;
    m_current = record;
    m_ownsCurrent = false;
    SetMessageTypeAndAttribute(messageType, attribute);
    const VyResult result = SendToPeer();
    m_current = kept;
    m_ownsCurrent = keptOwned;
    return result;
}

void CVyIMSGJobDataCAPIServer::DropCurrent() {
    if (m_ownsCurrent) delete m_current;
    m_current = nullptr;
    m_ownsCurrent = false;
}

// ---- client side

void CVyIMSGJobDataCAPIServer::GiveUpCurrent() {
    CVyCAPIFuncData* record = m_current;
    m_current = nullptr;
    if (record == nullptr) return;
    record->Abort();
    record->SetFlagReturn(1);
    if (m_ownsCurrent) {
        delete record;
    } else {
        record->SignalAnswer();
    }
    m_ownsCurrent = false;
}

void CVyIMSGJobDataCAPIServer::HandBack(std::uint32_t id, bool abort) {
    std::unique_ptr<CVyCAPIFuncData> record = m_pending.TakeOut(id);
    if (record == nullptr) return;
    if (abort) record->Abort();
    record->SetFlagReturn(1);
    // From the signal on the record is its waiter's.
    record.release()->SignalAnswer();
}

void CVyIMSGJobDataCAPIServer::HandBackAll() {
    for (std::uint32_t id : m_pending.GetIds()) HandBack(id, true);
}

VyResult CVyIMSGJobDataCAPIServer::StateMachineClient() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING: return ClientPending();
        case K_VYJOBSTATE_WAITFORCONFIRMATION: return ClientWaitForConfirmation();
        case K_VYJOBSTATE_RUN: return ClientRun();
        case K_VYJOBSTATE_SHUTDOWN: return ClientShutdown();
        case K_VYJOBSTATE_CLEANUP:
            DetachCarryingMessage();
            MessageQueue().ReleaseAll();
            SetState(K_VYJOBSTATE_ENDED);
            return GetLastResult();
        default: return SetLastResult(K_VYRES_BADSTATE);
    }
}

VyResult CVyIMSGJobDataCAPIServer::ClientPending() {
    CVyIMSGJobData* client = GetJobTable() != nullptr ? GetJobTable()->GetFirstJob(K_VYJBDT_TP_CLIENT) : nullptr;
    if (m_current == nullptr || m_registry == nullptr || client == nullptr) {
        GiveUpCurrent();
        SetState(K_VYJOBSTATE_CLEANUP);
        return SetLastResult(K_VYRES_POINTER);
    }
    ClientEndpoint() = client->ClientEndpoint();
    ServerEndpoint() = client->ServerEndpoint();
    SetLoginName(client->GetLoginName());
    SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED, 0, GetJobId());
    if (SetLastResult(SendToPeer()) != K_VYRES_OK) {
        GiveUpCurrent();
        SetState(K_VYJOBSTATE_CLEANUP);
        return GetLastResult();
    }
    SetWaiting(true);
    if (m_current->GetType() != K_CAPIFUNC_WAIT_FOR_SIGNAL) m_current->StartAnswerTimer();
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBCAPI_TIMER_SECONDS, 0);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return GetLastResult();
}

VyResult CVyIMSGJobDataCAPIServer::ClientWaitForConfirmation() {
    CVyMessage* reply = MessageQueue().FindByDataType(K_VYJBDT_TP_CAPISERVER, false);
    if (reply == nullptr) {
        SetWaiting(true);
        if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) {
            GiveUpCurrent();
            SetState(K_VYJOBSTATE_CLEANUP);
        }
        return GetLastResult();
    }
    const CVyIMSGJobDataCAPIServer* answer = CapiServerJobOf(*reply);
    std::int32_t next = K_VYJOBSTATE_CLEANUP;
    if (answer != nullptr && answer->GetMessageType() == K_VYMSG_KIND_CONFIRMATION && m_current != nullptr) {
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        SetIdTarget(answer->GetIdSource());
        if (answer->m_current != nullptr) {
            answer->m_current->CopyAnswerInto(*m_current);
            m_applicationId = m_current->GetApplicationId();
            CVyCAPIFuncData* record = m_current;
            m_current = nullptr;
            record->SignalAnswer();
            if (answer->GetAttribute() == K_VYMSG_CODE_ACCEPTED && m_applicationId != 0) {
                // An id the registry refuses has another job already: this one ends.
                next = m_registry->Register(m_applicationId, this) == K_VYRES_OK ? K_VYJOBSTATE_RUN
                                                                                  : K_VYJOBSTATE_SHUTDOWN;
                if (next == K_VYJOBSTATE_SHUTDOWN) m_applicationId = 0;
            }
        } else {
            GiveUpCurrent();
        }
    } else {
        GiveUpCurrent();
    }
    MessageQueue().ReleaseAll();
    SetState(next);
    return GetLastResult();
}

void CVyIMSGJobDataCAPIServer::NewLocalOperation(CVyMessage& message) {
    CVyCAPIFuncData* raw = VyRecordAs<CVyCAPIFuncData>(message.GetData());
    // The caller keeps the record and waits on it; the message gives it up.
    message.SetData(nullptr);
    if (raw == nullptr) return;
    std::unique_ptr<CVyCAPIFuncData> record(raw);
    const std::uint32_t id = raw->GetId();
    if (m_pending.Add(record) != K_VYRES_OK) {
        raw->Abort();
        raw->SetFlagReturn(1);
        record.release()->SignalAnswer();
        return;
    }
    if (SendRecord(raw, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_UNSPECIFIED) != K_VYRES_OK) {
        HandBack(id, true);
        return;
    }
    if (raw->GetType() != K_CAPIFUNC_WAIT_FOR_SIGNAL) raw->StartAnswerTimer();
}

VyResult CVyIMSGJobDataCAPIServer::ClientRun() {
    std::int32_t next = K_VYJOBSTATE_RUN;
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) {
        if (message->GetDataType() == K_VYJBDT_TP_CAPISERVER) {
            const CVyIMSGJobDataCAPIServer* answer = CapiServerJobOf(*message);
            if (answer == nullptr) continue;
            if (answer->GetAttribute() == K_VYMSG_CODE_ENDED) {
                next = K_VYJOBSTATE_CLEANUP;
                break;
            }
            if (answer->GetMessageType() == K_VYMSG_KIND_CONFIRMATION && answer->m_current != nullptr) {
                CVyCAPIFuncData* waiting = m_pending.Find(answer->m_current->GetId());
                if (waiting == nullptr) continue;
                answer->m_current->CopyAnswerInto(*waiting);
                if (answer->m_current->GetApplicationId() == 0) next = K_VYJOBSTATE_SHUTDOWN;
                HandBack(waiting->GetId(), false);
            }
        } else if (message->GetDataType() == K_VYDT_CAPI_FUNCDATA) {
            NewLocalOperation(*message);
        }
    }
    MessageQueue().ReleaseAll();
    if (next == K_VYJOBSTATE_CLEANUP) {
        HandBackAll();
        if (m_registry != nullptr) m_registry->Unregister(m_applicationId);
        SetState(next);
        return GetLastResult();
    }
    SetWaiting(true);
    if (CVyCAPIFuncData* expired = m_pending.FirstExpired()) HandBack(expired->GetId(), true);
    SetState(next);
    return GetLastResult();
}

VyResult CVyIMSGJobDataCAPIServer::ClientShutdown() {
    DetachCarryingMessage();
    HandBackAll();
    if (m_registry != nullptr && m_applicationId != 0) m_registry->Unregister(m_applicationId);
    SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
    SetState(K_VYJOBSTATE_CLEANUP);
    return GetLastResult();
}

// ---- server side

VyResult CVyIMSGJobDataCAPIServer::PostToCapi(std::int32_t dataType, CVyData* record, std::int32_t code) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, 0, 1, 5, code, m_capiPeer, GetPeerReference());
    if (message == nullptr) {
        CVyDataTypeOps ops;
        if (record != nullptr && VyFindDataType(dataType, ops) && ops.destroy != nullptr) ops.destroy(record);
        return K_VYRES_NOMEMORY;
    }
    message->SetData(record);
    message->SetDataType(dataType);
    return Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
}

void CVyIMSGJobDataCAPIServer::EndNotice() {
    // The ids name the client's job already (set when the job started).
    SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED);
    SendToPeer();
}

VyResult CVyIMSGJobDataCAPIServer::StateMachineServer() {
    SetLastResult(K_VYRES_OK);
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING: return ServerPending();
        case K_VYJOBSTATE_WAITFORCONFIRMATION: return ServerWaitForConfirmation();
        case K_VYJOBSTATE_RUN: return ServerRun();
        case K_VYJOBSTATE_SHUTDOWN: return ServerShutdown();
        case K_VYJOBSTATE_SHUTDOWN_WAITFORCONFIRMATION: {
            CVyMessage* ended = MessageQueue().FindByDataType(K_VYDT_CAPI_JOBDATA_CAPISERVER, false);
            const bool done = ended != nullptr && ended->GetCode() == K_VYMSG_CODE_ENDED;
            if (!done) SetWaiting(true);
            MessageQueue().ReleaseAll();
            if (done || TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) SetState(K_VYJOBSTATE_CLEANUP);
            return GetLastResult();
        }
        case K_VYJOBSTATE_REFUSED: return ServerRefused();
        case K_VYJOBSTATE_CLEANUP:
            MessageQueue().ReleaseAll();
            DetachCarryingMessage();
            SetState(K_VYJOBSTATE_ENDED);
            return GetLastResult();
        default: return SetLastResult(K_VYRES_BADSTATE);
    }
}

VyResult CVyIMSGJobDataCAPIServer::ServerPending() {
    // Answers name the client's job; this job is their source.
    SetIds(GetIdSource(), GetJobId());
    if (m_current == nullptr || VyFindLoggedOnClient(*this) == nullptr) {
        SetState(K_VYJOBSTATE_REFUSED);
        return GetLastResult();
    }
    CVyData* service = VyCapiJobAsData(new (std::nothrow) CVyCAPIJobDataCAPIServer());
    if (service == nullptr || SetLastResult(PostToCapi(K_VYDT_CAPI_JOBDATA_CAPISERVER, service, 0)) != K_VYRES_OK) {
        SetState(K_VYJOBSTATE_REFUSED);
        return GetLastResult();
    }
    SetWaiting(true);
    TimerSet1().SetTimeoutAndStart(K_VYJOB_TIMER_REPLY, K_VYJOBCAPI_TIMER_SECONDS, 0);
    SetState(K_VYJOBSTATE_WAITFORCONFIRMATION);
    return GetLastResult();
}

VyResult CVyIMSGJobDataCAPIServer::ServerWaitForConfirmation() {
    bool accepted = false;
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more; more = MessageQueue().Next(message)) {
        if (message->GetDataType() == K_VYDT_CAPI_JOBDATA_CAPISERVER && message->GetCode() == K_VYMSG_CODE_ACCEPTED) {
            m_capiPeer = message->GetSourceRef();
            accepted = true;
            break;
        }
    }
    MessageQueue().ReleaseAll();
    if (accepted) {
        TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
        SetState(K_VYJOBSTATE_RUN);
        // The first operation came with the job itself.
        ForwardOperation(*this);
        return GetLastResult();
    }
    SetWaiting(true);
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY)) SetState(K_VYJOBSTATE_SHUTDOWN);
    return GetLastResult();
}

void CVyIMSGJobDataCAPIServer::RefuseOperation(std::unique_ptr<CVyCAPIFuncData> record) {
    record->Abort();
    record->SetFlagReturn(1);
    SendRecord(record.get(), K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED);
}

void CVyIMSGJobDataCAPIServer::ForwardOperation(CVyIMSGJobData& carrier) {
    auto& from = static_cast<CVyIMSGJobDataCAPIServer&>(carrier);
    if (from.m_current == nullptr) return;
    std::unique_ptr<CVyCAPIFuncData> record(from.m_ownsCurrent ? from.m_current : nullptr);
    if (record == nullptr) {
        record.reset(new CVyCAPIFuncData());
        record->CopyFrom(*from.m_current);
    }
    from.m_current = nullptr;
    from.m_ownsCurrent = false;
    // A second operation under an Id still pending, or a flood of them, is refused.
    if (m_pending.Find(record->GetId()) != nullptr || m_pending.GetCount() >= K_VYJOBCAPI_MAX_PENDING) {
        RefuseOperation(std::move(record));
        return;
    }
    auto* copy = new CVyCAPIFuncData();
    copy->CopyFrom(*record);
    if (SetLastResult(PostToCapi(K_VYDT_CAPI_FUNCDATA, VyRecordAsData(copy), K_VYMSG_CODE_UNSPECIFIED)) != K_VYRES_OK) {
        RefuseOperation(std::move(record));
        return;
    }
    if (record->GetType() != K_CAPIFUNC_WAIT_FOR_SIGNAL) record->StartAnswerTimer();
    m_pending.Add(record);
}

void CVyIMSGJobDataCAPIServer::AnswerOperation(CVyMessage& message) {
    auto* answer = VyRecordAs<CVyCAPIFuncData>(message.GetData());
    if (answer == nullptr) return;
    std::unique_ptr<CVyCAPIFuncData> pending = m_pending.TakeOut(answer->GetId());
    if (pending == nullptr) return;
    answer->SetFlagReturn(1);
    m_applicationId = answer->GetApplicationId();
    SendRecord(answer, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED);
}

VyResult CVyIMSGJobDataCAPIServer::ServerRun() {
    std::int32_t next = K_VYJOBSTATE_RUN;
    CVyMessage* message = nullptr;
    for (bool more = MessageQueue().First(message); more && next == K_VYJOBSTATE_RUN;
         more = MessageQueue().Next(message)) {
        const std::int32_t type = message->GetDataType();
        if (type == K_VYJBDT_TP_CAPISERVER) {
            CVyIMSGJobDataCAPIServer* carried = CapiServerJobOf(*message);
            if (carried == nullptr) continue;
            if (carried->GetAttribute() == K_VYMSG_CODE_ENDED) {
                next = K_VYJOBSTATE_SHUTDOWN;
            } else {
                ForwardOperation(*carried);
            }
        } else if ((type == K_VYDT_CAPI_JOBDATA_CAPISERVER || type == K_VYDT_CAPI_FUNCDATA) &&
                   CodeOf(*message) == K_VYMSG_CODE_ENDED) {
            EndNotice();
            next = K_VYJOBSTATE_CLEANUP;
        } else if (type == K_VYDT_CAPI_FUNCDATA) {
            AnswerOperation(*message);
        }
    }
    MessageQueue().ReleaseAll();
    if (next != K_VYJOBSTATE_RUN) {
        SetState(next);
        return GetLastResult();
    }
    SetWaiting(true);
    if (CVyCAPIFuncData* expired = m_pending.FirstExpired()) {
        expired->SetFlagReturn(1);
        expired->Abort();
        SendRecord(expired, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_TIMEOUT);
        m_pending.TakeOutAndDelete(expired);
    }
    return GetLastResult();
}

VyResult CVyIMSGJobDataCAPIServer::ServerShutdown() {
    if (m_capiPeer != 0) PostToCapi(K_VYDT_CAPI_FUNCDATA, nullptr, K_VYMSG_CODE_ENDED);
    EndNotice();
    SetState(K_VYJOBSTATE_CLEANUP);
    return GetLastResult();
}

VyResult CVyIMSGJobDataCAPIServer::ServerRefused() {
    if (m_current != nullptr) {
        m_current->SetFlagReturn(1);
        m_current->Abort();
    }
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED);
    SendToPeer();
    SetState(K_VYJOBSTATE_CLEANUP);
    return GetLastResult();
}
