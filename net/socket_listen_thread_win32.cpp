#include "net/socket_listen_thread_win32.h"

#include <ws2tcpip.h>

#include <new>

#include "threads/message.h"

namespace {

constexpr std::uint32_t kListenCloseWaitMs = 100;
constexpr UINT kListenTimerMs = 200;
constexpr UINT kConnectionTimerMs = 100;
constexpr DWORD kConnectionEndPauseMs = 400;
constexpr int kListenBacklog = 5;

constexpr long kListenEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
constexpr long kConnectionEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

void SetOption(SOCKET handle, int level, int option, int value) {
    ::setsockopt(handle, level, option, reinterpret_cast<const char*>(&value), sizeof value);
}

// Options of an accepted connection: a close resets it (no lingering), no delay, keep-alive.
void SetAcceptedOptions(SOCKET handle) {
    linger noLinger{};
    noLinger.l_onoff = 1;
    noLinger.l_linger = 0;
    ::setsockopt(handle, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&noLinger), sizeof noLinger);
    SetOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(handle, SOL_SOCKET, SO_KEEPALIVE, 1);
}

}  // namespace

// ---- listening thread

CVyWThrdSocketServerListen::CVyWThrdSocketServerListen(const CVyComputerIdent& localEnd, IVySocketThreadHost* host,
                                                       BOOL autoDelete)
    : CVyWThrdSocket(host, autoDelete), m_listenPort(localEnd.GetPort()) {
    SetEndPoints(CVyComputerIdent(), localEnd, 0);
    CloseWait().SetTimeout(0, kListenCloseWaitMs);
    SetKind(K_VYSOCKETKIND_LISTEN);
    SetName("CVyWThrdSocketServerListen");
}

CVyWThrdSocketServerListen::~CVyWThrdSocketServerListen() {
    if (m_pendingRequest != nullptr) {
        CVyMessage::ReleaseMessage(m_pendingRequest);
    }
}

CVyMessage* CVyWThrdSocketServerListen::TakePendingRequest() {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    return request;
}

bool CVyWThrdSocketServerListen::OpenPort() {
    auto socket = std::unique_ptr<CVySocketServerListen>(new (std::nothrow) CVySocketServerListen(this));
    if (!socket) {
        SetLastResult(K_VYRES_NOMEMORY);
        return false;
    }
    socket->SetFlags(GetFlags());
    const CVyComputerIdent local = GetLocalEnd();
    const char* address = local.GetAddress() != 0 ? local.GetAddressText().c_str() : nullptr;
    if (!socket->Create(m_listenPort, SOCK_STREAM, kListenEvents, address)) {
        SetLastResult(K_VYRES_FAIL);
        return false;
    }
    SetOption(socket->GetHandle(), SOL_SOCKET, SO_DONTLINGER, 1);
    SetOption(socket->GetHandle(), IPPROTO_TCP, TCP_NODELAY, 1);
    if (!socket->Listen(kListenBacklog)) {
        SetLastResult(K_VYRES_FAIL);
        return false;
    }
    CVyComputerIdent bound = local;
    socket->GetLocalIdent(bound);
    SetLocalEnd(bound);
    AdoptSocket(std::move(socket));
    return true;
}

