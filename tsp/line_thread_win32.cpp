// The line thread: its start and end, its events, its calls and the TSPI requests it carries
// out. The forward procedure and the stop are in line_forward_win32.cpp.
#include "tsp/line_thread_win32.h"

#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/address_status_writer.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/call_manager_win32.h"
#include "tsp/call_number_text.h"
#include "tsp/call_thread_win32.h"
#include "tsp/keyed_lock_guard.h"
#include "tsp/tapi_call.h"
#include "tsp/tapi_text_win32.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

namespace {

// The timers are created here under these numbers but started, stopped and polled in
// line_forward_win32.cpp, which has its own copies: the two pairs must stay equal.
constexpr std::uint32_t kTimerReply = 1;
constexpr std::uint32_t kTimerForward = 2;
// How long the line's end waits for calls that are still on their way out.
constexpr DWORD kCallsEndWaitMs = 5000;

// The function code of a call record that announces a new call from the phone.
constexpr std::uint32_t kIncomingCallFunction = 14;

// The result is set before Complete, so that whoever waits for the completion finds it in the
// record.
void Answer(CVyTSPFuncData& record, LONG result) {
    record.SetResult(result);
    record.Complete();
}

// The record a message carries, or null when the message or its data is missing; the handlers test
// for null before they use it.
template <typename T>
T* RecordOf(CVyMessage* message) {
    return message != nullptr && message->GetData() != nullptr ? VyRecordAs<T>(message->GetData()) : nullptr;
}

}  // namespace

// ---- the call table's guard

class CVyTSPLineSNOM::CTableGuard {
public:
    // Takes the keyed lock if AttachLock has made it valid, otherwise the line's own recursive
    // mutex. The choice is kept in m_keyed, so the destructor leaves the lock that was entered
    // even if the validity of the keyed lock has changed meanwhile.
    explicit CTableGuard(CVyTSPLineSNOM& line)
        : m_keyed(line.m_tableLock.IsValid() ? &line.m_tableLock : nullptr),
          m_mutex(line.m_tableMutex, std::defer_lock) {
        if (m_keyed != nullptr) {
            m_keyed->Enter();
        } else {
            m_mutex.lock();
        }
    }
    // The mutex needs no step of its own here: the unique_lock unlocks it if the constructor
    // locked it.
    ~CTableGuard() {
        if (m_keyed != nullptr) {
            m_keyed->Leave();
        }
    }
    CTableGuard(const CTableGuard&) = delete;
    CTableGuard& operator=(const CTableGuard&) = delete;

private:
    const CVyKeyedLock* m_keyed;
    std::unique_lock<std::recursive_mutex> m_mutex;
};

// ---- set-up

CVyTSPLineSNOM::CVyTSPLineSNOM() : CVyWinThread(FALSE) {}

// The calls hold a plain pointer to this line (SetLine in NewCall), so they are asked to end and
// then reaped every 10 ms, for at most kCallsEndWaitMs, before the line's members go.
CVyTSPLineSNOM::~CVyTSPLineSNOM() {
    if (m_calls) {
        m_calls->InitateKillAll();
        const ULONGLONG deadline = ::GetTickCount64() + kCallsEndWaitMs;
        for (;;) {
            m_calls->KillAllEnded();
            if (m_calls->GetWorkerCount() == 0 || ::GetTickCount64() >= deadline) {
                break;
            }
            ::Sleep(10);
        }
        m_calls.reset();
    }
    // The table is emptied first because RemoveAllCallInfo still takes its guard, which may be the
    // keyed lock that ReleaseLock gives up.
    RemoveAllCallInfo();
    ReleaseLock();
}

// The thread's name is made from the handle, so the two have to change together.
void CVyTSPLineSNOM::SetHandle(std::uint32_t handle) {
    m_handle = handle;
    SetName(VyCallThreadName(handle).c_str());
}

HDRVLINE CVyTSPLineSNOM::GetHdLine() const {
    return VyHdLineOf(m_handle);
}

VyResult CVyTSPLineSNOM::AttachLock(CVyLockTable* table) {
    if (table == nullptr) {
        return K_VYRES_POINTER;
    }
    m_lockTable = table;
    return m_tableLock.Create(table);
}

void CVyTSPLineSNOM::ReleaseLock() {
    m_tableLock.Release();
    m_lockTable = nullptr;
}

