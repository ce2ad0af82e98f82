// CVyWThrdAPPsnomVOXphone: the worker thread of one snom phone.
//
// The phone-worker pool (phone/phone_pool_win32.h) makes one worker per phone profile: it
// names the worker after the profile's identifier, copies the profile into it, gives it an
// id of its range and starts it. The worker never touches a socket: every request to its
// phone is a socket-data record posted to the connection manager (2062) as an INFO message,
// and the phone's replies come back to the worker's id as INFO messages carrying the pieces
// the connection manager received. Only one page request is outstanding at a time, so the
// reply reader collects the pieces without matching them to a request; it is reset before
// each request.
//
// The listener, the probe and the address look-ups are REQUESTs answered by confirmations
// (OnVyMsgConf). The phone's callbacks reach the listening port: each connection gets a
// reader of its own, only a whole GET from the phone's own address is a callback, and the
// connection is closed after it without an answer. Call events, the profile with the
// phone's identities and the special flags go to the provider server thread (2165).
//
// Request texts hold the phone's authorisation value and pages may hold passwords: neither
// they, the value nor any received text is ever written to a trace line.
//
// Life: init takes the profile's logins and switches, starts the 100 ms thread timer and
// places the first settings refresh on the pool's grid; the idle step runs the phone state
// machine; the framework's quit moves the machine to its stop state, which ends the thread
// once nothing is left to wait for; the pool then deletes the worker.
//
// Everything but the set-up calls before the start runs on the worker's own thread.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/phone_profile.h"
#include "foundation/computer_ident.h"
#include "foundation/phone_number.h"
#include "foundation/timer.h"
#include "phone/html/http_header.h"
#include "phone/page_readers.h"
#include "phone/page_values.h"
#include "result/result_codes.h"
#include "threads/message_list.h"
#include "threads/win_thread.h"

class CVyMessage;
class CVySocketData;
struct CVyActionCallback;
class CVyWThrdAPPsnomVphoneSIPTraceMgr;

// States of the phone state machine: the start, the listener and the probe, the waits for
// each page, the states a refused login sends the page reads back to, idle, the settings
// re-read, stop and ended.
constexpr std::int32_t K_VYPHONE_STATE_START = 0;
constexpr std::int32_t K_VYPHONE_STATE_PROBE_AGAIN = 1;
constexpr std::int32_t K_VYPHONE_STATE_PROBE_WAIT = 2;
constexpr std::int32_t K_VYPHONE_STATE_LISTEN = 3;
constexpr std::int32_t K_VYPHONE_STATE_LISTEN_WAIT = 4;
constexpr std::int32_t K_VYPHONE_STATE_TRACE_AGAIN = 7;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_BUILD = 9;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_AGAIN = 5;
constexpr std::int32_t K_VYPHONE_STATE_INDEX_AGAIN = 6;
constexpr std::int32_t K_VYPHONE_STATE_PREFS_AGAIN = 8;
constexpr std::int32_t K_VYPHONE_STATE_IDLE = 10;
constexpr std::int32_t K_VYPHONE_STATE_INDEX_WAIT = 17;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_WAIT = 21;
constexpr std::int32_t K_VYPHONE_STATE_TRACE_WAIT = 22;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_AGAIN = 24;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_WAIT = 25;
constexpr std::int32_t K_VYPHONE_STATE_PREFS_WAIT = 26;
constexpr std::int32_t K_VYPHONE_STATE_STOP = 27;
constexpr std::int32_t K_VYPHONE_STATE_SETTINGS_REREAD = 28;
constexpr std::int32_t K_VYPHONE_STATE_INFO_AGAIN = 32;
constexpr std::int32_t K_VYPHONE_STATE_INFO_WAIT = 33;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_POSTED = 34;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_GET = 35;
constexpr std::int32_t K_VYPHONE_STATE_ACTION_WAIT = 36;
constexpr std::int32_t K_VYPHONE_STATE_ADVANCED_REREAD = 38;
constexpr std::int32_t K_VYPHONE_STATE_ENDED = 44;

