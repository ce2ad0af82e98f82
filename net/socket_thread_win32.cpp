#include "net/socket_thread_win32.h"

#include <cstdio>

#include "threads/distributor.h"
#include "threads/message.h"

namespace {

constexpr std::uint32_t kBaseCloseWaitMs = 200;

}  // namespace

std::string VyEndPointText(const CVyComputerIdent& ident) {
    return ident.GetAddressText() + ":" + std::to_string(ident.GetPort());
}

CVyWThrdSocket::CVyWThrdSocket(IVySocketThreadHost* host, BOOL autoDelete)
    : CVyWinThread(nullptr, 0, "CVyWThrdSocket", autoDelete), m_host(host) {
    m_closeWait.SetTimeout(0, kBaseCloseWaitMs);
    if (host != nullptr) {
        m_sendQueue.AttachLock(host->GetLockTable());
    }
}

CVyWThrdSocket::~CVyWThrdSocket() {
    // Records that reached the queue after the thread ended still get their answer.
    FailAllRecords();
    DeleteSocket();
}

void CVyWThrdSocket::SetEndPoints(const CVyComputerIdent& remote, const CVyComputerIdent& local,
                                  std::int32_t further) {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    m_remote = remote;
    m_local = local;
    m_further = further;
}

CVyComputerIdent CVyWThrdSocket::GetRemoteEnd() const {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    return m_remote;
}

CVyComputerIdent CVyWThrdSocket::GetLocalEnd() const {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    return m_local;
}

std::int32_t CVyWThrdSocket::GetFurtherValue() const {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    return m_further;
}

void CVyWThrdSocket::SetLocalEnd(const CVyComputerIdent& local) {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    m_local = local;
}

void CVyWThrdSocket::SetLocalPort(std::uint32_t port) {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    m_local.SetPort(port);
}

void CVyWThrdSocket::SetRemoteEnd(const CVyComputerIdent& remote) {
    std::lock_guard<std::mutex> lock(m_endPointsLock);
    m_remote = remote;
}

BOOL CVyWThrdSocket::IsConnected(DWORD milliseconds) const {
    const HANDLE event = m_connectedEvent.GetHandle();
    return event != nullptr && ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

BOOL CVyWThrdSocket::WaitSocketClosed(DWORD milliseconds) {
    return m_socket ? m_socket->WaitClosed(milliseconds) : FALSE;
}

void CVyWThrdSocket::SetSocketClosed() {
    if (m_socket) m_socket->SetClosed();
}

BOOL CVyWThrdSocket::WaitSocketShutdown(DWORD milliseconds) {
    return m_socket ? m_socket->WaitShutdown(milliseconds) : FALSE;
}

void CVyWThrdSocket::SetSocketShutdown() {
    if (m_socket) m_socket->SetShutdown();
}

void CVyWThrdSocket::SetState(std::uint32_t state) {
    m_previousState.store(m_state.load());
    m_state.store(state);
}

void CVyWThrdSocket::AdoptSocket(std::unique_ptr<CVySocket> socket) {
    m_socket = std::move(socket);
    m_hasSocket.store(m_socket != nullptr);
}

void CVyWThrdSocket::DeleteSocket() {
    m_hasSocket.store(false);
    m_socket.reset();
}

// ---- the send queue

VyResult CVyWThrdSocket::QueueSocketData(CVySocketData*& record) {
    return SetLastResult(m_sendQueue.Add(record));
}

VyResult CVyWThrdSocket::QueueSocketData(CVySocketDataPtr& record) {
    return SetLastResult(m_sendQueue.Add(record));
}

VyResult CVyWThrdSocket::TakeSocketData(CVySocketData*& record) {
    return SetLastResult(m_sendQueue.TakeFirst(record));
}

VyResult CVyWThrdSocket::TakeExpiredSocketData(std::uint32_t timerId, CVySocketData*& record) {
    return SetLastResult(m_sendQueue.TakeFirstExpired(timerId, record));
}

// ---- reports

VyResult CVyWThrdSocket::PostSocketEvent(std::int32_t code) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessage(message)) {
        return SetLastResult(K_VYRES_POINTER);
    }
    message->Init(K_VYMSG_KIND_INFO, nullptr, 0, K_VYSOCKET_EVENT_COMMAND, K_VYSOCKET_EVENT_SUBCOMMAND, code);
    if (!PostThreadMessage(K_VYMSG_SOCKET_EVENT, K_VYMSG_KIND_INFO, reinterpret_cast<LPARAM>(message))) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_FAIL);
    }
    return SetLastResult(K_VYRES_OK);
}