BOOL CVyTSPLineSNOM::VyInitInstance() {
    // The calls take the ids right above the line's own.
    m_calls.reset(new (std::nothrow) CVyTSPCallManagerSNOM(GetDistributor(), 0, K_MAX_CALLS, "",
                                                            static_cast<std::uint32_t>(GetMessageId()) + 1, 0));
    // Without id slots the pool could give its calls no message ids, so the start is refused. The
    // pointer is reset as well, because the other methods read an empty m_calls as "this line has
    // no calls".
    if (!m_calls || VyFailed(m_calls->MakeIdSlots())) {
        m_calls.reset();
        return FALSE;
    }
    m_calls->SetText(m_lineName);
    m_calls->SetTuningValue(m_serverPort);
    m_calls->SetServerId(m_serverId);
    CVyTimerHandler& timers = GetTimers();
    // The wait constants are in milliseconds and are divided down to whole seconds: 1500 would
    // become 1, and anything below 1000 would become 0.
    timers.CreateTimer(kTimerReply, K_REPLY_WAIT_MS / 1000, 0);
    timers.CreateTimer(kTimerForward, K_FORWARD_WAIT_MS / 1000, 0);
    // With no window, Windows picks the timer's id and posts WM_TIMER to this thread's queue. The
    // returned id must be kept, since KillTimer needs it.
    m_tickTimer = ::SetTimer(nullptr, 0, K_TICK_MS, nullptr);
    // Signalled last: whoever waits for the start then finds the pool, the timers and the tick in
    // place.
    SetSignal();
    return TRUE;
}

void CVyTSPLineSNOM::VyExitInstance() {
    // This asks the calls to end but does not wait for them; the waiting is done in the
    // destructor.
    if (m_calls) {
        m_calls->InitateKillAll();
    }
    // After Quit the id is already 0, so the timer is not killed a second time.
    if (m_tickTimer != 0) {
        ::KillTimer(nullptr, m_tickTimer);
        m_tickTimer = 0;
    }
    RemoveAllCallInfo();
}

// ---- searches

std::unique_lock<std::recursive_mutex> CVyTSPLineSNOM::LockCalls() {
    // Without a pool the returned lock owns nothing, so callers need no case of their own for it.
    return m_calls ? m_calls->LockWorkers() : std::unique_lock<std::recursive_mutex>();
}

// The lock taken here ends with the method. A caller that goes on using the call must hold
// LockCalls around both the search and the use, or the call may be reaped in between.
VyResult CVyTSPLineSNOM::GetCallByName(const std::string& name, CVyTSPCallSNOM*& call) {
    call = nullptr;
    if (!m_calls) {
        return K_VYRES_POINTER;
    }
    auto lock = m_calls->LockWorkers();
    CVyWinThread* worker = nullptr;
    if (VyFailed(m_calls->FindWorker(name, worker)) || worker == nullptr) {
        return K_VYRES_FAIL;
    }
    call = static_cast<CVyTSPCallSNOM*>(worker);
    return K_VYRES_OK;
}

VyResult CVyTSPLineSNOM::GetCallMessageId(const std::string& name, std::uint16_t& id) {
    id = 0;
    if (!m_calls) {
        return K_VYRES_POINTER;
    }
    // Held over the search and the reading of the id, so that the call cannot be reaped between
    // them. GetCallByName locks again inside, which works because the mutex is recursive.
    auto lock = m_calls->LockWorkers();
    CVyTSPCallSNOM* call = nullptr;
    const VyResult found = GetCallByName(name, call);
    if (VySucceeded(found)) {
        id = call->GetMessageId();
    }
    return found;
}

VyResult CVyTSPLineSNOM::GetCallById(std::uint32_t callId, CVyTSPCallSNOM*& call) {
    call = nullptr;
    return m_calls ? m_calls->FindCallById(callId, call) : K_VYRES_POINTER;
}

// ---- the call table

VyResult CVyTSPLineSNOM::AddCallInfo(HDRVCALL hdCall, std::uint32_t kind) {
    // The table is keyed by the plain 32-bit handle, not by HDRVCALL, so every access converts
    // with VyCallHandleOf and holds the guard while it does its work.
    CTableGuard guard(*this);
    return m_table.Add(VyCallHandleOf(hdCall), kind);
}

void CVyTSPLineSNOM::RemoveCallInfo(HDRVCALL hdCall) {
    CTableGuard guard(*this);
    m_table.Remove(VyCallHandleOf(hdCall));
}

void CVyTSPLineSNOM::RemoveAllCallInfo() {
    CTableGuard guard(*this);
    m_table.RemoveAll();
}

