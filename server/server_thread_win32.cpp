/*
 * Runs the provider server in idle steps: incoming messages are handled at once or queued in
 * m_pending, and RunDoSomething then works the queue. One job at a time runs as a state machine
 * over m_jobState and m_jobSubState, on a copy of the call in m_currentCall and, where an answer
 * is due, with the request in m_heldMessage. Phone records become call states in m_lines and
 * reports to the TSP manager; the core's requests become commands to the phone's worker. Messages
 * are passed by ownership: the code that takes one must release, queue, hold, post or confirm it.
 */
#include "server/server_thread_win32.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "data/call.h"
#include "data/preferences.h"
#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "foundation/cstring.h"
#include "foundation/phone_number.h"
#include "foundation/telephony_location.h"
#include "net/local_address_win32.h"
#include "pipes/pipe_data.h"
#include "pipes/pipe_threads.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"
#include "threads/trace.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr const char* kUpdateLines = "CVyWThrdSNOMtspSERVER::UpdateLinesFromProfile()";
constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kSubCommand = 5;
constexpr std::int32_t kGenericDialogCommand = 8;
constexpr std::int32_t kTimeDateType = 37;
constexpr std::int32_t kStopWorkerCommand = 3;
// Phone call states, numbered as VyServerMapPhoneState reads them. Here they go the other way, in
// records that ask the worker to begin a call or to end it.
constexpr std::uint32_t kPhoneAlertingOut = 2;
constexpr std::uint32_t kPhoneDisconnected = 7;
constexpr std::int32_t kEchoCommand = 7;
// The formatter's rules mode for the server: numbers as the phones dial them.
constexpr std::int32_t kFormatterMode = 4;
// Compared with the notifyTargetId of a transfer request, which carries the transfer mode there
// and not a worker's token.
constexpr std::uint32_t kTransferModeConference = 2;

// The type number is compared before the cast, so a message with other data gives null instead of
// a record of the wrong class. Callers must test the result.
template <typename T>
T* RecordOf(CVyMessage* message, std::int32_t type) {
    if (message == nullptr || message->GetDataType() != type) return nullptr;
    return VyRecordAs<T>(message->GetData());
}

CVyDataCall* CallRecordOf(CVyMessage* message) {
    return RecordOf<CVyDataCall>(message, K_VYDT_TP_DTHDLR_DATACALL);
}

// The user part of a SIP address: "sip:123@host" gives "123", and a plain "123" stays as it is.
// JobNewCall compares the call's own side with a line's address in this form, so a missing scheme
// or a different host does not prevent a match.
std::string UserOf(const std::string& address) {
    std::string text = address;
    if (text.compare(0, 4, "sip:") == 0) text.erase(0, 4);
    const std::size_t at = text.find('@');
    return at == std::string::npos ? text : text.substr(0, at);
}


}  // namespace

CVyWThrdSNOMtspSERVER::CVyWThrdSNOMtspSERVER(CVyMsgDistributor* distributor, BOOL autoDelete)
    : CVyWinThread(distributor, K_VYTHREAD_TSP_SERVER_ID, K_VYSERVER_THREAD_NAME, autoDelete),
      m_poolId(K_VYTHREAD_PHONE_POOL_ID),
      m_pipeManagerId(K_VYTHREAD_PIPE_MANAGER_ID),
      m_pipeName(K_VYPIPE_NOTIFY_NAME) {
    SetIdRouting(TRUE);
    m_tspManagerId = K_VYTHREAD_TSP_MANAGER_ID;
    // Handle 0 stands for no call: FindCall fails for it, so a job step that looks it up finds
    // nothing to work on.
    m_currentCall.hCall = 0;
}

// Has to run before VyInitInstance, since that is where the profiles copied here are sent to the
// pool.
void CVyWThrdSNOMtspSERVER::Configure(const CVyServerSettings& settings, const CVySnomPhoneProfileHandler& profiles) {
    m_settings = settings;
    m_lines.Profiles().CopyFrom(profiles);
}

void CVyWThrdSNOMtspSERVER::Configure(const CVyAPPsnomDefault& defaults, const std::string& settingsPath,
                                      const std::string& dataFolder) {
    CVyServerSettings settings;
    settings.settingsPath = settingsPath;
    settings.appIdentifier = defaults.GetAppIdentifier();
    settings.notifyEnabled = defaults.GetFlagEnableNotify() != 0;
    settings.languageTag = defaults.GetLanguageTag();
    settings.dataFolder = dataFolder;
    Configure(settings, defaults.PhoneProfiles());
}

// ---- slots

BOOL CVyWThrdSNOMtspSERVER::VyInitInstance() {
    // This computer's name and, when it resolves, its first IPv4 address.
    IVyLocalAddressSource& source = m_localSource != nullptr ? *m_localSource : VyDefaultLocalAddressSource();
    std::string host;
    std::vector<std::uint32_t> addresses;
    // Name and address are set together or not at all: a host name that resolves to nothing leaves
    // the endpoint untouched.
    if (source.GetHostName(host) && source.ResolveName(host, addresses) && !addresses.empty()) {
        m_localEndpoint.SetName(host);
        m_localEndpoint.SetAddress(addresses.front());
    }
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string module(path, length);
    const std::size_t slash = module.rfind('\\');
    // The last backslash is left out as well: "C:\App\module.dll" gives "C:\App".
    if (slash != std::string::npos) m_moduleFolder = module.substr(0, slash);
    char profile[250] = {};
    const DWORD expanded = ::ExpandEnvironmentStringsA("%USERPROFILE%", profile, sizeof profile);
    // The count returned includes the terminating null, and a count above the buffer size means
    // that the text did not fit. The buffer is read only when it holds the whole path.
    if (expanded == 0 || expanded > sizeof profile) {
        SetLastResult(K_VYRES_FAIL);
    } else {
        m_userProfileFolder = profile;
    }
    m_initialised = true;
    // Each configured phone gets its worker: the pool makes one of every profile it is sent.
    PushProfiles();
    // A timer without a window posts WM_TIMER to this thread's own queue, so the message loop
    // wakes even when no message arrives; waits and retries measured by due times depend on that.
    // Windows chooses the id, and VyExitInstance needs it to stop the timer.
    SetTimerId(::SetTimer(nullptr, 0, K_VYSERVER_TIMER_MS, nullptr));
    m_formatter.Reset();
    m_formatter.SetRulesMode(kFormatterMode);
    RefreshLocation();
    m_keepAlive.Init(GetDistributor(), &m_keepAliveSequence, GetMessageId(), K_VYSERVER_KEEPALIVE_PEER, 0, 0,
                     K_VYSERVER_KEEPALIVE_INTERVAL_S, K_VYSERVER_KEEPALIVE_REPLY_S, K_VYSERVER_KEEPALIVE_OVERDUE_S);
    // The first connection request goes out at once. The due time lets PipeUpkeep repeat it when
    // no answer has changed the pipe's state by then.
    if (!m_notifyOff) {
        ConnectNotifyPipe();
        m_pipeTimerRunning = true;
        m_pipeDue = VyNowMs() + K_VYSERVER_PIPE_RETRY_MS;
    }
    return TRUE;
}

void CVyWThrdSNOMtspSERVER::VyExitInstance() {
    if (GetTimerId() != 0) {
        ::KillTimer(nullptr, GetTimerId());
        SetTimerId(0);
    }
    // The queue, the retry list and the held request own their messages, so whatever is left in
    // them has to be released here.
    for (CVyMessage* message : m_pending) CVyMessage::ReleaseMessage(message);
    m_pending.clear();
    for (CRetry& retry : m_profileRetries) CVyMessage::ReleaseMessage(retry.message);
    m_profileRetries.clear();
    Release(m_heldMessage);
}

BOOL CVyWThrdSNOMtspSERVER::RunDoSomething() {
    // The texts are loaded ahead of the other steps because a job below may already send a
    // notification that contains them.
    LoadBalloonTexts();
    if (!m_notifyOff) PipeUpkeep();
    RetryProfiles();
    JobStep();
    return FALSE;
}

VyResult CVyWThrdSNOMtspSERVER::OnVyMsgRequest(CVyMessage* message) {
    // Call requests are queued because they may need a job, and one job runs at a time. Line-set
    // and number requests need none and are dealt with at once. A type without a case is released,
    // as nobody else would free it.
    switch (message->GetDataType()) {
        case K_VYDT_TP_DTHDLR_DATACALL:
        case K_VYDT_TAPI_CALL:
            Queue(message);
            return K_VYRES_OK;
        case K_VYDT_TAPI_LINEDATA_MANAGER:
            AnswerLineDataRequest(message);
            return K_VYRES_OK;
        case K_VYDT_CTI_PHONENUMBER_HANDLER:
            ForwardNumberRequest(message);
            return K_VYRES_OK;
        default:
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_OK;
    }
}

VyResult CVyWThrdSNOMtspSERVER::OnVyMsgConf(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_PIPEDATA:
            OnPipeAnswer(message);
            return K_VYRES_OK;
        case K_VYDT_TP_DTHDLR_DATAPREFERENCES:
            ApplyPreferences(message);
            return K_VYRES_OK;
        case K_VYDT_TAPI_CALL:
        case kTimeDateType:
            Queue(message);
            return K_VYRES_OK;
        case K_VYDT_TP_DTHDLR_DATACALL:
            // The dial job takes the worker's answer from the queue.
            if (m_jobState == K_VYSERVER_JOB_DIAL) {
                Queue(message);
            } else if (message->GetCommand() == kCommand) {
                OnDialConfirmation(message);
            } else {
                CVyMessage::ReleaseMessage(message);
            }
            return K_VYRES_OK;
        case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
            // The pool refuses a profile while the old worker of its name is still there.
            if (message->GetCode() == K_VYMSG_CODE_REFUSED && message->GetExtraValue() > 0) {
                m_profileRetries.push_back({message, VyNowMs() + K_VYSERVER_PROFILE_RETRY_MS, 0});
                return K_VYRES_OK;
            }
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_OK;
        default:
            // The framework's echo is the keep-alive's.
            if (message->GetCommand() == kEchoCommand) {
                Queue(message);
                return K_VYRES_OK;
            }
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_NOTHANDLED);
    }
}

