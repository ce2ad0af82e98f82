#include "net/socket_win32.h"

#include <climits>

#include "threads/message.h"

namespace {

BOOL WaitForEvent(HANDLE event, DWORD milliseconds) {
    return event != nullptr && ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

int ChunkOf(std::size_t remaining) {
    return remaining > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(remaining);
}

}  // namespace

CVySocket::CVySocket(IVySocketOwner* owner) : m_owner(owner) {
    m_receiveBuffer[0] = '\0';
}

BOOL CVySocket::WaitClosed(DWORD milliseconds) {
    return WaitForEvent(m_closedEvent.GetHandle(), milliseconds);
}

BOOL CVySocket::WaitShutdown(DWORD milliseconds) {
    return WaitForEvent(m_shutdownEvent.GetHandle(), milliseconds);
}

VyResult CVySocket::GetLocalIdent(CVyComputerIdent& ident) const {
    std::string address;
    UINT port = 0;
    if (!GetSockName(address, port)) {
        return K_VYRES_FAIL;
    }
    ident.SetAddressText(address);
    ident.SetPort(port);
    return K_VYRES_OK;
}

teVySendResult CVySocket::SendAll(const char* data, std::size_t length) {
    if (!IsOpen()) {
        return K_VYSEND_FAILED;
    }
    if (HasPendingSend()) {
        return K_VYSEND_BUSY;
    }
    std::size_t sent = 0;
    while (sent < length) {
        const int count = Send(data + sent, ChunkOf(length - sent));
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            m_sendTail.assign(data + sent, length - sent);
            m_sendOffset = 0;
            return K_VYSEND_PENDING;
        }
        return K_VYSEND_FAILED;
    }
    return K_VYSEND_DONE;
}

void CVySocket::DropPendingSend() {
    m_sendTail.clear();
    m_sendOffset = 0;
}

bool CVySocket::SendTail() {
    while (HasPendingSend()) {
        const int count = Send(m_sendTail.data() + m_sendOffset, ChunkOf(GetPendingSendLength()));
        if (count > 0) {
            m_sendOffset += static_cast<std::size_t>(count);
            continue;
        }
        return count == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK;
    }
    DropPendingSend();
    return true;
}

void CVySocket::ReportEvent(std::int32_t code) {
    if (m_owner != nullptr) {
        m_owner->PostSocketEvent(code);
    }
}

void CVySocket::ReportData(const char* data, std::uint32_t length) {
    if (m_owner != nullptr) {
        m_owner->ReportReceivedData(K_VYTHREAD_CONMGR_ID, data, length);
    }
}

void CVySocket::OnReceive(int errorCode) { m_lastError = errorCode; }
void CVySocket::OnSend(int errorCode) { m_lastError = errorCode; }
void CVySocket::OnAccept(int errorCode) { m_lastError = errorCode; }
void CVySocket::OnConnect(int errorCode) { m_lastError = errorCode; }
void CVySocket::OnClose(int errorCode) { m_lastError = errorCode; }

void CVySocket::ReceiveStream(int errorCode) {
    m_lastError = errorCode;
    if (errorCode != 0) {
        ReportEvent(K_VYMSG_CODE_SHUTDOWN);
        return;
    }
    const int count = Receive(m_receiveBuffer, K_VYSOCKET_RECEIVE_MAX);
    if (count > 0) {
        m_receiveBuffer[count] = '\0';
        ReportData(m_receiveBuffer, static_cast<std::uint32_t>(count));
        return;
    }
    // Under WSAAsyncSelect a read notification may find nothing to read (another receive
    // took the data first): that is no fault of the connection.
    if (count == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        return;
    }
    ReportEvent(K_VYMSG_CODE_SHUTDOWN);
}

