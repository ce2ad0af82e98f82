#include "capi/capi_cti_listen_job.h"

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "threads/message.h"

namespace {

// The LISTEN_REQ on every controller: call progression and facility Info, any match and
// 3.1 kHz audio.
constexpr std::uint32_t kListenInfoMask = 0x30;
constexpr std::uint32_t kListenCipMask = 0x11;

}  // namespace

CVyCAPIJobDataCTIClientListen::CVyCAPIJobDataCTIClientListen() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_CTI_LISTEN) {
    Timers().CreateTimer(1, 11, 0);
    Timers().CreateTimer(K_CAPICTI_TIMER_LISTEN, K_CAPICTI_LISTEN_SECONDS, 0);
}

bool CVyCAPIJobDataCTIClientListen::CopyFrom(const CVyCAPIJobData& other) {
    if (other.GetJobType() != GetJobType()) return false;
    const auto& listen = static_cast<const CVyCAPIJobDataCTIClientListen&>(other);
    for (int i = 0; i < 4; ++i) m_texts[i] = listen.m_texts[i];
    m_watched.CopyFrom(listen.m_watched);
    m_second.CopyFrom(listen.m_second);
    m_value = listen.m_value;
    return CVyCAPIJobData::CopyFrom(other);
}

VyResult CVyCAPIJobDataCTIClientListen::Step() {
    ReadReceived();
    return StateMachine();
}

bool CVyCAPIJobDataCTIClientListen::FindWatched(const std::string& calledDigits, std::string& entryNumber) const {
    CVyCTIPhoneNumberHandler::Position position;
    if (calledDigits.empty() || m_watched.GetStartPosition(position) == 0) return false;
    CVyCTIPhoneNumber* number = nullptr;
    while (m_watched.GetNext(position, number) != 0) {
        if (number != nullptr && DigitsOf(number->GetNumber()) == calledDigits) {
            entryNumber = number->GetNumber();
            return true;
        }
    }
    return false;
}

bool CVyCAPIJobDataCTIClientListen::IsControllerNumber(const std::string& callingDigits) const {
    CVyCAPIControllerTable& table = GetParent()->ControllerTable();
    CVyCAPIControllerTable::Position position;
    if (!table.StartIteration(position)) return false;
    while (const CVyCAPIControllerEntry* entry = table.Next(position)) {
        if (entry->text == callingDigits) return true;
    }
    return false;
}

VyResult CVyCAPIJobDataCTIClientListen::OnIndication(CVyCAPIMessage* received) {
    if (!StartHandling(received)) return GetResult();
    CVyCAPIMessage& work = WorkMessage();
    const std::uint8_t* wire = received->GetWire();
    const std::size_t length = received->GetTotalLength();
    // Nothing here is answered or marked handled: the call belongs to whoever takes it.
    switch (received->GetCommand()) {
        case K_CAPI_CMD_CONNECT: {
            work.ParseConnectInd(wire, length);
            const std::string called = DigitsOf(work.calledPartyNumber.GetDigits());
            const std::string calling = DigitsOf(work.callingPartyNumber.GetDigits());
            std::string watched;
            if (GetState() != K_CAPICTI_STATE_WATCHING || !FindWatched(called, watched)) return GetResult();
            SetCallerNumber(work.callingPartyNumber.GetDigits());
            SetText3(watched);
            if (GetParent() == nullptr || IsControllerNumber(calling)) return GetResult();
            std::uint32_t* call = IncomingCallRecord();
            call[K_CAPICTI_CALL_PLCI] = work.plci;
            call[K_CAPICTI_CALL_CIP] = work.cipValue;
            call[K_CAPICTI_CALL_CONTROLLER] = work.plci & 0x7F;
            call[K_CAPICTI_CALL_INFO] = work.infoOrReason;
            call[K_CAPICTI_CALL_NUMBER] = received->GetMessageNumber();
            const CVyMessage* request = GetRequestMessage();
            if (request == nullptr) return SetResult(K_VYRES_POINTER);
            return PostRequestInfo(request, request->GetSenderId(), K_VYMSG_CODE_NOTIFICATION, nullptr, true);
        }
        case K_CAPI_CMD_CONNECT_ACTIVE:
            work.ParseConnectActiveInd(wire, length);
            return SetResult(GetLastInfo());
        case K_CAPI_CMD_DISCONNECT:
            work.ParseIdentifierAndInfo(wire, length);
            SetLastInfo(work.infoOrReason);
            return GetResult();
        default: return GetResult();
    }
}