VyResult CVyWThrdSNOMtspSERVER::OnVyMsgInfo(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TP_DTHDLR_DATACALL:
            OnCallRecordInfo(message);
            return K_VYRES_OK;
        case K_VYDT_INFODATA:
        case K_VYDT_TAPI_CALL:
        case K_VYDT_TP_DTHDLR_DATAVOIPPROFILE:
            Queue(message);
            return K_VYRES_OK;
        case K_VYDT_PIPEDATA:
            OnPipeText(message);
            return K_VYRES_OK;
        case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
            UpdateLinesFromProfile(message);
            return K_VYRES_OK;
        case K_VYDT_VYCSTRING:
            OnManagerStopNotice(message);
            return K_VYRES_OK;
        case K_VYDT_CTI_PHONENUMBER_HANDLER:
            ForwardPhoneNumberInfo(message);
            return K_VYRES_OK;
        default:
            if (message->GetCommand() == kGenericDialogCommand) {
                Queue(message);
            } else {
                CVyMessage::ReleaseMessage(message);
            }
            return K_VYRES_OK;
    }
}

VyResult CVyWThrdSNOMtspSERVER::OnVyMsgInfoKillThread(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    // A second kill notice changes nothing: setting the job again would put JobQuit back to its
    // first step and start its wait anew. The hanging up itself is done by JobQuit in the idle
    // steps that follow.
    if (m_jobState != K_VYSERVER_JOB_QUIT) {
        // A running job's held request is given up: the thread is going.
        Release(m_heldMessage);
        SetJob(K_VYSERVER_JOB_QUIT);
    }
    return K_VYRES_OK;
}

// ---- idle step

void CVyWThrdSNOMtspSERVER::LoadBalloonTexts() {
    if (m_catalogTried) return;
    // Set before the load, so a missing or unreadable file is tried once and not again at each
    // idle step.
    m_catalogTried = true;
    m_catalog.SetFolder(m_settings.dataFolder);
    m_catalog.LoadCatalog(VyServerBalloonFilePath(m_settings.dataFolder, m_settings.languageTag));
    m_catalog.GetLocalizedText(m_outBalloon, K_VYSERVER_BALLOON_OUT_ID);
    m_catalog.GetLocalizedText(m_inBalloon, K_VYSERVER_BALLOON_IN_ID);
}

// m_pipeDue serves two clocks: the next connection try while the pipe is down, and the next
// announcement of the application identifier while it is up. OnPipeAnswer sets it anew when a
// connection request is answered. Without an identifier there is nothing to announce, so a
// connected pipe is left alone.
void CVyWThrdSNOMtspSERVER::PipeUpkeep() {
    const std::uint64_t now = VyNowMs();
    if (!m_pipeConnected) {
        if (!m_pipeTimerRunning) {
            m_pipeTimerRunning = true;
            m_pipeDue = now + K_VYSERVER_PIPE_RETRY_MS;
        } else if (now >= m_pipeDue) {
            ConnectNotifyPipe();
            m_pipeDue = now + K_VYSERVER_PIPE_RETRY_MS;
        }
        return;
    }
    if (m_settings.appIdentifier.empty()) return;
    if (!m_pipeTimerRunning) {
        m_pipeTimerRunning = true;
        m_pipeDue = now + K_VYSERVER_PIPE_ANNOUNCE_MS;
    } else if (now >= m_pipeDue) {
        SendPipeText(VyServerAppLoadText(m_settings.appIdentifier));
        m_pipeDue = now + K_VYSERVER_PIPE_ANNOUNCE_MS;
    }
}

// The stepped jobs send their command at step 0 and wait for the outcome at a later step. A job
// set without going back to step 0 would skip its command and wait for something nobody asked for.
void CVyWThrdSNOMtspSERVER::SetJob(std::uint32_t job) {
    m_jobState = job;
    SetSubState(0);
}

void CVyWThrdSNOMtspSERVER::SetSubState(std::uint32_t step) {
    m_previousSubState = m_jobSubState;
    m_jobSubState = step;
}

// Leaves m_heldMessage alone. A job whose request still needs an answer must end through
// FinishHeld, or the request stays held.
void CVyWThrdSNOMtspSERVER::EndJob() {
    m_jobState = K_VYSERVER_JOB_NONE;
    SetSubState(0);
}

void CVyWThrdSNOMtspSERVER::JobStep() {
    // State updates of known calls go on whatever job runs, paced by the gap.
    std::vector<CVyMessage*> updates;
    // Collected into a list of their own first, because Unqueue erases from m_pending and would
    // break a loop running over it.
    for (CVyMessage* message : m_pending) {
        const CVyDataCall* record = CallRecordOf(message);
        if (record != nullptr && message->GetKind() == K_VYMSG_KIND_INFO && record->GetNewCallMark() == 0) {
            updates.push_back(message);
        }
    }
    // A call's updates are worked in their order: one that waits keeps the later ones waiting.
    std::set<std::string> waiting;
    for (CVyMessage* message : updates) {
        const std::string& callId = CallRecordOf(message)->GetComment();
        if (waiting.count(callId) != 0) continue;
        // A record without a call id gives kNoCallId. It stays queued here, and
        // TakeQueuedCallRecord drops it when it reaches the head of the queue with no job running.
        if (ApplyStateUpdate(message) == Update::kDone) {
            Unqueue(message);
            CVyMessage::ReleaseMessage(message);
        } else {
            waiting.insert(callId);
        }
    }
    switch (m_jobState) {
        case K_VYSERVER_JOB_NONE:
            JobIdle();
            break;
        case K_VYSERVER_JOB_HOLD:
            JobHold();
            break;
        case K_VYSERVER_JOB_DIAL:
            JobDial();
            break;
        case K_VYSERVER_JOB_DROP:
            JobDrop();
            break;
        case K_VYSERVER_JOB_TRANSFER:
            JobTransfer();
            break;
        case K_VYSERVER_JOB_SWAPHOLD:
            JobSwapHold();
            break;
        case K_VYSERVER_JOB_NEWCALL:
            JobNewCall();
            break;
        case K_VYSERVER_JOB_QUIT:
            JobQuit();
            break;
        case K_VYSERVER_JOB_SETTINGS:
            JobSettings();
            break;
        default:
            EndJob();
            break;
    }
    // While a job runs, JobIdle does not serve the queue. The core's sync and close requests are
    // therefore picked out here, after the job's own step, because a close can concern the very
    // call the job is waiting for.
    if (m_jobState != K_VYSERVER_JOB_NONE && m_jobState != K_VYSERVER_JOB_QUIT) ServeUrgentRequests();
}

// Offers the queued messages one by one to the keep-alive and removes those it took after the
// loop, since erasing inside would invalidate the iteration. The last step, without a message,
// also runs on an empty queue, which is why JobIdle calls this before its empty check.
void CVyWThrdSNOMtspSERVER::FeedKeepAlive() {
    std::vector<CVyMessage*> consumed;
    for (CVyMessage* message : m_pending) {
        int taken = 0;
        m_keepAlive.Step(message, &taken);
        if (taken != 0) consumed.push_back(message);
    }
    m_keepAlive.Step(nullptr, nullptr);
    for (CVyMessage* message : consumed) {
        Unqueue(message);
        CVyMessage::ReleaseMessage(message);
    }
}

bool CVyWThrdSNOMtspSERVER::JobTimerExpired() const { return VyNowMs() >= m_jobDeadline; }

void CVyWThrdSNOMtspSERVER::JobIdle() {
    FeedKeepAlive();
    if (m_pending.empty()) return;
    CVyMessage* head = m_pending.front();
    switch (head->GetDataType()) {
        // Unlike the cases below, a phone's call record is not popped first. It may have to wait
        // for the gap between posts, and then it must still be at the head for the next idle step.
        case K_VYDT_TP_DTHDLR_DATACALL:
            if (head->GetKind() == K_VYMSG_KIND_CONFIRMATION) {
                // A worker's answer that came while the dial job ran, for another record.
                m_pending.pop_front();
                OnDialConfirmation(head);
                return;
            }
            TakeQueuedCallRecord(head);
            return;
        case K_VYDT_TAPI_LINEDATA_MANAGER:
            m_pending.pop_front();
            SendLineData(head);
            return;
        case K_VYDT_TAPI_CALL:
            m_pending.pop_front();
            OnTapiCallRequest(head);
            return;
        case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
            m_pending.pop_front();
            UpdateLinesFromProfile(head);
            return;
        default:
            m_pending.pop_front();
            if (head->GetDataType() != K_VYDT_INFODATA && (head->GetCommand() == kGenericDialogCommand ||
                                                           head->GetSubCommand() == kGenericDialogCommand)) {
                SetJob(K_VYSERVER_JOB_SETTINGS);
            }
            CVyMessage::ReleaseMessage(head);
            return;
    }
}

void CVyWThrdSNOMtspSERVER::ServeUrgentRequests() {
    std::vector<CVyMessage*> urgent;
    for (CVyMessage* message : m_pending) {
        const CVyTAPICall* record = RecordOf<CVyTAPICall>(message, K_VYDT_TAPI_CALL);
        if (record == nullptr || message->GetKind() != K_VYMSG_KIND_REQUEST) continue;
        if (record->function != K_VYSERVER_FUNC_SYNC && record->function != K_VYSERVER_FUNC_CLOSE) continue;
        CVyTAPICall* known = nullptr;
        CVyTAPICallsManager* entry = nullptr;
        // The TSP core's handle stands in hcall of the request.
        CVyTAPICall swapped = *record;
        swapped.SwapHandles();
        // The second test covers a call that the server announced itself and whose core handle
        // arrives here for the first time. It sets the link when it succeeds, so OnTapiCallRequest
        // below finds the call by that handle.
        if (VySucceeded(m_lines.FindCallByForeign(known, entry, record->hCall)) ||
            LinkAnnouncedCall(swapped, known, entry)) {
            urgent.push_back(message);
        }
    }
    for (CVyMessage* message : urgent) {
        // Taken off the queue before it is handled, because OnTapiCallRequest may release or
        // answer the message; an entry left behind would then point to a message that is gone.
        Unqueue(message);
        OnTapiCallRequest(message);
    }
}

// ---- queue

void CVyWThrdSNOMtspSERVER::Queue(CVyMessage* message) {
    // Keeps a message listed once. Two entries for the same message would lead to two releases.
    if (std::find(m_pending.begin(), m_pending.end(), message) != m_pending.end()) return;
    m_pending.push_back(message);
}

bool CVyWThrdSNOMtspSERVER::Unqueue(CVyMessage* message) {
    const auto found = std::find(m_pending.begin(), m_pending.end(), message);
    if (found == m_pending.end()) return false;
    m_pending.erase(found);
    return true;
}