BOOL CVyWThrdSocketServerListen::VyInitInstance() {
    if (!StartWinsock()) {
        SetLastResult(K_VYRES_FAIL);
        ConfirmRequest(m_pendingRequest, K_VYMSG_CODE_FAILED);
        return FALSE;
    }
    SetState(K_VYSOCKSTATE_STARTING);
    const bool opened = OpenPort();
    if (opened) {
        StartThreadTimer(kListenTimerMs);
        SetState(K_VYSOCKSTATE_READY);
        SetLastResult(K_VYRES_OK);
    }
    if (CVySocketData* record = VySocketDataOfMessage(m_pendingRequest)) {
        record->GetLocal() = GetLocalEnd();
    }
    ConfirmRequest(m_pendingRequest, opened ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
    return opened ? TRUE : FALSE;
}

BOOL CVyWThrdSocketServerListen::VyCanStart() {
    return !m_shutdownRequested.load() && !WaitSocketShutdown(0) ? TRUE : FALSE;
}

void CVyWThrdSocketServerListen::RequestShutdown() { m_shutdownRequested.store(true); }

BOOL CVyWThrdSocketServerListen::RunDoSomething() {
    CVySocket* socket = GetSocket();
    switch (GetState()) {
        case K_VYSOCKSTATE_READY:
            if (m_shutdownRequested.load() && socket != nullptr) {
                socket->SetShutdown();
            }
            if (socket != nullptr && socket->WaitShutdown(0)) {
                SetState(K_VYSOCKSTATE_LISTENER_CLOSING);
                if (socket->ShutDown(SD_BOTH)) {
                    CloseWait().Start();
                }
            }
            return FALSE;
        case K_VYSOCKSTATE_LISTENER_CLOSING:
            if (!CloseWait().IsRunning() || HasCloseWaitExpired()) {
                if (IsSocketClosed()) {
                    QuitLoop();
                    CloseWait().Stop();
                    SetState(K_VYSOCKSTATE_CLOSING);
                } else {
                    socket->Close();
                    socket->SetClosed();
                    CloseWait().Start();
                }
            }
            return TRUE;
        default:
            return TRUE;
    }
}

VyResult CVyWThrdSocketServerListen::AcceptConnection() {
    if (GetState() != K_VYSOCKSTATE_READY || IsAcceptingSuspended() || GetSocket() == nullptr) {
        return SetLastResult(K_VYRES_FAIL);
    }
    // Without a host no connection could be handed over: it is left waiting. The host stays
    // reachable until the hand-over is done.
    VyResult result = K_VYRES_POINTER;
    UseHost([&](IVySocketThreadHost& host) { result = AcceptFor(host); });
    return SetLastResult(result);
}

VyResult CVyWThrdSocketServerListen::AcceptFor(IVySocketThreadHost& host) {
    std::string peerAddress;
    UINT peerPort = 0;
    const SOCKET handle = GetSocket()->AcceptHandle(&peerAddress, &peerPort);
    if (handle == INVALID_SOCKET) {
        return K_VYRES_FAIL;
    }
    SetAcceptedOptions(handle);

    std::unique_ptr<CVyWThrdSocketServerClient> connection(new (std::nothrow) CVyWThrdSocketServerClient(&host, FALSE));
    if (connection == nullptr) {
        ::closesocket(handle);
        return K_VYRES_NOMEMORY;
    }
    connection->SetOwner(GetOwnerId(), GetOwnerCookie());
    connection->SetFlags(GetFlags());
    connection->SetDistributor(host.GetDistributor(), 0);
    CVyComputerIdent remote;
    remote.SetAddressText(peerAddress);
    remote.SetPort(peerPort);
    connection->SetEndPoints(remote, OwnEndOf(handle), 0);
    connection->SetName(("CVyWThrdSocketServerClient [" + VyEndPointText(remote) + "]").c_str());
    // From here the connection closes the handle it was given.
    connection->SetAcceptedHandle(handle);
    connection->SetState(K_VYSOCKSTATE_ACCEPTED);
    if (!connection->CreateThread()) {
        return K_VYRES_FAIL;
    }
    return host.AdoptAcceptedThread(connection.release());
}

CVyComputerIdent CVyWThrdSocketServerListen::OwnEndOf(SOCKET handle) const {
    CVyComputerIdent local = GetLocalEnd();
    sockaddr_in own{};
    int length = sizeof own;
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&own), &length) == 0) {
        std::string ownAddress;
        UINT ownPort = 0;
        VySocketAddressText(own, ownAddress, ownPort);
        local.SetAddressText(ownAddress);
        local.SetPort(ownPort);
    }
    return local;
}

// ---- accepted connection

CVyWThrdSocketServerClient::CVyWThrdSocketServerClient(IVySocketThreadHost* host, BOOL autoDelete)
    : CVyWThrdSocket(host, autoDelete) {
    CloseWait().SetTimeout(0, kListenCloseWaitMs);
    SetKind(K_VYSOCKETKIND_ACCEPTED);
}

CVyWThrdSocketServerClient::~CVyWThrdSocketServerClient() {
    if (m_acceptedHandle != INVALID_SOCKET) {
        ::closesocket(m_acceptedHandle);
    }
}

BOOL CVyWThrdSocketServerClient::VyInitInstance() {
    if (!StartWinsock()) {
        return FALSE;
    }
    auto socket = std::unique_ptr<CVySocketServerClient>(new (std::nothrow) CVySocketServerClient(this));
    if (!socket) {
        SetLastResult(K_VYRES_NOMEMORY);
        return FALSE;
    }
    socket->SetFlags(GetFlags());
    const SOCKET handle = m_acceptedHandle;
    m_acceptedHandle = INVALID_SOCKET;
    // Selecting the socket here puts its notifications on this thread's window; data that
    // arrived before is announced again by the selection.
    const BOOL attached = socket->Attach(handle, kConnectionEvents);
    AdoptSocket(std::move(socket));
    if (!attached) {
        SetLastResult(K_VYRES_FAIL);
        return FALSE;
    }
    StartThreadTimer(kConnectionTimerMs);
    SetState(K_VYSOCKSTATE_READY);
    return TRUE;
}

BOOL CVyWThrdSocketServerClient::RunDoSomething() {
    if (IsQuitPosted()) {
        return FALSE;
    }
    switch (GetState()) {
        case K_VYSOCKSTATE_READY:
            SendOrExpire();
            break;
        case K_VYSOCKSTATE_CLOSING:
            if (!IsShuttingDown()) {
                ShutdownConnection();
            } else if (IsSocketClosed() || HasCloseWaitExpired()) {
                CloseWait().Stop();
                KillThreadTimer();
                ::Sleep(kConnectionEndPauseMs);
                QuitLoop();
            }
            break;
        default:
            break;
    }
    return FALSE;
}
