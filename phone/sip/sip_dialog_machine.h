// CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine: the course of one SIP dialog of a phone's
// trace, worked out from its messages in the order the session buffer stored them, one
// message per step: a new incoming or outgoing call, ringing at the far end, connected,
// held, retrieved, ended. Each change goes out as a call record (DATACALL) to the provider
// server thread, the record the phone worker sends from the action-URL callbacks; the
// phone's first INVITE of an outgoing call also answers the worker's pending make-call
// request with its Call-ID.
//
// The machine does not post itself: its owner (the SIP-trace manager) sends the records and
// answers the pending request (IVySIPDialogOwner). The answer timer runs on the process-wide
// clock (foundation/clock.h).
//
// States:
//   0 new dialog      first message: INVITE received -> 2, INVITE sent -> 4, else -> 7
//   2 incoming        200 -> CONNECTED, 3; 3xx or a listed error -> 5; 60 s -> 5
//   4 outgoing        180 -> ALERTING_OUT; 200 -> CONNECTED, 3; 400-406, 408 and above in the
//                     error list -> 5; BYE, CANCEL -> 6; an INVITE sent again takes the key;
//                     60 s -> 7
//   3 connected       200 with "recvonly", or with a body after the phone's own hold
//                     request -> HOLD, 8; BYE -> 6; 408 or 481 to a re-INVITE -> 6, any other
//                     final error keeps the call (the session goes on) and clears the hold
//                     request
//   8 held            200 with "sendrecv", or with a body after the phone's own retrieve
//                     request -> CONNECTED, 3; BYE -> 6; 408 or 481 -> 6, other final errors
//                     keep the state as in 3
//   6 ended           DISCONNECTED -> 5
//   5 finished        IDLE -> 7
//   7 closing         every message left is consumed -> 1
//   1 closed          the owner deletes the machine
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/call.h"
#include "foundation/ntp_time.h"
#include "foundation/timer.h"
#include "phone/sip/sip_session_buffer.h"
#include "result/result_codes.h"

// The dialog states.
constexpr std::int32_t K_VYSIPDLG_NEW = 0;
constexpr std::int32_t K_VYSIPDLG_CLOSED = 1;
constexpr std::int32_t K_VYSIPDLG_INCOMING = 2;
constexpr std::int32_t K_VYSIPDLG_CONNECTED = 3;
constexpr std::int32_t K_VYSIPDLG_OUTGOING = 4;
constexpr std::int32_t K_VYSIPDLG_FINISHED = 5;
constexpr std::int32_t K_VYSIPDLG_ENDED = 6;
constexpr std::int32_t K_VYSIPDLG_CLOSING = 7;
constexpr std::int32_t K_VYSIPDLG_HELD = 8;

// The answer timer's id and its times.
constexpr std::uint32_t K_VYSIPDLG_ANSWER_TIMER = 2;
constexpr std::uint32_t K_VYSIPDLG_FIRST_WAIT_S = 20;
constexpr std::uint32_t K_VYSIPDLG_ANSWER_WAIT_S = 60;

// What a dialog machine needs of its owner.
class IVySIPDialogOwner {
public:
    virtual ~IVySIPDialogOwner() = default;
    // Sends the call record to the provider server thread (an INFO message with the owner's
    // id and next sequence number): 0 when it went out. The record is the owner's.
    virtual VyResult ReportCall(std::unique_ptr<CVyDataCall> call) = 0;
    // Answers the pending make-call request, when there is one, as a CONFIRMATION whose call
    // record's comment is the Call-ID; the slot is empty afterwards. true only when a
    // confirmation went out.
    virtual bool ConfirmPendingMakeCall(const std::string& callId) = 0;
};

class CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine {
public:
    // State 0, strings empty, hold pending 0; the answer timer started with 20 s. owner may
    // be null: nothing is reported then.
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine(const std::string& callId, IVySIPDialogOwner* owner,
                                                 int reporting);
    virtual ~CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine() = default;
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine(const CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine&) = delete;
    CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine& operator=(
        const CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine&) = delete;

    // One step with the dialog's messages (the first one not consumed, if any; see the state
    // table). A message handled in state 0, 2, 3, 4 or 8 is marked processed. 0.
    VyResult AdvanceSipDialogState(CVySIPMessageList& list);
    // previous state := state; state := the new one.
    void SetState(std::int32_t state);
    // The first message from index on whose processed flag is 0, or null.
    static CVySIPHeader* NextUnprocessedMessage(CVySIPMessageList& list, std::size_t index = 0);

    // The reports (skipped without an owner; the state goes on as if they had gone out):
    // a state change of the call; a new incoming call; a new outgoing call.
    void ReportCallState(const std::string& remoteParty, const std::string& callId, std::uint32_t callState);
    void ReportIncomingCall(const std::string& remoteParty, const std::string& localParty, const std::string& callId);
    void ReportOutgoingCall(const std::string& remoteParty, const std::string& localParty, const std::string& callId);

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetPreviousState() const { return m_previousState; }
    const std::string& GetCallId() const { return m_callId; }
    const std::string& GetCSeqKey() const { return m_cseqKey; }
    const std::string& GetRemoteParty() const { return m_remoteParty; }
    const std::string& GetLocalParty() const { return m_localParty; }
    int GetHoldPending() const { return m_holdPending; }
    const CVyNTPTime& GetLastMessageTime() const { return m_lastMessageTime; }
    CVyTimerHandler& GetTimers() { return m_timers; }

private:
    // Each returns true when it handled the message (it is then consumed).
    bool StepNew(CVySIPHeader* message);
    bool StepIncoming(CVySIPHeader* message);
    bool StepOutgoing(CVySIPHeader* message);
    bool StepConnected(CVySIPHeader* message);
    bool StepHeld(CVySIPHeader* message);
    // Connected or held: a 200 to the dialog's INVITE whose body holds answerMark (or any
    // body after the phone's own request) reports callState and goes to nextState; the
    // phone's re-INVITE whose body holds requestMark marks its request.
    bool StepInCall(CVySIPHeader* message, const char* answerMark, const char* requestMark, std::uint32_t callState,
                    std::int32_t nextState);
    // The answer timer: started when it is not running; true once it has expired.
    bool AnswerTimeOver();
    // Whether the message's CSeq number and method give the dialog's key.
    bool Matches(const CVySIPHeader& message) const;
    void TakeKey(const CVySIPHeader& message);
    // A final error to a re-INVITE: 408 and 481 end the call, any other code keeps it.
    void ReInviteFailed(std::uint32_t code);
    void Send(std::unique_ptr<CVyDataCall> call);

    IVySIPDialogOwner* m_owner;
    VyResult m_result = K_VYRES_OK;
    std::int32_t m_state = K_VYSIPDLG_NEW;
    std::int32_t m_previousState = K_VYSIPDLG_NEW;
    CVyNTPTime m_lastMessageTime;
    std::string m_callId;
    CVyTimerHandler m_timers;
    std::string m_cseqKey;
    std::string m_remoteParty;
    std::string m_localParty;
    int m_reporting = 0;
    int m_holdPending = 0;
};
