#include "jobs/job_listen.h"

#include "data/call.h"
#include "data/record_xml.h"
#include "data/host.h"
#include "data/server_user.h"
#include "foundation/ip_text.h"
#include "jobs/chat_listen_record.h"
#include "jobs/job_peers.h"
#include "jobs/job_table.h"
#include "jobs/job_xml.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

constexpr const char* kCallingNumber = "callingnumber";


constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kSecondWord = 5;

}  // namespace

CVyIMSGJobDataListen::CVyIMSGJobDataListen() : CVyIMSGJobDataAccount(K_VYJBDT_TP_LISTEN) {}

bool CVyIMSGJobDataListen::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyIdentityFrom(source);
    return true;
}

// ---- XML.

VyResult CVyIMSGJobDataListen::ReadFromXML(const CVyXMLDataList& nodes) {
    return VyJobReadNode(nodes, K_VYJOBLISTEN_ELEMENT, *this, kCallingNumber, m_callingNumber);
}

VyResult CVyIMSGJobDataListen::WriteToXML(CVyXMLData* parent) {
    return VyJobWriteNode(Document(), parent, K_VYJOBLISTEN_ELEMENT, *this, kCallingNumber, m_callingNumber);
}

// ---- operations.

VyResult CVyIMSGJobDataListen::AnnounceCall() {
    CVyMessagePtr text = NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_CSTRING, kInfoSubtype, kSecondWord, 0, 0, 0);
    if (text == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    *VyRecordAs<std::string>(text->GetData()) = m_callingNumber;
    Post(std::move(text), K_VYTHREAD_SERVICE_DIALOG_ID);

    CVyMessagePtr call =
        NewJobMessage(K_VYMSG_KIND_INFO, K_VYDT_TP_DTHDLR_DATACALL, kInfoSubtype, kSecondWord, 0, 0, 0);
    if (call == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyDataCall* record = VyRecordAs<CVyDataCall>(call->GetData());
    record->RemoteNumber().SetNumber(m_callingNumber);
    record->RemoteNumber().SetState(0);
    Post(std::move(call), K_VYTHREAD_CALL_RECEIVER_ID);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::RegisterChatListener() {
    CVyChatListenRecordOps ops;
    if (!VyGetChatListenRecordOps(ops)) {
        return K_VYRES_NOMEMORY;
    }
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, kInfoSubtype,
                                          kSecondWord, 0, 0, GetPeerReference());
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    ops.setListenNumbers(message->GetData(), m_firstListenNumber, m_secondListenNumber);
    return Post(std::move(message), K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
}

VyResult CVyIMSGJobDataListen::RequestComputer() { return CVyIMSGJobDataAccount::RequestComputer(); }

VyResult CVyIMSGJobDataListen::RequestUser() {
    return CVyIMSGJobDataAccount::RequestUser(K_VYMSG_CODE_UNSPECIFIED, 1, GetJobId());
}

VyResult CVyIMSGJobDataListen::NotifyClients() {
    const CVyJobMap* clients = GetJobTable() != nullptr ? GetJobTable()->GetJobsOfType(K_VYJBDT_TP_CLIENT) : nullptr;
    if (clients == nullptr) {
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    for (const auto& [id, client] : *clients) {
        if (client->GetState() != K_VYJOBSTATE_RUN || client->GetLoginName() != GetLoginName()) {
            continue;
        }
        CVyIMSGJobDataListen notice;
        notice.CopyFrom(*this);
        notice.UseSequenceCounter(GetSequenceCounterInUse());
        notice.m_callingNumber = m_callingNumber;
        notice.ClientEndpoint() = client->ClientEndpoint();
        notice.SetRemoteAddress(client->GetRemoteAddress());
        notice.SetConnectionMode(client->GetConnectionMode());
        notice.SetIds(0, GetJobId());
        notice.SetMessageTypeAndAttribute(K_VYMSG_KIND_INFO, K_VYMSG_CODE_NOTIFICATION);
        VyKeepFirstFailure(result, notice.SendToPeer());
    }
    return result;
}

// ---- client machine.

VyResult CVyIMSGJobDataListen::StateMachineClient() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            return ServeRequest();
        case K_VYJOBSTATE_RUN: {
            const VyResult result = AnnounceCall();
            SetState(K_VYJOBSTATE_CLEANUP);
            return result;
        }
        default:
            return StepEnding();
    }
}

VyResult CVyIMSGJobDataListen::ServeRequest() {
    if (!VyAcceptFromServer(*this)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return K_VYRES_FAIL;
    }
    VyResult result = K_VYRES_OK;
    if (GetMessageType() == K_VYMSG_KIND_REQUEST) {
        SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED);
        result = SendToPeer();
    }
    SetState(K_VYJOBSTATE_RUN);
    return result;
}

