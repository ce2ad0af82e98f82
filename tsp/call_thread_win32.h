// CVyTSPCallSNOM: one TAPI call of the provider as a thread of its own.
//
// The call takes the TSPI requests that name it (request records, queued in order), turns
// each into a command record VYTAPICALL to the provider server thread, which drives the
// phone and confirms, completes the asynchronous ones through the TSP manager (2136, one
// completion per request, 0 or an error), and reports every change of its TAPI state to
// its line as a LINE_CALLSTATE request. States come from the server as VYTAPICALL INFO
// records; server states are TAPI states, and a cleared call (IDLE) is reported as
// DISCONNECTED and then IDLE.
//
// Works (teVyCallWork) run one at a time; a request that starts one waits while another
// runs. An asynchronous request either gets its dwRequestID as its answer and then exactly
// one completion, or is refused on the spot with an error and gets no completion. The works
// and the moment the request id goes back:
//   dial (lineDial, and the dialling of a call started by lineMakeCall, lineSetupTransfer
//     or a conference's lineCompleteTransfer): command 3 sent, request id back; completes
//     on the server's confirmation (0), or with its error when the server refuses or stays
//     silent for 28 s (make call and lineDial LINEERR_OPERATIONFAILED and IDLE reported; a
//     consultation or conference call LINEERR_RESOURCEUNAVAIL and IDLE, on success they
//     report DIALTONE or CONNECTED);
//   answer, redirect, blind transfer, hold, swap hold: completion 0 first, then the command
//     when the call's state still allows it, then the request id;
//   unhold, complete transfer: state checked (else LINEERR_INVALCALLSTATE at once), request
//     id back, command sent, completion 0 (LINEERR_INVALCALLSTATE when it could not go);
//   drop: command 5, request id back; completes on the server's confirmation (0) or with
//     LINEERR_OPERATIONFAILED when it refuses or stays silent;
//   close call (lineCloseCall): waits for the line's confirmation of every report still
//     out, sends command 13, falls silent and answers 0; no event leaves the call after
//     that, and the call ends with the server's confirmation (at most 28 s later).
// A message that cannot be made or posted fails its request with LINEERR_NOMEM.
//
// An incoming call (kind 4) first announces itself with LINE_NEWCALL and reports nothing
// before the line has answered with TAPI's htCall; an answer without one (htCall 0) ends
// the call without any further event.
//
// Stopping (kill message): the call reports its last state once (IDLE, DISCONNECTED when it
// was CONNECTED or CONFERENCED), answers its queued requests with LINEERR_OPERATIONFAILED
// (call information and status are still answered, lineCloseCall with 0), ends the request
// in work with LINEERR_OPERATIONFAILED (its completion when its request id went back, else
// its answer), and quits as soon as nothing is awaited any more, at the latest after 40 s.
//
// Time-outs (process clock, on the thread's 30 ms tick): a confirmation of the TSP manager
// or of the line 30 s, the server's confirmation 28 s, the stop 40 s.
//
// Everything runs on the call's own thread except the setters (before the start) and the
// accessors marked for other threads.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/ntp_time.h"
#include "threads/message_list.h"
#include "threads/win_thread.h"
#include "tsp/call_rules.h"
#include "tsp/tsp_func_data.h"

class CVyTAPICall;
class CVyTSPCallManagerSNOM;
class CVyTSPLineEvent;
class IVyTSPCallLine;

// Data type 45: a call thread carried by a message to its call manager.
constexpr int K_VYDT_TSP_CALL = 45;

// The text of an INFODATA that makes a call report its state once more.
constexpr const char* K_VYCALL_SEND_STATE_AGAIN = "SEND_CALLSTATE_ONCE_AGAIN";

class CVyTSPCallSNOM : public CVyWinThread {
public:
    static constexpr DWORD K_TICK_MS = 30;
    static constexpr std::uint32_t K_REPLY_WAIT_MS = 30000;   // timer 1
    static constexpr std::uint32_t K_SERVER_WAIT_MS = 28000;  // timer 2
    static constexpr std::uint32_t K_STOP_WAIT_MS = 40000;    // timer 6

    CVyTSPCallSNOM();
    ~CVyTSPCallSNOM() override;

