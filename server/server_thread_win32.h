// CVyWThrdSNOMtspSERVER: the provider server thread (id 2165, "WThrdSNOMtspSERVER ").
//
// It joins the TSP manager (2136) with the phone workers and with the client application on
// the notify pipe:
// - profile reports of the workers become TAPI lines (server/server_lines.h); the whole line
//   set goes to the TSP manager after every report and on its request (command 2);
// - call records of the workers become TAPI calls and paced call states: at most one message
//   to the TSP manager every 200 ms, measured on the monotonic clock; what comes sooner waits
//   in the pending queue and is tried on every idle pass;
// - requests of the TSP core's call threads (a VYTAPICALL REQUEST with a function code) are
//   served: state synchronisation, close and the link of a TSP handle to a call the server
//   announced at once; hold, unhold, answer, redirect, blind transfer, complete transfer,
//   swap hold, make call and drop as commands to the phone worker of the call's line (a CSTA
//   text when the phone gave the call a CSTA handle, else key presses; make call and drop as
//   call records), some of them as jobs that wait for the phone's answer;
// - forwarding requests go on to the phone's worker with their numbers prepared for the
//   phone, and the worker's forwarding reports on to the TSP manager;
// - the notify pipe: the server connects as a client through the pipe manager (2135), retries
//   every 2 s while no application serves it, announces itself with APP_LOAD at connect and
//   every 10 s, asks for the contact of each incoming caller and hands the answer back as
//   APP_CONTACT_ADD; the TSP manager's stop notice ends all pipe traffic.
//
// Jobs run one at a time from the idle step (10 ms thread timer): 0 takes the next queued
// message, 1 holds a call (waits up to 2 s for the hold), 3 makes a call (sends the call
// record, waits up to 10 s for the worker's answer, hangs the call up when none comes), 5
// drops a call (waits up to 5 s until it is no longer connected), 6 completes a transfer or
// conference, 11 swaps a held call with the connected ones, 14 makes a new call from a
// phone's call record, 16 hangs up every call once and ends the thread (at most 5 s after
// the quit), 19 reloads the settings and restarts the phone workers with the reloaded
// profiles. While a job runs the queue waits, but for the state updates of known calls and
// the close and synchronisation requests.
//
// Numbers go to the phones in the form the phone dials (the dialling rules of the TAPI
// location, the preferences' prefixes and suffixes, the profile's internal digit count);
// caller numbers come back to TAPI normalised by the same rules.
//
// Everything but the set-up before the start runs on the thread itself; the members are not
// locked, but for the two pipe flags that the provider and the tests may read from outside.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "data/app_defaults.h"
#include "data/contact.h"
#include "foundation/computer_ident.h"
#include "foundation/dialling_rules.h"
#include "pipes/ping_data.h"
#include "result/result_codes.h"
#include "tsp/stop_notice.h"
#include "server/server_commands.h"
#include "server/server_lines.h"
#include "server/server_texts.h"
#include "threads/win_thread.h"
#include "tsp/tapi_call.h"
#include "ui/objects/catalog.h"

class CVyDataCall;
class CVyMessage;
class CVyMsgDistributor;
class CVyCTIPhoneNumberHandler;
class IVyLocalAddressSource;