namespace {

// A new INFO message with a received-data record stamped with the thread's owner and ends.
CVyMessage* NewReportMessage(const CVyWThrdSocket& thread, const CVyComputerIdent& remote) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) {
        return nullptr;
    }
    message->SetKindCommand(K_VYMSG_KIND_INFO, K_VYSOCKET_EVENT_COMMAND, K_VYSOCKET_EVENT_SUBCOMMAND);
    CVySocketData* record = VySocketDataOfMessage(message);
    record->SetOperation(K_VYSOCKOP_RECEIVED);
    record->GetRemote() = remote;
    record->GetLocal() = thread.GetLocalEnd();
    record->SetOwnerId(thread.GetOwnerId());
    record->SetOwnerCookie(thread.GetOwnerCookie());
    record->AddFlags(thread.GetFlags());
    record->SetDatagram(thread.GetKind() == K_VYSOCKETKIND_UDP ? 1 : 0);
    return message;
}

}  // namespace

VyResult CVyWThrdSocket::ReportReceivedData(std::uint16_t receiverId, const char* data, std::uint32_t length) {
    CVyMessage* message = NewReportMessage(*this, GetRemoteEnd());
    if (message == nullptr) {
        return K_VYRES_OK;
    }
    VySocketDataOfMessage(message)->SetTextPayload(data, length);
    return PostReport(receiverId, message);
}

VyResult CVyWThrdSocket::ReportReceivedDatagram(std::uint16_t receiverId, const char* data, std::uint32_t length,
                                                const std::string& senderAddress, std::uint32_t senderPort) {
    CVyComputerIdent sender;
    sender.SetAddressText(senderAddress);
    sender.SetPort(senderPort);
    CVyMessage* message = NewReportMessage(*this, sender);
    if (message == nullptr) {
        return K_VYRES_OK;
    }
    VySocketDataOfMessage(message)->SetBinaryPayload(data, length);
    return PostReport(receiverId, message);
}

VyResult CVyWThrdSocket::PostReport(std::uint16_t receiverId, CVyMessage* message) {
    VyResult result = K_VYRES_POINTER;
    if (!UseHost([&](IVySocketThreadHost& host) {
            result = host.PostToOwner(receiverId, K_VYTHREAD_CONMGR_ID, message);
        })) {
        CVyMessage::ReleaseMessage(message);
    }
    return SetLastResult(result);
}

VyResult CVyWThrdSocket::AcceptConnection() { return SetLastResult(K_VYRES_FAIL); }

void CVyWThrdSocket::ConfirmSocketData(CVySocketData* record, std::int32_t code) {
    if (record == nullptr) {
        return;
    }
    CVyMessage* request = record->GetRequestMessage();
    if (request == nullptr || !CVyMessage::IsLive(request) || request->GetKind() != K_VYMSG_KIND_REQUEST) {
        return;
    }
    if (request->GetData() == VySocketDataAsData(record)) {
        request->SetData(nullptr);
    }
    record->SetRequestMessage(nullptr);
    request->SetCode(code);
    request->Confirm(K_VYTHREAD_CONMGR_ID, PostingDistributor(), true);
}

CVyMsgDistributor* CVyWThrdSocket::PostingDistributor() {
    CVyMsgDistributor* distributor = GetDistributor();
    if (distributor == nullptr) {
        UseHost([&](IVySocketThreadHost& host) { distributor = host.GetDistributor(); });
    }
    return distributor;
}

void CVyWThrdSocket::DetachHost() {
    std::lock_guard<std::mutex> lock(m_hostLock);
    m_host = nullptr;
}

void CVyWThrdSocket::RequestShutdown() { PostSocketEvent(K_VYMSG_CODE_SHUTDOWN); }

// ---- thread helpers

BOOL CVyWThrdSocket::StartWinsock() { return VySocketInit(m_winsock); }

void CVyWThrdSocket::StartThreadTimer(UINT milliseconds) {
    KillThreadTimer();
    SetTimerId(::SetTimer(nullptr, 0, milliseconds, nullptr));
}

void CVyWThrdSocket::KillThreadTimer() {
    if (GetTimerId() != 0) {
        ::KillTimer(nullptr, GetTimerId());
        SetTimerId(0);
    }
}

