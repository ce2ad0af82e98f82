#include "net/conmgr_thread_win32.h"

#include <memory>
#include <new>
#include <vector>

#include "net/local_address.h"
#include "net/local_address_win32.h"
#include "net/socket_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"

namespace {

constexpr UINT kTimerMs = 100;
constexpr DWORD kStartWaitMs = 10000;
constexpr DWORD kStartPollMs = 5;

bool IsServingState(std::uint32_t state) { return state <= K_VYSOCKSTATE_READY; }
bool IsGoneState(std::uint32_t state) { return state == K_VYSOCKSTATE_CLOSING || state == K_VYSOCKSTATE_ENDED; }

}  // namespace

CVyConMgrThrd::CVyConMgrThrd(std::int32_t mode, CVyMsgDistributor* distributor, CVyLockTable* lockTable,
                             std::uint16_t messageId, const char* name, BOOL autoDelete)
    : CVyWinThread(distributor, messageId, name, autoDelete), m_mode(mode) {
    m_handler.Bind(distributor, messageId, this);
    m_handler.AttachLock(lockTable);
    m_handler.SetMode(mode);
}

CVyConMgrThrd::~CVyConMgrThrd() {
    // The members are freed after this body: a thread still running would use them.
    if (!StopAndWait(K_VYCONMGR_STOP_WAIT_MS)) ::WaitForSingleObject(GetThreadHandle(), INFINITE);
}

BOOL CVyConMgrThrd::StopAndWait(DWORD milliseconds) {
    // An auto-deleting manager is deleted by its own thread, at its very end.
    if (GetThreadHandle() == nullptr || HasEnded() || ::GetCurrentThreadId() == GetThreadId()) return TRUE;
    if (StopThread(0) != K_VYRES_OK || ::WaitForSingleObject(GetThreadHandle(), milliseconds) != WAIT_OBJECT_0) {
        // Its loop did not end by itself: it is ended directly.
        PostQuit(0);
        if (::WaitForSingleObject(GetThreadHandle(), CVyWinThreadPool::K_LAST_QUIT_WAIT_MS) != WAIT_OBJECT_0) {
            TraceLine("CVyConMgrThrd::StopAndWait()",
                      VyTraceFormat("<%s> Left running [%p]", GetName().c_str(), static_cast<void*>(this)));
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CVyConMgrThrd::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != GetMessageId()) return FALSE;
    OnThreadMessageEntry(wParam, lParam);
    return TRUE;
}

BOOL CVyConMgrThrd::VyInitInstance() {
    if (!VySocketInit(m_winsock)) return FALSE;
    // The timer only wakes the loop, so the idle pass runs at least every 100 ms.
    m_timer = ::SetTimer(nullptr, 0, kTimerMs, nullptr);
    if (!IsReady()) RequestConfiguration();
    return TRUE;
}

void CVyConMgrThrd::VyExitInstance() {
    if (m_timer != 0) {
        ::KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
    while (CVySocketDataPtr record = m_handler.GetWaitingQueue().TakeFirst()) m_handler.FailRecord(std::move(record));
    m_winsock.End();
}

// ---- kinds

VyResult CVyConMgrThrd::OnVyMsgRequest(CVyMessage* message) {
    switch (message->GetCommand()) {
        case K_VYCONMGR_CMD_SOCKETDATA: return SetLastResult(HandleSocketData(message));
        case K_VYCONMGR_CMD_CONFIG: return SetLastResult(HandleIPListRequest(message));
        default:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_BADCOMMAND);
    }
}

VyResult CVyConMgrThrd::OnVyMsgConf(CVyMessage* message) {
    switch (message->GetCommand()) {
        case K_VYCONMGR_CMD_CONFIG: return SetLastResult(HandleConfiguration(message));
        case K_VYCONMGR_CMD_SOCKETDATA:
            if (RelayAnswer(message)) return SetLastResult(K_VYRES_OK);
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_NOTHANDLED);
        case 3:
        case 4:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_NOTHANDLED);
        default:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_BADCOMMAND);
    }
}

VyResult CVyConMgrThrd::OnVyMsgInfo(CVyMessage* message) {
    switch (message->GetCommand()) {
        case K_VYCONMGR_CMD_SOCKETDATA: return SetLastResult(HandleSocketData(message));
        case 2:
        case 3:
        case 4:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_NOTHANDLED);
        case K_VYCONMGR_CMD_REQUEST_CONFIG:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(RequestConfiguration());
        default:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_CONMGR_BADCOMMAND);
    }
}