constexpr const char* K_VYSERVER_THREAD_NAME = "WThrdSNOMtspSERVER ";
// The name and text of the VYCSTRING the TSP manager sends the server when it stops: the
// texts both sides take from one header.
constexpr const char* K_VYSERVER_STOP_NOTICE_NAME = K_VYTSP_STOP_NOTICE_IDENTIFIER;
constexpr const char* K_VYSERVER_STOP_NOTICE_TEXT = K_VYTSP_STOP_NOTICE_DATA;
// Jobs.
constexpr std::uint32_t K_VYSERVER_JOB_NONE = 0;
constexpr std::uint32_t K_VYSERVER_JOB_HOLD = 1;
constexpr std::uint32_t K_VYSERVER_JOB_DIAL = 3;
constexpr std::uint32_t K_VYSERVER_JOB_DROP = 5;
constexpr std::uint32_t K_VYSERVER_JOB_TRANSFER = 6;
constexpr std::uint32_t K_VYSERVER_JOB_SWAPHOLD = 11;
constexpr std::uint32_t K_VYSERVER_JOB_NEWCALL = 14;
constexpr std::uint32_t K_VYSERVER_JOB_QUIT = 16;
constexpr std::uint32_t K_VYSERVER_JOB_SETTINGS = 19;
// Sub-states every job shares.
constexpr std::uint32_t K_VYSERVER_STEP_FINISH = 8;
constexpr std::uint32_t K_VYSERVER_STEP_WAIT = 13;
// Periods and bounds, in milliseconds.
constexpr std::uint64_t K_VYSERVER_GAP_MS = 200;
constexpr std::uint64_t K_VYSERVER_PIPE_RETRY_MS = 2000;
constexpr std::uint64_t K_VYSERVER_PIPE_ANNOUNCE_MS = 10000;
constexpr std::uint64_t K_VYSERVER_QUIT_WAIT_MS = 5000;
constexpr std::uint64_t K_VYSERVER_PROFILE_RETRY_MS = 200;
constexpr std::uint64_t K_VYSERVER_HOLD_WAIT_MS = 2000;
// The worker answers every make call itself: it may hold one behind a page read of its phone
// (up to 10 s) and then waits up to 10 s for the phone's outgoing-call callback. The dial job
// waits longer, so that the worker's answer decides, and less than the TSP core waits for the
// server (28 s), so that TAPI hears the server's answer.
constexpr std::uint64_t K_VYSERVER_DIAL_WAIT_MS = 25000;
constexpr std::uint64_t K_VYSERVER_DROP_WAIT_MS = 5000;
constexpr std::uint64_t K_VYSERVER_TRANSFER_WAIT_MS = 2000;
constexpr std::uint64_t K_VYSERVER_SWAP_WAIT_MS = 2000;
// The keep-alive: peer, the two tokens, interval, reply time-out and overdue limit (s).
constexpr std::uint16_t K_VYSERVER_KEEPALIVE_PEER = 2048;
constexpr std::int32_t K_VYSERVER_KEEPALIVE_INTERVAL_S = 60;
constexpr std::int32_t K_VYSERVER_KEEPALIVE_REPLY_S = 35;
constexpr std::int32_t K_VYSERVER_KEEPALIVE_OVERDUE_S = 10;
constexpr int K_VYSERVER_PROFILE_TRIES = 50;
constexpr UINT K_VYSERVER_TIMER_MS = 10;
// Function codes of the TSP core's call requests served here.
constexpr std::uint32_t K_VYSERVER_FUNC_SYNC = 0;
constexpr std::uint32_t K_VYSERVER_FUNC_HOLD = 1;
constexpr std::uint32_t K_VYSERVER_FUNC_UNHOLD = 2;
constexpr std::uint32_t K_VYSERVER_FUNC_DIAL = 3;
constexpr std::uint32_t K_VYSERVER_FUNC_DROP = 5;
constexpr std::uint32_t K_VYSERVER_FUNC_COMPLETETRANSFER = 6;
constexpr std::uint32_t K_VYSERVER_FUNC_REDIRECT = 7;
constexpr std::uint32_t K_VYSERVER_FUNC_BLINDTRANSFER = 8;
constexpr std::uint32_t K_VYSERVER_FUNC_ANSWER = 10;
constexpr std::uint32_t K_VYSERVER_FUNC_SWAPHOLD = 11;
constexpr std::uint32_t K_VYSERVER_FUNC_CLOSE = 13;
constexpr std::uint32_t K_VYSERVER_FUNC_LINK = 14;
// Line-set requests of the TSP core answered with the set.
constexpr std::int32_t K_VYSERVER_LINESET_REQUEST = 2;

