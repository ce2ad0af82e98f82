// Host stand-in of the direct connect for the native build: POSIX sockets, a non-blocking
// connect bounded by poll, then one blocking send.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "jobs/direct_connect.h"

namespace {

class CSocketCloser {
public:
    explicit CSocketCloser(int socket) : m_socket(socket) {}
    ~CSocketCloser() {
        if (m_socket >= 0) ::close(m_socket);
    }
    CSocketCloser(const CSocketCloser&) = delete;
    CSocketCloser& operator=(const CSocketCloser&) = delete;
    int Get() const { return m_socket; }

private:
    int m_socket;
};

bool ConnectWithin(int socket, const sockaddr_in& target, std::uint32_t timeoutMs) {
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
        return false;
    }
    pollfd watched = {socket, POLLOUT, 0};
    if (::poll(&watched, 1, static_cast<int>(timeoutMs)) <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
    return ::fcntl(socket, F_SETFL, flags) == 0;
}

}  // namespace

VyResult VyConnectAndSend(std::uint32_t address, std::uint16_t port, const std::string& payload,
                          std::uint32_t timeoutMs) {
    CSocketCloser socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (socket.Get() < 0) return K_VYRES_NOSOCKET;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(address);
    target.sin_port = htons(port);
    if (!ConnectWithin(socket.Get(), target, timeoutMs)) return K_VYRES_CONNECTFAILED;
    const ssize_t sent = ::send(socket.Get(), payload.data(), payload.size(), MSG_NOSIGNAL);
    if (sent < 0 || static_cast<std::size_t>(sent) != payload.size()) return K_VYRES_SENDFAILED;
    return K_VYRES_OK;
}