VyResult CVyConMgrThrd::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (!m_handler.IsStopping()) {
        m_killDeadline.SetTimeout(K_VYCONMGR_KILL_TIMEOUT_MS / 1000, K_VYCONMGR_KILL_TIMEOUT_MS % 1000);
        m_killDeadline.Start();
    }
    m_handler.BeginStop(message);
    return SetLastResult(K_VYRES_OK);
}

// ---- configuration and local addresses

VyResult CVyConMgrThrd::RequestConfiguration() {
    std::int32_t type = 0;
    switch (m_mode) {
        case 1: type = K_VYDT_CONFIG_GENERAL; break;
        case 2:
        case 4: type = K_VYDT_CONFIG_PREFERENCES; break;
        case 3: type = K_VYDT_CONFIG_CLIENT_GENERAL; break;
        default: return K_VYRES_FAIL;
    }
    CVyMessage* request = nullptr;
    if (!CVyMessage::NewMessageWithData(request, type)) return K_VYRES_NOMEMORY;
    request->Init(K_VYMSG_KIND_REQUEST, request->GetData(), type, K_VYCONMGR_CMD_CONFIG, K_VYCONMGR_SUBCOMMAND, 0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return request->Post(K_VYTHREAD_CONFIG_SOURCE_ID, GetMessageId(), GetDistributor(), sequence, true, false);
}

VyResult CVyConMgrThrd::HandleConfiguration(CVyMessage* message) {
    if (message->GetSubCommand() != K_VYCONMGR_SUBCOMMAND) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    const std::int32_t type = message->GetDataType();
    if (type != K_VYDT_CONFIG_GENERAL && type != K_VYDT_CONFIG_CLIENT_GENERAL && type != K_VYDT_CONFIG_PREFERENCES) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_WRONGTYPE;
    }
    if (message->GetData() == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_POINTER;
    }
    // Once ready, the configuration in use stays.
    if (IsReady()) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    CVyData* record = message->GetData();
    message->SetData(nullptr);
    m_handler.SetConfiguration(type, record);
    CVyMessage::ReleaseMessageKeepData(message);
    const VyResult result = m_handler.OpenDefaultListener();
    if (result == K_VYRES_OK) SetSignal();
    return result;
}

VyResult CVyConMgrThrd::HandleIPListRequest(CVyMessage* message) {
    if (message->GetDataType() != K_VYDATATYPE_COMPUTERIDENT) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    std::unique_ptr<CVyConMgrThrdWrkThrdGetIP> worker(new (std::nothrow) CVyConMgrThrdWrkThrdGetIP(message));
    if (!worker) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_NOMEMORY;
    }
    worker->SetDistributor(GetDistributor(), 0);
    // One that does not start goes with the owner, and its destructor releases the request.
    if (!worker->CreateThread()) return K_VYRES_FAIL;
    // A started worker deletes itself when done.
    worker.release();
    return K_VYRES_OK;
}

// ---- socket data