// What the provider's start-up gives the server from its settings.
struct CVyServerSettings {
    std::string settingsPath;
    std::string secondPath;
    std::string appIdentifier;
    std::string dataFolder;
    std::string languageTag;
    bool notifyEnabled = true;
};

class CVyWThrdSNOMtspSERVER : public CVyWinThread {
public:
    // Id 2165, the thread's name, id routing on, the TSP manager 2136.
    CVyWThrdSNOMtspSERVER(CVyMsgDistributor* distributor, BOOL autoDelete);

    // Before the start: the settings and the phone profiles (copied).
    void Configure(const CVyServerSettings& settings, const CVySnomPhoneProfileHandler& profiles);
    // The same from the provider's settings record: "appidentifier", "flagenablenotify",
    // "languagetag" and the phones.
    void Configure(const CVyAPPsnomDefault& defaults, const std::string& settingsPath, const std::string& dataFolder);

    // Read-only views for the provider and the tests; safe only while the thread is not
    // running or from the thread itself.
    const std::string& GetOutgoingBalloon() const { return m_outBalloon; }
    const std::string& GetIncomingBalloon() const { return m_inBalloon; }
    std::uint32_t GetJobState() const { return m_jobState; }
    std::uint32_t GetJobSubState() const { return m_jobSubState; }
    bool IsNotifyOff() const { return m_notifyOff.load(); }
    bool IsPipeConnected() const { return m_pipeConnected.load(); }
    bool IsApplicationLoaded() const { return m_applicationLoaded; }
    const std::string& GetModuleFolder() const { return m_moduleFolder; }
    const std::string& GetUserProfileFolder() const { return m_userProfileFolder; }
    void SetTSPManagerId(std::uint16_t id) { m_tspManagerId = id; }
    void SetPoolId(std::uint16_t id) { m_poolId = id; }
    void SetPipeManagerId(std::uint16_t id) { m_pipeManagerId = id; }
    // The notify pipe's name; "\\.\pipe\VOSKARI_NOTIFY" unless set before the start.
    void SetNotifyPipeName(const std::string& name) { m_pipeName = name; }
    // Where init reads the host name and its address; the system's unless set before the start.
    void SetLocalAddressSource(IVyLocalAddressSource* source) { m_localSource = source; }
    // This computer's host name and first IPv4 address, as init found them.
    const CVyComputerIdent& GetLocalEndpoint() const { return m_localEndpoint; }
    // The dialling rules the numbers to and from the phones are formed with.
    const CVyDiallingRules& GetNumberFormatter() const { return m_formatter; }
    const CVyPing& GetKeepAlive() const { return m_keepAlive; }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    BOOL RunDoSomething() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // The quit: job 16 hangs the calls up and ends the thread.
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;

private:
    // What a phone's call-state update came to.
    enum class Update { kDone, kWait, kNoCallId };

    // ---- idle step.
    void LoadBalloonTexts();
    void PipeUpkeep();
    void JobStep();
    void JobIdle();
    void JobHold();
    void JobDial();
    void JobDrop();
    void JobTransfer();
    void JobSwapHold();
    // Starts the job timer of the running job.
    void StartJobTimer(std::uint64_t ms) { m_jobDeadline = VyNowMs() + ms; }
    bool JobTimerExpired() const;
    // The queued messages pass the keep-alive; the echo it consumed leaves the queue.
    void FeedKeepAlive();
    void JobNewCall();
    void JobQuit();
    void JobSettings();
    void EndJob();
    void SetJob(std::uint32_t job);
    void SetSubState(std::uint32_t step);
    // Serves the queued close and synchronisation requests while a job runs.
    void ServeUrgentRequests();
    // Retries the profiles the pool refused while an old worker of the name was still there.
    void RetryProfiles();
    // Sends every profile of the map to the pool, which makes each phone's worker.
    void PushProfiles();
    // One profile to the pool as a worker's start request (retried while refused).
    void PostProfileToPool(const CVySnomPhoneProfile& profile);