// Takes the pointer by reference and nulls it, so a member such as m_heldMessage does not keep the
// address of a released message. Null is accepted.
void CVyWThrdSNOMtspSERVER::Release(CVyMessage*& message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    message = nullptr;
}

// ---- lines

void CVyWThrdSNOMtspSERVER::UpdateLinesFromProfile(CVyMessage* message) {
    const CVySnomPhoneProfile* profile = RecordOf<CVySnomPhoneProfile>(message, K_VYDATATYPE_SNOM_PHONE_PROFILE);
    if (profile == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // Made before m_lines is touched: when it cannot be allocated, the lines stay as they were and
    // the TSP manager has missed no change.
    CVyMessage* out = nullptr;
    if (!CVyMessage::NewMessageWithData(out, K_VYDT_TAPI_LINEDATA_MANAGER)) {
        CVyMessage::ReleaseMessage(message);
        SetLastResult(K_VYRES_NOMEMORY);
        return;
    }
    CVyTAPILineDataManager* set = VyRecordAs<CVyTAPILineDataManager>(out->GetData());
    // The sender id and the source reference are the worker's id and token. The line entries keep
    // them as extraValue1 and extraValue2, and later commands to the phone are addressed with
    // them.
    const VyResult updated = m_lines.UpdateFromProfile(*profile, message->GetSenderId(), message->GetSourceRef(), *set);
    if (VyFailed(updated)) {
        // The identifier belongs to the profile inside message, so the trace has to come before
        // the release.
        TraceLine(kUpdateLines, VyTraceFormat("profile >%s< cannot name lines", profile->GetIdentifier().c_str()));
        CVyMessage::ReleaseMessage(out);
        CVyMessage::ReleaseMessage(message);
        SetLastResult(updated);
        return;
    }
    CVyMessage::ReleaseMessage(message);
    out->Init(K_VYMSG_KIND_INFO, out->GetData(), K_VYDT_TAPI_LINEDATA_MANAGER, kCommand, kSubCommand, 0);
    const VyResult posted = out->Post(m_tspManagerId, GetMessageId(), GetDistributor(), Sequence(), true, false);
    if (VySucceeded(posted)) MarkPosted();
    SetLastResult(posted);
}

void CVyWThrdSNOMtspSERVER::AnswerLineDataRequest(CVyMessage* message) {
    if (message->GetCommand() != K_VYSERVER_LINESET_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // The answer is the request message itself, sent back with the set. A request that came
    // without data first gets an empty set to be filled.
    if (message->GetData() == nullptr && !message->CreateData(K_VYDT_TAPI_LINEDATA_MANAGER)) {
        CVyMessage::ReleaseMessage(message);
        SetLastResult(K_VYRES_NOMEMORY);
        return;
    }
    *VyRecordAs<CVyTAPILineDataManager>(message->GetData()) = m_lines.LineSet();
    SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

void CVyWThrdSNOMtspSERVER::SendLineData(CVyMessage* message) {
    if (message->GetData() == nullptr && !message->CreateData(K_VYDT_TAPI_LINEDATA_MANAGER)) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    *VyRecordAs<CVyTAPILineDataManager>(message->GetData()) = m_lines.LineSet();
    // The TSP manager takes a line set as an INFO or as a CONFIRMATION of command 2.
    message->SetCommand(K_VYSERVER_LINESET_REQUEST);
    const VyResult posted = message->Confirm(GetMessageId(), GetDistributor(), true);
    if (VySucceeded(posted)) MarkPosted();
    SetLastResult(posted);
}

// ---- call records

bool CVyWThrdSNOMtspSERVER::GapPassed() const { return !m_posted || VyNowMs() - m_lastPostMs >= K_VYSERVER_GAP_MS; }

// Starts the gap anew after a successful post. New calls and state changes wait until GapPassed;
// answers to the core's requests do not wait for it, but they restart it too.
void CVyWThrdSNOMtspSERVER::MarkPosted() {
    m_posted = true;
    m_lastPostMs = VyNowMs();
}

bool CVyWThrdSNOMtspSERVER::IsKnownCallId(const std::string& callId) const {
    std::uint32_t handle = 0;
    return FindCallHandle(callId, handle);
}

// m_callIds is keyed by the server's call handle as decimal text, with the phone's call id as the
// value, so the way from id to handle is a search through the values. strtoul undoes the
// std::to_string of the key: "12" gives handle 12.
bool CVyWThrdSNOMtspSERVER::FindCallHandle(const std::string& callId, std::uint32_t& handle) const {
    for (const auto& [key, value] : m_callIds) {
        if (value == callId) {
            handle = static_cast<std::uint32_t>(std::strtoul(key.c_str(), nullptr, 10));
            return true;
        }
    }
    return false;
}

void CVyWThrdSNOMtspSERVER::OnCallRecordInfo(CVyMessage* message) {
    const CVyDataCall* record = CallRecordOf(message);
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    if (record->GetNewCallMark() == 1) {
        // TakeNewCall starts a job, so it is tried only while none runs. With a job running, or
        // when the gap has not passed, the record waits in the queue for JobIdle.
        if (m_jobState != K_VYSERVER_JOB_NONE || !TakeNewCall(message)) Queue(message);
        return;
    }
    // An update that comes behind a queued one of the same call has to queue as well. Applied
    // directly, a later state such as disconnected would overtake an earlier connected, and the
    // call would then be moved back.
    if (m_jobState != K_VYSERVER_JOB_NEWCALL && !HasQueuedUpdate(record->GetComment()) &&
        ApplyStateUpdate(message) == Update::kDone) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    Queue(message);
}

bool CVyWThrdSNOMtspSERVER::HasQueuedUpdate(const std::string& callId) const {
    for (CVyMessage* message : m_pending) {
        const CVyDataCall* record = CallRecordOf(message);
        if (record != nullptr && record->GetNewCallMark() == 0 && record->GetComment() == callId) return true;
    }
    return false;
}

void CVyWThrdSNOMtspSERVER::TakeQueuedCallRecord(CVyMessage* message) {
    const CVyDataCall* record = CallRecordOf(message);
    if (record == nullptr) {
        Unqueue(message);
        CVyMessage::ReleaseMessage(message);
        return;
    }
    if (record->GetNewCallMark() == 1) {
        TakeNewCall(message);
        return;
    }
    const Update update = ApplyStateUpdate(message);
    // Not unqueued: the record is offered again at the next idle step. The other two results both
    // end in a release.
    if (update == Update::kWait) return;
    Unqueue(message);
    CVyMessage::ReleaseMessage(message);
}

// TRUE means that the message was taken over: released, because its call is known already, or held
// for the new-call job. On FALSE the gap has not passed and nothing has changed, so the message
// still belongs to the caller, or to the queue if it is listed there.
bool CVyWThrdSNOMtspSERVER::TakeNewCall(CVyMessage* message) {
    const CVyDataCall* record = CallRecordOf(message);
    if (IsKnownCallId(record->GetComment())) {
        // The record may come straight from OnCallRecordInfo without having been queued; Unqueue
        // then finds nothing and does no harm.
        Unqueue(message);
        CVyMessage::ReleaseMessage(message);
        return true;
    }
    if (!GapPassed()) return false;
    Unqueue(message);
    Release(m_heldMessage);
    m_heldMessage = message;
    SetJob(K_VYSERVER_JOB_NEWCALL);
    return true;
}

// Goes from the record's call id to the handle, from the handle to the call, and from the phone's
// state to a TAPI state, which is then stamped, stored and reported. kWait asks the caller to
// offer the same record again. kDone also covers a record that changes nothing, such as a
// connected report for a call already connected.
CVyWThrdSNOMtspSERVER::Update CVyWThrdSNOMtspSERVER::ApplyStateUpdate(CVyMessage* message) {
    const CVyDataCall* record = CallRecordOf(message);
    if (record == nullptr) return Update::kDone;
    std::uint32_t handle = 0;
    if (!FindCallHandle(record->GetComment(), handle)) {
        if (record->GetComment().empty()) return Update::kNoCallId;
        // The worker's answer to a running dial names the made call's id: the phone's first
        // states of the call may come before the dial job has taken it.
        return m_jobState == K_VYSERVER_JOB_DIAL ? Update::kWait : Update::kDone;
    }
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    if (VyFailed(m_lines.FindCall(call, entry, handle))) return Update::kDone;
    const bool passed = GapPassed();
    // The company name field carries the CSTA handle in these records. It is stored before the gap
    // is looked at, so commands can already use it while the state change still waits.
    if (!record->GetCompanyName().empty()) call->cstaHandle = record->GetCompanyName();
    std::uint32_t state = 0;
    // Tested ahead of the gap, so a record that changes nothing is finished at once instead of
    // holding back the later ones of its call.
    if (!VyServerMapPhoneState(record->RemoteNumber().GetState(), call->state, state)) return Update::kDone;
    if (!passed) return Update::kWait;
    CVyNTPTime now;
    now.SetNow();
    VyServerStampState(*call, state, now);
    call->SetState(state);
    ReportCallState(*call, state);
    return Update::kDone;
}

// Works on a copy because the two sides see the handles the other way round. After SwapHandles the
// core's handle stands in hCall of the message, while the call in m_lines keeps the server's
// handle there. The state is passed apart from the call and set on the copy.
VyResult CVyWThrdSNOMtspSERVER::ReportCallState(const CVyTAPICall& call, std::uint32_t state, std::uint32_t function) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL)) return SetLastResult(K_VYRES_NOMEMORY);
    CVyTAPICall* copy = VyRecordAs<CVyTAPICall>(message->GetData());
    *copy = call;
    copy->SwapHandles();
    copy->SetState(state);
    copy->function = function;
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TAPI_CALL, kCommand, kSubCommand, 0);
    const VyResult posted = message->Post(m_tspManagerId, GetMessageId(), GetDistributor(), Sequence(), true, false);
    if (VySucceeded(posted)) MarkPosted();
    return SetLastResult(posted);
}

// ---- jobs