void CVyConMgrThrd::Answer(CVyMessage* message, bool succeeded) {
    if (message == nullptr) return;
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    message->SetCode(succeeded ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
    message->Confirm(GetMessageId(), GetDistributor(), true);
}

VyResult CVyConMgrThrd::HandleSocketData(CVyMessage* message) {
    CVySocketData* record = VySocketDataOfMessage(message);
    if (message->GetSubCommand() != K_VYCONMGR_SUBCOMMAND || record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    // During the wind-down nothing new is opened or queued: the requester hears at once.
    if (m_handler.IsStopping() && record->GetOperation() != K_VYSOCKOP_RECEIVED) {
        Answer(message, false);
        return K_VYRES_FAIL;
    }
    // Connections accepted since the last idle pass are filed first: a busy manager has no
    // idle pass between the data of a new connection and its owner's reply or close, which
    // must find that connection.
    m_handler.FileAdoptedThreads();
    switch (record->GetOperation()) {
        case K_VYSOCKOP_SEND: return SendRecord(message, record);
        case K_VYSOCKOP_RECEIVED: return ForwardReceived(message, record);
        case K_VYSOCKOP_CONNECT: return ConnectRecord(message, record);
        case K_VYSOCKOP_LISTEN: return ListenRecord(message);
        case K_VYSOCKOP_CLOSE: return CloseRecord(message, record);
        case K_VYSOCKOP_OPEN_UDP: return OpenUdpRecord(message);
        default:
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_FAIL;
    }
}

bool CVyConMgrThrd::HandToThread(CVyWThrdSocket* thread, CVySocketDataPtr& record) {
    if (!IsServingState(thread->GetState())) return false;
    if (thread->QueueSocketData(record) != K_VYRES_OK) return false;
    thread->PostSocketEvent(K_VYMSG_CODE_DATA_PENDING);
    return true;
}

void CVyConMgrThrd::Wait(CVySocketDataPtr record) {
    if (!record) return;
    if (m_handler.GetWaitingQueue().Add(record) != K_VYRES_OK) m_handler.FailRecord(std::move(record));
}

void CVyConMgrThrd::Requeue(CVySocketDataPtr record) {
    CVyTimer* timer = record->FindTimer(K_VYSOCKETDATA_TIMER_ID);
    const CVyTimer waited = timer != nullptr ? *timer : CVyTimer();
    const bool keep = timer != nullptr;
    CVySocketData* queued = record.get();
    if (m_handler.GetWaitingQueue().Add(record) != K_VYRES_OK) {
        m_handler.FailRecord(std::move(record));
        return;
    }
    // Add starts the 600 s afresh; a record handed back keeps the time it has waited.
    if (keep) *queued->FindTimer(K_VYSOCKETDATA_TIMER_ID) = waited;
}

CVySocketDataPtr CVyConMgrThrd::TakeCarryingRequest(CVyMessage* message) {
    CVySocketDataPtr record = VyTakeSocketData(message);
    record->SetRequestMessage(message);
    return record;
}

VyResult CVyConMgrThrd::SendRecord(CVyMessage* message, CVySocketData* record) {
    std::uint32_t running = 0;
    m_handler.ReapEndedThreads(running);
    if (!IsReady()) return HoldUntilReady(TakeCarryingRequest(message));
    record->RestartTimer(K_VYSOCKETDATA_TIMER_ID, 0, 0);
    CVyWThrdSocket* thread = nullptr;
    m_handler.FindThreadFor(thread, *record);
    // The UDP thread takes the message with its record and sends the record first.
    if (thread == nullptr && record->IsDatagram() != 0) return SendFirstDatagram(message);
    // From here the record travels on its own, carrying its request.
    CVySocketDataPtr owned = TakeCarryingRequest(message);
    if (thread == nullptr) {
        ConnectOrWait(std::move(owned));
    } else if (!HandToThread(thread, owned)) {
        Wait(std::move(owned));
    }
    return K_VYRES_OK;
}

VyResult CVyConMgrThrd::HoldUntilReady(CVySocketDataPtr record) {
    const std::uint32_t state = GetRunState();
    if (state == K_VYRUNSTATE_QUITTING || state == K_VYRUNSTATE_PIPE_CLIENT) {
        m_handler.FailRecord(std::move(record));
        return K_VYRES_FAIL;
    }
    Wait(std::move(record));
    return K_VYRES_OK;
}

VyResult CVyConMgrThrd::SendFirstDatagram(CVyMessage* message) {
    if (!ClientModes()) {
        m_handler.FailRecord(TakeCarryingRequest(message));
        return K_VYRES_FAIL;
    }
    CVyMessage* request = message;
    const VyResult result = m_handler.OpenUdp(request);
    if (request != nullptr) Answer(request, false);
    return result;
}

void CVyConMgrThrd::ConnectOrWait(CVySocketDataPtr record) {
    if (record->GetConnectWhenMissing() != 0 && ClientModes() && m_handler.OpenClient(record) == K_VYRES_OK &&
        !record) {
        return;
    }
    Wait(std::move(record));
}

VyResult CVyConMgrThrd::ForwardReceived(CVyMessage* message, CVySocketData* record) {
    const std::uint16_t owner = record->GetOwnerId();
    if (owner == 0) {
        return m_handler.PostToOwner(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, GetMessageId(), message);
    }
    message->SetDestinationRef(static_cast<std::uint32_t>(record->GetOwnerCookie()));
    return m_handler.PostToOwner(owner, GetMessageId(), message);
}

VyResult CVyConMgrThrd::ConnectRecord(CVyMessage* message, CVySocketData* record) {
    if (!IsReady()) {
        Answer(message, false);
        return K_VYRES_FAIL;
    }
    CVyWThrdSocket* thread = nullptr;
    m_handler.FindThread(thread, record->GetLocal(), record->GetRemote(), K_VYTRANSPORT_TCP);
    if (thread == nullptr) {
        if (!ClientModes()) {
            Answer(message, false);
            return K_VYRES_FAIL;
        }
        message->SetReceiverId(GetMessageId());
        RouteAnswersHere(message);
        CVyMessage* request = message;
        CVyWThrdSocket* made = nullptr;
        const VyResult result = m_handler.OpenClientForRequest(made, request);
        if (result != K_VYRES_OK || request != nullptr) {
            UnrouteAnswers(request);
            Answer(request, false);
            return K_VYRES_FAIL;
        }
        return K_VYRES_OK;
    }
    if (thread->GetKind() != K_VYSOCKETKIND_CLIENT) {
        Answer(message, false);
        return K_VYRES_FAIL;
    }
    // An outgoing connection exists: answered at once, with its local port in the reply.
    const bool connected = thread->IsConnected(0) != FALSE;
    record->GetRemote().SetPort(thread->GetLocalEnd().GetPort());
    Answer(message, connected);
    return connected ? K_VYRES_OK : K_VYRES_FAIL;
}

VyResult CVyConMgrThrd::ListenRecord(CVyMessage* message) {
    CVyMessage* request = message;
    const VyResult result = m_handler.OpenListener(request);
    if (request != nullptr) Answer(request, result == K_VYRES_OK);
    return result;
}

VyResult CVyConMgrThrd::CloseRecord(CVyMessage* message, CVySocketData* record) {
    if (!IsReady()) {
        Answer(message, false);
        return K_VYRES_FAIL;
    }
    record->RestartTimer(K_VYSOCKETDATA_TIMER_ID, 0, 0);
    // A connection made a moment ago may still be filed under the ends it was asked for:
    // file it under its real ends first, so that a close naming those finds it.
    for (std::size_t i = m_handler.CountThreads(); i > 0; --i) m_handler.RekeyConnectedThreads();
    CVyWThrdSocket* thread = nullptr;
    VyResult result = m_handler.FindThreadFor(thread, *record);
    if (thread != nullptr) {
        if (IsServingState(thread->GetState())) {
            thread->RequestShutdown();
            result = K_VYRES_OK;
        } else {
            result = K_VYRES_FAIL;
        }
    }
    Answer(message, result == K_VYRES_OK);
    return result;
}

VyResult CVyConMgrThrd::OpenUdpRecord(CVyMessage* message) {
    CVyMessage* request = message;
    const VyResult result = m_handler.OpenUdp(request);
    // A request the handler did not take is answered rather than dropped.
    if (request != nullptr) Answer(request, false);
    return result;
}

void CVyConMgrThrd::RouteAnswersHere(CVyMessage* request) {
    if (request->GetKind() != K_VYMSG_KIND_REQUEST) return;
    // Marks count up from 1 and skip those still in use, so a mark is never 0 or shared.
    do {
        ++m_lastRouteMark;
    } while (m_lastRouteMark == 0 || m_routed.count(m_lastRouteMark) != 0);
    CRoutedRequest routed;
    routed.requester = request->GetSenderId();
    routed.extraValue = request->GetExtraValue();
    m_routed[m_lastRouteMark] = routed;
    request->SetExtraValue(m_lastRouteMark);
    request->SetSenderId(GetMessageId());
}

void CVyConMgrThrd::UnrouteAnswers(CVyMessage* request) {
    if (request == nullptr) return;
    auto found = m_routed.find(request->GetExtraValue());
    if (found == m_routed.end() || request->GetSenderId() != GetMessageId()) return;
    request->SetSenderId(found->second.requester);
    request->SetExtraValue(found->second.extraValue);
    m_routed.erase(found);
}

bool CVyConMgrThrd::RelayAnswer(CVyMessage* message) {
    auto found = m_routed.find(message->GetExtraValue());
    if (found == m_routed.end()) return false;
    const CRoutedRequest routed = found->second;
    // The copy confirmed on connect is followed by the original's last answer.
    const std::int32_t code = message->GetCode();
    if (code != K_VYMSG_CODE_SUCCEEDED) m_routed.erase(found);
    message->SetExtraValue(routed.extraValue);
    message->SetSenderId(GetMessageId());
    if (CVyMessage::DeliverMessage(message, routed.requester, GetDistributor(), false) != K_VYRES_OK) {
        CVyMessage::ReleaseMessage(message);
    }
    return true;
}

// ---- idle pass

void CVyConMgrThrd::ServeWaitingRecords() {
    CVySocketDataHandler& waiting = m_handler.GetWaitingQueue();
    if (waiting.GetCount() == 0) return;
    std::vector<CVySocketData*> records;
    CVySocketDataHandler::Position position;
    if (waiting.GetFirstPosition(position) != K_VYRES_OK) return;
    while (CVySocketData* record = waiting.GetNextRecord(position)) records.push_back(record);

    const bool ready = IsReady();
    for (CVySocketData* record : records) {
        if (record->HasTimerExpired(K_VYSOCKETDATA_TIMER_ID)) {
            waiting.Remove(record);
            m_handler.FailRecord(CVySocketDataPtr(record));
            continue;
        }
        if (!ready) continue;
        CVyWThrdSocket* thread = nullptr;
        m_handler.FindThreadFor(thread, *record);
        if (thread == nullptr && record->IsDatagram() != 0) continue;
        // A record that must not open a connection waits for one that someone else opens.
        if (thread == nullptr && (record->GetConnectWhenMissing() == 0 || !ClientModes())) continue;
        if (thread != nullptr && IsGoneState(thread->GetState())) continue;
        // Out of the queue before the hand-over: the thread may send and free it at once.
        waiting.Remove(record);
        CVySocketDataPtr handed(record);
        const bool taken = thread == nullptr ? m_handler.OpenClient(handed) == K_VYRES_OK && !handed
                                             : HandToThread(thread, handed);
        if (!taken) Requeue(std::move(handed));
    }
}

bool CVyConMgrThrd::HasKillDeadlinePassed() {
    if (!m_handler.IsStopping() || m_handler.IsWindDownDone() || !m_killDeadline.IsRunning()) return false;
    return m_killDeadline.HasExpired() != 0;
}

BOOL CVyConMgrThrd::RunDoSomething() {
    m_handler.FileAdoptedThreads();
    m_handler.RekeyConnectedThreads();
    ServeWaitingRecords();
    std::uint32_t running = 0;
    m_handler.ReapEndedThreads(running);
    if (m_handler.IsStopping() && running == 0 && !m_handler.IsWindDownDone()) m_handler.StopThreads();
    if (HasKillDeadlinePassed()) {
        TraceLine("CVyConMgrThrd::RunDoSomething()",
                  VyTraceFormat("<%s> Kill deadline passed, %u socket threads quit directly", GetName().c_str(),
                                static_cast<unsigned>(m_handler.CountAllThreads())));
        m_handler.QuitRemainingThreads();
    }
    if (m_handler.IsWindDownDone() && GetRunState() != K_VYRUNSTATE_QUITTING) {
        ::PostQuitMessage(0);
        SetRunState(K_VYRUNSTATE_QUITTING);
    }
    return FALSE;
}

// ---- start and stop

VyResult VyStartConMgr(CVyConMgrThrd*& slot, CVyMsgDistributor* distributor, CVyLockTable* lockTable) {
    if (slot != nullptr) {
        if (!slot->HasEnded()) return K_VYRES_FAIL;
        // A manager from an earlier start has ended: make room for a new one.
        std::unique_ptr<CVyConMgrThrd> ended(slot);
        slot = nullptr;
    }
    std::unique_ptr<CVyConMgrThrd> conmgr(new (std::nothrow) CVyConMgrThrd(
        K_VYCONMGR_MODE_PROVIDER, distributor, lockTable, K_VYTHREAD_CONMGR_ID, K_VYCONMGR_NAME, FALSE));
    if (!conmgr) return K_VYRES_NOMEMORY;
    conmgr->GetHandler().GetPortSet().SetFromText(K_VYCONMGR_CLIENT_PORTS);
    if (!conmgr->CreateThread()) return K_VYRES_FAIL;
    // The manager is registered (and so can be posted to) once its start-up has run; a
    // caller's first request must not come before that, whatever the load.
    const ULONGLONG deadline = ::GetTickCount64() + kStartWaitMs;
    while (conmgr->GetRunState() < K_VYRUNSTATE_RUNNING && !conmgr->HasEnded() && ::GetTickCount64() < deadline) {
        ::Sleep(kStartPollMs);
    }
    // A start-up that failed leaves no manager in the slot.
    if (conmgr->HasEnded()) return K_VYRES_FAIL;
    conmgr->SetSignal();
    slot = conmgr.release();
    return K_VYRES_OK;
}

VyResult VyStopConMgr(CVyConMgrThrd* conmgr) {
    if (conmgr == nullptr) return K_VYRES_FAIL;
    return conmgr->StopThread(K_VYCONMGR_STOP_WAIT_MS) == K_VYRES_OK ? K_VYRES_OK : K_VYRES_FAIL;
}

VyResult VyDeleteConMgr(CVyConMgrThrd*& slot) {
    CVyConMgrThrd* conmgr = slot;
    slot = nullptr;
    if (conmgr == nullptr) return K_VYRES_OK;
    // Deleting one that runs on would free what its thread uses: it stays.
    if (!conmgr->StopAndWait(K_VYCONMGR_STOP_WAIT_MS)) return K_VYRES_STOPTIMEOUT;
    std::unique_ptr<CVyConMgrThrd> ended(conmgr);
    return K_VYRES_OK;
}
