#include "net/socket_client_thread_win32.h"

#include <ws2tcpip.h>

#include <new>

#include "foundation/port_set.h"
#include "threads/message.h"

namespace {

constexpr std::uint32_t kRetryTimerId = 7;
constexpr UINT kClientTimerMs = 100;
constexpr long kClientEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

void SetOption(CVySocket& socket, int level, int option, int value) {
    socket.SetSockOpt(option, &value, sizeof value, level);
}

bool HasRunOut(CVyTimer& timer) { return timer.IsExpired() || timer.HasExpired() != 0; }

}  // namespace

CVyWThrdSocketClient::CVyWThrdSocketClient(const CVyComputerIdent& remoteEnd, IVySocketThreadHost* host,
                                           BOOL autoDelete)
    : CVyWThrdSocket(host, autoDelete), m_retryDelay(kRetryTimerId) {
    SetEndPoints(remoteEnd, CVyComputerIdent(), 0);
    SetKind(K_VYSOCKETKIND_CLIENT);
    SetName("CVyWThrdSocketClient");
    m_retryDelay.SetTimeout(0, K_VYCLIENT_RETRY_DELAY_MS);
    m_connectTimeout.SetTimeout(0, K_VYCLIENT_CONNECT_TIMEOUT_MS);
    m_connectPhase.SetTimeout(0, K_VYCLIENT_CONNECT_PHASE_MS);
}

CVyWThrdSocketClient::~CVyWThrdSocketClient() {
    if (m_pendingRequest != nullptr) {
        CVyMessage::ReleaseMessage(m_pendingRequest);
    }
}

CVyMessage* CVyWThrdSocketClient::TakePendingRequest() {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    return request;
}

BOOL CVyWThrdSocketClient::VyInitInstance() {
    if (!StartWinsock()) {
        return FALSE;
    }
    StartThreadTimer(kClientTimerMs);
    return TRUE;
}

void CVyWThrdSocketClient::RequestShutdown() {
    if (GetState() != K_VYSOCKSTATE_CLOSING) {
        PostSocketEvent(K_VYMSG_CODE_SHUTDOWN);
    }
}

BOOL CVyWThrdSocketClient::RunDoSomething() {
    if (IsQuitPosted()) {
        return FALSE;
    }
    const auto before = GetState();
    switch (GetState()) {
        case K_VYSOCKSTATE_CREATED:
            if (VyFailed(ChoosePorts())) SetState(K_VYSOCKSTATE_CLOSING);
            break;
        case K_VYSOCKSTATE_STARTING:
            if (VyFailed(ConnectStep())) SetState(K_VYSOCKSTATE_CLOSING);
            break;
        case K_VYSOCKSTATE_ACCEPTED:
            SetState(K_VYSOCKSTATE_READY);
            break;
        case K_VYSOCKSTATE_READY:
            SendOrExpire();
            break;
        case K_VYSOCKSTATE_CLOSING:
            CloseStep();
            break;
        default:
            break;
    }
    // A step that moved the thread on asks for another idle pass at once: the next state's
    // step (the connect after the ports are chosen, the first send once connected) would
    // otherwise wait for the thread timer, 100 ms with nothing else to wake the thread.
    return GetState() != before && !IsQuitPosted() ? TRUE : FALSE;
}

VyResult CVyWThrdSocketClient::ChoosePorts() {
    CVyMapPort ports;
    if (HasSocket() || !UseHost([&](IVySocketThreadHost& host) { host.GetClientPorts(ports); })) {
        return SetLastResult(K_VYRES_POINTER);
    }
    m_ports.clear();
    CVyMapPort::Position position;
    std::uint32_t port = 0;
    if (ports.GetStartPosition(position)) {
        while (ports.GetNextPort(port, position)) m_ports.push_back(port);
    }
    if (m_ports.empty()) {
        ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_FAILED);
        return SetLastResult(K_VYRES_FAIL);
    }
    // A thread that names its local port starts there.
    m_cursor = 0;
    const std::uint32_t own = GetLocalEnd().GetPort();
    for (std::size_t i = 0; own != 0 && i < m_ports.size(); ++i) {
        if (m_ports[i] == own) m_cursor = i;
    }
    m_connectPhase.Start();
    SetState(K_VYSOCKSTATE_STARTING);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdSocketClient::ConnectStep() {
    if (m_connecting) {
        auto* socket = static_cast<CVySocketClient*>(GetSocket());
        if (socket == nullptr) {
            m_connecting = false;
            m_retryDelay.Stop();
        } else if (socket->WaitConnected(0)) {
            OnConnected();
            return SetLastResult(K_VYRES_OK);
        } else if (HasRunOut(m_connectTimeout)) {
            // Neither accepted nor refused: the next port is tried at once.
            DeleteSocket();
            m_connecting = false;
            m_retryDelay.Stop();
        }
    } else if (!m_retryDelay.IsRunning() || m_retryDelay.HasExpired() != 0) {
        if (VyFailed(TryNextPort())) {
            ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_FAILED);
            return GetLastResult();
        }
    }
    if (HasRunOut(m_connectPhase)) {
        ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_FAILED);
        m_retryDelay.Stop();
        m_connecting = false;
        return SetLastResult(K_VYRES_FAIL);
    }
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdSocketClient::RetryLater() {
    DeleteSocket();
    m_connecting = false;
    m_connectTimeout.Stop();
    m_retryDelay.Start();
}