void CVyWThrdSNOMtspSERVER::JobNewCall() {
    CVyMessage* message = m_heldMessage;
    // The message moves to a local and the job ends before the work starts, so the returns below
    // leave no job running and nothing held; each of them has to release the local itself.
    m_heldMessage = nullptr;
    const CVyDataCall* record = CallRecordOf(message);
    EndJob();
    if (record == nullptr) {
        Release(message);
        return;
    }
    // The sender is a worker or its SIP-trace manager (the worker's id + 1).
    const std::uint16_t sender = message->GetSenderId();
    CVyTAPICallsManager* line = nullptr;
    CVyTAPICallsManager* first = nullptr;
    const std::string user = UserOf(record->GetNumberInt());
    for (const auto& entry : m_lines.GetEntries()) {
        if (entry->extraValue1 != sender && entry->extraValue1 + 1 != sender) continue;
        if (first == nullptr) first = entry.get();
        const CVyTAPILineData* lineRecord = m_lines.FindLineRecord(entry->identifier);
        // The user part of the line's address is compared with that of the call's own side, which
        // tells the identities of one phone apart when its worker serves several lines. An empty
        // user matches no line.
        if (lineRecord != nullptr && !user.empty() && UserOf(lineRecord->addressText) == user) {
            line = entry.get();
            break;
        }
    }
    // When no identity matches, the call goes to the worker's first line. A worker without a line
    // entry has nowhere to put the call, and the record is dropped.
    if (line == nullptr) line = first;
    if (line == nullptr) {
        Release(message);
        return;
    }
    CVyTAPICall* call = nullptr;
    if (VyFailed(line->CreateCall(call, m_lines.NewCallHandle()))) {
        Release(message);
        return;
    }
    const bool outgoing = record->GetCallOut() != 0;
    call->lineName = line->identifier;
    call->hLine = line->hLine;
    call->createdTime.SetNow();
    call->cstaHandle = record->GetCompanyName();
    CVyServerNumberRules rules = m_numberRules;
    std::string phone;
    CVySnomPhoneProfile* profile = nullptr;
    // Where the phone has a profile, its own count of internal digits replaces the one from the
    // preferences. rules is a copy, so m_numberRules keeps the general value for other phones.
    if (VyServerPhoneNameOfLine(phone, line->identifier) && m_lines.Profiles().Lookup(phone, profile) != 0) {
        rules.internalDigits = profile->GetNumberInternDigitsCount();
    }
    call->calledNumber = VyServerNormaliseCallerNumber(record->RemoteNumber().GetNumber(), rules);
    // A call begun at the phone starts with a dial tone, an incoming one as offering, and the
    // phone's later records move it on. calledNumber holds the far party's number in both
    // directions.
    const std::uint32_t state = outgoing ? K_VYSERVER_STATE_DIALTONE : K_VYLINECALLSTATE_OFFERING;
    call->SetState(state);
    // From here on ApplyStateUpdate can match the phone's state records to this call, and a
    // repeated report of the same new call is recognised as known.
    m_callIds[std::to_string(call->hCall)] = record->GetComment();
    const CVyTAPICall made = *call;
    Release(message);
    ReportCallState(made, state, K_VYSERVER_FUNC_LINK);
    if (!outgoing) {
        SendContactQuery(made.calledNumber, false, made);
        // With an application identifier the question above went to the client application, and
        // its answer leads to the notification text. Without one SendContactQuery sends nothing,
        // so a notification without a contact goes out here.
        if (m_settings.appIdentifier.empty() && m_settings.notifyEnabled) {
            SendNotify(made.calledNumber, nullptr, made.lineName, false);
        }
    }
}

void CVyWThrdSNOMtspSERVER::JobHold() {
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    // Looked up again at each step, because the call can be closed between two steps and a pointer
    // kept from the last one would dangle. The jobs for drop, transfer and swap do the same.
    const bool found = VySucceeded(m_lines.FindCall(call, entry, m_currentCall.hCall));
    switch (m_jobSubState) {
        case 0:
            if (!found || call->state == K_VYSERVER_STATE_ONHOLD || VyFailed(CommandHold(*call))) {
                EndJob();
                return;
            }
            StartJobTimer(K_VYSERVER_HOLD_WAIT_MS);
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        case K_VYSERVER_STEP_WAIT:
            // The held state arrives through ApplyStateUpdate, which JobStep runs ahead of the
            // job. The timer ends the wait when the phone reports no hold.
            if (!found || call->state == K_VYSERVER_STATE_ONHOLD || JobTimerExpired()) EndJob();
            return;
        default:
            EndJob();
            return;
    }
}

std::uint32_t CVyWThrdSNOMtspSERVER::PhoneLineOf(const std::string& lineName) {
    // The identity's place on the phone names the phone's line; the first is the phone's
    // default line and is not named.
    const CVyTAPILineData* line = m_lines.FindLineRecord(lineName);
    // Place 2 gives 2; place 1 and an unknown line both give 0.
    return line != nullptr && line->value4 > 1 ? line->value4 : 0;
}

// Asks the worker of the line to dial the number of m_currentCall. The link number carries the
// server's call handle, by which OnDialConfirmation finds the call again. The sequence number is
// remembered only after a successful post, so that JobDial can tell the answer to this request
// from answers to earlier ones.
VyResult CVyWThrdSNOMtspSERVER::SendDialRecord() {
    const CVyTAPICallsManager* entry = m_lines.FindEntry(m_currentCall.lineName);
    if (entry == nullptr) return SetLastResult(K_VYRES_FAIL);
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL)) return SetLastResult(K_VYRES_NOMEMORY);
    CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
    record->SetIdNumber(PhoneLineOf(m_currentCall.lineName));
    const std::string number = PrepareDialNumber(m_currentCall.calledNumber, m_currentCall.lineName);
    CVyCTIPhoneNumber& remote = record->RemoteNumber();
    remote.SetCategory(0);
    remote.SetState(kPhoneAlertingOut);
    remote.SetNumber(number);
    remote.SetData(number);
    record->SetNumberInt(m_currentCall.lineName);
    record->SetCallOut(1);
    record->SetLinkNumber(m_currentCall.hCall);
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, kCommand, kSubCommand, 0);
    // The worker's token goes along beside its id, which is the destination of the post below.
    // Both are those of the worker that last reported the phone's profile.
    message->SetReferences(entry->extraValue2, 0, 0);
    const std::uint32_t sequence = Sequence();
    const VyResult posted = message->Post(static_cast<std::uint16_t>(entry->extraValue1), GetMessageId(),
                                          GetDistributor(), sequence, true, false);
    if (VySucceeded(posted)) m_lastSentSequence = sequence;
    return SetLastResult(posted);
}

