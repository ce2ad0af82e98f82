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
//   answered: state synchronisation, close and the link of a TSP handle to a call the server
//   announced are served here; the call-control codes that need phone commands are answered
//   FAILED, so the TSP core fails them rather than wait;
// - the notify pipe: the server connects as a client through the pipe manager (2135), retries
//   every 2 s while no application serves it, announces itself with APP_LOAD at connect and
//   every 10 s, asks for the contact of each incoming caller and hands the answer back as
//   APP_CONTACT_ADD; the TSP manager's stop notice ends all pipe traffic.
//
// Jobs run one at a time from the idle step (10 ms thread timer): 0 takes the next queued
// message, 14 makes a new call from a phone's call record, 16 hangs up every call once and
// ends the thread (at most 5 s after the quit), 19 reloads the settings and restarts the
// phone workers with the reloaded profiles.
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
#include "result/result_codes.h"
#include "tsp/stop_notice.h"
#include "server/server_lines.h"
#include "server/server_texts.h"
#include "threads/win_thread.h"
#include "tsp/tapi_call.h"
#include "ui/objects/catalog.h"

class CVyDataCall;
class CVyMessage;
class CVyMsgDistributor;

constexpr const char* K_VYSERVER_THREAD_NAME = "WThrdSNOMtspSERVER ";
// The name and text of the VYCSTRING the TSP manager sends the server when it stops: the
// texts both sides take from one header.
constexpr const char* K_VYSERVER_STOP_NOTICE_NAME = K_VYTSP_STOP_NOTICE_IDENTIFIER;
constexpr const char* K_VYSERVER_STOP_NOTICE_TEXT = K_VYTSP_STOP_NOTICE_DATA;
// Jobs.
constexpr std::uint32_t K_VYSERVER_JOB_NONE = 0;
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
constexpr int K_VYSERVER_PROFILE_TRIES = 50;
constexpr UINT K_VYSERVER_TIMER_MS = 10;
// Function codes of the TSP core's call requests served here.
constexpr std::uint32_t K_VYSERVER_FUNC_SYNC = 0;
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
    void AnswerRequest(CVyMessage* message, std::int32_t code);

    // ---- call control.
    VyResult CloseCall(const CVyTAPICall& call);
    VyResult SendHangUp(const CVyTAPICall& call);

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