    // ---- set before the thread starts
    // The call's handle (HDRVCALL value); the thread is named after it ("%X").
    void SetHandle(std::uint32_t handle);
    void SetLine(IVyTSPCallLine* line) { m_line = line; }
    void SetManager(CVyTSPCallManagerSNOM* manager) { m_manager = manager; }
    // The call kind: 1 outgoing, 4 incoming, 12 consultation, 14 conference.
    void SetKind(std::uint32_t kind) { m_kind = kind; }
    void SetHtCall(HTAPICALL htCall) { m_htCall = htCall; }
    // The TAPI state the call starts in (an incoming call: the state of its record).
    void SetTapiState(std::uint32_t state) { m_tapiState = state; }
    // Where the commands go; a call with a line takes the line's server id when it starts.
    void SetServerId(std::uint16_t id) { m_serverId = id; }
    // The number the call dials (or the caller's number of an incoming call), as it goes to
    // the phone (tsp/call_number_text.h).
    void SetKeyText(const std::string& text);
    // The phone side's handle of the call, sent with every command. A call without one takes
    // the first the server gives it.
    void SetCallId(std::uint32_t callId) { m_callId = callId; }
    // The texts of LINECALLINFO: the caller id first, then the called id (ANSI).
    void SetNumbers(const std::string& callerId, const std::string& calledId);
    // The phone's own name of the call (its CSTA handle), when the server gave one already.
    void SetPhoneCallText(const std::string& text) { m_phoneCallText = text; }
    // The LINECALLORIGIN_ value of LINECALLINFO.
    void SetOrigin(std::uint32_t origin) { m_origin = origin; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // The request that starts the call's dialling (lineMakeCall, lineSetupTransfer, or a
    // conference's lineCompleteTransfer): the call keeps a reference, answers it with its
    // dwRequestID once command 3 has gone and completes it when its dialling ends. The
    // starter writes the call's handle for TAPI before it starts the call.
    void SetStartRequest(CVyTSPFuncData* record);

    // ---- read from any thread
    std::uint32_t GetHandle() const { return m_handle; }
    HDRVCALL GetHdCall() const;
    std::uint32_t GetCallId() const { return m_callId.load(); }
    std::string GetKeyText() const;
    std::uint32_t GetTapiState() const { return m_tapiState.load(); }
    std::uint32_t GetKind() const { return m_kind; }
    bool IsEnabled() const { return m_enabled; }
    std::uint32_t GetTuningValue() const { return m_tuningValue; }
    // TRUE once the call has stopped sending events and is on its way out.
    bool IsQuitting() const { return m_quitting.load(); }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    VyResult OnVyMsgSignal(CVyMessage* message) override;
    BOOL RunDoSomething() override;

private:
    // One confirmation the call waits for: of its completion (by request id), of its
    // command (by command number) or of its line (LINE_NEWCALL).
    struct CAwait {
        bool waiting = false;
        bool answered = false;
        bool timedOut = false;
        std::int32_t code = 0;
        std::uint32_t key = 0;
        void Begin(std::uint32_t awaitedKey);
        // TRUE when the confirmation was awaited.
        bool Answer(std::uint32_t answeredKey, std::int32_t answerCode);
        void TimeOut();
        bool Done() const { return !waiting && (answered || timedOut); }
        bool Succeeded() const;
        void Clear() { *this = CAwait(); }
    };

    // ---- messages
    VyResult QueueRequest(CVyMessage* message);
    // A line's answer to a LINE_CALLSTATE or LINE_NEWCALL request (lost: it never reached TAPI).
    VyResult TakeLineReply(CVyMessage* message, bool lost);
    void OnLineReply(const CVyTSPLineEvent& event, std::int32_t code, bool lost);
    void OnServerState(const CVyTAPICall& record);
    void TakeServerHandles(const CVyTAPICall& record);

    // ---- queued requests
    bool WorkQueue();
    // TRUE when the request is done with (answered or taken) and leaves the queue.
    bool HandleRequest(CVyTSPFuncData& record);
    bool HandleRequestWhileStopping(CVyTSPFuncData& record);
    void TakeRequest(CVyTSPFuncData& record, teVyCallWork work);
    void AnswerCallInfo(CVyTSPFuncData& record);
    void AnswerCallStatus(CVyTSPFuncData& record);
    // Sets the result and answers the record while its entry point waits.
    static void Answer(CVyTSPFuncData& record, LONG result);

    // ---- the request in work
    // Its dwRequestID goes back to its entry point: a completion is owed from then on.
    void ReturnRequestId();
    // Answers the entry point with result while it waits (no completion follows an error).
    void AnswerPending(LONG result);
    // Posts the completion of the request in work and awaits its confirmation: TRUE, or
    // FALSE when it could not go.
    bool BeginCompletion(LONG result);
    // Settles the request in work with result: its answer while its request id has not gone
    // back, else its completion (none when one went out already: the entry point then gets
    // its request id). TRUE when a completion's confirmation is now awaited.
    bool EndRequest(LONG result);

    // ---- works (each TRUE when it moved on)
    bool StepWork();
    // The first step of a work that awaits the server's confirmation of its command: the
    // command goes and the request id goes back.
    bool StepSendAwaited();
    bool StepDial();
    bool StepCompleteFirst();
    bool StepCheckFirst();
    bool StepDrop();
    bool StepClose();
    bool StepNewCall();
    // The work ends with result once its completion (if any) is confirmed.
    bool Finish(LONG result);
    bool StepFinishing();
    void FinishWork();
    bool StepStopping();
    void CheckTimers();

    // ---- sending
    // Each: 0, K_VYRES_NOMEMORY when no message could be made, or the post's failure.
    VyResult PostCompletion(LONG result);
    VyResult SendCommand(std::uint32_t command, bool awaitConfirmation);
    VyResult PostLineEvent(DWORD lineMessage, std::uint32_t state);
    // A new TAPI state: features brought up to date (the line may turn CONNECTED into
    // CONFERENCED and back), then reported.
    void EnterState(std::uint32_t state);
    void ReportState(std::uint32_t state);
    void UpdateFeatures(std::uint32_t& state);
    void LeaveLine();
    void Quit();

    IVyTSPCallLine* m_line = nullptr;
    CVyTSPCallManagerSNOM* m_manager = nullptr;
    std::uint32_t m_handle = 0;
    std::uint32_t m_kind = 0;
    bool m_enabled = true;
    HTAPICALL m_htCall = nullptr;
    std::atomic<std::uint32_t> m_tapiState{0x8000};
    std::atomic<std::uint32_t> m_callId{0};
    std::uint16_t m_serverId = 2062;
    std::uint32_t m_origin = 0;
    std::uint32_t m_tuningValue = 0;
    mutable std::mutex m_textLock;
    std::string m_keyText;
    std::string m_callerId;
    std::string m_calledId;
    std::string m_phoneCallText;  // the phone's own name of the call (CSTA handle), from the server
    std::string m_targetText;     // redirect or blind transfer target
    std::uint32_t m_otherCall = 0;     // complete transfer: the other call of the pair
    std::uint32_t m_transferMode = 0;  // complete transfer: LINETRANSFERMODE_
    CVyNTPTime m_stateTime;
    std::uint32_t m_features = 0;
    std::uint32_t m_features2 = 0;

    CVyMessageList m_requests;
    teVyCallWork m_work = K_VYCALLWORK_NONE;
    std::uint32_t m_step = 0;
    CVyTSPFuncDataRef m_pending;  // while its entry point may still wait
    DWORD m_requestId = 0;
    bool m_requestOpen = false;       // its end (answer or completion) is not settled yet
    bool m_requestIdReturned = false;
    bool m_completionPosted = false;

    CAwait m_completion;
    CAwait m_server;
    CAwait m_newCall;
    CAwait m_lastReports;  // the line's confirmations of the reports still out
    std::uint32_t m_reportsOutstanding = 0;
    HTAPICALL m_newHtCall = nullptr;

    bool m_announced = true;  // LINE_NEWCALL answered (only incoming calls wait for it)
    bool m_silent = false;    // no event leaves the call any more
    bool m_leftLine = false;
    bool m_stopping = false;
    bool m_stopWorkEnded = false;
    bool m_stopReported = false;
    std::atomic<bool> m_quitting{false};
    UINT_PTR m_tickTimer = 0;
};
