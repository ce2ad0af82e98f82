// The call thread: its messages, its queue of TSPI requests, its reports and its end. The
// works themselves are in call_works_win32.cpp.
#include "tsp/call_thread_win32.h"

#include "foundation/small_records.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/call_info_writer.h"
#include "tsp/call_line_win32.h"
#include "tsp/call_manager_win32.h"
#include "tsp/call_number_text.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_text_win32.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

namespace {

// One timer serves three waits: a completion's confirmation, the LINE_NEWCALL answer and the last
// state reports. CheckTimers therefore offers its expiry to all three.
constexpr std::uint32_t kTimerReply = 1;
constexpr std::uint32_t kTimerServer = 2;
constexpr std::uint32_t kTimerStop = 6;

// Null when the message or its data is missing, so handlers can test the result in one if and
// simply pass over an empty message.
template <typename T>
T* RecordOf(CVyMessage* message) {
    return message != nullptr && message->GetData() != nullptr ? VyRecordAs<T>(message->GetData()) : nullptr;
}

}  // namespace

// ---- the awaited confirmations

void CVyTSPCallSNOM::CAwait::Begin(std::uint32_t awaitedKey) {
    *this = CAwait();
    // The assignment above wipes the flags and code of an earlier wait. Without it an old timedOut
    // would survive and mix with the answer to the new key.
    waiting = true;
    key = awaitedKey;
}

// Only the first confirmation with the awaited key counts. One for another key, a repeat, or one
// that comes after TimeOut finds no matching wait and changes nothing, so a late reply cannot turn
// a time-out into a success.
bool CVyTSPCallSNOM::CAwait::Answer(std::uint32_t answeredKey, std::int32_t answerCode) {
    if (!waiting || answeredKey != key) {
        return false;
    }
    waiting = false;
    answered = true;
    code = answerCode;
    return true;
}

// Does nothing when no wait runs, which lets CheckTimers call it on every wait that shares a timer
// without spoiling an answer already taken.
void CVyTSPCallSNOM::CAwait::TimeOut() {
    if (waiting) {
        waiting = false;
        timedOut = true;
    }
}

bool CVyTSPCallSNOM::CAwait::Succeeded() const {
    // The server confirms with the request's own code, or REFUSED / FAILED when it cannot.
    return answered && code != K_VYMSG_CODE_REFUSED && code != K_VYMSG_CODE_FAILED;
}

// ---- set-up

CVyTSPCallSNOM::CVyTSPCallSNOM() : CVyWinThread(FALSE) {}

CVyTSPCallSNOM::~CVyTSPCallSNOM() = default;

void CVyTSPCallSNOM::SetHandle(std::uint32_t handle) {
    m_handle = handle;
    SetName(VyCallThreadName(handle).c_str());
}

// Locked because other threads may read the text while TakeRequest replaces it for a lineDial;
// GetKeyText returns a copy made under the same lock.
void CVyTSPCallSNOM::SetKeyText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_textLock);
    m_keyText = text;
}

std::string CVyTSPCallSNOM::GetKeyText() const {
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_keyText;
}

void CVyTSPCallSNOM::SetNumbers(const std::string& callerId, const std::string& calledId) {
    m_callerId = callerId;
    m_calledId = calledId;
}

void CVyTSPCallSNOM::SetStartRequest(CVyTSPFuncData* record) {
    m_pending = CVyTSPFuncDataRef::Share(record);
    // The id is kept apart from the record because m_pending is dropped as soon as the entry point
    // has its answer, while the completion sent later still needs the id.
    m_requestId = record != nullptr ? record->dwRequestID : 0;
    m_requestOpen = record != nullptr;
}

HDRVCALL CVyTSPCallSNOM::GetHdCall() const {
    return VyHdCallOf(m_handle);
}

