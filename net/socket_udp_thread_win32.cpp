#include "net/socket_udp_thread_win32.h"

#include <new>

#include "threads/message.h"

namespace {

constexpr std::uint32_t kIdleTimerId = 2;
constexpr std::uint32_t kUdpCloseWaitMs = 100;
constexpr UINT kUdpTimerMs = 200;
constexpr long kUdpEvents = FD_READ | FD_WRITE | FD_CLOSE;

}  // namespace

CVyWThrdSocketConnectionless::CVyWThrdSocketConnectionless(const CVyComputerIdent& localEnd, IVySocketThreadHost* host,
                                                           std::int32_t idleClose, std::int32_t idlePeriodMs,
                                                           BOOL autoDelete)
    : CVyWThrdSocket(host, autoDelete), m_idleClose(0), m_idlePeriodMs(0), m_idleTimer(kIdleTimerId) {
    SetEndPoints(CVyComputerIdent(), localEnd, 0);
    CloseWait().SetTimeout(0, kUdpCloseWaitMs);
    SetKind(K_VYSOCKETKIND_UDP);
    SetName("CVyWThrdSocketConnectionless");
    SetIdleClose(idleClose, idlePeriodMs);
}

CVyWThrdSocketConnectionless::~CVyWThrdSocketConnectionless() {
    if (m_pendingRequest != nullptr) {
        CVyMessage::ReleaseMessage(m_pendingRequest);
    }
}

void CVyWThrdSocketConnectionless::SetIdleClose(std::int32_t idleClose, std::int32_t idlePeriodMs) {
    m_idleClose = idleClose;
    m_idlePeriodMs = idlePeriodMs > 0 ? idlePeriodMs : K_VYSOCKETDATA_DEFAULT_UDP_PERIOD_MS;
    m_idleTimer.SetTimeout(0, static_cast<std::uint32_t>(m_idlePeriodMs));
}

CVyMessage* CVyWThrdSocketConnectionless::TakePendingRequest() {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    return request;
}

bool CVyWThrdSocketConnectionless::OpenPort() {
    if (HasSocket()) {
        SetLastResult(K_VYRES_FAIL);
        return false;
    }
    auto socket = std::unique_ptr<CVySocketServerConnectionless>(new (std::nothrow) CVySocketServerConnectionless(this));
    if (!socket) {
        SetLastResult(K_VYRES_NOMEMORY);
        return false;
    }
    socket->SetFlags(GetFlags());
    if (!socket->Create(GetLocalEnd().GetPort(), SOCK_DGRAM, kUdpEvents)) {
        SetLastResult(K_VYRES_FAIL);
        return false;
    }
    const BOOL dontLinger = TRUE;
    socket->SetSockOpt(SO_DONTLINGER, &dontLinger, sizeof dontLinger);
    AdoptSocket(std::move(socket));
    return true;
}

bool CVyWThrdSocketConnectionless::QueueRequestRecord() {
    CVySocketData* record = VySocketDataOfMessage(m_pendingRequest);
    if (record == nullptr || record->GetOperation() != K_VYSOCKOP_SEND) {
        return true;
    }
    // The record leaves the message and carries it instead, to confirm it once sent.
    CVyMessage* request = m_pendingRequest;
    request->SetData(nullptr);
    record->SetRequestMessage(request);
    CVySocketData* queued = record;
    if (VyFailed(QueueSocketData(queued))) {
        record->SetRequestMessage(nullptr);
        request->SetData(VySocketDataAsData(record));
        return false;
    }
    m_pendingRequest = nullptr;
    return true;
}

BOOL CVyWThrdSocketConnectionless::VyInitInstance() {
    if (!StartWinsock()) {
        ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_FAILED);
        return FALSE;
    }
    SetState(K_VYSOCKSTATE_STARTING);
    bool started = OpenPort();
    if (started) {
        StartThreadTimer(kUdpTimerMs);
        SetState(K_VYSOCKSTATE_READY);
        SetLastResult(K_VYRES_OK);
    }
    if (m_pendingRequest != nullptr) {
        SetOwner(m_pendingRequest->GetSenderId(), static_cast<std::int32_t>(m_pendingRequest->GetSourceRef()));
        if (started) {
            started = QueueRequestRecord();
        }
        if (started && m_idleClose != 0) {
            m_idleTimer.Start();
        }
    }
    ConfirmRequest(m_pendingRequest, started ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
    return started ? TRUE : FALSE;
}

void CVyWThrdSocketConnectionless::RequestShutdown() { PostSocketEvent(K_VYMSG_CODE_SHUTDOWN); }

void CVyWThrdSocketConnectionless::NoteSent(BOOL sent) {
    if (sent && m_idleClose != 0) {
        m_idleTimer.Start();
    }
}

void CVyWThrdSocketConnectionless::OnSocketEvent(std::int32_t code) {
    switch (code) {
        case K_VYMSG_CODE_DATA_PENDING:
        case K_VYMSG_CODE_DATA_REQUEST:
            if (!IsShuttingDown()) NoteSent(SendNextQueued());
            break;
        case K_VYMSG_CODE_SHUTDOWN:
            // A datagram port has no connection to shut down: what is queued is given up,
            // and datagrams that still arrive are dropped.
            if (!IsShuttingDown()) {
                FailAllRecords();
                SetSocketShutdown();
            }
            SetState(K_VYSOCKSTATE_CLOSING);
            break;
        default:
            CVyWThrdSocket::OnSocketEvent(code);
            break;
    }
}

BOOL CVyWThrdSocketConnectionless::RunDoSomething() {
    if (IsQuitPosted()) {
        return FALSE;
    }
    switch (GetState()) {
        case K_VYSOCKSTATE_READY:
            if (!FailExpiredRecord()) NoteSent(SendNextQueued());
            if (m_idleTimer.IsExpired() || m_idleTimer.HasExpired() != 0) SetState(K_VYSOCKSTATE_CLOSING);
            break;
        case K_VYSOCKSTATE_CLOSING:
            QuitLoop();
            break;
        default:
            break;
    }
    return FALSE;
}