std::size_t CVyTSPLineSNOM::GetCallInfoCount() {
    CTableGuard guard(*this);
    return m_table.GetCount();
}

bool CVyTSPLineSNOM::IsConferenceMember(HDRVCALL hdCall) {
    CTableGuard guard(*this);
    return m_table.IsConferenceMember(VyCallHandleOf(hdCall));
}

VyResult CVyTSPLineSNOM::RegisterCall(HDRVCALL hdCall, std::uint32_t kind) {
    return AddCallInfo(hdCall, kind);
}

void CVyTSPLineSNOM::LeaveCall(HDRVCALL hdCall) {
    RemoveCallInfo(hdCall);
}

VyResult CVyTSPLineSNOM::SetCallInfo(HDRVCALL hdCall, std::uint32_t kind, std::uint32_t callState,
                                     std::uint32_t features, std::uint32_t features2) {
    CTableGuard guard(*this);
    return m_table.Set(VyCallHandleOf(hdCall), kind, callState, features, features2);
}

VyResult CVyTSPLineSNOM::ComputeCallFeatures(std::uint32_t& features, std::uint32_t& features2,
                                             std::uint32_t& callState, std::uint32_t kind, HDRVCALL hdCall) {
    CTableGuard guard(*this);
    m_table.ComputeFeatures(features, features2, callState, kind, VyCallHandleOf(hdCall));
    return K_VYRES_OK;
}

// ---- messages

VyResult CVyTSPLineSNOM::OnVyMsgRequest(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TSP_LINE_EVENT:
            // RaiseEvent sends the message back to its sender as a confirmation, so it must not be
            // released here as the call record below is.
            return RaiseEvent(message);
        case K_VYDT_TAPI_CALL:
            if (auto* record = RecordOf<CVyTAPICall>(message)) {
                StartIncomingCall(*record);
            }
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_OK);
        default:
            return ReleaseNotHandled(message);
    }
}