// Registers the call with its line, prepares the timers and picks the first work; the work itself
// runs later, in RunDoSomething. A start request takes precedence over the incoming kind.
BOOL CVyTSPCallSNOM::VyInitInstance() {
    if (m_manager != nullptr) {
        m_tuningValue = m_manager->GetTuningValue();
    }
    if (m_line != nullptr) {
        m_serverId = m_line->GetServerId();
        m_line->RegisterCall(GetHdCall(), m_kind);
    }
    CVyTimerHandler& timers = GetTimers();
    // The timers take seconds, so the millisecond constants give 30, 28 and 40. They are only
    // created here; each is started when its wait begins.
    timers.CreateTimer(kTimerReply, K_REPLY_WAIT_MS / 1000, 0);
    timers.CreateTimer(kTimerServer, K_SERVER_WAIT_MS / 1000, 0);
    timers.CreateTimer(kTimerStop, K_STOP_WAIT_MS / 1000, 0);
    m_stateTime.SetNow();
    if (m_pending) {
        // The start request dials at once: the work of the call's kind.
        switch (m_kind) {
            case K_VYCALLKIND_CONSULTATION:
                m_work = K_VYCALLWORK_DIAL_CONSULTATION;
                break;
            case K_VYCALLKIND_CONSULTATION2:
                m_work = K_VYCALLWORK_DIAL_CONSULTATION2;
                break;
            case K_VYCALLKIND_CONFERENCE:
                m_work = K_VYCALLWORK_DIAL_CONFERENCE;
                break;
            default:
                m_work = K_VYCALLWORK_DIAL;
                break;
        }
    } else if (m_kind == K_VYCALLKIND_INCOMING) {
        // While this is false, ReportState posts nothing and HandleRequest decides as if the
        // announcement were still the work in hand, so TAPI hears of no state before it knows the
        // call.
        m_announced = false;
        m_work = K_VYCALLWORK_NEWCALL;
    }
    // With no window, the timer posts WM_TIMER to this thread's own queue. That wakes the message
    // loop every 30 ms, so time-outs and waiting works are looked at even when no other message
    // arrives.
    m_tickTimer = ::SetTimer(nullptr, 0, K_TICK_MS, nullptr);
    SetSignal();
    return TRUE;
}

// Last clean-up, also for a thread that ends without passing through Quit. LeaveLine and
// EndRequest do nothing when their job is already done, so calling them again here does no harm.
void CVyTSPCallSNOM::VyExitInstance() {
    if (m_tickTimer != 0) {
        ::KillTimer(nullptr, m_tickTimer);
        m_tickTimer = 0;
    }
    LeaveLine();
    // A request still open is settled now rather than left to its entry point's time-out.
    EndRequest(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    m_pending.Reset();
    CVyMessage* message = nullptr;
    // Each request still queued gets an answer before its message is released, since an entry
    // point may be waiting on the record.
    while ((message = m_requests.GetHead()) != nullptr) {
        m_requests.Remove(message);
        if (CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData())) {
            Answer(*record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        }
        CVyMessage::ReleaseMessage(message);
    }
}

// ---- messages

VyResult CVyTSPCallSNOM::QueueRequest(CVyMessage* message) {
    // The queue owns the message once Add succeeds, and WorkQueue releases it later. When Add
    // fails, the request is answered and the message released here, so callers must not touch the
    // message after this call in either case.
    if (VyFailed(m_requests.Add(message, false))) {
        if (CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData())) {
            Answer(*record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        }
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(m_requests.GetResult());
    }
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPCallSNOM::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetDataType() == K_VYDT_TSP_FUNCDATA && message->GetData() != nullptr) {
        return QueueRequest(message);
    }
    return ReleaseNotHandled(message);
}

