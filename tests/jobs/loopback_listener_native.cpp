/*
 * Runs a loopback TCP listener on blocking BSD sockets. The constructor binds and listens; each
 * accepting method then takes one connection from the queue, waiting without a time limit until
 * one comes. Connections that must outlive the call go into kept, which the destructor closes
 * after the listening socket.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

#include "loopback_listener.h"

struct CLoopbackListener::CImpl {
    int listening = -1;
    std::uint32_t port = 0;
    std::vector<int> kept;  // connections ReceiveUntil keeps open
};

CLoopbackListener::CLoopbackListener() : m_impl(std::make_unique<CImpl>()) {
    m_impl->listening = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // sin_port stays 0, which lets the system choose; getsockname below writes the chosen port
    // back.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_impl->listening < 0 || ::bind(m_impl->listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_impl->listening, 4) != 0 ||
        ::getsockname(m_impl->listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    m_impl->port = ntohs(address.sin_port);
}

CLoopbackListener::~CLoopbackListener() {
    Close();
    for (int connection : m_impl->kept) ::close(connection);
}

std::uint32_t CLoopbackListener::Port() const { return m_impl->port; }

bool CLoopbackListener::ReceiveOne(std::string& bytes) {
    bytes.clear();
    const int accepted = ::accept(m_impl->listening, nullptr, nullptr);
    if (accepted < 0) return false;
    char buffer[4096];
    ssize_t received = 0;
    while ((received = ::recv(accepted, buffer, sizeof buffer, 0)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(received));
    }
    ::close(accepted);
    // recv gives 0 on an orderly close and -1 on an error, so a broken connection yields false
    // with the bytes read so far.
    return received == 0;
}

bool CLoopbackListener::AcceptOne() {
    const int accepted = ::accept(m_impl->listening, nullptr, nullptr);
    if (accepted < 0) return false;
    m_impl->kept.push_back(accepted);
    return true;
}

bool CLoopbackListener::ReceiveUntil(std::string& bytes, const std::string& end) {
    bytes.clear();
    const int accepted = ::accept(m_impl->listening, nullptr, nullptr);
    if (accepted < 0) return false;
    timeval timeout{15, 0};
    ::setsockopt(accepted, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buffer[4096];
    // Searching all bytes, not just the last piece, finds an end that was split over two reads.
    while (bytes.find(end) == std::string::npos) {
        const auto received = ::recv(accepted, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(received));
    }
    m_impl->kept.push_back(accepted);
    return bytes.find(end) != std::string::npos;
}

void CLoopbackListener::Close() {
    if (m_impl->listening >= 0) {
        ::close(m_impl->listening);
        // Makes a repeated call do nothing: the destructor calls Close() again, when the number
        // could already belong to another descriptor.
        m_impl->listening = -1;
    }
}