// Takes the confirmations of the forward procedure's two posts: the completion sent to the TSP
// manager by EndForward and the numbers sent to the server by PostForwardRequest. Whether a
// confirmation still counts is decided there by m_forwardStep, so a late one is released without
// effect.
VyResult CVyTSPLineSNOM::OnVyMsgConf(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TSP_ASYNC_COMPLETION:
            if (auto* completion = RecordOf<CVyTSPAsyncCompletion>(message)) {
                OnCompletionConfirmed(completion->dwRequestID);
            }
            break;
        case K_VYDT_CTI_PHONENUMBER_HANDLER:
            if (auto* numbers = RecordOf<CVyCTIPhoneNumberHandler>(message)) {
                OnForwardConfirmed(*numbers, message->GetCode());
            }
            break;
        default:
            return ReleaseNotHandled(message);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPLineSNOM::OnVyMsgInfo(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TSP_FUNCDATA:
            // OnRequest either releases the message or hands it on to a call, so the common
            // release below must be skipped.
            return OnRequest(message);
        case K_VYDT_TAPI_CALL:
            if (auto* record = RecordOf<CVyTAPICall>(message)) {
                StartIncomingCall(*record);
            }
            break;
        case K_VYDT_CTI_PHONENUMBER_HANDLER:
            if (auto* numbers = RecordOf<CVyCTIPhoneNumberHandler>(message)) {
                // The numbers are copied before the event goes out, because a status request that
                // follows it is answered from that copy (ForwardEntries).
                TakeForwardNumbers(*numbers);
                // The line's one address (id 0) has new forwarding.
                RaiseAddressState(0, 0x40);  // LINEADDRESSSTATE_FORWARD
            }
            break;
        // Accepted without any effect, so that it does not end as a message not handled.
        case K_VYDT_INFODATA:
            break;
        default:
            return ReleaseNotHandled(message);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

// ---- events

VyResult CVyTSPLineSNOM::RaiseEvent(CVyMessage* message) {
    // A call fills in the event, and the line adds what it holds itself, TAPI's line handle and
    // the event procedure, then sends it on its own thread. The same message goes back as
    // confirmation, with the outcome as its code and, for a new call, TAPI's handle in htCall.
    auto* event = RecordOf<CVyTSPLineEvent>(message);
    if (event == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    event->htLine = m_htLine;
    VyResult sent = event->SetEventProc(m_eventProc);
    if (event->lineMessage == K_VYLINE_NEWCALL) {
        // TAPI writes its handle of the new call through this pointer, into the record that
        // goes back to the call.
        event->htCall = nullptr;
        event->lphtCall = &event->htCall;
    }
    if (VySucceeded(sent)) {
        // After Quit nothing more goes to TAPI; the waiting call still gets its confirmation, with
        // the failed code.
        sent = m_quitting ? K_VYRES_FAIL : event->Send();
    }
    // The pointer leads into this very record and has done its work once Send is back, so it does
    // not travel with the confirmation.
    event->lphtCall = nullptr;
    message->SetCode(VySucceeded(sent) ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

void CVyTSPLineSNOM::RaiseAddressState(DWORD state1, DWORD state2) {
    if (m_quitting) {
        return;
    }
    // Built on the stack and sent directly, as no call waits for a confirmation of this event.
    CVyTSPLineEvent event;
    event.lineMessage = K_VYLINE_ADDRESSSTATE;
    event.htLine = m_htLine;
    event.addressState1 = state1;
    event.addressState2 = state2;
    if (VySucceeded(event.SetEventProc(m_eventProc))) {
        event.Send();
    }
}

// ---- calls

std::unique_ptr<CVyTSPCallSNOM> CVyTSPLineSNOM::NewCall(std::uint32_t kind, HTAPICALL htCall,
                                                        CVyTSPFuncData* start, const std::string& keyText) {
    // Only prepares the call: it is not yet in the call table and its thread does not run. The
    // caller owns it until StartCall, so dropping the pointer on an error is enough.
    std::unique_ptr<CVyTSPCallSNOM> call;
    if (VyFailed(CVyTSPCallManagerSNOM::NewCallThread(call))) {
        return nullptr;
    }
    call->SetHandle(VyNextCallHandle());
    call->SetLine(this);
    call->SetKind(kind);
    call->SetHtCall(htCall);
    call->SetKeyText(keyText);
    call->SetServerId(m_serverId);
    // For calls made from here the line is the caller and keyText the called number. An incoming
    // call gets its numbers and origin from the server's record in StartIncomingCall.
    if (kind != K_VYCALLKIND_INCOMING) {
        call->SetNumbers(m_addressPart, keyText);
        call->SetOrigin(K_VYLINECALLORIGIN_OUTBOUND);
    }
    // From here on the call knows the TSPI request that created it and answers it itself once it
    // runs.
    if (start != nullptr) {
        call->SetStartRequest(start);
    }
    return call;
}

VyResult CVyTSPLineSNOM::StartCall(std::unique_ptr<CVyTSPCallSNOM> call, std::uint32_t kind,
                                   const std::vector<std::uint32_t>& members) {
    if (!call || !m_calls) {
        return K_VYRES_POINTER;
    }
    // Read now, because call is empty after the move below and the handle is still needed to undo
    // the table entry.
    const HDRVCALL hdCall = call->GetHdCall();
    {
        // The entry is made before the thread starts, so that the call finds itself in the table
        // from its first step. The guard is left again before the wait below: a starting call that
        // uses the table would otherwise block until that wait ran out.
        CTableGuard guard(*this);
        m_table.Add(VyCallHandleOf(hdCall), kind);
        if (!members.empty()) {
            m_table.SetMembers(VyCallHandleOf(hdCall), members);
        }
    }
    const VyResult started = m_calls->StartCall(std::move(call), K_CALL_START_WAIT_MS);
    // A call that did not start must not stay in the table, where it would count as one of the
    // line's calls.
    if (VyFailed(started)) {
        RemoveCallInfo(hdCall);
    }
    return started;
}

void CVyTSPLineSNOM::StartIncomingCall(const CVyTAPICall& record) {
    if (record.function != kIncomingCallFunction || m_stopping || !m_calls) {
        return;
    }
    // The server names the call by its own handle; a call that has it exists already.
    const std::uint32_t serverHandle = record.foreignHandle != 0 ? record.foreignHandle : record.hCall;
    // With foreignHandle 0 and hCall 7 the call is known by 7. If both are 0 the record names no
    // call and is dropped, as is a repeated announcement of a call already in the pool.
    CVyTSPCallSNOM* known = nullptr;
    if (serverHandle == 0 || VySucceeded(m_calls->FindCallById(serverHandle, known))) {
        return;
    }
    // The provider server thread names the far end of a phone's call in the called number,
    // whichever way the call goes: for a call coming in, that is the caller.
    const bool farEndOnly = record.callingNumber.empty();
    // With no calling number and called number "200", the caller is "200" and the called number
    // stays empty. With calling "200" and called "100", both are taken as they stand.
    const std::string& caller = farEndOnly ? record.calledNumber : record.callingNumber;
    std::unique_ptr<CVyTSPCallSNOM> call = NewCall(K_VYCALLKIND_INCOMING, nullptr, nullptr, caller);
    if (!call) {
        return;
    }
    call->SetCallId(serverHandle);
    call->SetNumbers(caller, farEndOnly ? std::string() : record.calledNumber);
    call->SetOrigin(record.origin.GetStyleValue());
    call->SetPhoneCallText(record.cstaHandle);
    // A record without a known state is taken as a call that is being offered.
    call->SetTapiState(record.state == K_VYLINECALLSTATE_UNKNOWN ? K_VYLINECALLSTATE_OFFERING : record.state);
    // The result needs no handling: StartCall removes its table entry on failure, and no TSPI
    // request waits for an answer here.
    StartCall(std::move(call), K_VYCALLKIND_INCOMING, {});
}

// destination is the caller's memory, so this must run while a CVyTSPCallerAccess is open. Refused
// are a text that leaves no number, the line's own number and a number for which a call already
// exists; a line "200" thus cannot call "200".
bool CVyTSPLineSNOM::CheckDestination(LPCWSTR destination, std::string& keyText) {
    keyText = VyCallNumberText(VyTapiTextToAnsi(destination, K_VYCALL_NUMBER_TEXT_MAX));
    if (keyText.empty() || keyText == m_addressPart) {
        return false;
    }
    CVyTSPCallSNOM* existing = nullptr;
    // Here a failed search is the good case: no call has this key yet.
    return m_calls && VyFailed(m_calls->FindCallByKey(keyText, existing));
}

bool CVyTSPLineSNOM::WriteCallHandle(CVyTSPFuncData& record, LPHDRVCALL target, std::uint32_t handle) {
    CVyTSPCallerAccess access(record);
    if (!access.IsOpen()) {
        return false;
    }
    // A null target counts as success, since the caller then did not ask for the handle.
    if (target != nullptr) {
        *target = VyHdCallOf(handle);
    }
    return true;
}

// ---- TSPI requests

VyResult CVyTSPLineSNOM::OnRequest(CVyMessage* message) {
    CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData());
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    // Who ends the message depends on the branch. Requests the line carries out itself break and
    // are released below; those handed to a call, and LINEDIAL, return at once, because the
    // message is then no longer this method's to release.
    switch (record->GetFunctionId()) {
        case K_VYTSPFN_LINESETSTATUSMESSAGES:
            Answer(*record, 0);
            break;
        case K_VYTSPFN_LINEMAKECALL:
            MakeCall(*record);
            break;
        case K_VYTSPFN_LINEFORWARD:
            Forward(*record);
            break;
        case K_VYTSPFN_LINEGETADDRESSSTATUS:
            AddressStatus(*record);
            break;
        case K_VYTSPFN_LINESETUPTRANSFER:
            SetupTransfer(*record);
            break;
        case K_VYTSPFN_LINECOMPLETETRANSFER:
            // The other transfer modes concern calls that exist and go to the pool. A conference
            // needs a new call thread, which the line has to create.
            if (record->dwTransferMode != 2) {  // LINETRANSFERMODE_CONFERENCE is the line's
                return SetLastResult(m_calls->HandOverRequest(message));
            }
            Conference(*record);
            break;
        case K_VYTSPFN_LINEDIAL:
            return SetLastResult(Dial(message, *record));
        default:
            // A request for one of the line's calls goes to it.
            if (!m_calls) {
                Answer(*record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
                break;
            }
            return SetLastResult(m_calls->HandOverRequest(message));
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

void CVyTSPLineSNOM::MakeCall(CVyTSPFuncData& record) {
    std::string keyText;
    bool allowed = false;
    {
        // The access is closed at the end of this block, before any Answer, because completing the
        // record lets the caller go on.
        CVyTSPCallerAccess access(record);
        allowed = access.IsOpen() && CheckDestination(record.lpszDestAddress, keyText);
    }
    if (!allowed || m_stopping) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_CALLUNAVAIL));
        return;
    }
    std::unique_ptr<CVyTSPCallSNOM> call = NewCall(K_VYCALLKIND_OUTGOING, record.htCall, &record, keyText);
    // The handle is written before the start: the call answers the request from its own thread,
    // and by then the caller must find the handle in place.
    if (!call || !WriteCallHandle(record, record.lphdCall, call->GetHandle())) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        return;
    }
    // The call answers with its request id once it dials; this answer counts only when it
    // never started.
    if (VyFailed(StartCall(std::move(call), K_VYCALLKIND_OUTGOING, {}))) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    }
}

void CVyTSPLineSNOM::SetupTransfer(CVyTSPFuncData& record) {
    // A consultation call has no number yet, so there is no destination to check and its key text
    // stays empty; the number comes later with LINEDIAL.
    std::unique_ptr<CVyTSPCallSNOM> call =
        m_stopping ? nullptr : NewCall(K_VYCALLKIND_CONSULTATION, record.htCall, &record, std::string());
    // The order matters: the handle is read from call before StartCall takes the call over, and a
    // failed step keeps the later ones from running. One answer thus covers all three failures.
    if (!call || !WriteCallHandle(record, record.lphdCall, call->GetHandle()) ||
        VyFailed(StartCall(std::move(call), K_VYCALLKIND_CONSULTATION, {}))) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_CALLUNAVAIL));
    }
}