// Shared by confirmations and infos (lost false) and signals (lost true). It releases the message
// itself, so callers return its result directly and skip their own release.
VyResult CVyTSPCallSNOM::TakeLineReply(CVyMessage* message, bool lost) {
    if (auto* event = RecordOf<CVyTSPLineEvent>(message)) {
        OnLineReply(*event, message->GetCode(), lost);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPCallSNOM::OnVyMsgConf(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TSP_ASYNC_COMPLETION:
            if (auto* completion = RecordOf<CVyTSPAsyncCompletion>(message)) {
                // The key is the request id, so a confirmation for an earlier request of this call
                // does not end the present wait.
                m_completion.Answer(completion->dwRequestID, message->GetCode());
            }
            break;
        case K_VYDT_TAPI_CALL:
            if (auto* record = RecordOf<CVyTAPICall>(message)) {
                // The handle is tested first, so a record naming another call cannot use up this
                // call's wait. The server's handles are taken only from a confirmation that was
                // really awaited.
                if (record->hCall == m_handle && m_server.Answer(record->function, message->GetCode())) {
                    TakeServerHandles(*record);
                }
            }
            break;
        case K_VYDT_TSP_LINE_EVENT:
            return TakeLineReply(message, false);
        default:
            return ReleaseNotHandled(message);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPCallSNOM::OnVyMsgInfo(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TSP_FUNCDATA:
            if (message->GetData() != nullptr) {
                // The queue now owns the message, so this must return and not fall through to the
                // release at the end.
                return QueueRequest(message);
            }
            break;
        case K_VYDT_TAPI_CALL:
            if (auto* record = RecordOf<CVyTAPICall>(message)) {
                OnServerState(*record);
            }
            break;
        case K_VYDT_INFODATA:
            if (auto* info = RecordOf<INFODATA>(message)) {
                // The text is accepted in either field. The present state is only reported again;
                // neither the state nor its time changes.
                if (info->value == K_VYCALL_SEND_STATE_AGAIN || info->name == K_VYCALL_SEND_STATE_AGAIN) {
                    ReportState(m_tapiState);
                }
            }
            break;
        case K_VYDT_TSP_LINE_EVENT:
            return TakeLineReply(message, false);
        default:
            return ReleaseNotHandled(message);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPCallSNOM::OnVyMsgSignal(CVyMessage* message) {
    if (message->GetDataType() != K_VYDT_TSP_LINE_EVENT) {
        return ReleaseNotHandled(message);
    }
    return TakeLineReply(message, true);
}

VyResult CVyTSPCallSNOM::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    // A repeated kill message leaves the stop timer alone, so it cannot push back the 40 s limit.
    if (!m_quitting && !m_stopping) {
        m_stopping = true;
        GetTimers().Start(kTimerStop);
    }
    return SetLastResult(K_VYRES_OK);
}

void CVyTSPCallSNOM::OnLineReply(const CVyTSPLineEvent& event, std::int32_t code, bool lost) {
    if (event.lineMessage == K_VYLINE_NEWCALL) {
        if (m_newCall.Answer(K_VYLINE_NEWCALL, code)) {
            // The handle is kept only from a successful answer that reached TAPI; otherwise it is
            // null, which marks the announcement as failed.
            m_newHtCall = code == K_VYMSG_CODE_SUCCEEDED && !lost ? event.htCall : nullptr;
            GetTimers().Stop(kTimerReply);
        }
        return;
    }
    if (event.lineMessage != K_VYLINE_CALLSTATE) {
        return;
    }
    // The test for more than zero keeps the unsigned count from wrapping on an unexpected reply.
    // With two reports out, the first reply gives 1 and does nothing; the second gives 0 and
    // answers the wait for the last reports, whose key is 0.
    if (m_reportsOutstanding > 0 && --m_reportsOutstanding == 0) {
        m_lastReports.Answer(0, 0);
    }
    // TAPI never got the state: a call that was not talking is taken as gone.
    const std::uint32_t lostState = event.callState;
    // For example, a lost RINGBACK report on a live call enters DISCONNECTED, which is reported in
    // turn. A lost DISCONNECTED is excluded, or each failed report would produce the next one
    // without end.
    if (lost && lostState != K_VYLINECALLSTATE_CONNECTED && lostState != K_VYLINECALLSTATE_CONFERENCED &&
        lostState != K_VYLINECALLSTATE_DISCONNECTED && m_tapiState != K_VYLINECALLSTATE_IDLE && !m_stopping) {
        EnterState(K_VYLINECALLSTATE_DISCONNECTED);
    }
}

// The first value wins: an id or phone name the call already has is never replaced, and zero or an
// empty text is ignored.
void CVyTSPCallSNOM::TakeServerHandles(const CVyTAPICall& record) {
    if (m_callId == 0 && record.foreignHandle != 0) {
        m_callId = record.foreignHandle;
    }
    if (m_phoneCallText.empty() && !record.cstaHandle.empty()) {
        m_phoneCallText = record.cstaHandle;
    }
}

void CVyTSPCallSNOM::OnServerState(const CVyTAPICall& record) {
    // Once the call is stopping or silent, the server no longer moves its state; the stop makes
    // its own last report.
    if (m_stopping || m_silent || m_quitting) {
        return;
    }
    TakeServerHandles(record);
    if (!record.stateTime.IsZero()) {
        m_stateTime = record.stateTime;
    }
    // The list is worked out once, from the state before the loop, so EnterState cannot disturb
    // it. An IDLE from the server on a CONNECTED call gives DISCONNECTED, then IDLE, each entered
    // and reported in turn.
    for (std::uint32_t state : VyCallStatesFromServer(record.state, m_tapiState)) {
        EnterState(state);
    }
}

// ---- queued requests

bool CVyTSPCallSNOM::WorkQueue() {
    // Walks the whole queue, not just its head: a request that must wait is passed over, so a
    // lineGetCallInfo behind it is still answered. Once a request is taken, m_work has changed and
    // the later ones in the same pass are judged against the new work.
    bool handled = false;
    CVyMessage* message = nullptr;
    for (bool more = m_requests.First(message); more; more = m_requests.Next(message)) {
        CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData());
        // A message without a function record fails the first test and drops out of the queue, as
        // it could never be answered.
        if (record != nullptr && !(m_stopping ? HandleRequestWhileStopping(*record) : HandleRequest(*record))) {
            continue;
        }
        CVyMessage* done = m_requests.RemoveAtPosition();
        CVyMessage::ReleaseMessage(done);
        handled = true;
    }
    return handled;
}

bool CVyTSPCallSNOM::HandleRequest(CVyTSPFuncData& record) {
    // A new call takes no request before TAPI knows it; close is the one that waits for
    // nothing but the work in hand.
    const teVyCallWork work = m_announced ? m_work : K_VYCALLWORK_NEWCALL;
    const CVyCallRequestDecision decision =
        VyDecideCallRequest(record.GetFunctionId(), work, m_tapiState, record.dwTransferMode);
    switch (decision.action) {
        case K_VYCALLREQ_ANSWER_INFO:
            AnswerCallInfo(record);
            return true;
        case K_VYCALLREQ_ANSWER_STATUS:
            AnswerCallStatus(record);
            return true;
        case K_VYCALLREQ_REFUSE:
            Answer(record, static_cast<LONG>(decision.result));
            return true;
        case K_VYCALLREQ_TAKE:
            // Returning true makes WorkQueue release the message; the record lives on through the
            // reference TakeRequest puts in m_pending.
            TakeRequest(record, decision.work);
            return true;
        default:
            return false;
    }
}

bool CVyTSPCallSNOM::HandleRequestWhileStopping(CVyTSPFuncData& record) {
    switch (record.GetFunctionId()) {
        case K_VYTSPFN_LINEGETCALLINFO:
            AnswerCallInfo(record);
            return true;
        case K_VYTSPFN_LINEGETCALLSTATUS:
            AnswerCallStatus(record);
            return true;
        case K_VYTSPFN_LINECLOSECALL:
            // Closing a stopping call is no failure, once its last report is through.
            if (m_reportsOutstanding > 0 || !m_stopReported) {
                return false;
            }
            m_silent = true;
            Answer(record, 0);
            return true;
        default:
            // Refused without asking the call rules, so a stopping call starts no new work.
            Answer(record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
            return true;
    }
}

// Copies from the record all that the work needs later, because ReturnRequestId drops the record
// before some works are finished.
void CVyTSPCallSNOM::TakeRequest(CVyTSPFuncData& record, teVyCallWork work) {
    m_pending = CVyTSPFuncDataRef::Share(&record);
    m_requestId = record.dwRequestID;
    m_requestOpen = true;
    // These two flags decide how EndRequest settles a request; left over from the previous one,
    // they would make the new request's end go the wrong way.
    m_requestIdReturned = false;
    m_completionPosted = false;
    m_work = work;
    m_step = 0;
    switch (work) {
        case K_VYCALLWORK_DIAL:
            SetKeyText(VyCallNumberText(VyTapiTextToAnsi(record.lpszDestAddress, K_VYCALL_NUMBER_TEXT_MAX)));
            break;
        case K_VYCALLWORK_REDIRECT:
        case K_VYCALLWORK_BLINDTRANSFER:
            m_targetText = VyCallNumberText(VyTapiTextToAnsi(record.lpszDestAddress, K_VYCALL_NUMBER_TEXT_MAX));
            break;
        case K_VYCALLWORK_COMPLETETRANSFER: {
            const std::uint32_t first = VyCallHandleOf(record.hdCall);
            const std::uint32_t second = VyCallHandleOf(record.hdConsultCall);
            // Either call of the pair may be the one that received the request. If this call is
            // 0x12 and the request names 0x10 and 0x12, the first is not this call and 0x10 is
            // stored; if it names 0x12 first, the second is stored.
            m_otherCall = first == m_handle ? second : first;
            m_transferMode = record.dwTransferMode;
            break;
        }
        default:
            break;
    }
}

void CVyTSPCallSNOM::Answer(CVyTSPFuncData& record, LONG result) {
    // The result must be in place before Complete, which lets the waiting entry point go on and
    // read it.
    record.SetResult(result);
    record.Complete();
}

void CVyTSPCallSNOM::AnswerCallInfo(CVyTSPFuncData& record) {
    // A local copy, because UpdateFeatures may rewrite the state it is given; a mere query must
    // not change the call's state.
    std::uint32_t state = m_tapiState;
    UpdateFeatures(state);
    CVyCallInfoValues values;
    values.origin = m_origin;
    values.callerId = VyAnsiToTapiText(m_callerId);
    values.calledId = VyAnsiToTapiText(m_calledId);
    // This error stands when the caller's memory cannot be opened or the request has no buffer.
    VyResult result = K_VYLINEERR_OPERATIONFAILED;
    {
        // The inner block ends the access to the caller's memory before Answer lets the entry
        // point return.
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lpCallInfo != nullptr) {
            result = VyWriteCallInfo(record.lpCallInfo, values);
        }
    }
    Answer(record, static_cast<LONG>(result));
}

void CVyTSPCallSNOM::AnswerCallStatus(CVyTSPFuncData& record) {
    CVyCallStatusValues values;
    values.callState = m_tapiState;
    // The features are those of the last UpdateFeatures, run on a state change or a call
    // information request; they are not worked out again here.
    values.features = m_features;
    values.features2 = m_features2;
    values.stateSeconds = m_stateTime.GetSeconds();
    values.stateMilliseconds = m_stateTime.GetMilliseconds();
    VyResult result = K_VYLINEERR_OPERATIONFAILED;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lpCallStatus != nullptr) {
            result = VyWriteCallStatus(record.lpCallStatus, values);
        }
    }
    Answer(record, static_cast<LONG>(result));
}