// The status of a reply that refuses the login.
constexpr std::uint32_t K_VYPHONE_STATUS_UNAUTHORIZED = 401;

// Reply tags of the page requests (the owner cookie the connection manager gives back).
constexpr std::int32_t K_VYPHONE_TAG_SETUP_PAGE = 3;
constexpr std::int32_t K_VYPHONE_TAG_INFO_PAGE = 7;
constexpr std::int32_t K_VYPHONE_TAG_POST = 0;
// Bits every request record carries in its flags word.
constexpr std::uint32_t K_VYPHONE_REQUEST_FLAGS = 3;
// Milliseconds given with every request record.
constexpr std::int32_t K_VYPHONE_REQUEST_MS = 2000;
// Period of the worker's thread timer.
constexpr UINT K_VYPHONE_TIMER_MS = 100;
// How long a stop of the SIP-trace manager waits for its end (the worker's exit waits twice).
constexpr DWORD K_VYPHONE_SUBTHREAD_STOP_MS = 10000;
// Wait of the stop state for the sub-threads and the listener's close.
constexpr std::uint32_t K_VYPHONE_STOP_WAIT_S = 5;
// Pacing of the state machine's steps.
constexpr std::uint32_t K_VYPHONE_TICK_MS = 10;
// Waits of the set-up: the address look-ups (restarted only after this), the listener and
// the probe, a page, the trace page after the index.
constexpr std::uint32_t K_VYPHONE_LOOKUP_WAIT_S = 10;
constexpr std::uint32_t K_VYPHONE_LISTEN_WAIT_MS = 3000;
constexpr std::uint32_t K_VYPHONE_PROBE_WAIT_MS = 3000;
constexpr std::uint32_t K_VYPHONE_PAGE_WAIT_S = 10;
constexpr std::uint32_t K_VYPHONE_TRACE_WAIT_S = 40;
// Refused admin logins in a row after which the next login waits this long.
constexpr int K_VYPHONE_LOGIN_REFUSALS = 3;
constexpr std::uint32_t K_VYPHONE_LOGIN_BACKOFF_S = 60;
// A callback connection is given up when its request is not whole after this long.
constexpr std::uint32_t K_VYPHONE_CALLBACK_WAIT_S = 5;
// Callback connections remembered as closed.
constexpr std::size_t K_VYPHONE_CLOSED_CALLBACKS_KEPT = 64;
// Tokens of the address look-ups: the phone's address, this computer's name, its addresses.
constexpr std::uint32_t K_VYPHONE_LOOKUP_PHONE = 1;
constexpr std::uint32_t K_VYPHONE_LOOKUP_HOST_NAME = 2;
constexpr std::uint32_t K_VYPHONE_LOOKUP_ADDRESSES = 3;
// The name of the special flags report.
constexpr const char* K_VYPHONE_SPECIAL_BOOLS_NAME = "SNOM_BITFIELD_SPECIAL_BOOLS";
// The string command that tells the SIP-trace manager a call is coming in.
constexpr const char* K_VYPHONE_SIP_TRIGGER = "SIP_Trigger";

