// CVyWThrdAPPsnomVphoneSIPTraceMgr: the SIP-trace manager of one phone whose profile does not
// use the action-URL data. It runs beside the phone worker under the worker's id + 1,
// clears the phone's SIP trace once, then reads "/trace.htm" once a second, cuts the page
// into SIP messages (phone/sip/sip_session_buffer.h), follows each dialog with a state
// machine (phone/sip/sip_dialog_machine.h) and so reports incoming and outgoing calls and
// their states to the provider server thread (2165) as call records. The first INVITE the
// phone sends answers the make-call request the worker passed on. A phone that stops
// answering is reported to the worker ("SIP_TRACE_MANAGER" / "ALLERT:NO RESPONSE").
//
// Like the worker it never touches a socket: its requests are socket-data records posted to
// the connection manager (2062) as INFO messages, and the replies come back as INFO
// messages to its id.
//
// Poll states (each step restarts the step timer):
//   0   waits for the connection manager; local port := own id + 30000
//       -> 7 without a clear value, else 39 with hidden tags in use, else 14
//   39  reads the trace page for its hidden tag                       -> 40
//   40  waits for that read (400 ms), a 401 or the time sends it again -> 14
//   14  posts the clear                                                -> 22
//   22  waits for the clear's answer (400 ms), else posts it again     -> 7
//   7   polls once a second on the grid of next poll and phase
//
// The request texts hold the phone's authorisation value and the pages may hold anything:
// neither ever reaches a trace line.
//
// Everything but the set-up calls before the start runs on the manager's own thread.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/call.h"
#include "foundation/computer_ident.h"
#include "foundation/timer.h"
#include "phone/html/http_header.h"
#include "phone/sip/sip_dialog_machine.h"
#include "phone/sip/sip_session_buffer.h"
#include "result/result_codes.h"
#include "threads/win_thread.h"

class CVyMessage;
class CVySocketData;

// Poll states.
constexpr std::int32_t K_VYSIPTRACE_STATE_START = 0;
constexpr std::int32_t K_VYSIPTRACE_STATE_POLL = 7;
constexpr std::int32_t K_VYSIPTRACE_STATE_CLEAR = 14;
constexpr std::int32_t K_VYSIPTRACE_STATE_CLEAR_WAIT = 22;
constexpr std::int32_t K_VYSIPTRACE_STATE_TAG_READ = 39;
constexpr std::int32_t K_VYSIPTRACE_STATE_TAG_WAIT = 40;

// The name the worker's name is followed by, and the local port base of the requests.
constexpr const char* K_VYSIPTRACE_NAME_SUFFIX = "-WORKER_SIP_TRACE";
constexpr std::uint32_t K_VYSIPTRACE_PORT_BASE = 30000;
// Polls in a row that found the previous one unanswered before the worker is warned.
constexpr std::uint32_t K_VYSIPTRACE_UNANSWERED_WARN = 10;
// How long a make-call request waits for the phone's INVITE.
constexpr std::uint32_t K_VYSIPTRACE_MAKECALL_WAIT_MS = 10000;
// The warning to the worker.
constexpr const char* K_VYSIPTRACE_WARN_IDENTIFIER = "SIP_TRACE_MANAGER";
constexpr const char* K_VYSIPTRACE_WARN_TEXT = "ALLERT:NO RESPONSE";

class CVyWThrdAPPsnomVphoneSIPTraceMgr : public CVyWinThread, private IVySIPDialogOwner {
public:
    // The thread named name + "-WORKER_SIP_TRACE" under id with the distributor; poll state
    // 0, phase 1.0, next poll 0.
    CVyWThrdAPPsnomVphoneSIPTraceMgr(CVyMsgDistributor* distributor, std::uint16_t id, const std::string& workerName);
    // Releases a pending request still held; the machines and messages go with the thread.
    ~CVyWThrdAPPsnomVphoneSIPTraceMgr() override;

    // ---- set-up by the phone worker, before the thread starts.
    void SetPhoneEndpoint(const CVyComputerIdent& endpoint) { m_phoneEndpoint = endpoint; }
    void SetLocalEndpoint(const CVyComputerIdent& endpoint) { m_localEndpoint = endpoint; }
    void SetNextPoll(std::uint64_t milliseconds) { m_nextPoll = milliseconds; }
    void SetPhase(float phase) { m_phase = phase; }
    void SetClearValue(const std::string& value) { m_clearValue = value; }
    void SetOwnerId(std::uint16_t id) { m_ownerId = id; }
    void SetUseHiddenTag(int use) { m_useHiddenTag = use; }
    void SetAuthValue(const std::string& value) { m_authValue = value; }
    // The local calendar time of the trace's head lines (the platform's rules unless set);
    // it must outlive the thread.
    void SetLocalTime(const IVySIPLocalTime* localTime) { m_localTime = localTime; }