void CVyTSPLineSNOM::Conference(CVyTSPFuncData& record) {
    const std::uint32_t first = VyCallHandleOf(record.hdCall);
    const std::uint32_t second = VyCallHandleOf(record.hdConsultCall);
    std::string keyText = "CONF";
    bool found = m_calls != nullptr && !m_stopping;
    if (found) {
        // The lock covers the search and the reading of the key text, and is gone before StartCall
        // waits for the new thread.
        auto lock = m_calls->LockWorkers();
        for (std::uint32_t member : {first, second}) {
            CVyTSPCallSNOM* call = nullptr;
            found = found && VySucceeded(m_calls->FindCallByHandle(member, call));
            if (found) {
                // Calls with the keys "200" and "201" give the conference the key "CONF +200
                // +201".
                keyText += " +" + call->GetKeyText();
            }
        }
    }
    std::unique_ptr<CVyTSPCallSNOM> call =
        found ? NewCall(K_VYCALLKIND_CONFERENCE, record.htConfCall, &record, keyText) : nullptr;
    // The two member handles go into the table with the conference call, which is what
    // IsConferenceMember looks at.
    if (!call || !WriteCallHandle(record, record.lphdConfCall, call->GetHandle()) ||
        VyFailed(StartCall(std::move(call), K_VYCALLKIND_CONFERENCE, {first, second}))) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_CALLUNAVAIL));
    }
}