    // ---- queue.
    void Queue(CVyMessage* message);
    bool Unqueue(CVyMessage* message);
    static void Release(CVyMessage*& message);

    // ---- lines.
    void UpdateLinesFromProfile(CVyMessage* message);
    void AnswerLineDataRequest(CVyMessage* message);
    void SendLineData(CVyMessage* message);

    // ---- call records.
    bool GapPassed() const;
    void MarkPosted();
    void OnCallRecordInfo(CVyMessage* message);
    void TakeQueuedCallRecord(CVyMessage* message);
    // A new call: held and job 14 once the gap has passed (TRUE), released for a known call id
    // (TRUE), else left (FALSE).
    bool TakeNewCall(CVyMessage* message);
    Update ApplyStateUpdate(CVyMessage* message);
    // Whether an update of the call id waits in the pending queue.
    bool HasQueuedUpdate(const std::string& callId) const;
    bool FindCallHandle(const std::string& callId, std::uint32_t& handle) const;
    bool IsKnownCallId(const std::string& callId) const;
    VyResult ReportCallState(const CVyTAPICall& call, std::uint32_t state, std::uint32_t function = 0);

    // The preferences' number prefixes, suffixes and internal digit count.
    void ApplyPreferences(CVyMessage* message);

    // ---- TSP core requests.
    void OnTapiCallRequest(CVyMessage* message);
    // A call the phone announced knows only the server's handle until the TSP core's call
    // first names it: a request (handles swapped) whose hcall is the server's handle of a call
    // without a TSP handle gives that call the request's TSP handle. TRUE and the call with
    // its entry when it did; otherwise FALSE and both untouched.
    bool LinkAnnouncedCall(const CVyTAPICall& record, CVyTAPICall*& call, CVyTAPICallsManager*& entry);
    void AnswerRequest(CVyMessage* message, std::int32_t code);

    // ---- call control (results 0, K_VYRES_FAIL when nothing was sent, K_VYRES_POINTER for a
    // call the server does not know, or the post's failure).
    VyResult CloseCall(const CVyTAPICall& call);
    VyResult SendHangUp(const CVyTAPICall& call);
    VyResult CommandHold(const CVyTAPICall& call);
    VyResult CommandRetrieve(const CVyTAPICall& call);
    VyResult CommandAnswer(const CVyTAPICall& call);
    VyResult CommandClear(const CVyTAPICall& call);
    VyResult CommandBlindTransfer(const CVyTAPICall& call, const std::string& number, const std::string& lineName);
    VyResult CommandRedirect(const CVyTAPICall& call, const std::string& number, const std::string& lineName);
    bool MayAnswerCall(const CVyTAPICall& call) const;
    VyResult PressKey(const CVyTAPICall& call, const std::string& key);
    VyResult PressKeys(const CVyTAPICall& call, const std::vector<std::string>& keys);
    VyResult PostCstaText(const CVyTAPICall& call, const std::string& text);
    // A named string command to the worker of the call's line.
    VyResult SendPhoneCommand(const CVyTAPICall& call, const char* name, const std::string& payload);
    // Whether the phone of the call has exactly one call.
    bool PhoneHasOneCall(const CVyTAPICall& call) const;
    // The number a phone dials for number on lineName (its phone's profile decides).
    std::string PrepareDialNumber(const std::string& number, const std::string& lineName);
    // Every number of the list prepared for the phone the list names.
    void PrepareNumberList(CVyCTIPhoneNumberHandler& list);
    // The formatter's country and city code from the TAPI location, the country's dialling
    // rules; what cannot be read keeps its value.
    void RefreshLocation();
    // The phone's line of a TAPI line for the call records: its identity's place on the phone
    // from the second on, 0 (the phone's default line) for the first.
    std::uint32_t PhoneLineOf(const std::string& lineName);
    // The call record of the current call to its line's worker: make call (REQUEST).
    VyResult SendDialRecord();
    // The worker's answer to a call record the server sent (out of the dial job).
    void OnDialConfirmation(CVyMessage* message);
    // A forwarding request to the phone's worker.
    void ForwardNumberRequest(CVyMessage* message);
    // The held request back to the TSP core with code (0: none set).
    void AnswerHeld(std::int32_t code);
    // AnswerHeld, then the job ends.
    void FinishHeld(std::int32_t code);