    // ---- what the manager holds (its own thread, or after it ended).
    std::int32_t GetPollState() const { return m_pollState; }
    std::uint64_t GetNextPoll() const { return m_nextPoll; }
    std::uint32_t GetLocalPort() const { return m_localPort; }
    std::uint32_t GetUnanswered() const { return m_unanswered; }
    int IsRequestOutstanding() const { return m_requestOutstanding; }
    const std::string& GetHiddenTag() const { return m_hiddenTag; }
    bool HasPendingRequest() const { return m_pendingRequest != nullptr; }
    std::size_t GetDialogMachineCount() const { return m_dialogs.size(); }
    const CVySIPSessionBufferMngr& GetSessionBuffer() const { return m_sessionBuffer; }

    // ---- the operations of the poll road.
    // The GET of "/trace.htm" to the connection manager: 0; K_VYRES_FAIL (nothing sent)
    // without a phone address or distributor, or when the message cannot be made or posted.
    VyResult RequestTracePage();
    // The clear POST: K_VYRES_FAIL also without a clear value.
    VyResult ClearTracePage();
    // One piece of a reply (see the poll states); the reply reader is reset once it is
    // complete.
    void HandleTraceReply(const CVySocketData& piece);
    // The page cut into the session buffer (VyParseTracePage); 0.
    VyResult ParseTracePage(const std::string& page);
    // VyParseTraceHeadLine with the manager's local time.
    VyResult ParseTraceHeadLine(const std::string& head, CVyNTPTime& time, std::int32_t& direction) const;
    // One step of every dialog with messages, and of every dialog that has ended its call
    // but not reported it yet; closed machines go.
    void FollowSipDialogs();
    void StepSipDialog(CVySIPMessageList& list, const std::string& callId);

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    // A call record (command 1) becomes the pending make-call request; an older one is
    // answered FAILED. Anything else is released.
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    // A network endpoint (command 2) gives the local endpoint its address.
    VyResult OnVyMsgConf(CVyMessage* message) override;
    // Socket data (command 1) is a piece of a reply.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // The poll road, then the dialogs.
    BOOL RunDoSomething() override;

    void RunSipTraceStateMachine();

private:
    // IVySIPDialogOwner
    VyResult ReportCall(std::unique_ptr<CVyDataCall> call) override;
    bool ConfirmPendingMakeCall(const std::string& callId) override;

    // The request record to the phone with the text and its tag; null when it cannot be made.
    CVyMessage* NewRequestMessage(const std::string& text, std::int32_t replyTag);
    VyResult PostToConMgr(CVyMessage* message);
    void Poll();
    void WarnOwner();
    // Answers the pending request FAILED and empties the slot.
    void FailPendingRequest();
    void NextStep(std::uint32_t milliseconds) { m_stepTimer.Restart(0, milliseconds); }
    bool IsConMgrRegistered() const;

    // Members in the order of the design.
    CVyHTMLGetHeaderAndBody m_replyReader;
    CVyMessage* m_pendingRequest = nullptr;
    std::int32_t m_pollState = K_VYSIPTRACE_STATE_START;
    CVyComputerIdent m_phoneEndpoint;
    CVyComputerIdent m_localEndpoint;
    std::string m_clearValue;
    CVyTimer m_stepTimer;
    CVyTimer m_retryTimer;
    std::uint16_t m_ownerId = 0;
    CVySIPSessionBufferMngr m_sessionBuffer;
    std::map<std::string, std::unique_ptr<CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine>> m_dialogs;
    int m_requestOutstanding = 0;
    float m_phase = 1.0f;
    std::uint64_t m_nextPoll = 0;
    std::uint32_t m_localPort = 0;
    std::uint32_t m_unanswered = 0;
    std::string m_authValue;
    std::string m_hiddenTag;
    int m_useHiddenTag = 0;

    // When the pending request arrived (monotonic ms).
    std::uint64_t m_pendingSinceMs = 0;
    const IVySIPLocalTime* m_localTime = nullptr;
    bool m_refusalTraced = false;
};

// Makes and starts the SIP-trace manager of a phone worker: named after the worker, under
// the worker's id + 1 with the worker's distributor, given the phone endpoint, the
// worker's local endpoint with its port + 1, the first poll time, the phase, the clear value,
// the worker's id as owner, the hidden-tag switch and the authorisation value. 0 and the
// running thread (the caller owns it and stops it when the worker stops); K_VYRES_NOMEMORY,
// or K_VYRES_FAIL when the thread did not start (it is deleted, manager stays null).
VyResult VyStartSipTraceManager(std::unique_ptr<CVyWThrdAPPsnomVphoneSIPTraceMgr>& manager,
                                CVyMsgDistributor* distributor, std::uint16_t workerId,
                                const std::string& workerName, const CVyComputerIdent& phoneEndpoint,
                                const CVyComputerIdent& workerLocalEndpoint, std::uint64_t nextPoll, float phase,
                                const std::string& clearValue, int useHiddenTag, const std::string& authValue);