// ---- the request in work

void CVyTSPCallSNOM::ReturnRequestId() {
    // May be called repeatedly: only the first call with a record still waiting hands the id back.
    if (m_requestIdReturned || !m_pending) {
        return;
    }
    m_requestIdReturned = true;
    Answer(*m_pending, static_cast<LONG>(m_requestId));
    m_pending.Reset();
}

// Leaves m_requestIdReturned false, unlike ReturnRequestId, because an error given straight to the
// entry point ends the request and no completion may follow.
void CVyTSPCallSNOM::AnswerPending(LONG result) {
    if (m_pending) {
        Answer(*m_pending, result);
        m_pending.Reset();
    }
}

bool CVyTSPCallSNOM::BeginCompletion(LONG result) {
    // A request gets at most one completion. The flag is set only after the post has succeeded, so
    // a failed post starts no wait.
    if (m_completionPosted || VyFailed(PostCompletion(result))) {
        return false;
    }
    m_completionPosted = true;
    m_completion.Begin(m_requestId);
    GetTimers().Start(kTimerReply);
    return true;
}

bool CVyTSPCallSNOM::EndRequest(LONG result) {
    // The first settlement wins. A later one, such as the clean-up at thread exit after a work has
    // ended, does nothing.
    if (!m_requestOpen) {
        return false;
    }
    m_requestOpen = false;
    // A completion has already gone, so the new result is dropped and the entry point only needs
    // its id. The return value then tells whether that completion is still unconfirmed.
    if (m_completionPosted) {
        ReturnRequestId();
        return m_completion.waiting;
    }
    // The entry point is still waiting, so it takes the result directly and there is nothing to
    // await. Past this point the id has gone back, and only a completion can carry the result.
    if (!m_requestIdReturned) {
        AnswerPending(result);
        return false;
    }
    return BeginCompletion(result);
}