void CVyWThrdSNOMtspSERVER::JobDial() {
    switch (m_jobSubState) {
        case 0: {
            CVyTAPICallsManager* entry = m_lines.FindEntry(m_currentCall.lineName);
            CVyTAPICall* call = nullptr;
            // The call is created before anything is sent, because its handle goes into the dial
            // record. Every failure after this point has to remove it again.
            if (entry == nullptr || VyFailed(entry->CreateCall(call, m_lines.NewCallHandle()))) {
                FinishHeld(K_VYMSG_CODE_FAILED);
                return;
            }
            // The call the TSP core makes: the server's handle beside the TSP core's.
            const std::uint32_t handle = call->hCall;
            *call = m_currentCall;
            // The assignment above replaced the whole record with the request's fields, the new
            // handle included. It is put back here, since the call would not be found by its
            // server handle otherwise; the core's handle stays in foreignHandle.
            call->hCall = handle;
            call->hLine = entry->hLine;
            call->createdTime.SetNow();
            // Taken back after the handle, line handle and creation time are set: the dial record,
            // the wait step and the final answer read them from m_currentCall.
            m_currentCall = *call;
            if (VyFailed(SendDialRecord())) {
                m_lines.RemoveCall(handle);
                m_currentCall.hCall = 0;
                FinishHeld(K_VYMSG_CODE_FAILED);
                return;
            }
            SendContactQuery(m_currentCall.calledNumber, true, m_currentCall);
            if (m_settings.appIdentifier.empty() && m_settings.notifyEnabled) {
                SendNotify(m_currentCall.calledNumber, nullptr, m_currentCall.lineName, true);
            }
            StartJobTimer(K_VYSERVER_DIAL_WAIT_MS);
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        }
        case K_VYSERVER_STEP_WAIT: {
            CVyMessage* answer = nullptr;
            // An answer with another sequence number belongs to an earlier dial. It stays queued,
            // and JobIdle passes it to OnDialConfirmation once this job is over.
            for (CVyMessage* message : m_pending) {
                const CVyDataCall* record = CallRecordOf(message);
                if (record != nullptr && message->GetKind() == K_VYMSG_KIND_CONFIRMATION &&
                    message->GetSequenceNumber() == m_lastSentSequence) {
                    answer = message;
                    break;
                }
            }
            const std::uint32_t handle = m_currentCall.hCall;
            if (answer == nullptr) {
                if (!JobTimerExpired()) return;
                // The phone may be dialling still: the call is hung up, as TAPI hears it failed.
                SendHangUp(m_currentCall);
                m_lines.RemoveCall(handle);
                m_currentCall.hCall = 0;
                FinishHeld(K_VYMSG_CODE_FAILED);
                return;
            }
            Unqueue(answer);
            const CVyDataCall* record = CallRecordOf(answer);
            bool entered = false;
            CVyTAPICall* call = nullptr;
            CVyTAPICallsManager* entry = nullptr;
            const bool accepted = answer->GetCode() == K_VYMSG_CODE_ACCEPTED || answer->GetCode() == K_VYMSG_CODE_SUCCEEDED;
            // Acceptance alone is not enough: the answer must also bring a call id that no other
            // call has. That id ties the phone's records to this call, and state updates that
            // ApplyStateUpdate kept waiting during the dial then find their handle. Otherwise the
            // call made at step 0 is removed.
            if (accepted && VySucceeded(m_lines.FindCall(call, entry, handle)) && !record->GetComment().empty() &&
                !IsKnownCallId(record->GetComment())) {
                m_callIds[std::to_string(handle)] = record->GetComment();
                if (call->cstaHandle.empty()) call->cstaHandle = record->GetCompanyName();
                call->notifyMessageId = answer->GetSenderId();
                call->notifyTargetId = answer->GetSourceRef();
                m_currentCall = *call;
                entered = true;
            }
            // record points into answer, so the release comes after its last use.
            CVyMessage::ReleaseMessage(answer);
            if (!entered) {
                m_lines.RemoveCall(handle);
                m_currentCall.hCall = 0;
            }
            // Comes after m_currentCall was renewed or its handle cleared, as AnswerHeld copies
            // the handle and the CSTA handle from there into the answer.
            FinishHeld(entered ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
            return;
        }
        default:
            FinishHeld(K_VYMSG_CODE_FAILED);
            return;
    }
}

void CVyWThrdSNOMtspSERVER::JobDrop() {
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    const bool found = VySucceeded(m_lines.FindCall(call, entry, m_currentCall.hCall));
    switch (m_jobSubState) {
        case 0: {
            VyResult sent = found ? CommandClear(*call) : K_VYRES_FAIL;
            // Without a CSTA handle the phone hangs up by its index form.
            if (found && VyFailed(sent)) sent = SendHangUp(*call);
            if (VyFailed(sent)) {
                FinishHeld(K_VYMSG_CODE_FAILED);
                return;
            }
            StartJobTimer(K_VYSERVER_DROP_WAIT_MS);
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        }
        case K_VYSERVER_STEP_WAIT:
            // A call that is gone counts as dropped, and so does one in a state other than
            // connected. Only a call that stays connected can run into the timer and be answered
            // as failed.
            if (!found || call->state != K_VYLINECALLSTATE_CONNECTED) {
                FinishHeld(K_VYMSG_CODE_SUCCEEDED);
            } else if (JobTimerExpired()) {
                FinishHeld(K_VYMSG_CODE_FAILED);
            }
            return;
        default:
            FinishHeld(K_VYMSG_CODE_FAILED);
            return;
    }
}

void CVyWThrdSNOMtspSERVER::JobTransfer() {
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    CVyTAPICall* other = nullptr;
    CVyTAPICallsManager* otherEntry = nullptr;
    const bool found = VySucceeded(m_lines.FindCall(call, entry, m_currentCall.hCall));
    // Until step 0 has run, relatedHandle is the core's handle of the second call, hence the
    // search by foreign handle.
    const bool otherFound = VySucceeded(m_lines.FindCallByForeign(other, otherEntry, m_currentCall.relatedHandle));
    switch (m_jobSubState) {
        case 0: {
            if (!found || !otherFound) {
                EndJob();
                return;
            }
            // The held one of the two is the call transferred to the active one.
            const bool currentHeld = call->state == K_VYSERVER_STATE_ONHOLD || other->state != K_VYSERVER_STATE_ONHOLD;
            // The current call plays the held part unless it is not held and the other one is.
            // With neither on hold, the current call is therefore the one transferred.
            const CVyTAPICall& held = currentHeld ? *call : *other;
            const CVyTAPICall& active = currentHeld ? *other : *call;
            VyResult sent = K_VYRES_FAIL;
            // notifyTargetId is the transfer mode here: OnTapiCallRequest copied it from the
            // request over the worker's token that the field has in a stored call. A conference is
            // a key press, while a transfer names both calls and so needs both CSTA handles.
            if (m_currentCall.notifyTargetId == kTransferModeConference) {
                sent = PressKey(*call, K_VYSERVER_KEY_CONFERENCE);
            } else if (!held.cstaHandle.empty() && !active.cstaHandle.empty()) {
                sent = PostCstaText(held, VyServerCstaText(K_VYSERVER_CSTA_TRANSFER, held.cstaHandle, active.cstaHandle));
            }
            if (VyFailed(sent)) {
                EndJob();
                return;
            }
            // From here on relatedHandle is the server's handle of the held call and no longer the
            // core's handle of the other one. The wait step searches with it and compares the
            // call's state with the one kept in m_transferState.
            m_currentCall.relatedHandle = held.hCall;
            m_transferState = held.state;
            StartJobTimer(K_VYSERVER_TRANSFER_WAIT_MS);
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        }
        case K_VYSERVER_STEP_WAIT: {
            // The held call moves on (connected in a conference, gone with a transfer).
            CVyTAPICall* held = nullptr;
            CVyTAPICallsManager* heldEntry = nullptr;
            const bool heldFound = VySucceeded(m_lines.FindCall(held, heldEntry, m_currentCall.relatedHandle));
            if (!heldFound || held->state != m_transferState || JobTimerExpired()) EndJob();
            return;
        }
        default:
            EndJob();
            return;
    }
}

void CVyWThrdSNOMtspSERVER::JobSwapHold() {
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    if (VyFailed(m_lines.FindCall(call, entry, m_currentCall.hCall))) {
        EndJob();
        return;
    }
    // Collected anew at each step, so the wait step sees as soon as none of the line's calls is
    // connected. They are copies, so the list does not depend on the entry while commands are
    // sent.
    std::vector<CVyTAPICall> connected;
    auto position = entry->GetFirstPosition();
    while (const CVyTAPICall* other = entry->GetNextCall(position)) {
        if (other->state == K_VYLINECALLSTATE_CONNECTED) connected.push_back(*other);
    }
    switch (m_jobSubState) {
        case 0:
            if (call->state != K_VYSERVER_STATE_ONHOLD) {
                EndJob();
                return;
            }
            // The line's connected calls are held first, and the held one is retrieved in the wait
            // step when none is left connected. With none connected from the start, the retrieve
            // goes out at the next step. When the timer ends the job, no retrieve is sent.
            for (const CVyTAPICall& other : connected) CommandHold(other);
            StartJobTimer(K_VYSERVER_SWAP_WAIT_MS);
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        case K_VYSERVER_STEP_WAIT:
            if (connected.empty()) {
                CommandRetrieve(*call);
                EndJob();
            } else if (JobTimerExpired()) {
                EndJob();
            }
            return;
        default:
            EndJob();
            return;
    }
}

void CVyWThrdSNOMtspSERVER::JobQuit() {
    switch (m_jobSubState) {
        case 0: {
            for (const auto& entry : m_lines.GetEntries()) {
                auto position = entry->GetFirstPosition();
                while (CVyTAPICall* call = entry->GetNextCall(position)) {
                    // skip marks a call that has had its hang-up here, so a call already marked is
                    // passed over.
                    if (call->skip != 0) continue;
                    call->skip = 1;
                    SendHangUp(*call);
                }
            }
            m_jobDeadline = VyNowMs() + K_VYSERVER_QUIT_WAIT_MS;
            // With nothing hung up the wait finds every call settled at once.
            SetSubState(K_VYSERVER_STEP_WAIT);
            return;
        }
        case K_VYSERVER_STEP_WAIT: {
            bool settled = true;
            for (const auto& entry : m_lines.GetEntries()) {
                auto position = entry->GetFirstPosition();
                while (const CVyTAPICall* call = entry->GetNextCall(position)) {
                    // The states settle through the phone records that JobStep applies before this
                    // job runs. The deadline bounds the wait for a phone that reports nothing
                    // more.
                    if (call->state != K_VYSERVER_STATE_IDLE && call->state != K_VYLINECALLSTATE_DISCONNECTED) {
                        settled = false;
                    }
                }
            }
            if (settled || VyNowMs() >= m_jobDeadline) SetSubState(K_VYSERVER_STEP_FINISH);
            return;
        }
        case K_VYSERVER_STEP_FINISH:
        default:
            EndJob();
            // EndJob has just cleared the job, so QUIT is set again: a later kill notice or core
            // request must still find the thread quitting. The step after the finish does nothing,
            // which keeps the quit message from being posted again at the next idle steps.
            m_jobState = K_VYSERVER_JOB_QUIT;
            SetSubState(K_VYSERVER_STEP_FINISH + 1);
            UnregisterOwnId();
            SetRunState(K_VYRUNSTATE_QUITTING);
            ::PostQuitMessage(0);
            return;
        case K_VYSERVER_STEP_FINISH + 1:
            return;
    }
}

void CVyWThrdSNOMtspSERVER::JobSettings() {
    // Ended first, so that none of the returns below leaves a settings job behind that would load
    // the file again at the next step.
    EndJob();
    if (m_settings.settingsPath.empty()) {
        SetLastResult(K_VYRES_EMPTYPATH);
        return;
    }
    CVyAPPsnomDefault reloaded;
    const VyResult loaded = LoadDefaultSettings(reloaded, m_settings.settingsPath);
    if (VyFailed(loaded)) {
        SetLastResult(loaded);
        return;
    }
    // The settings were loaded into a separate object, so a file that cannot be read leaves the
    // present profiles in use. Only the profiles are replaced; the line set and the line entries
    // wait for the next profile reports.
    m_lines.Profiles().CopyFrom(reloaded.PhoneProfiles());
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    for (int more = m_lines.Profiles().GetFirst(position, profile); more != 0;
         more = m_lines.Profiles().GetNext(position, profile)) {
        CVyMessage* stop = nullptr;
        if (CVyMessage::NewMessageWithData(stop, K_VYDT_VYCSTRING)) {
            VyRecordAs<CVyCString>(stop->GetData())->Set(profile->GetIdentifier(), profile->GetIdentifier());
            stop->Init(K_VYMSG_KIND_INFO, stop->GetData(), K_VYDT_VYCSTRING, kStopWorkerCommand, kSubCommand, 0);
            stop->Post(m_poolId, GetMessageId(), GetDistributor(), Sequence(), true, false);
        }
        // The worker of the reloaded profile: refused while the old one is still there, and
        // sent again then (OnVyMsgConf, RetryProfiles).
        PostProfileToPool(*profile);
    }
}

void CVyWThrdSNOMtspSERVER::PushProfiles() {
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    for (int more = m_lines.Profiles().GetFirst(position, profile); more != 0;
         more = m_lines.Profiles().GetNext(position, profile)) {
        PostProfileToPool(*profile);
    }
}

void CVyWThrdSNOMtspSERVER::PostProfileToPool(const CVySnomPhoneProfile& profile) {
    CVyMessage* start = nullptr;
    if (!CVyMessage::NewMessageWithData(start, static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE))) {
        SetLastResult(K_VYRES_NOMEMORY);
        return;
    }
    // The message gets its own copy, because it outlives this call while the stored profile can be
    // replaced by a report or by the settings job.
    VyRecordAs<CVySnomPhoneProfile>(start->GetData())->CopyFrom(profile);
    start->Init(K_VYMSG_KIND_REQUEST, start->GetData(), static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE),
                kCommand, kSubCommand, 0);
    // The number of times a refused profile may be sent again. It travels with the message, so no
    // list of tries has to be kept beside it.
    start->SetExtraValue(K_VYSERVER_PROFILE_TRIES);
    start->Post(m_poolId, GetMessageId(), GetDistributor(), Sequence(), true, false);
}