// The request queue: a page wait (pending kind 3) lasts this long and is tried twice; a
// request sent is kept for a 401 this long; a string command waits at most this long; key
// presses go at least this far apart; a make call waits this long for the phone's outgoing
// call before it is answered FAILED.
constexpr std::int32_t K_VYPHONE_PENDING_NONE = 0;
constexpr std::int32_t K_VYPHONE_PENDING_PAGE = 3;
constexpr std::uint32_t K_VYPHONE_PENDING_WAIT_S = 4;
constexpr std::uint32_t K_VYPHONE_PREPARED_KEEP_S = 4;
constexpr std::uint32_t K_VYPHONE_COMMAND_WAIT_S = 5;
constexpr std::uint64_t K_VYPHONE_KEY_PACING_MS = 200;
constexpr std::uint32_t K_VYPHONE_MAKECALL_WAIT_S = 10;
// How long the request queue waits for the reply of the request it sent last before it
// sends the next one (the connection manager gives up on a reply after 2000 ms).
constexpr std::uint32_t K_VYPHONE_REPLY_WAIT_MS = 2500;
// The wait before a refused request is answered.
constexpr DWORD K_VYPHONE_REFUSE_DELAY_MS = 40;
// Results of the text-screen message: not in an idle state, no phone endpoint, not posted.
constexpr VyResult K_VYPHONE_RES_WRONG_STATE = 0x8000001B;
constexpr VyResult K_VYPHONE_RES_NO_ENDPOINT = 0x8000000C;
constexpr VyResult K_VYPHONE_RES_POST_FAILED = 0x80000021;
// The text-screen message's identity: the identity with this index (the phone's first).
constexpr std::uint32_t K_VYPHONE_TEXTSCREEN_IDENTITY = 1;


class CVyWThrdAPPsnomVOXphone : public CVyWinThread {
public:
    // An unnamed worker without distributor and id (the pool gives both), not auto-delete;
    // state 0.
    CVyWThrdAPPsnomVOXphone();
    // Releases a pending or prepared request still held.
    ~CVyWThrdAPPsnomVOXphone() override;

    // ---- set-up by the pool, before the thread starts.
    // Copies the whole profile.
    void SetProfile(const CVySnomPhoneProfile& profile) { m_profile.CopyFrom(profile); }
    // The request message the worker owns from now on (init releases it).
    void SetPendingRequest(CVyMessage* message) { m_pendingRequest = message; }
    // The message held, which the caller owns again; null when none.
    CVyMessage* TakePendingRequest();
    void SetStartDelayFactor(float factor) { m_startDelayFactor = factor; }
    void SetPoolStartTime(std::uint64_t milliseconds) { m_poolStartTime = milliseconds; }