// ---- sending

VyResult CVyTSPCallSNOM::PostCompletion(LONG result) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TSP_ASYNC_COMPLETION)) {
        return K_VYRES_NOMEMORY;
    }
    auto* completion = RecordOf<CVyTSPAsyncCompletion>(message);
    completion->dwRequestID = m_requestId;
    completion->result = result;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TSP_ASYNC_COMPLETION, 1, 5, 0);
    return message->Post(K_VYTHREAD_TSP_MANAGER_ID, GetMessageId(), GetDistributor(),
                         static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
}

// Fills the fields common to all commands, then those of the work in hand. The choice goes by
// m_work, not by command, so a command sent under any other work carries no number or partner
// call.
VyResult CVyTSPCallSNOM::SendCommand(std::uint32_t command, bool awaitConfirmation) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TAPI_CALL)) {
        return K_VYRES_NOMEMORY;
    }
    auto* record = RecordOf<CVyTAPICall>(message);
    record->hCall = m_handle;
    record->foreignHandle = m_callId;
    record->state = m_tapiState;
    record->function = command;
    record->cstaHandle = m_phoneCallText;
    if (m_line != nullptr) {
        record->lineName = m_line->GetLineName();
    }
    switch (m_work) {
        case K_VYCALLWORK_DIAL:
        case K_VYCALLWORK_DIAL_CONSULTATION:
        case K_VYCALLWORK_DIAL_CONSULTATION2:
        case K_VYCALLWORK_DIAL_CONFERENCE:
            // Read at sending time, so a lineDial sends the number TakeRequest has just stored.
            record->calledNumber = GetKeyText();
            if (m_kind != K_VYCALLKIND_INCOMING && m_line != nullptr) {
                record->callingNumber = m_line->GetAddressPart();
            }
            if (m_kind == K_VYCALLKIND_CONSULTATION) {
                constexpr std::uint32_t kConsultationOrigin = 20;
                record->origin.SetStyleValue(kConsultationOrigin);
            }
            break;
        case K_VYCALLWORK_REDIRECT:
        case K_VYCALLWORK_BLINDTRANSFER:
            record->calledNumber = m_targetText;
            break;
        case K_VYCALLWORK_COMPLETETRANSFER:
            record->relatedHandle = m_otherCall;
            record->notifyTargetId = m_transferMode;
            break;
        default:
            break;
    }
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TAPI_CALL, 1, 5, 0);
    const VyResult posted = message->Post(m_serverId, GetMessageId(), GetDistributor(),
                                          static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
    // The wait starts only if the command really went. Beginning it after the post loses nothing:
    // confirmations are handled on this same thread and cannot be seen before this method returns.
    if (VySucceeded(posted) && awaitConfirmation) {
        m_server.Begin(command);
        GetTimers().Start(kTimerServer);
    }
    return posted;
}