VyResult CVyCAPIJobDataCTIClientListen::StateMachine() {
    SetResult(K_VYRES_OK);
    switch (GetState()) {
        case K_CAPIJOB_STATE_START: return StartUnderParent(K_CAPICTI_STATE_LISTEN);
        case K_CAPICTI_STATE_LISTEN: return StepListen();
        case K_CAPICTI_STATE_CONFIRM: return StepConfirm();
        case K_CAPICTI_STATE_WATCHING: return StepWatching();
        case K_CAPIJOB_STATE_REFUSED: return RefuseRequestAndClose();
        case K_CAPIJOB_STATE_ENDING:
            SetState(K_CAPIJOB_STATE_CLOSING);
            return GetResult();
        case K_CAPIJOB_STATE_CLOSING:
            SetState(K_CAPIJOB_STATE_ENDED);
            return GetResult();
        case K_CAPIJOB_STATE_ENDED: return GetResult();
        default: return SetResult(K_VYRES_NONEFOUND);
    }
}

VyResult CVyCAPIJobDataCTIClientListen::StepListen() {
    CVyCAPIManager* parent = GetParent();
    if (parent->GetListenSent() != 0) {
        // Another job listens already: its confirmation may take longer to come.
        Timers().SetTimeoutAndStart(K_CAPICTI_TIMER_LISTEN, K_CAPICTI_LISTEN_OTHER_SECONDS, 0);
        SetState(K_CAPICTI_STATE_CONFIRM);
        return GetResult();
    }
    CVyCAPIControllerTable& table = parent->ControllerTable();
    CVyCAPIControllerTable::Position position;
    bool sent = false;
    if (table.StartIteration(position)) {
        while (const CVyCAPIControllerEntry* entry = table.Next(position)) {
            if (SendListenReq(entry->GetId(), kListenInfoMask, kListenCipMask) == K_VYRES_OK) sent = true;
        }
    }
    if (!sent) {
        SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    SetResult(K_VYRES_OK);
    parent->SetListenSent(1);
    Timers().SetTimeoutAndStart(K_CAPICTI_TIMER_LISTEN, K_CAPICTI_LISTEN_SECONDS, 0);
    SetState(K_CAPICTI_STATE_CONFIRM);
    return GetResult();
}

VyResult CVyCAPIJobDataCTIClientListen::StepConfirm() {
    if (GetParent()->GetListenConfirmed() != 0) {
        if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_ACCEPTED, false);
        Timers().Stop(K_CAPICTI_TIMER_LISTEN);
        Timers().Stop(1);
        SetState(K_CAPICTI_STATE_WATCHING);
        return GetResult();
    }
    if (Timers().HasExpired(K_CAPICTI_TIMER_LISTEN) != 0) SetState(K_CAPIJOB_STATE_REFUSED);
    return GetResult();
}

VyResult CVyCAPIJobDataCTIClientListen::StepWatching() {
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        const std::int32_t code = message->GetCode();
        if (code != K_VYMSG_CODE_ENDED && code != K_VYMSG_CODE_SHUTDOWN) continue;
        queue.RemoveAtPosition();
        AnswerRequest(message, K_VYMSG_CODE_ENDED, false);
        SetResult(K_VYRES_OK);
        SetState(K_CAPIJOB_STATE_CLOSING);
        break;
    }
    return GetResult();
}
