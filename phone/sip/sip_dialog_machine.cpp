#include "phone/sip/sip_dialog_machine.h"

#include <new>

#include "foundation/phone_number.h"
#include "foundation/text.h"

namespace {

// The error list of the dialog: 400-408, 410, 413-416, 420, 421, 423, 480-488, 491, 493,
// 500-505, 513, 600, 603, 604, 606 (489 is not in it).
bool IsListedError(std::uint32_t code) {
    return code != 489 && code >= 400 && VySIPIsKnownStatus(code) != 0;
}

bool IsFinalError(std::uint32_t code) { return code >= 300 && code <= 699; }

std::string LowerBody(const CVySIPHeader& message) { return VyToLowerCopy(VyTrimCopy(message.GetBody())); }

bool IsRequest(const CVySIPHeader& message, std::uint32_t method) {
    return message.GetKind() == K_VYSIP_KIND_REQUEST && message.GetMethod() == method;
}

// The remote party in front of an "@" after its first character, else all of it.
std::string FrontOfAt(const std::string& party) {
    const std::size_t at = party.find('@', 1);
    return at == std::string::npos ? party : party.substr(0, at);
}

std::unique_ptr<CVyDataCall> NewCall(const std::string& number, const std::string& identifier,
                                     const std::string& callId) {
    std::unique_ptr<CVyDataCall> call(new (std::nothrow) CVyDataCall());
    if (!call) return call;
    call->RemoteNumber().SetNumber(number);
    call->RemoteNumber().SetCategory(K_VYPHONECAT_OFFICE_VOIP);
    call->RemoteNumber().SetIdentifier(identifier);
    call->SetCallOut(0);
    call->SetNewCallMark(0);
    call->SetComment(callId);
    return call;
}

}  // namespace

CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine(
    const std::string& callId, IVySIPDialogOwner* owner, int reporting)
    : m_owner(owner), m_callId(callId), m_reporting(reporting) {
    m_timers.StartTimer(K_VYSIPDLG_ANSWER_TIMER, K_VYSIPDLG_FIRST_WAIT_S, 0);
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::SetState(std::int32_t state) {
    m_previousState = m_state;
    m_state = state;
}

CVySIPHeader* CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::NextUnprocessedMessage(CVySIPMessageList& list,
                                                                                   std::size_t index) {
    for (; index < list.size(); ++index) {
        if (list[index] && list[index]->GetProcessed() == 0) return list[index].get();
    }
    return nullptr;
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::AdvanceSipDialogState(CVySIPMessageList& list) {
    CVySIPHeader* message = NextUnprocessedMessage(list);
    bool handled = false;
    switch (m_state) {
        case K_VYSIPDLG_NEW:
            handled = StepNew(message);
            break;
        case K_VYSIPDLG_INCOMING:
            handled = StepIncoming(message);
            break;
        case K_VYSIPDLG_OUTGOING:
            handled = StepOutgoing(message);
            break;
        case K_VYSIPDLG_CONNECTED:
            handled = StepConnected(message);
            break;
        case K_VYSIPDLG_HELD:
            handled = StepHeld(message);
            break;
        case K_VYSIPDLG_ENDED:
            ReportCallState(m_remoteParty, m_callId, K_VYPHONESTATE_DISCONNECTED);
            SetState(K_VYSIPDLG_FINISHED);
            break;
        case K_VYSIPDLG_FINISHED:
            ReportCallState(m_remoteParty, m_callId, K_VYPHONESTATE_IDLE);
            m_timers.Stop(K_VYSIPDLG_ANSWER_TIMER);
            SetState(K_VYSIPDLG_CLOSING);
            break;
        case K_VYSIPDLG_CLOSING:
            for (CVySIPHeader* left = message; left != nullptr; left = NextUnprocessedMessage(list)) {
                left->SetProcessed(1);
            }
            SetState(K_VYSIPDLG_CLOSED);
            break;
        case K_VYSIPDLG_CLOSED:
            break;
        default:
            SetState(K_VYSIPDLG_CLOSED);
            break;
    }
    if (handled && message != nullptr) {
        message->SetProcessed(1);
        m_lastMessageTime = message->GetTime();
    }
    return m_result = K_VYRES_OK;
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::Matches(const CVySIPHeader& message) const {
    const char* name = VySIPMethodName(message.GetMethod());
    if (*name == '\0') return false;
    std::string number;
    return message.GetCSeqText(number) + " " + name == m_cseqKey;
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::TakeKey(const CVySIPHeader& message) {
    std::string number;
    m_cseqKey = message.GetCSeqText(number) + " INVITE";
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::AnswerTimeOver() {
    if (m_timers.HasExpired(K_VYSIPDLG_ANSWER_TIMER) != 0) return true;
    if (m_timers.IsRunning(K_VYSIPDLG_ANSWER_TIMER) == 0) {
        m_timers.SetTimeoutAndStart(K_VYSIPDLG_ANSWER_TIMER, K_VYSIPDLG_ANSWER_WAIT_S, 0);
    }
    return false;
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepNew(CVySIPHeader* message) {
    if (message == nullptr) {
        SetState(K_VYSIPDLG_CLOSING);
        return false;
    }
    if (message->GetMethod() != K_VYSIP_METHOD_INVITE) {
        SetState(K_VYSIPDLG_CLOSING);
        return true;
    }
    TakeKey(*message);
    if (message->GetDirection() == K_VYSIP_RECEIVED_BY_PHONE) {
        m_remoteParty = message->GetFromUser();
        m_localParty = message->GetRequestUser();
        if (m_reporting != 0) ReportIncomingCall(m_remoteParty, m_localParty, m_callId);
        SetState(K_VYSIPDLG_INCOMING);
    } else {
        m_remoteParty = message->GetRequestUser();
        m_localParty = message->GetFromUser();
        const bool confirmed = m_owner != nullptr && m_owner->ConfirmPendingMakeCall(message->GetCallId());
        if (m_reporting != 0 && !confirmed) ReportOutgoingCall(m_remoteParty, m_localParty, m_callId);
        SetState(K_VYSIPDLG_OUTGOING);
    }
    m_timers.SetTimeoutAndStart(K_VYSIPDLG_ANSWER_TIMER, K_VYSIPDLG_ANSWER_WAIT_S, 0);
    return true;
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepIncoming(CVySIPHeader* message) {
    if (message != nullptr && message->GetKind() == K_VYSIP_KIND_RESPONSE && Matches(*message)) {
        const std::uint32_t code = message->GetStatusCode();
        if (code == 200) {
            ReportCallState(m_remoteParty, m_callId, K_VYPHONESTATE_CONNECTED);
            SetState(K_VYSIPDLG_CONNECTED);
        } else if (code == 301 || code == 302 || (code > 302 && IsListedError(code))) {
            SetState(K_VYSIPDLG_FINISHED);
        }
    }
    if (AnswerTimeOver()) SetState(K_VYSIPDLG_FINISHED);
    return message != nullptr;
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepOutgoing(CVySIPHeader* message) {
    if (message != nullptr && message->GetKind() == K_VYSIP_KIND_RESPONSE && Matches(*message)) {
        const std::uint32_t code = message->GetStatusCode();
        if (code == 180) {
            ReportCallState(m_remoteParty, m_callId, K_VYPHONESTATE_ALERTING_OUT);
        } else if (code == 200) {
            ReportCallState(m_remoteParty, m_callId, K_VYPHONESTATE_CONNECTED);
            SetState(K_VYSIPDLG_CONNECTED);
        } else if ((code >= 400 && code <= 406) || (code >= 408 && IsListedError(code))) {
            SetState(K_VYSIPDLG_FINISHED);
        }
    } else if (message != nullptr && message->GetKind() == K_VYSIP_KIND_REQUEST && !Matches(*message)) {
        if (IsRequest(*message, K_VYSIP_METHOD_BYE) || IsRequest(*message, K_VYSIP_METHOD_CANCEL)) {
            SetState(K_VYSIPDLG_ENDED);
        } else if (IsRequest(*message, K_VYSIP_METHOD_INVITE)) {
            TakeKey(*message);
        }
    }
    if (AnswerTimeOver()) SetState(K_VYSIPDLG_CLOSING);
    return message != nullptr;
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::ReInviteFailed(std::uint32_t code) {
    if (code == 408 || code == 481) {
        SetState(K_VYSIPDLG_ENDED);
        return;
    }
    m_holdPending = 0;
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepConnected(CVySIPHeader* message) {
    return StepInCall(message, "recvonly", "sendonly", K_VYPHONESTATE_HOLD, K_VYSIPDLG_HELD);
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepHeld(CVySIPHeader* message) {
    return StepInCall(message, "sendrecv", "sendrecv", K_VYPHONESTATE_CONNECTED, K_VYSIPDLG_CONNECTED);
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::StepInCall(CVySIPHeader* message, const char* answerMark,
                                                              const char* requestMark, std::uint32_t callState,
                                                              std::int32_t nextState) {
    if (message == nullptr) return false;
    if (message->GetKind() == K_VYSIP_KIND_RESPONSE && Matches(*message)) {
        const std::uint32_t code = message->GetStatusCode();
        const std::string body = LowerBody(*message);
        if (IsFinalError(code)) {
            ReInviteFailed(code);
        } else if (code == 200 && !body.empty() && (body.find(answerMark) != std::string::npos || m_holdPending != 0)) {
            m_holdPending = 0;
            ReportCallState(m_remoteParty, m_callId, callState);
            SetState(nextState);
        }
    } else if (message->GetKind() == K_VYSIP_KIND_REQUEST && !Matches(*message)) {
        if (IsRequest(*message, K_VYSIP_METHOD_BYE)) {
            SetState(K_VYSIPDLG_ENDED);
        } else if (IsRequest(*message, K_VYSIP_METHOD_INVITE)) {
            TakeKey(*message);
            // Only the phone's own re-INVITE asks for hold or retrieval.
            if (message->GetDirection() == K_VYSIP_SENT_BY_PHONE &&
                LowerBody(*message).find(requestMark) != std::string::npos) {
                m_holdPending = 1;
            }
        }
    }
    return true;
}

// ---- reports

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::Send(std::unique_ptr<CVyDataCall> call) {
    if (m_owner == nullptr || !call) return;
    m_owner->ReportCall(std::move(call));
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::ReportCallState(const std::string& remoteParty,
                                                                   const std::string& callId,
                                                                   std::uint32_t callState) {
    const std::string remote = FrontOfAt(remoteParty);
    // The cut value is the party from now on.
    if (&remoteParty == &m_remoteParty || remoteParty == m_remoteParty) m_remoteParty = remote;
    std::unique_ptr<CVyDataCall> call = NewCall(remote, "@" + remote, callId);
    if (call) call->RemoteNumber().SetState(callState);
    Send(std::move(call));
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::ReportIncomingCall(const std::string& remoteParty,
                                                                      const std::string& localParty,
                                                                      const std::string& callId) {
    std::unique_ptr<CVyDataCall> call = NewCall(FrontOfAt(remoteParty), "@" + remoteParty, callId);
    if (!call) return;
    call->SetNumberInt(localParty);
    call->SetNewCallMark(1);
    Send(std::move(call));
}

void CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine::ReportOutgoingCall(const std::string& remoteParty,
                                                                      const std::string& localParty,
                                                                      const std::string& callId) {
    const std::size_t at = remoteParty.find('@');
    std::string number = remoteParty;
    if (at != std::string::npos) number = at == 0 ? remoteParty.substr(1) : remoteParty.substr(0, at);
    std::unique_ptr<CVyDataCall> call = NewCall(number, "@" + remoteParty, callId);
    if (!call) return;
    call->SetNumberInt(localParty);
    call->SetCallOut(1);
    call->SetNewCallMark(1);
    Send(std::move(call));
}