VyResult CVyTSPCallSNOM::PostLineEvent(DWORD lineMessage, std::uint32_t state) {
    // A call without a line fails here, so ReportState does not count a report that nobody would
    // confirm.
    if (m_line == nullptr) {
        return K_VYRES_POINTER;
    }
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_TSP_LINE_EVENT)) {
        return K_VYRES_NOMEMORY;
    }
    auto* event = RecordOf<CVyTSPLineEvent>(message);
    event->lineMessage = lineMessage;
    event->htLine = m_line->GetHtLine();
    event->htCall = m_htCall;
    event->hdCall = GetHdCall();
    event->callState = state;
    event->callStateMode = 0;
    event->mediaMode = K_VYLINEMEDIAMODE_INTERACTIVEVOICE;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TSP_LINE_EVENT, 1, 5, 0);
    return message->Post(m_line->GetLineMessageId(), GetMessageId(), GetDistributor(),
                         static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
}

void CVyTSPCallSNOM::UpdateFeatures(std::uint32_t& state) {
    // The line is asked first, since it can take its other calls into account and may change the
    // state passed in. Without a line, or when it fails, the fixed table is used, with the fuller
    // set if the phone's name of the call is known.
    if (m_line == nullptr ||
        VyFailed(m_line->ComputeCallFeatures(m_features, m_features2, state, m_kind, GetHdCall()))) {
        VyFallbackCallFeatures(state, m_kind, !m_phoneCallText.empty(), m_features, m_features2);
    }
    // After LeaveLine the line must not hear of this call again, so nothing is written back to it.
    if (m_line != nullptr && !m_leftLine) {
        m_line->SetCallInfo(GetHdCall(), m_kind, state, m_features, m_features2);
    }
}