void CVyWThrdSNOMtspSERVER::RetryProfiles() {
    const std::uint64_t now = VyNowMs();
    for (auto it = m_profileRetries.begin(); it != m_profileRetries.end();) {
        if (now < it->due) {
            ++it;
            continue;
        }
        CVyMessage* message = it->message;
        // Erased before the post, since the list gives up the message at this point; erase also
        // returns the next position for the loop.
        it = m_profileRetries.erase(it);
        message->SetExtraValue(message->GetExtraValue() - 1);
        // The message came back as a refused confirmation. Code and kind are reset to make it a
        // fresh request.
        message->SetCode(0);
        message->SetKind(K_VYMSG_KIND_REQUEST);
        message->Post(m_poolId, GetMessageId(), GetDistributor(), Sequence(), true, false);
    }
}

// The prefixes serve both directions: m_numberRules trims the numbers of callers, and m_formatter
// prepares the numbers to dial. Both are set together here, so a change must reach both. The city
// code and the international digits are not part of the preferences and stay as they are.
void CVyWThrdSNOMtspSERVER::ApplyPreferences(CVyMessage* message) {
    if (const CVyDataPreferences* preferences = RecordOf<CVyDataPreferences>(message, K_VYDT_TP_DTHDLR_DATAPREFERENCES)) {
        m_numberRules.externPrefix = preferences->GetPhoneNumberExternPrefix();
        m_numberRules.externSuffix = preferences->GetPhoneNumberExternSuffix();
        m_numberRules.internPrefix = preferences->GetPhoneNumberInternPrefix();
        m_numberRules.internSuffix = preferences->GetPhoneNumberInternSuffix();
        m_numberRules.internalDigits = preferences->GetNumberInternDigitsCount();
        m_formatter.SetExternPair(m_numberRules.externPrefix, m_numberRules.externSuffix,
                                  static_cast<std::int32_t>(m_numberRules.internalDigits));
        m_formatter.SetInternPair(m_numberRules.internPrefix, m_numberRules.internSuffix);
    }
    CVyMessage::ReleaseMessage(message);
}

// ---- TSP core requests

void CVyWThrdSNOMtspSERVER::OnTapiCallRequest(CVyMessage* message) {
    CVyTAPICall* record = RecordOf<CVyTAPICall>(message, K_VYDT_TAPI_CALL);
    if (record == nullptr || m_jobState == K_VYSERVER_JOB_QUIT) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // After the swap hCall is the server's handle and foreignHandle the core's, as in the calls of
    // m_lines. AnswerRequest swaps back, so a request that goes back to the queue instead has to
    // be swapped back by hand.
    record->SwapHandles();
    CVyTAPICall* known = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    bool found = VySucceeded(m_lines.FindCallByForeign(known, entry, record->foreignHandle));
    if (!found && LinkAnnouncedCall(*record, known, entry)) found = true;
    if (m_jobState != K_VYSERVER_JOB_NONE) {
        if (found && record->function == K_VYSERVER_FUNC_SYNC) {
            known->SetState(record->state);
            known->origin = record->origin;
            known->features = record->features;
            CVyMessage::ReleaseMessage(message);
        } else if (found && record->function == K_VYSERVER_FUNC_CLOSE) {
            CloseCall(*known);
            AnswerRequest(message, 0);
        } else {
            // Put back as it came: the request will run through this method again and be swapped
            // again then.
            record->SwapHandles();
            Queue(message);
        }
        return;
    }
    if (found) {
        switch (record->function) {
            case K_VYSERVER_FUNC_SYNC:
                known->SetState(record->state);
                known->origin = record->origin;
                known->features = record->features;
                AnswerRequest(message, 0);
                return;
            case K_VYSERVER_FUNC_CLOSE: {
                const CVyTAPICall closing = *known;
                CloseCall(closing);
                AnswerRequest(message, 0);
                return;
            }
            case K_VYSERVER_FUNC_HOLD:
                // The job keeps a copy and finds the live call by its handle. Nothing is held for
                // hold, transfer and swap, so the request is released at once and the outcome
                // reaches the core as state reports.
                m_currentCall = *known;
                SetJob(K_VYSERVER_JOB_HOLD);
                CVyMessage::ReleaseMessage(message);
                return;
            case K_VYSERVER_FUNC_UNHOLD: {
                const CVyTAPICall call = *known;
                CVyMessage::ReleaseMessage(message);
                CommandRetrieve(call);
                return;
            }
            case K_VYSERVER_FUNC_DROP:
                // The server's own record of the call: it knows the phone's CSTA handle and
                // state.
                m_currentCall = *known;
                // The request is kept until JobDrop knows the outcome, which becomes the code of
                // its answer. A message still held from before is released first, as its pointer
                // would be lost.
                Release(m_heldMessage);
                m_heldMessage = message;
                SetJob(K_VYSERVER_JOB_DROP);
                return;
            case K_VYSERVER_FUNC_COMPLETETRANSFER:
                known->relatedHandle = record->relatedHandle;
                m_currentCall = *known;
                m_currentCall.notifyTargetId = record->notifyTargetId;
                SetJob(K_VYSERVER_JOB_TRANSFER);
                CVyMessage::ReleaseMessage(message);
                return;
            case K_VYSERVER_FUNC_REDIRECT: {
                const CVyTAPICall call = *known;
                // Copied before the release, because record lives inside the message.
                const std::string number = record->calledNumber;
                CVyMessage::ReleaseMessage(message);
                CommandRedirect(call, number, call.lineName);
                return;
            }
            case K_VYSERVER_FUNC_BLINDTRANSFER: {
                const CVyTAPICall call = *known;
                // Here the message has to outlive the command, as the number is passed by
                // reference out of its record. It is answered afterwards.
                CommandBlindTransfer(call, record->calledNumber, call.lineName);
                AnswerRequest(message, 0);
                return;
            }
            case K_VYSERVER_FUNC_ANSWER: {
                const CVyTAPICall call = *known;
                CVyMessage::ReleaseMessage(message);
                CommandAnswer(call);
                return;
            }
            case K_VYSERVER_FUNC_SWAPHOLD:
                m_currentCall = *known;
                SetJob(K_VYSERVER_JOB_SWAPHOLD);
                CVyMessage::ReleaseMessage(message);
                return;
            default:
                AnswerRequest(message, 0);
                return;
        }
    }
    // Known by the server's handle although it could not be linked above: the core's handle is 0,
    // or the call already has a different one. LINK then replaces the stored handle; for other
    // functions the request is just answered.
    if (VySucceeded(m_lines.FindCall(known, entry, record->hCall))) {
        if (record->function == K_VYSERVER_FUNC_LINK) known->foreignHandle = record->foreignHandle;
        AnswerRequest(message, 0);
        return;
    }
    if (record->function == K_VYSERVER_FUNC_DIAL) {
        // There is no call in m_lines yet, so the job starts from the request's own fields, the
        // core's handle among them. JobDial creates the call and answers the held request with the
        // server's handle.
        m_currentCall = *record;
        Release(m_heldMessage);
        m_heldMessage = message;
        SetJob(K_VYSERVER_JOB_DIAL);
        return;
    }
    AnswerRequest(message, 0);
}

bool CVyWThrdSNOMtspSERVER::LinkAnnouncedCall(const CVyTAPICall& record, CVyTAPICall*& call,
                                              CVyTAPICallsManager*& entry) {
    // Ties a call the server reported first to the handle the core gave it. Handle 0, an unknown
    // server handle and a call that already has a core handle are refused, so an existing link is
    // not overwritten here.
    if (record.foreignHandle == 0) return false;
    CVyTAPICall* named = nullptr;
    CVyTAPICallsManager* holder = nullptr;
    if (VyFailed(m_lines.FindCall(named, holder, record.hCall)) || named->foreignHandle != 0) return false;
    // Without the link the TSP core's close would never find the call, and the line's calls
    // would fill up with calls long over.
    named->foreignHandle = record.foreignHandle;
    call = named;
    entry = holder;
    return true;
}

// The answer comes before EndJob, because AnswerHeld looks at m_jobState to decide whether the
// made call's handles belong in it.
void CVyWThrdSNOMtspSERVER::FinishHeld(std::int32_t code) {
    AnswerHeld(code);
    EndJob();
}

void CVyWThrdSNOMtspSERVER::AnswerHeld(std::int32_t code) {
    CVyMessage* message = m_heldMessage;
    m_heldMessage = nullptr;
    if (message == nullptr) return;
    // A made call goes back with the server's handle (0 when it failed) and the CSTA handle.
    CVyTAPICall* record = RecordOf<CVyTAPICall>(message, K_VYDT_TAPI_CALL);
    if (record != nullptr && m_jobState == K_VYSERVER_JOB_DIAL) {
        record->hCall = m_currentCall.hCall;
        record->cstaHandle = m_currentCall.cstaHandle;
    }
    AnswerRequest(message, code);
}

void CVyWThrdSNOMtspSERVER::AnswerRequest(CVyMessage* message, std::int32_t code) {
    // Only a request expects an answer; a message of another kind is released here, so callers
    // need not tell them apart.
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // Back to the core's view, with its own handle in hCall. This undoes the swap at the start of
    // OnTapiCallRequest, so a record must come here swapped exactly once.
    if (CVyTAPICall* record = RecordOf<CVyTAPICall>(message, K_VYDT_TAPI_CALL)) record->SwapHandles();
    if (code != 0) message->SetCode(code);
    const VyResult posted = message->Confirm(GetMessageId(), GetDistributor(), true);
    if (VySucceeded(posted)) MarkPosted();
    SetLastResult(posted);
}

// ---- call control

VyResult CVyWThrdSNOMtspSERVER::CloseCall(const CVyTAPICall& call) {
    if (m_lines.FindEntry(call.lineName) == nullptr) return SetLastResult(K_VYRES_OK);
    // Copied first, since call may be the stored record itself, which RemoveCall destroys. Nothing
    // of call may be read after the removal.
    const std::uint32_t handle = call.hCall;
    const VyResult removed = m_lines.RemoveCall(handle);
    // With the id forgotten, the phone's later state records for this call find no handle and
    // cannot reach another call.
    if (VySucceeded(removed)) m_callIds.erase(std::to_string(handle));
    if (m_jobState != K_VYSERVER_JOB_NONE && m_jobState != K_VYSERVER_JOB_QUIT && m_heldMessage != nullptr &&
        m_currentCall.hCall == handle) {
        m_currentCall.hCall = 0;
        Release(m_heldMessage);
        EndJob();
    }
    return SetLastResult(removed);
}