VyResult CVyTSPLineSNOM::Dial(CVyMessage* message, CVyTSPFuncData& record) {
    std::string keyText;
    bool allowed = false;
    {
        CVyTSPCallerAccess access(record);
        allowed = access.IsOpen() && CheckDestination(record.lpszDestAddress, keyText);
    }
    // A refused number is answered and released here. Otherwise the message goes on unanswered,
    // and the call that takes it has to complete the record.
    if (!allowed) {
        Answer(record, static_cast<LONG>(K_VYLINEERR_INVALADDRESS));
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    return m_calls->HandOverRequest(message);
}

void CVyTSPLineSNOM::AddressStatus(CVyTSPFuncData& record) {
    CVyAddressStatusValues values;
    if (m_calls) {
        // Held for the whole walk, so that no worker is reaped while its state is read.
        auto lock = m_calls->LockWorkers();
        CVyPoolPosition position = m_calls->GetStartPosition();
        std::string name;
        CVyWinThread* worker = nullptr;
        while (!position.IsEnd()) {
            if (!m_calls->GetNextWorker(position, name, worker)) {
                continue;
            }
            // Each call counts as in use, whatever its state. One connected, one held and one
            // still dialling give 3 in use, 1 active, 1 on hold and 0 pending.
            ++values.numInUse;
            const std::uint32_t state = static_cast<CVyTSPCallSNOM*>(worker)->GetTapiState();
            values.numActiveCalls += state == K_VYLINECALLSTATE_CONNECTED ? 1 : 0;
            values.numOnHoldCalls += state == K_VYLINECALLSTATE_ONHOLD ? 1 : 0;
            values.numOnHoldPendCalls += state == K_VYLINECALLSTATE_ONHOLDPENDCONF ? 1 : 0;
        }
    }
    values.forwards = ForwardEntries();
    // This answer stands if the caller's memory cannot be opened or no structure was given;
    // otherwise the writer's own result replaces it.
    VyResult result = K_VYLINEERR_OPERATIONFAILED;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lpAddressStatus != nullptr) {
            result = VyWriteAddressStatus(record.lpAddressStatus, values);
        }
    }
    Answer(record, static_cast<LONG>(result));
}
