// Winsock form of the direct connect: a non-blocking connect bounded by select, then one
// blocking send.
#include <winsock2.h>
#include <windows.h>

#include "jobs/direct_connect.h"
#include "net/winsock_session_win32.h"

namespace {

// Closes the socket when it goes.
class CSocketCloser {
public:
    explicit CSocketCloser(SOCKET socket) : m_socket(socket) {}
    ~CSocketCloser() {
        if (m_socket != INVALID_SOCKET) ::closesocket(m_socket);
    }
    CSocketCloser(const CSocketCloser&) = delete;
    CSocketCloser& operator=(const CSocketCloser&) = delete;
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

// Connects within the time; true once connected.
bool ConnectWithin(SOCKET socket, const sockaddr_in& target, std::uint32_t timeoutMs) {
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return false;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 &&
        ::WSAGetLastError() != WSAEWOULDBLOCK) {
        return false;
    }
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval wait;
    wait.tv_sec = static_cast<long>(timeoutMs / 1000);
    wait.tv_usec = static_cast<long>((timeoutMs % 1000) * 1000);
    if (::select(0, nullptr, &writable, &failed, &wait) <= 0 || FD_ISSET(socket, &failed)) return false;
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
        return false;
    }
    u_long blocking = 0;
    return ::ioctlsocket(socket, FIONBIO, &blocking) == 0;
}

}  // namespace

VyResult VyConnectAndSend(std::uint32_t address, std::uint16_t port, const std::string& payload,
                          std::uint32_t timeoutMs) {
    CVyWinsockSession session;
    if (!session.Start()) return K_VYRES_NOSOCKET;
    CSocketCloser socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (socket.Get() == INVALID_SOCKET) return K_VYRES_NOSOCKET;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    target.sin_port = htons(port);
    if (!ConnectWithin(socket.Get(), target, timeoutMs)) return K_VYRES_CONNECTFAILED;
    const int sent = ::send(socket.Get(), payload.data(), static_cast<int>(payload.size()), 0);
    if (sent < 0 || static_cast<std::size_t>(sent) != payload.size()) return K_VYRES_SENDFAILED;
    return K_VYRES_OK;
}