// Builds a record like that of SendDialRecord but with the disconnected state, and sends it as
// INFO, so no answer is awaited. Line, number and handle describe the call, which makes this
// usable for a call without a CSTA handle.
VyResult CVyWThrdSNOMtspSERVER::SendHangUp(const CVyTAPICall& call) {
    const CVyTAPICallsManager* entry = m_lines.FindEntry(call.lineName);
    if (entry == nullptr) return SetLastResult(K_VYRES_FAIL);
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL)) return SetLastResult(K_VYRES_NOMEMORY);
    CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
    record->SetIdNumber(PhoneLineOf(call.lineName));
    // "@12" gives the number "12" and the data "@12"; for "12" both are "12".
    std::string number = VyTrimCopy(call.calledNumber);
    if (!number.empty() && number[0] == '@') number.erase(0, 1);
    CVyCTIPhoneNumber& remote = record->RemoteNumber();
    remote.SetCategory(0);
    remote.SetState(kPhoneDisconnected);
    remote.SetNumber(number);
    remote.SetData(call.calledNumber.find('@') != std::string::npos ? "@" + number : number);
    record->SetNumberInt(call.lineName);
    record->SetComment(call.lineName);
    record->SetCallOut(1);
    record->SetLinkNumber(call.hCall);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, kCommand, kSubCommand, 0);
    message->SetReferences(entry->extraValue2, 0, 0);
    return SetLastResult(message->Post(static_cast<std::uint16_t>(entry->extraValue1), GetMessageId(),
                                       GetDistributor(), Sequence(), true, false));
}

// Key presses and CSTA texts both go this way: name tells the worker which of the two the payload
// is, and the line's entry gives the worker's id and token. Success means that the message was
// posted; whether the phone obeyed shows in its later state records.
VyResult CVyWThrdSNOMtspSERVER::SendPhoneCommand(const CVyTAPICall& call, const char* name, const std::string& payload) {
    const CVyTAPICallsManager* entry = m_lines.FindEntry(call.lineName);
    if (entry == nullptr) return SetLastResult(K_VYRES_FAIL);
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING)) return SetLastResult(K_VYRES_FAIL);
    VyRecordAs<CVyCString>(message->GetData())->Set(name, payload);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, kCommand, kSubCommand, 0);
    message->SetReferences(entry->extraValue2, 0, 0);
    return SetLastResult(message->Post(static_cast<std::uint16_t>(entry->extraValue1), GetMessageId(),
                                       GetDistributor(), Sequence(), true, false));
}

VyResult CVyWThrdSNOMtspSERVER::PressKey(const CVyTAPICall& call, const std::string& key) {
    return SendPhoneCommand(call, K_VYSERVER_COMMAND_KEY, key);
}

VyResult CVyWThrdSNOMtspSERVER::PressKeys(const CVyTAPICall& call, const std::vector<std::string>& keys) {
    // The worker paces the keys and keeps their order; a key that cannot go ends the sequence.
    for (const std::string& key : keys) {
        const VyResult pressed = PressKey(call, key);
        if (VyFailed(pressed)) return pressed;
    }
    // An empty sequence is a failure, so a caller does not take a command without keys for one
    // that was sent.
    return SetLastResult(keys.empty() ? K_VYRES_FAIL : K_VYRES_OK);
}

VyResult CVyWThrdSNOMtspSERVER::PostCstaText(const CVyTAPICall& call, const std::string& text) {
    if (call.cstaHandle.empty() || text.empty() || m_lines.FindEntry(call.lineName) == nullptr) {
        return SetLastResult(K_VYRES_FAIL);
    }
    return SendPhoneCommand(call, K_VYSERVER_COMMAND_CSTA, text);
}

// Counts the calls on all lines of the phone, because a key press acts on the phone and names no
// call. With exactly one call it is certain which one the key reaches. A line name without a phone
// part counts as not certain.
bool CVyWThrdSNOMtspSERVER::PhoneHasOneCall(const CVyTAPICall& call) const {
    std::string phone;
    if (!VyServerPhoneNameOfLine(phone, call.lineName)) return false;
    return m_lines.CollectPhoneCalls(phone, 0).size() == 1;
}

VyResult CVyWThrdSNOMtspSERVER::CommandHold(const CVyTAPICall& call) {
    // A CSTA text names its call by the handle and so works beside other calls on the phone.
    // Without a handle the key is left, and that needs the conditions below.
    if (!call.cstaHandle.empty()) return PostCstaText(call, VyServerCstaText(K_VYSERVER_CSTA_HOLD, call.cstaHandle));
    // The hold key holds the phone's one connected call.
    if (call.state != K_VYLINECALLSTATE_CONNECTED || !PhoneHasOneCall(call)) return SetLastResult(K_VYRES_FAIL);
    return PressKey(call, K_VYSERVER_KEY_HOLD);
}

VyResult CVyWThrdSNOMtspSERVER::CommandRetrieve(const CVyTAPICall& call) {
    if (!call.cstaHandle.empty()) {
        return PostCstaText(call, VyServerCstaText(K_VYSERVER_CSTA_RETRIEVE, call.cstaHandle));
    }
    if (!PhoneHasOneCall(call)) return SetLastResult(K_VYRES_FAIL);
    return PressKey(call, K_VYSERVER_KEY_ENTER);
}

bool CVyWThrdSNOMtspSERVER::MayAnswerCall(const CVyTAPICall& call) const {
    // With a CSTA handle an offering call can be answered whatever else the phone holds. Without
    // one the enter key has to reach the right call, so the calls on all the phone's lines are
    // handed to VyServerKeyAnswersCall for the decision.
    if (call.state != K_VYLINECALLSTATE_OFFERING) return false;
    if (!call.cstaHandle.empty()) return true;
    std::string phone;
    if (!VyServerPhoneNameOfLine(phone, call.lineName)) return false;
    return VyServerKeyAnswersCall(call, m_lines.CollectPhoneCalls(phone, 0));
}

VyResult CVyWThrdSNOMtspSERVER::CommandAnswer(const CVyTAPICall& call) {
    if (!MayAnswerCall(call)) return SetLastResult(K_VYRES_FAIL);
    if (!call.cstaHandle.empty()) {
        return PostCstaText(call, VyServerCstaText(K_VYSERVER_CSTA_ANSWER, call.cstaHandle));
    }
    return PressKey(call, K_VYSERVER_KEY_ENTER);
}

VyResult CVyWThrdSNOMtspSERVER::CommandClear(const CVyTAPICall& call) {
    if (call.cstaHandle.empty()) return SetLastResult(K_VYRES_FAIL);
    // The word depends on the state: clear call while the call is offering, clear connection in
    // the other states, on hold included.
    const char* word = call.state == K_VYLINECALLSTATE_OFFERING ? K_VYSERVER_CSTA_CLEARCALL
                                                                 : K_VYSERVER_CSTA_CLEARCONNECTION;
    return PostCstaText(call, VyServerCstaText(word, call.cstaHandle));
}

VyResult CVyWThrdSNOMtspSERVER::CommandBlindTransfer(const CVyTAPICall& call, const std::string& number,
                                                     const std::string& lineName) {
    // Prepared before the way is chosen, because the CSTA text and the keys both need the number
    // as the phone dials it. An empty result is refused before anything is sent.
    const std::string destination = PrepareDialNumber(number, lineName);
    if (destination.empty()) return SetLastResult(K_VYRES_FAIL);
    if (!call.cstaHandle.empty()) {
        return PostCstaText(call, VyServerCstaText(K_VYSERVER_CSTA_BLINDTRANSFER, call.cstaHandle, destination));
    }
    if (!PhoneHasOneCall(call)) return SetLastResult(K_VYRES_FAIL);
    return PressKeys(call, VyServerBlindTransferKeys(destination));
}

VyResult CVyWThrdSNOMtspSERVER::CommandRedirect(const CVyTAPICall& call, const std::string& number,
                                                const std::string& lineName) {
    std::string phone;
    if (!VyServerPhoneNameOfLine(phone, lineName)) return SetLastResult(K_VYRES_FAIL);
    // A letter in the destination refuses it even where the dialling rules would drop it.
    for (char c : number) {
        // Digits, blanks and tabs pass: "030 12" goes on, while "+4930" is refused at its first
        // character.
        if ((c < '0' || c > '9') && c != ' ' && c != '\t') return SetLastResult(K_VYRES_FAIL);
    }
    std::vector<std::string> keys;
    // The keys are worked out from the phone's offering calls on all its lines, as the key presses
    // do not name the call they are meant for.
    if (!VyServerRedirectKeys(keys, PrepareDialNumber(number, lineName), call,
                              m_lines.CollectPhoneCalls(phone, K_VYLINECALLSTATE_OFFERING))) {
        return SetLastResult(K_VYRES_FAIL);
    }
    return PressKeys(call, keys);
}

// Reads the telephony location again, since it can change while the thread runs; number
// preparation calls this as well as the start. Country rules are loaded only when there is a
// country code. The city code and the digits of the international rule also go to m_numberRules,
// so callers' numbers and dialled numbers follow the same location.
void CVyWThrdSNOMtspSERVER::RefreshLocation() {
    m_formatter.LoadLocation();
    if (!m_formatter.GetCountryCode().empty()) m_formatter.LoadCountryRules(m_formatter.GetCountryCode());
    m_numberRules.cityCode = m_formatter.GetCityCode();
    std::string digits;
    CVyDiallingRules::DigitsOnly(digits, m_formatter.GetInternationalRule());
    m_numberRules.internationalDigits = digits;
}

std::string CVyWThrdSNOMtspSERVER::PrepareDialNumber(const std::string& number, const std::string& lineName) {
    std::string phone;
    // A line name without a phone part is tried as a profile identifier itself.
    if (!VyServerPhoneNameOfLine(phone, lineName)) phone = lineName;
    CVySnomPhoneProfile* profile = nullptr;
    if (m_lines.Profiles().Lookup(phone, profile) == 0) profile = nullptr;
    if (profile != nullptr && profile->GetOutgoingNumbersSuppressModification() == 0) RefreshLocation();
    return VyServerPrepareDialNumber(number, profile, m_formatter);
}