VyResult CVyWThrdSocketClient::TryNextPort() {
    if (m_cursor >= m_ports.size()) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const std::uint32_t port = m_ports[m_cursor++];
    SetLocalPort(port);
    auto socket = std::unique_ptr<CVySocketClient>(new (std::nothrow) CVySocketClient(this));
    if (!socket) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    socket->SetFlags(GetFlags());
    if (!socket->Create(port, SOCK_STREAM, kClientEvents)) {
        // Port in use: the next one, as after a refused attempt.
        RetryLater();
        return SetLastResult(K_VYRES_OK);
    }
    SetOption(*socket, SOL_SOCKET, SO_DEBUG, 1);
    SetOption(*socket, SOL_SOCKET, SO_DONTLINGER, 0);
    SetOption(*socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetOption(*socket, IPPROTO_TCP, TCP_NODELAY, 1);
    const CVyComputerIdent remote = GetRemoteEnd();
    if (!socket->Connect(remote.GetAddressText().c_str(), remote.GetPort()) && ::WSAGetLastError() != WSAEWOULDBLOCK) {
        RetryLater();
        return SetLastResult(K_VYRES_OK);
    }
    AdoptSocket(std::move(socket));
    m_connectTimeout.Start();
    m_connecting = true;
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdSocketClient::OnConnected() {
    m_connecting = false;
    m_connectTimeout.Stop();
    m_connectPhase.Stop();
    m_retryDelay.Stop();
    // The local end is the socket's own address; no name look-up, which could stall the
    // thread for seconds on a host without name service.
    CVyComputerIdent local = GetLocalEnd();
    if (GetSocket() != nullptr) GetSocket()->GetLocalIdent(local);
    SetLocalEnd(local);

    if (m_pendingRequest != nullptr && m_pendingRequest->GetKind() == K_VYMSG_KIND_REQUEST) {
        if (CVySocketData* record = VySocketDataOfMessage(m_pendingRequest)) {
            record->GetRemote().SetPort(local.GetPort());
            // The address (and port) the connection was made from: the requester learns
            // which of this computer's addresses reaches the far end.
            record->GetLocal().SetAddressText(local.GetAddressText());
            record->GetLocal().SetPort(local.GetPort());
        }
        CVyMessage* copy = nullptr;
        if (VySucceeded(m_pendingRequest->Clone(copy))) {
            ConfirmRequest(copy, K_VYMSG_CODE_SUCCEEDED);
        } else {
            ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_SUCCEEDED);
        }
    }
    SetState(K_VYSOCKSTATE_READY);
    ConnectedEvent().Set();
}

void CVyWThrdSocketClient::OnSocketEvent(std::int32_t code) {
    switch (code) {
        case K_VYMSG_CODE_DATA_PENDING:
            // Records wait until the connection stands; the idle step sends them then.
            if (GetState() == K_VYSOCKSTATE_READY && !IsShuttingDown()) SendNextQueued();
            break;
        case K_VYMSG_CODE_DATA_REQUEST:
            if (GetState() == K_VYSOCKSTATE_READY && !IsShuttingDown()) OnDataRequest();
            break;
        case K_VYMSG_CODE_CONNECT: {
            auto* socket = static_cast<CVySocketClient*>(GetSocket());
            if (m_connecting && socket != nullptr && socket->WaitConnected(0)) OnConnected();
            break;
        }
        case K_VYMSG_CODE_DISCONNECT:
            if (GetState() == K_VYSOCKSTATE_STARTING && HasSocket()) RetryLater();
            break;
        default:
            CVyWThrdSocket::OnSocketEvent(code);
            break;
    }
}

void CVyWThrdSocketClient::CloseStep() {
    if (!IsSignalled(0)) {
        Finish();
        return;
    }
    if (!HasSocket()) {
        Finish();
    } else if (!IsShuttingDown()) {
        ShutdownConnection();
    } else if (IsSocketClosed() || HasCloseWaitExpired()) {
        Finish();
    }
}

void CVyWThrdSocketClient::Finish() {
    CloseWait().Stop();
    KillThreadTimer();
    DeleteSocket();
    ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_ENDED);
    QuitLoop();
}