    // ---- notify pipe.
    VyResult ConnectNotifyPipe();
    void OnPipeAnswer(CVyMessage* message);
    VyResult SendPipeText(const std::string& text, CVyMessage* reuse = nullptr);
    VyResult SendContactQuery(const std::string& number, bool outgoing, const CVyTAPICall& call);
    VyResult SendNotify(const std::string& number, const CVyDataContact* contact, const std::string& address,
                        bool outgoing);
    void OnPipeText(CVyMessage* message);
    void OnManagerStopNotice(CVyMessage* message);
    void ForwardPhoneNumberInfo(CVyMessage* message);

    std::uint32_t Sequence() { return static_cast<std::uint32_t>(IncrementSequenceCounter()); }

    std::string m_moduleFolder;
    std::string m_userProfileFolder;
    CVyServerLines m_lines;
    std::deque<CVyMessage*> m_pending;
    std::uint32_t m_jobSubState = 0;
    std::uint32_t m_previousSubState = 0;
    std::uint32_t m_jobState = 0;
    CVyTAPICall m_currentCall;
    std::uint64_t m_jobDeadline = 0;
    CVyComputerIdent m_localEndpoint;
    IVyLocalAddressSource* m_localSource = nullptr;
    // The sequence number of the last call record sent to a phone worker.
    std::uint32_t m_lastSentSequence = 0;
    CVyPing m_keepAlive;
    std::int32_t m_keepAliveSequence = 0;
    CVyDiallingRules m_formatter;
    // The drop job: whether the current call was connected when the clear went out.
    bool m_dropWaits = false;
    // The transfer job: the state of the held call when the transfer went out.
    std::uint32_t m_transferState = 0;
    CVyMessage* m_heldMessage = nullptr;
    std::map<std::string, std::string> m_callIds;  // decimal call handle -> phone's call id
    CVyServerNumberRules m_numberRules;
    std::uint64_t m_lastPostMs = 0;
    bool m_posted = false;
    bool m_initialised = false;
    std::uint16_t m_tspManagerId = 2062;
    std::uint16_t m_poolId;
    std::uint16_t m_pipeManagerId;
    CVyServerSettings m_settings;
    std::string m_outBalloon = K_VYSERVER_BALLOON_OUT_DEFAULT;
    std::string m_inBalloon = K_VYSERVER_BALLOON_IN_DEFAULT;
    bool m_catalogTried = false;
    CVyUIObjectCatalog m_catalog;
    std::string m_pipeName;
    bool m_pipeTimerRunning = false;
    std::uint64_t m_pipeDue = 0;
    std::atomic<bool> m_pipeConnected{false};
    std::uint16_t m_pipeThreadId = 0;
    std::atomic<bool> m_notifyOff{false};
    bool m_applicationLoaded = false;
    // The contact query that waits for its answer: the number asked and the call it is for.
    std::string m_askedNumber;
    CVyTAPICall m_askedCall;
    bool m_askedOutgoing = false;
    // Profiles the pool refused, with the time of their next try and the tries left.
    struct CRetry {
        CVyMessage* message;
        std::uint64_t due;
        int triesLeft;
    };
    std::vector<CRetry> m_profileRetries;
};