void CVyWThrdSNOMtspSERVER::PrepareNumberList(CVyCTIPhoneNumberHandler& list) {
    CVySnomPhoneProfile* profile = nullptr;
    if (m_lines.Profiles().Lookup(list.GetIdentifier(), profile) == 0 || profile == nullptr) return;
    // With modification suppressed, or without a profile, the list goes to the worker with its
    // numbers as they came.
    if (profile->GetOutgoingNumbersSuppressModification() != 0) return;
    RefreshLocation();
    CVyCTIPhoneNumberHandler::Position position;
    CVyCTIPhoneNumber* number = nullptr;
    if (list.GetStartPosition(position) == 0) return;
    while (list.GetNext(position, number) != 0 && number != nullptr) {
        // An empty number stays empty: it clears that kind of forwarding.
        if (number->GetNumber().empty()) continue;
        number->SetNumber(VyServerPrepareDialNumber(number->GetNumber(), profile, m_formatter));
    }
}

void CVyWThrdSNOMtspSERVER::OnDialConfirmation(CVyMessage* message) {
    const CVyDataCall* record = CallRecordOf(message);
    CVyTAPICall* call = nullptr;
    CVyTAPICallsManager* entry = nullptr;
    // The link number is the server's call handle that SendDialRecord put in. A call removed
    // meanwhile, such as one whose dial wait ran out, is not found, and the answer is then just
    // released.
    if (record != nullptr && VySucceeded(m_lines.FindCall(call, entry, record->GetLinkNumber()))) {
        if (message->GetCode() == K_VYMSG_CODE_ACCEPTED) {
            call->notifyMessageId = message->GetSenderId();
            call->notifyTargetId = message->GetSourceRef();
        } else {
            const CVyTAPICall copy = *call;
            SendHangUp(copy);
        }
    }
    CVyMessage::ReleaseMessage(message);
}

void CVyWThrdSNOMtspSERVER::ForwardNumberRequest(CVyMessage* message) {
    CVyCTIPhoneNumberHandler* list = RecordOf<CVyCTIPhoneNumberHandler>(message, K_VYDT_CTI_PHONENUMBER_HANDLER);
    std::uint16_t worker = 0;
    std::uint32_t token = 0;
    if (list != nullptr && VySucceeded(m_lines.FindWorkerOfPhone(list->GetIdentifier(), worker, token))) {
        PrepareNumberList(*list);
        // The worker answers the requester itself: sender and sequence stay the request's.
        message->SetDestinationRef(token);
        if (VySucceeded(SetLastResult(message->Post(worker, message->GetSenderId(), GetDistributor(),
                                                    message->GetSequenceNumber(), false, false)))) {
            return;
        }
    }
    // Reached without a list, without a worker for the phone, or after a failed post, which leaves
    // the message in this method's hands. The requester gets a failure instead of waiting for an
    // answer.
    message->SetCode(K_VYMSG_CODE_FAILED);
    SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

// ---- notify pipe

VyResult CVyWThrdSNOMtspSERVER::ConnectNotifyPipe() {
    // Asks the pipe manager to open the client end. The outcome arrives in OnPipeAnswer, so the
    // connection flag does not change here, and SendPipeText keeps refusing until then.
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) return SetLastResult(K_VYRES_NOMEMORY);
    CVyPIPEData* record = static_cast<CVyPIPEData*>(message->GetData());
    record->SetDirection(K_VYPIPE_DIRECTION_OPEN_CLIENT);
    record->GetPipeName() = m_pipeName;
    char module[128];
    // The object's address makes the client name differ between server objects living in the same
    // process.
    std::snprintf(module, sizeof module, "%s_%p", K_VYSERVER_PRODUCT_NAME, static_cast<void*>(this));
    record->GetPipeClientModuleName() = module;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_PIPEDATA, kCommand, kSubCommand, 0);
    return SetLastResult(message->Post(m_pipeManagerId, GetMessageId(), GetDistributor(), Sequence(), true, false));
}

void CVyWThrdSNOMtspSERVER::OnPipeAnswer(CVyMessage* message) {
    const CVyPIPEData* record = static_cast<const CVyPIPEData*>(message->GetData());
    if (record == nullptr || record->GetDirection() != K_VYPIPE_DIRECTION_OPEN_CLIENT) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    if (message->GetCode() == K_VYMSG_CODE_SUCCEEDED) {
        m_pipeConnected = true;
        // The thread that answered is the one SendPipeText posts to from now on; the pipe manager
        // is needed again only for a new connection.
        m_pipeThreadId = message->GetSenderId();
        m_pipeTimerRunning = true;
        m_pipeDue = VyNowMs() + K_VYSERVER_PIPE_ANNOUNCE_MS;
        if (!m_notifyOff && !m_settings.appIdentifier.empty()) {
            // The message is filled anew as the first text. SendPipeText takes it over even when
            // it refuses the text, so it must not be released here as well.
            SendPipeText(VyServerAppLoadText(m_settings.appIdentifier), message);
            return;
        }
    } else {
        m_pipeConnected = false;
        m_pipeThreadId = 0;
        m_applicationLoaded = false;
        m_pipeTimerRunning = true;
        m_pipeDue = VyNowMs() + K_VYSERVER_PIPE_RETRY_MS;
    }
    CVyMessage::ReleaseMessage(message);
}

VyResult CVyWThrdSNOMtspSERVER::SendPipeText(const std::string& text, CVyMessage* reuse) {
    if (m_notifyOff || !m_pipeConnected || m_pipeThreadId == 0) {
        if (reuse != nullptr) CVyMessage::ReleaseMessage(reuse);
        return SetLastResult(K_VYRES_FAIL);
    }
    CVyMessage* message = reuse;
    if (message == nullptr && !CVyMessage::NewMessageWithData(message, K_VYDT_PIPEDATA)) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    CVyPIPEData* record = static_cast<CVyPIPEData*>(message->GetData());
    record->SetDirection(K_VYPIPE_DIRECTION_SEND);
    record->GetPipeName() = m_pipeName;
    record->SetMessageDataType(K_VYDT_CSTRING);
    record->SetXMLData(text);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_PIPEDATA, kCommand, kSubCommand, 0);
    // A reused message still has the code of the confirmation it arrived as, and that must not
    // travel with the text.
    message->SetCode(0);
    return SetLastResult(message->Post(m_pipeThreadId, GetMessageId(), GetDistributor(), Sequence(), true, false));
}

VyResult CVyWThrdSNOMtspSERVER::SendContactQuery(const std::string& number, bool outgoing, const CVyTAPICall& call) {
    if (m_notifyOff || m_settings.appIdentifier.empty() || number.empty()) return SetLastResult(K_VYRES_FAIL);
    // One question is open at a time. A newer one replaces number, call and direction, and
    // OnPipeText then ignores the answer to the older one unless it is for the same number.
    m_askedNumber = number;
    m_askedCall = call;
    m_askedOutgoing = outgoing;
    return SendPipeText(VyServerContactQueryText(m_settings.appIdentifier, outgoing, number));
}

VyResult CVyWThrdSNOMtspSERVER::SendNotify(const std::string& number, const CVyDataContact* contact,
                                           const std::string& address, bool outgoing) {
    if (m_notifyOff) return SetLastResult(K_VYRES_FAIL);
    const CVyServerNotify notify = VyServerBuildNotify(number, contact, address, outgoing, m_outBalloon, m_inBalloon);
    return SendPipeText(notify.Message());
}

void CVyWThrdSNOMtspSERVER::OnPipeText(CVyMessage* message) {
    const CVyPIPEData* record = static_cast<const CVyPIPEData*>(message->GetData());
    if (record == nullptr || record->GetMessageDataType() != K_VYDT_CSTRING) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    const std::vector<std::string> fields = VyServerSplitFields(record->GetXMLData());
    // The fields are copies, so the message can go before they are used, and the returns below
    // have nothing left to release.
    CVyMessage::ReleaseMessage(message);
    if (fields[0].compare(0, 15, "APP_CONTACT_GET") == 0 && fields.size() >= 4) {
        // An answer for another number than the one last asked would land on the wrong call.
        if (m_askedNumber.empty() || fields[3] != m_askedNumber) return;
        CVyDataContact contact;
        const bool outgoing = fields[2] == "TRUE";
        // The names and the company may be missing at the end of a shorter answer; those parts of
        // the contact are then not set.
        if (fields.size() > 4) contact.SetLastName(fields[4]);
        if (fields.size() > 5) contact.SetFirstName(fields[5]);
        if (fields.size() > 6) contact.SetCompanyName(fields[6]);
        const CVyServerNotify notify = VyServerBuildNotify(m_askedCall.calledNumber, &contact, m_askedCall.lineName,
                                                           outgoing, m_outBalloon, m_inBalloon);
        std::string callTime;
        m_askedCall.createdTime.GetText(callTime);
        // The question is settled, so a second answer for the same number is dropped. The call
        // itself stays in m_askedCall.
        m_askedNumber.clear();
        if (m_notifyOff) return;
        // The notification does not go out as a message of its own here. Its text travels as the
        // extra field of the contact message and is left out when notifications are disabled; the
        // title is not sent.
        SendPipeText(VyServerContactAddText(fields[1], outgoing, callTime, fields[3], contact,
                                            m_settings.notifyEnabled ? notify.text : std::string()));
        return;
    }
    if (fields[0].compare(0, 8, "APP_LOAD") == 0 && fields.size() >= 3) {
        // An answer that names another application identifier changes nothing.
        if (fields[1] == m_settings.appIdentifier) m_applicationLoaded = fields[2] == "TRUE";
    }
}

void CVyWThrdSNOMtspSERVER::OnManagerStopNotice(CVyMessage* message) {
    const CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
    // Name and text must both match. After that SendPipeText, SendNotify and SendContactQuery
    // refuse their work, and RunDoSomething leaves out the pipe upkeep, so no further connection
    // is tried.
    if (text != nullptr && text->GetIdentifier() == K_VYSERVER_STOP_NOTICE_NAME &&
        text->GetData() == K_VYSERVER_STOP_NOTICE_TEXT) {
        m_notifyOff = true;
    }
    CVyMessage::ReleaseMessage(message);
}

void CVyWThrdSNOMtspSERVER::ForwardPhoneNumberInfo(CVyMessage* message) {
    if (message->GetData() == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // Passed on as it came: the TSP manager sees the worker as its sender.
    SetLastResult(message->Post(m_tspManagerId, message->GetSenderId(), GetDistributor(),
                                message->GetSequenceNumber(), true, false));
}