    // ---- requests to the phone (the worker's thread, or before the start).
    // The phone endpoint and the first listening port taken from the profile.
    void TakeProfileEndpoints();
    // A new INFO message (command 1, subcommand 5) carrying the GET of path to the phone,
    // sent from localEndpoint, with the reply tag as the record's owner cookie; the reply
    // reader is reset, and with closeAfterReply the connection of the reply is closed once
    // it is complete. 0 and the message; K_VYRES_FAIL (message null) when the phone's IP
    // address is not known yet, path is empty, no distributor is set or no message can be
    // made.
    VyResult BuildPhoneGetRequest(CVyMessage*& message, const std::string& path, std::int32_t replyTag,
                                  int closeAfterReply);
    // Builds the GET and posts it to the connection manager with the worker's next sequence
    // number; a message that cannot be posted is released. The build's or the post's result.
    VyResult SendPhoneGet(const std::string& path, std::int32_t replyTag, int closeAfterReply);
    // The page requests (each closing its connection after the reply).
    VyResult GetTracePage() { return SendPhoneGet("/trace.htm", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    VyResult GetIndexPage() { return SendPhoneGet("/", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    // "/advanced_network.htm" once the settings page named "firmware_version!", else
    // "/advanced.htm".
    VyResult GetAdvancedPage();
    VyResult GetSettingsPage() { return SendPhoneGet("/settings.htm", K_VYPHONE_TAG_SETUP_PAGE, 1); }
    VyResult GetPrefsPage() { return SendPhoneGet("/prefs.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetQosPage() { return SendPhoneGet("/advanced_qos_security.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetInfoPage() { return SendPhoneGet("/info.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    VyResult GetActionPage() { return SendPhoneGet("/action.htm", K_VYPHONE_TAG_INFO_PAGE, 1); }
    // The GETs of "/" and "/prefs.htm" built for later, not posted (BuildPhoneGetRequest's
    // results).
    VyResult BuildIndexGet(CVyMessage*& message) {
        return BuildPhoneGetRequest(message, "/", K_VYPHONE_TAG_SETUP_PAGE, 1);
    }
    VyResult BuildPrefsGet(CVyMessage*& message) {
        return BuildPhoneGetRequest(message, "/prefs.htm", K_VYPHONE_TAG_SETUP_PAGE, 1);
    }
    // A new INFO message carrying the POST of the form body to path (reply tag 0), sent
    // from the local endpoint given, with the Referer path given (empty: path); the reply
    // reader is reset. The results of BuildPhoneGetRequest.
    VyResult BuildPhonePostRequest(CVyMessage*& message, const std::string& path, const std::string& body,
                                   const CVyComputerIdent& localEnd, const std::string& referer = std::string());

    // ---- what the worker holds (its own thread, or after it ended).
    const CVySnomPhoneProfile& GetProfile() const { return m_profile; }
    std::int32_t GetState() const { return m_state; }
    const std::string& GetAuthValue() const { return m_authValue; }
    std::uint64_t GetNextRefresh() const { return m_nextRefresh; }
    float GetStartDelayFactor() const { return m_startDelayFactor; }
    const CVyComputerIdent& GetPhoneEndpoint() const { return m_phoneEndpoint; }
    const CVyPhonePageFlags& GetPageFlags() const { return m_pageFlags; }
    const CVyPhonePageValues& GetPageValues() const { return m_pageValues; }
    bool HasPreparedRequest() const { return m_preparedRequest != nullptr; }
    // The request queue and its page wait, the make call waiting for the phone's outgoing
    // call, the forwarding last read or written.
    std::size_t CountQueuedRequests() const { return m_requestQueue.GetCount(); }
    std::int32_t GetPendingKind() const { return m_pendingKind; }
    bool HasPendingMakeCall() const { return m_makeCallPending; }
    const CVyCTIPhoneNumberHandler& GetForwarding() const { return m_forwarding; }
    const CVyHTMLGetHeaderAndBody& GetReplyReader() const { return m_replyReader; }
    const CVyComputerIdent& GetAdvertisedEndpoint() const { return m_advertisedEndpoint; }
    const CVyComputerIdent& GetLocalEndpoint() const { return m_localEndpoint; }
    std::uint32_t GetSpecialBools() const { return m_specialBools; }
    const CVyPageValues& GetActionSettings() const { return m_actionSettings; }
    // Whether the next admin login waits for the minute after refused ones.
    bool IsWaitingAfterRefusedLogins() const { return m_loginWaited; }
    // Whether the worker runs a SIP-trace manager.
    bool HasSipTraceManager() const { return m_sipTraceManager != nullptr; }
    // Callback connections whose request is not whole yet.
    std::size_t CountOpenCallbacks() const { return m_callbackReaders.size(); }
    // Whole callback requests waiting for their turn in an idle step.
    std::size_t CountQueuedCallbacks() const { return m_callbackRequests.size(); }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    // Call records (make call, drop) and forwarding requests; anything else is released.
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    // The framework's quit: the machine goes to its stop state (once).
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    // Socket data goes to the reply road, a call record that drops its call is hung up at
    // once, a string command is queued; other information is released. Nothing is read
    // while the worker stops or has stopped, nor for a command other than 1.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // The answers of the connection manager (probe, listen, close) and of the address
    // look-ups; every message is released after use.
    VyResult OnVyMsgConf(CVyMessage* message) override;
    // One step of the phone state machine; no further idle work.
    BOOL RunDoSomething() override;

    // The reply road of one received piece: data that reached the listening port is a
    // callback, anything else a piece of the reply to the request in flight; a complete
    // reply is read by the page readers of the worker's state (ReadPageReply), then the
    // reader is reset.
    virtual void ParsePhoneReply(const CVySocketData& piece);
    // A complete reply has been read (the reply reader still holds it).
    virtual void OnReplyComplete() {}

    // The page readers of the state, in their order; a reader runs while its page is not
    // read yet. A 401 sends a page read back to the state that asks again, unread; in the
    // idle state a reply no reader took frees the prepared request, after sending it once
    // more on a 401.
    void ReadPageReply();
    // The state that a page read goes to, the state timer stopped.
    void RetryPageRead(std::int32_t state);
    // Sends the prepared request (it is consumed): the post's result.
    VyResult SendPreparedRequest();

    // ---- call control (phone_commands_win32.cpp).
    // The dial and hang-up posts of the start page for a number and a line (0: none): the
    // message, or K_VYRES_FAIL outside the states 10 and 28, without the phone endpoint, an
    // empty number or the button's value unknown; K_VYRES_POINTER without a distributor.
    VyResult PostIndexRequest(CVyMessage*& message, const std::string& number, std::uint32_t line, bool hangUp);
    VyResult PostDialRequest(CVyMessage*& message, const std::string& number, std::uint32_t line) {
        return PostIndexRequest(message, number, line, false);
    }
    VyResult PostHangupRequest(CVyMessage*& message, const std::string& number, std::uint32_t line) {
        return PostIndexRequest(message, number, line, true);
    }
    // The key press and CSTA posts of a payload (Build... results, message null on failure).
    VyResult PostKeyRequest(CVyMessage*& message, const std::string& key);
    VyResult PostCstaRequest(CVyMessage*& message, const std::string& payload);
    // The text-screen message ("target§text") as a datagram to the phone's SIP port, from the
    // identity's address: K_VYPHONE_RES_WRONG_STATE outside 10 and 28, K_VYPHONE_RES_NO_ENDPOINT
    // without the phone endpoint, K_VYRES_POINTER without a distributor, K_VYRES_FAIL for a
    // target that may not stand in the start line, K_VYRES_NOMEMORY, K_VYPHONE_RES_POST_FAILED.
    VyResult SendTextScreen(const std::string& payload, const std::string& identityAddress);
    // The sending step: posts a request made for the connection manager with the next sequence
    // number, keeping a copy as the prepared request when asked. K_VYRES_FAIL outside the
    // states 10 and 28 or without a distributor (the message is released), else the post's.
    VyResult SendRequestStep(CVyMessage* message, bool keepCopy);
    // One pass of the request queue (states 10 and 28): expired commands and the expired
    // prepared request are dropped, then the head is looked at. 0 when the queue is empty.
    int RunRequestQueueStep();
    // 1 when the string command was handled (an unknown one is dropped), 0 when it must wait.
    int DispatchPhonePostCommand(CVyMessage* message);
    // A page wait whose time is over: the page is asked for once more, then the waiting
    // request is answered (REFUSED, FAILED for forwarding) and removed.
    void CheckPageWait();
    // A make call waiting too long for the phone's outgoing call is answered FAILED.
    void CheckPendingMakeCall();
    // Hang-up notices that came while a reply was awaited go once it is in.
    void SendDeferredHangUps();

    // For the state machine and the request handling: the state and the prepared request
    // (owned from here, kept 4 s; one held before is released).
    void EnterState(std::int32_t state) { m_state = state; }
    // The page flags, which a new request for a page clears.
    CVyPhonePageFlags& MutablePageFlags() { return m_pageFlags; }
    void KeepPreparedRequest(CVyMessage* message);

    // The paced step of the state machine.
    void RunPhoneStateMachine();
    // While a callback waits for its step, a thread timer of the step pace wakes the idle
    // loop, so the step comes when the pace allows instead of at the next 100 ms timer.
    void KeepCallbackWake();
    void RunStopStep();

    // Starts one address look-up thread for the request (its answer comes as a
    // confirmation); the request goes with the thread, or is released. Tests replace it.
    virtual VyResult StartAddressLookup(CVyMessage* request);
    // Starts the SIP-trace manager at the end of the set-up when the phone reports its calls
    // by the trace page (once: not when one exists already).
    virtual void StartSipTraceManager();
    // Stops the SIP-trace manager, waiting up to milliseconds for its end: TRUE once it has
    // ended (or there is none).
    bool StopSipTraceManager(DWORD milliseconds);
    // The handling of one whole callback request of the phone (its raw target).
    void HandleActionUrlRequest(const std::string& rawTarget);
    // The phone's outgoing call answers the make call waiting for it: its record takes the
    // call id, the CSTA id and whether the callbacks tell the states, and goes back ACCEPTED.
    // FALSE when no make call waits.
    bool CompletePendingMakeCall(const std::string& callId, const std::string& cstaId);

private:
    // One reader per callback connection, by its ends, with the time it came.
    struct CCallbackConnection {
        std::unique_ptr<CVyHTMLGetHeaderAndBody> reader;
        CVyTimer age;
        CVyComputerIdent remote;
        CVyComputerIdent local;
    };

    // One step of each state (the machine's parts by state).
    void StepStart();
    void StepListen();
    void StepListenResult();
    void StepProbeResult();
    void StepAdvancedRead();
    void StepActionBuild();
    void StepActionPosted();
    void StepIdle();
    void StepSettingsReread();
    // "Wait": FALSE while the state timer runs and has not expired; else the timer is
    // stopped and TRUE.
    bool WaitIsOver();
    // A page wait: TRUE (timer stopped) once the flag is set; else, when the wait is over,
    // the machine goes to retry, and FALSE.
    bool PageRead(int flag, std::int32_t retry);
    // After the index or trace page: the action page when the phone uses hidden tags.
    std::int32_t ActionPageState() const;
    // nextRefresh moved on by whole periods until it lies ahead.
    void AdvanceRefresh();
    // Hands the first queued callback request, if any, to its handling.
    void ServeOneCallback();
    // Sends a page GET after clearing its read flag and the reply-complete flag, and starts
    // the state timer with the wait; the machine goes to next.
    void SendPage(VyResult (CVyWThrdAPPsnomVOXphone::*get)(), int CVyPhonePageFlags::*flag, std::uint32_t waitS,
                  std::int32_t next);
    // The three look-ups of the set-up (only those still needed).
    void StartLookups();
    VyResult SendLookup(std::uint32_t token, bool list);
    VyResult SendListenRequest(std::int32_t operation);
    VyResult SendProbe();
    // Posts a message made for the connection manager with the next sequence number (a
    // REQUEST for the listener and the probe, INFO for the posts).
    VyResult PostConMgrRequest(CVyMessage* message);
    VyResult PostConMgrRequestInfo(CVyMessage* message);
    // The admin login and the advanced settings post to path.
    VyResult PostAdminLogin(const std::string& path);
    VyResult PostAdvancedSettings(const std::string& path);
    VyResult PostActionSettings();
    // What a settings page read gives: the action settings, the join-transfer bit, the
    // identities and the profile report.
    void TakeSettingsRead();
    // The end of the set-up: the pending request is answered ACCEPTED.
    void AnswerPendingRequest();

    // The callback road: a piece that reached the listening port (or a GET on another
    // connection): the peer is checked, the piece goes to the reader of its connection, a
    // whole GET is queued and its connection closed.
    void TakeCallbackPiece(const CVySocketData& piece);
    // TRUE when the peer is the phone; else the peer is traced (once) and FALSE.
    bool IsPhonePeer(const CVyComputerIdent& peer);
    // A whole callback GET for the idle state (dropped before the set-up has ended).
    void QueueCallbackRequest(const std::string& rawTarget);
    // Callback connections older than their wait are closed and their readers dropped.
    void DropStaleCallbacks();
    // Closes a callback connection, drops its reader and remembers it as closed.
    void ForgetCallbackConnection(std::map<std::string, CCallbackConnection>::iterator found);
    // Closes a connection of the phone's by its ends.
    void CloseConnection(const CVyComputerIdent& remote, const CVyComputerIdent& local);

    // ---- call control (phone_commands_win32.cpp).
    void OnCallRecordRequest(CVyMessage* message);
    void OnForwardingRequest(CVyMessage* message);
    // A call record that drops its call, hung up at once without a prepared request.
    void HangUpAtOnce(CVyMessage* message);
    // The queue step of make call / drop or of forwarding, given a message or none (the
    // head): carried out at once without hidden tags, else after a read of the index or prefs
    // page; it waits in the queue while another request waits for its page or reply.
    VyResult PageQueueStep(CVyMessage* given, bool forwarding);
    // Starts the page wait for the queued message: the page's read flag saved and cleared,
    // its GET sent. FALSE when the GET could not go (the flag is restored).
    bool StartPageWait(CVyMessage* waiter);
    VyResult SendWaitPageGet();
    // A page read in the idle state: when it is the page the waiting request needs, that
    // request goes after the reply (its connection closed first).
    void NoteWaitedPageRead(bool prefs);
    // The page the waiting request needed has been read: it is carried out.
    void CarryOutPageWaiter();
    void CarryOutCallRecord(CVyMessage* message);
    void CarryOutForwarding(CVyMessage* message);
    // The forwarding written into the prefs values and posted: the sending step's result.
    VyResult WriteForwarding();
    // After a prefs page: the forwarding read from the prefs values.
    void ReadForwardingFromPrefs();
    // "/ForwardOn" and "/ForwardOff": the query over the prefs and settings values, the
    // forwarding read from them and reported.
    void TakeForwardingCallback(const CVyActionCallback& callback);
    void ReportForwarding();
    // Answers a message to its sender with the code (a request; anything else is released);
    // the refusal waits a moment first.
    void AnswerRequest(CVyMessage* message, std::int32_t code);
    void RefuseRequest(CVyMessage* message);
    // Answers the make call waiting for the phone with the code and forgets it.
    void AnswerPendingMakeCall(std::int32_t code);
    // A request text for the phone in a new message, sent from localEndpoint with reply
    // tag 0; the reply reader is reset and the reply's connection closed after it.
    VyResult BuildPostMessage(CVyMessage*& message, const std::string& text);
    // Whether the reply to the last request sent is still awaited (within its wait): the next
    // request then waits, so that the reply's connection, closed once it is read, takes no
    // later request with it.
    bool IsReplyAwaited();
    void AwaitReply();
    bool IsIdleState() const {
        return m_state == K_VYPHONE_STATE_IDLE || m_state == K_VYPHONE_STATE_SETTINGS_REREAD;
    }

    // Reports to the server thread (INFO, command 1, value 5).
    VyResult PostReport(CVyMessage* message, std::uint16_t receiver);
    void ReportProfile();
    void ReportSpecialFlags();
    // A call record for a callback: new with the direction, or a state report.
    void ReportCall(const std::string& localUri, const std::string& remoteUri, const std::string& callId,
                    const std::string& cstaId, bool newCall, bool outgoing, std::uint32_t state,
                    std::uint16_t receiver);
    void SendSipTrigger();

    // Fills a request record for the phone: remote end, local end, text, operation, owner,
    // reply tag and flags; the message is made by the caller.
    VyResult NewRequestMessage(CVyMessage*& message, const std::string& text, std::int32_t replyTag,
                               const CVyComputerIdent& localEnd);
    // Asks the connection manager to close the connection the piece came on.
    void CloseReplyConnection(const CVySocketData& piece);
    // Sub-threads that have not ended yet.
    int CountLiveSubThreads() const;

    // Members in the order of the design.
    CVyHTMLGetHeaderAndBody m_replyReader;
    CVySnomPhoneProfile m_profile;
    CVyMessage* m_pendingRequest = nullptr;
    std::int32_t m_state = K_VYPHONE_STATE_START;
    CVyComputerIdent m_phoneEndpoint;
    CVyComputerIdent m_advertisedEndpoint;
    CVyComputerIdent m_localEndpoint;
    std::uint32_t m_listenPort = 0;
    CVyTimer m_tickTimer;
    CVyTimer m_stateTimer;
    CVyPhonePageFlags m_pageFlags;
    CVyPhonePageValues m_pageValues;
    CVyPageValues m_actionSettings;
    int m_useActionUrlData = 0;
    int m_useHostName = 0;
    int m_listenConfirmed = 0;
    int m_probeConfirmed = 0;
    int m_addressListReceived = 0;
    std::string m_actionUrlHost;
    std::uint16_t m_connMgrId;
    float m_startDelayFactor = 0.0f;
    std::uint64_t m_poolStartTime = 0;
    std::uint64_t m_nextRefresh = 0;
    CVyMessageList m_requestQueue;
    std::uint32_t m_specialBools = 0;
    CVyCTIPhoneNumberHandler m_forwarding;
    std::string m_authValue;
    std::string m_adminPassword;
    std::vector<CVyComputerIdent> m_localAddresses;
    // The SIP-trace manager, owned; kept when it does not end within its stop's wait.
    CVyWThrdAPPsnomVphoneSIPTraceMgr* m_sipTraceManager = nullptr;

    // A request built for later (the index or prefs GET), owned.
    CVyMessage* m_preparedRequest = nullptr;
    // Whether a listener for the phone's callbacks is open (its close must be awaited).
    bool m_listenerOpen = false;
    // Whether the connection of the reply in flight is to be closed once it is complete.
    int m_closeAfterReply = 0;
    bool m_sendPreparedAfterReply = false;  // the refused prepared request goes once more
    // A reply with a content coding was reported once already.
    bool m_codedReplyTraced = false;
    bool m_quitPosted = false;

    // The address look-ups: started once, restarted only when their wait is over.
    bool m_lookupsStarted = false;
    // The next address of localAddresses to probe from.
    std::size_t m_addressCursor = 0;
    // The admin login: posted for the page read in flight; refusals in a row; the wait
    // after too many, traced once.
    bool m_loginPosted = false;
    bool m_awaitLoginReply = false;
    int m_loginRefusals = 0;
    bool m_loginRefusalTraced = false;
    bool m_loginWaited = false;
    // Set once the set-up has ended: callbacks before it are dropped.
    bool m_setupDone = false;
    std::string m_lastOutgoingCallId;

    // Call control: the page wait (pending kind, its timer, whether the page was asked for
    // again, the read flag before the wait, the queued message that waits), the prepared
    // request's timer, the make call waiting for the phone's outgoing call and its timer,
    // the time of the last key, CSTA or text-screen request, the text-screen messages sent,
    // whether the SIP-trace manager's warning was traced since the phone last answered.
    std::int32_t m_pendingKind = K_VYPHONE_PENDING_NONE;
    CVyTimer m_pendingTimer;
    bool m_pendingRetried = false;
    int m_savedPageRead = 0;
    CVyMessage* m_pageWaiter = nullptr;
    bool m_carryOutAfterReply = false;
    CVyTimer m_preparedTimer;
    bool m_makeCallPending = false;
    CVyTimer m_makeCallTimer;
    bool m_hasLastPost = false;
    std::uint64_t m_lastPostMs = 0;
    std::uint64_t m_textScreenCount = 0;
    bool m_traceWarningTraced = false;
    bool m_replyAwaited = false;
    CVyTimer m_replyTimer;
    CVyMessageList m_deferredHangUps;

    std::map<std::string, CCallbackConnection> m_callbackReaders;
    // Connections whose request was taken or given up: what else arrives on them is passed
    // over until a GET starts on the same ends, which is a new connection from the same
    // port (the newest few are kept).
    std::deque<std::string> m_closedCallbacks;
    // Whole callback requests waiting for the idle state (raw targets).
    std::deque<std::string> m_callbackRequests;
    // The thread timer of KeepCallbackWake; 0 while none runs.
    UINT_PTR m_callbackWakeTimer = 0;
    // Peers refused once already (traced once each).
    std::set<std::uint32_t> m_refusedPeers;
};