void CVySocket::SendReady(int errorCode) {
    m_lastError = errorCode;
    if (HasPendingSend()) {
        if (!SendTail()) {
            // The tail stays, so the owner can tell its record did not go out whole.
            ReportEvent(K_VYMSG_CODE_SHUTDOWN);
            return;
        }
        if (HasPendingSend()) {
            return;
        }
    }
    ReportEvent(K_VYMSG_CODE_DATA_REQUEST);
}

void CVySocket::ReportUnreadData() {
    for (;;) {
        const int count = Receive(m_receiveBuffer, K_VYSOCKET_RECEIVE_MAX);
        if (count <= 0) {
            return;
        }
        m_receiveBuffer[count] = '\0';
        ReportData(m_receiveBuffer, static_cast<std::uint32_t>(count));
    }
}

void CVySocket::CloseByPeer(int errorCode) {
    m_lastError = errorCode;
    // The close notification can come while the end of a long reply is still unread: it is
    // read and reported first (a shutdown of the receiving side would discard it).
    ReportUnreadData();
    if (!WaitShutdown(0)) {
        ShutDown(SD_BOTH);
        SetShutdown();
    }
    AsyncSelect(0);
    Close();
    SetClosed();
    ReportEvent(K_VYMSG_CODE_CLOSE);
}

void CVySocketServerListen::OnAccept(int errorCode) {
    SetLastErrorCode(errorCode);
    if (GetOwner() != nullptr) {
        GetOwner()->AcceptConnection();
    }
    CVySocket::OnAccept(errorCode);
}

void CVySocketServerClient::OnReceive(int errorCode) { ReceiveStream(errorCode); }
void CVySocketServerClient::OnSend(int errorCode) { SendReady(errorCode); }
void CVySocketServerClient::OnClose(int errorCode) { CloseByPeer(errorCode); }

void CVySocketClient::OnReceive(int errorCode) { ReceiveStream(errorCode); }
void CVySocketClient::OnSend(int errorCode) { SendReady(errorCode); }
void CVySocketClient::OnClose(int errorCode) { CloseByPeer(errorCode); }

void CVySocketClient::OnConnect(int errorCode) {
    SetLastErrorCode(errorCode);
    if (errorCode != 0) {
        ReportEvent(K_VYMSG_CODE_DISCONNECT);
        return;
    }
    m_connectedEvent.Set();
    ReportEvent(K_VYMSG_CODE_CONNECT);
}

BOOL CVySocketClient::WaitConnected(DWORD milliseconds) {
    return WaitForEvent(m_connectedEvent.GetHandle(), milliseconds);
}

void CVySocketServerConnectionless::OnReceive(int errorCode) {
    SetLastErrorCode(errorCode);
    if (errorCode != 0) {
        ReportEvent(K_VYMSG_CODE_SHUTDOWN);
        return;
    }
    std::string senderAddress;
    UINT senderPort = 0;
    const int count = ReceiveFrom(m_receiveBuffer, K_VYSOCKET_RECEIVE_MAX, senderAddress, senderPort);
    if (count > 0) {
        m_receiveBuffer[count] = '\0';
        if (!WaitShutdown(0) && GetOwner() != nullptr) {
            GetOwner()->ReportReceivedDatagram(K_VYTHREAD_CONMGR_ID, m_receiveBuffer, static_cast<std::uint32_t>(count),
                                               senderAddress, senderPort);
        }
        return;
    }
    if (count == 0) {
        // An empty datagram ends nothing on a connectionless socket.
        return;
    }
    const int error = ::WSAGetLastError();
    // Nothing to read, a datagram longer than one receive (it is cut and dropped), or the
    // port-unreachable answer to an earlier datagram of ours: the port stays open.
    if (error == WSAEWOULDBLOCK || error == WSAEMSGSIZE || error == WSAECONNRESET) {
        return;
    }
    ReportEvent(K_VYMSG_CODE_SHUTDOWN);
}

void CVySocketServerConnectionless::OnSend(int errorCode) { SendReady(errorCode); }
void CVySocketServerConnectionless::OnClose(int errorCode) { CloseByPeer(errorCode); }