// ---- server machine.

VyResult CVyIMSGJobDataListen::StateMachineServer() {
    switch (GetState()) {
        case K_VYJOBSTATE_PENDING:
            if (VyFindLoggedOnClient(*this) == nullptr) {
                SetState(K_VYJOBSTATE_REFUSED);
                return K_VYRES_OK;
            }
            return Initiate();
        case K_VYJOBSTATE_WAITFORCONFIRMATION:
            return WaitForListener();
        case K_VYJOBSTATE_RUN:
            return Run();
        case K_VYJOBSTATE_WAITFORDATACOMPUTER:
            return CheckComputer();
        case K_VYJOBSTATE_WAITFORDATAUSER:
            return CheckUser();
        case K_VYJOBSTATE_INITIATE:
            return Initiate();
        case K_VYJOBSTATE_REFUSED:
            return Refuse();
        default:
            return StepEnding();
    }
}

VyResult CVyIMSGJobDataListen::Initiate() {
    const VyResult result = RegisterChatListener();
    if (VyFailed(result)) {
        SetState(K_VYJOBSTATE_CLEANUP);
        return result;
    }
    SetWaiting(true);
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetStates(K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::WaitForListener() {
    const CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, false);
    if (answer != nullptr) {
        if (answer->GetCode() == K_VYMSG_CODE_ACCEPTED) {
            TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
            SetState(K_VYJOBSTATE_RUN);
        } else {
            SetState(K_VYJOBSTATE_CLEANUP);
        }
    } else {
        SetWaiting(true);
        if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
            SetState(K_VYJOBSTATE_SHUTDOWN);
        }
    }
    MessageQueue().ReleaseAll();
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::Run() {
    CVyMessageList& queue = MessageQueue();
    if (queue.GetCount() == 0) {
        SetWaiting(true);
        return K_VYRES_OK;
    }
    VyResult result = K_VYRES_OK;
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        const std::int32_t type = message->GetDataType();
        if (message->GetCode() == K_VYMSG_CODE_ENDED && type != K_VYJBDT_TP_LISTEN && type != K_VYJBDT_TP_ROOT) {
            AnswerOrDropCurrent();
            SetState(K_VYJOBSTATE_CLEANUP);
            break;
        }
        if (message->GetCode() == K_VYMSG_CODE_NOTIFICATION && type == K_VYDT_CAPI_JOBDATA_CHAT_LISTEN) {
            TakeCallingNumber(*message);
            AnswerOrDropCurrent();
            VyKeepFirstFailure(result, NotifyClients());
            continue;
        }
        CVyMessage::ReleaseMessage(queue.RemoveAtPosition());
    }
    return result;
}

void CVyIMSGJobDataListen::TakeCallingNumber(const CVyMessage& message) {
    CVyChatListenRecordOps ops;
    if (message.GetData() != nullptr && VyGetChatListenRecordOps(ops)) {
        m_callingNumber = ops.getCallingNumber(message.GetData());
    }
}