void CVyTSPCallSNOM::EnterState(std::uint32_t state) {
    // Must come before the state is stored and reported, so that a CONNECTED the line turns into
    // CONFERENCED is kept and reported as CONFERENCED.
    UpdateFeatures(state);
    m_tapiState = state;
    m_stateTime.SetNow();
    ReportState(state);
    if (state == K_VYLINECALLSTATE_IDLE) {
        // An idle call no longer counts among the line's calls.
        LeaveLine();
    }
}

void CVyTSPCallSNOM::ReportState(std::uint32_t state) {
    if (!m_announced || m_silent || m_quitting) {
        return;
    }
    if (VySucceeded(PostLineEvent(K_VYLINE_CALLSTATE, state))) {
        // Counts only reports that were posted; OnLineReply takes one off for each reply. Counting
        // a failed post would leave a closing call waiting for a confirmation that cannot come.
        ++m_reportsOutstanding;
    }
}

// Entering IDLE, Quit and the thread's exit all come here; m_leftLine makes sure the line is told
// once.
void CVyTSPCallSNOM::LeaveLine() {
    if (m_line != nullptr && !m_leftLine) {
        m_leftLine = true;
        m_line->LeaveCall(GetHdCall());
    }
}

void CVyTSPCallSNOM::Quit() {
    if (m_quitting) {
        return;
    }
    // Set before the rest, so that no later step can post another state report.
    m_silent = true;
    m_quitting = true;
    LeaveLine();
    if (m_tickTimer != 0) {
        ::KillTimer(nullptr, m_tickTimer);
        m_tickTimer = 0;
    }
    SetRunState(K_VYRUNSTATE_QUITTING);
    PostQuit(0);
}

// ---- the idle step

void CVyTSPCallSNOM::CheckTimers() {
    CVyTimerHandler& timers = GetTimers();
    if (timers.HasExpired(kTimerReply) != 0) {
        // All three waits on this timer end together; those not waiting are untouched.
        m_completion.TimeOut();
        m_newCall.TimeOut();
        m_lastReports.TimeOut();
    }
    if (timers.HasExpired(kTimerServer) != 0) {
        m_server.TimeOut();
    }
    if (timers.HasExpired(kTimerStop) != 0 && m_stopping) {
        Quit();
    }
}

BOOL CVyTSPCallSNOM::RunDoSomething() {
    CheckTimers();
    // CheckTimers may just have quit the call at the stop limit, in which case no request or work
    // may run any more.
    if (m_quitting) {
        return FALSE;
    }
    // The queue goes first, so a request taken now has its first step done in the same pass.
    bool progressed = WorkQueue();
    // The step stands left of the || on purpose: with progressed first, a handled request would
    // short-circuit the expression and the step would be skipped in that pass.
    progressed = (m_stopping ? StepStopping() : StepWork()) || progressed;
    // A step that moved on may let the next one move at once; otherwise the tick brings the
    // next look.
    return progressed && !m_quitting ? TRUE : FALSE;
}