void CVyWThrdSocket::QuitLoop() {
    if (!m_quitPosted) {
        m_quitPosted = true;
        ::PostQuitMessage(0);
    }
}

void CVyWThrdSocket::DrainSocketEvents() {
    MSG queued;
    while (::PeekMessageA(&queued, nullptr, K_VYMSG_SOCKET_EVENT, K_VYMSG_SOCKET_EVENT, PM_REMOVE)) {
        auto* message = reinterpret_cast<CVyMessage*>(queued.lParam);
        if (queued.hwnd == nullptr && CVyMessage::IsLive(message)) {
            CVyMessage::ReleaseMessage(message);
        }
    }
}

BOOL CVyWThrdSocket::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == K_VYMSG_SOCKET_EVENT) {
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }
    return CVyWinThread::OnThreadMessageMap(message, wParam, lParam);
}

// ---- sending

void CVyWThrdSocket::SettleRecord(CVySocketDataPtr record, std::int32_t code) {
    ConfirmSocketData(record.get(), code);
}

bool CVyWThrdSocket::PickPayload(const CVySocketData& record, const char*& data, std::size_t& length) {
    switch (record.GetPayloadForm()) {
        case K_VYPAYLOAD_TEXT:
            data = record.GetTextPayload().data();
            length = record.GetTextPayload().size();
            return true;
        case K_VYPAYLOAD_BINARY:
            data = reinterpret_cast<const char*>(record.GetBinaryPayload());
            length = record.GetBinaryLength();
            return true;
        default:
            return false;
    }
}

CVyWThrdSocket::teSendOutcome CVyWThrdSocket::SendPayload(const CVySocketData& record, const char* data,
                                                          std::size_t length) {
    if (m_kind == K_VYSOCKETKIND_UDP) {
        const int count = m_socket->SendTo(data, static_cast<int>(length), record.GetRemotePort(),
                                           record.GetRemote().GetAddressText().c_str());
        if (count >= 0 && static_cast<std::size_t>(count) == length) return kSent;
        return count == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK ? kRetry : kFailed;
    }
    switch (m_socket->SendAll(data, length)) {
        case K_VYSEND_DONE: return kSent;
        case K_VYSEND_PENDING: return kInFlight;
        case K_VYSEND_BUSY: return kRetry;
        case K_VYSEND_FAILED: return kFailed;
    }
    return kFailed;
}

void CVyWThrdSocket::SettleOutcome(CVySocketDataPtr& record, teSendOutcome outcome) {
    switch (outcome) {
        case kSent:
            SetLastResult(K_VYRES_OK);
            SettleRecord(std::move(record), K_VYMSG_CODE_SUCCEEDED);
            break;
        case kInFlight:
            SetLastResult(K_VYRES_OK);
            m_inFlight = std::move(record);
            break;
        case kRetry:
            SetLastResult(K_VYRES_SOCKET_SENDFAILED);
            break;
        case kFailed:
            SetLastResult(K_VYRES_SOCKET_SENDFAILED);
            SettleRecord(std::move(record), K_VYMSG_CODE_FAILED);
            break;
    }
}

CVyWThrdSocket::teSendOutcome CVyWThrdSocket::SendSocketData(CVySocketDataPtr& record) {
    const char* data = nullptr;
    std::size_t length = 0;
    if (!PickPayload(*record, data, length)) {
        SetLastResult(K_VYRES_FAIL);
        SettleRecord(std::move(record), K_VYMSG_CODE_FAILED);
        return kFailed;
    }
    if (!m_socket || !m_socket->IsOpen()) {
        SetLastResult(K_VYRES_SOCKET_SENDFAILED);
        return kRetry;
    }
    const teSendOutcome outcome = SendPayload(*record, data, length);
    SettleOutcome(record, outcome);
    return outcome;
}

BOOL CVyWThrdSocket::SendNextQueued() {
    if (m_inFlight || m_sendQueue.GetCount() == 0) {
        return FALSE;
    }
    CVySocketDataPtr record = m_sendQueue.TakeFirst();
    SetLastResult(m_sendQueue.GetLastResult());
    if (!record) {
        return FALSE;
    }
    const teSendOutcome outcome = SendSocketData(record);
    if (outcome != kRetry) {
        return outcome == kSent ? TRUE : FALSE;
    }
    // Queued again at the tail, its 600 s anew as at every queueing; failed once they are
    // over or when the queue refuses it.
    if (record->HasTimerExpired(K_VYSOCKETDATA_TIMER_ID) || VyFailed(SetLastResult(m_sendQueue.Add(record)))) {
        SettleRecord(std::move(record), K_VYMSG_CODE_FAILED);
    }
    return FALSE;
}