VyResult CVyIMSGJobDataListen::WaitOrRefuse() {
    SetWaiting(true);
    if (TimerSet1().HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
        SetStates(K_VYJOBSTATE_REFUSED, K_VYJOBSUBSTATE_UNSPECIFIED);
    }
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::Ask(VyResult request) {
    if (VyFailed(request)) {
        SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_UNSPECIFIED);
        return request;
    }
    TimerSet1().Start(K_VYJOB_TIMER_REPLY);
    SetWaiting(true);
    SetStates(GetState(), K_VYJOBSUBSTATE_WAITFORDATA);
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::CheckComputer() {
    if (GetSubState() != K_VYJOBSUBSTATE_WAITFORDATA) {
        return Ask(RequestComputer());
    }
    if (MessageQueue().GetCount() == 0) {
        return WaitOrRefuse();
    }
    const CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATACOMPUTER, false);
    VyResult result = K_VYRES_OK;
    if (answer == nullptr || answer->GetCode() != K_VYMSG_CODE_DATA_FOUND || answer->GetData() == nullptr) {
        SetStates(K_VYJOBSTATE_REFUSED, K_VYJOBSUBSTATE_UNSPECIFIED);
    } else {
        const CVyDataComputer* computer = VyRecordAs<CVyDataComputer>(answer->GetData());
        m_firstListenNumber = computer->GetDeviceNumber();
        m_secondListenNumber.clear();
        if (computer->GetAcceptAllUsers() != 0) {
            SetStates(K_VYJOBSTATE_INITIATE, K_VYJOBSUBSTATE_UNSPECIFIED);
        } else if (VyFailed(result = RequestUser())) {
            SetStates(K_VYJOBSTATE_REFUSED, K_VYJOBSUBSTATE_UNSPECIFIED);
        } else {
            TimerSet1().Start(K_VYJOB_TIMER_REPLY);
            SetWaiting(true);
            SetStates(K_VYJOBSTATE_WAITFORDATAUSER, K_VYJOBSUBSTATE_WAITFORDATA);
        }
    }
    MessageQueue().ReleaseAll();
    return result;
}

VyResult CVyIMSGJobDataListen::CheckUser() {
    if (GetSubState() != K_VYJOBSUBSTATE_WAITFORDATA) {
        return Ask(RequestUser());
    }
    if (MessageQueue().GetCount() == 0) {
        return WaitOrRefuse();
    }
    const CVyMessage* answer = MessageQueue().FindByDataType(K_VYDT_TP_DTHDLR_DATASERVERUSER, false);
    const CVyDataServerUser* user = answer != nullptr && answer->GetCode() == K_VYMSG_CODE_DATA_FOUND
                                        ? VyRecordAs<CVyDataServerUser>(answer->GetData())
                                        : nullptr;
    const bool allowed =
        user != nullptr && user->GetLoginName() == GetLoginName() && VyIdentListHasAddress(user->ComputerIdents(), GetPeerAddress(), 0, false);
    TimerSet1().Stop(K_VYJOB_TIMER_REPLY);
    SetStates(allowed ? K_VYJOBSTATE_INITIATE : K_VYJOBSTATE_REFUSED, K_VYJOBSUBSTATE_UNSPECIFIED);
    MessageQueue().ReleaseAll();
    return K_VYRES_OK;
}

VyResult CVyIMSGJobDataListen::Refuse() {
    SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED);
    std::string host;
    std::uint32_t port = 0;
    VyResult result = K_VYRES_OK;
    switch (GetConnectionMode()) {
        case K_VYJOBMODE_SERVER: {
            CVyIPv4Address peer;
            peer.SetAddress(GetPeerAddress());
            host = GetPeerAddress() != 0 ? peer.GetText() : ClientEndpoint().GetName();
            port = ClientEndpoint().GetPort();
            break;
        }
        case K_VYJOBMODE_CLIENT:
            host = ServerEndpoint().GetAddress() != 0 ? ServerEndpoint().GetAddressText() : ServerEndpoint().GetName();
            port = ServerEndpoint().GetPort();
            break;
        case K_VYJOBMODE_UNSET:
        case K_VYJOBMODE_STANDALONE:
            result = K_VYRES_NOMODE;
            break;
        default:
            result = K_VYRES_BADSTATE;
            break;
    }
    if (VySucceeded(result)) {
        result = SerializeToText();
    }
    if (VySucceeded(result)) {
        result = SendDirect(host, port);
    }
    SetState(K_VYJOBSTATE_CLEANUP);
    return result;
}