BOOL CVyWThrdSocket::OnDataRequest() {
    BOOL sent = FALSE;
    if (m_inFlight && m_socket && !m_socket->HasPendingSend()) {
        SettleRecord(std::move(m_inFlight), K_VYMSG_CODE_SUCCEEDED);
        sent = TRUE;
    }
    return SendNextQueued() || sent;
}

BOOL CVyWThrdSocket::FailExpiredRecord() {
    CVySocketDataPtr record = m_sendQueue.TakeFirstExpired(K_VYSOCKETDATA_TIMER_ID);
    SetLastResult(m_sendQueue.GetLastResult());
    if (!record) {
        return FALSE;
    }
    SettleRecord(std::move(record), K_VYMSG_CODE_FAILED);
    return TRUE;
}

void CVyWThrdSocket::FailAllRecords() {
    if (m_inFlight) {
        SettleRecord(std::move(m_inFlight), K_VYMSG_CODE_FAILED);
    }
    while (CVySocketDataPtr record = m_sendQueue.TakeFirst()) {
        SettleRecord(std::move(record), K_VYMSG_CODE_FAILED);
    }
}

BOOL CVyWThrdSocket::SendOrExpire() {
    if (FailExpiredRecord()) {
        return FALSE;
    }
    return SendNextQueued();
}

void CVyWThrdSocket::ConfirmRequest(CVyMessage*& request, std::int32_t code) {
    CVyMessage* message = request;
    request = nullptr;
    if (message == nullptr || !CVyMessage::IsLive(message)) {
        return;
    }
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    message->SetCode(code);
    message->Confirm(K_VYTHREAD_CONMGR_ID, PostingDistributor(), true);
}

bool CVyWThrdSocket::IsShuttingDown() {
    return m_socket ? m_socket->WaitShutdown(0) != FALSE : m_shutdownWithoutSocket.load();
}

bool CVyWThrdSocket::IsSocketClosed() {
    return !m_socket || m_socket->WaitClosed(0) != FALSE;
}

bool CVyWThrdSocket::HasCloseWaitExpired() {
    return m_closeWait.IsExpired() || m_closeWait.HasExpired() != 0;
}

void CVyWThrdSocket::VyExitInstance() {
    KillThreadTimer();
    DrainSocketEvents();
    FailAllRecords();
    DeleteSocket();
    m_winsock.End();
    SetState(K_VYSOCKSTATE_ENDED);
}

void CVyWThrdSocket::ShutdownConnection() {
    // The requesters of records that will never go out hear so now.
    FailAllRecords();
    if (m_socket) {
        m_socket->DropPendingSend();
        m_socket->ShutDown(SD_BOTH);
        m_socket->SetShutdown();
    } else {
        m_shutdownWithoutSocket.store(true);
    }
    m_closeWait.Start();
}

// ---- socket events

VyResult CVyWThrdSocket::OnVyMsgInfo(CVyMessage* message) {
    if (message->GetCommand() != K_VYSOCKET_EVENT_COMMAND) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_SOCKET_BADCOMMAND);
    }
    const std::int32_t code = message->GetCode();
    CVyMessage::ReleaseMessage(message);
    SetLastResult(K_VYRES_OK);
    OnSocketEvent(code);
    return GetLastResult();
}

void CVyWThrdSocket::OnSocketEvent(std::int32_t code) {
    switch (code) {
        case K_VYMSG_CODE_DATA_PENDING:
            if (!IsShuttingDown()) SendNextQueued();
            break;
        case K_VYMSG_CODE_DATA_REQUEST:
            if (!IsShuttingDown()) OnDataRequest();
            break;
        case K_VYMSG_CODE_SHUTDOWN:
            if (!IsShuttingDown()) ShutdownConnection();
            SetState(K_VYSOCKSTATE_CLOSING);
            break;
        case K_VYMSG_CODE_CLOSE:
            SetState(K_VYSOCKSTATE_CLOSING);
            break;
        default:
            SetLastResult(K_VYRES_FAIL);
            break;
    }
}
