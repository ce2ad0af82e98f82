/*
 * Receives SIP datagrams over Winsock UDP and answers the MESSAGE requests among them. Opening
 * binds a socket and hands it to a detached thread, which loops until receiving fails, as it does
 * once the socket is closed. That thread and the callers share the message log and the
 * retransmission counter under one mutex. Winsock must have been started in the process before the
 * port is opened.
 */
#include "sim_sip_win32.h"

#include <ws2tcpip.h>
#include <windows.h>

#include <thread>

#include "sim_text.h"

namespace simphone {

namespace {

// The value of a header field (full or compact name, either case), trimmed; empty if none.
std::string Header(const std::string& data, const char* name, const char* compact) {
    // The search starts at the first line feed, so the start line is never taken for a field.
    std::size_t pos = data.find('\n');
    while (pos != std::string::npos && pos + 1 < data.size()) {
        const std::size_t start = pos + 1;
        const std::size_t end = data.find('\n', start);
        const std::string line = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A blank line ends the header, so body text that looks like a field is not matched.
        if (Trim(line).empty()) break;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string field = ToLower(Trim(line.substr(0, colon)));
            if (field == name || field == compact) return Trim(line.substr(colon + 1));
        }
        pos = end;
    }
    return std::string();
}

std::string Branch(const std::string& via) {
    const std::string lower = ToLower(via);
    const std::size_t at = lower.find(";branch=");
    if (at == std::string::npos) return std::string();
    // 8 is the length of ";branch=". The index from the lower-cased copy fits via too, since
    // ToLower keeps the length; "SIP/2.0/UDP h;branch=z9;rport" gives "z9".
    const std::size_t from = at + 8;
    const std::size_t end = via.find_first_of(";, \t", from);
    return via.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The phone's answer to a request: the request's Via, From, To, Call-ID and CSeq lines.
std::string Ok(const std::string& data) {
    std::string answer = "SIP/2.0 200 OK\r\n";
    for (const auto& field : {std::make_pair("via", "v"), std::make_pair("from", "f"), std::make_pair("to", "t"),
                              std::make_pair("call-id", "i"), std::make_pair("cseq", "")}) {
        const std::string value = Header(data, field.first, field.second);
        if (!value.empty()) answer += std::string(field.first) + ": " + value + "\r\n";
    }
    return answer + "Content-Length: 0\r\n\r\n";
}

}  // namespace

bool SipPort::Open(const std::string& address, unsigned port) {
    if (m_socket != INVALID_SOCKET) return true;
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        ::closesocket(s);
        return false;
    }
    // Set only after the bind succeeds, so a failed Open leaves the port closed and can be tried
    // again.
    m_socket = s;
    std::thread([this, s] { Read(s); }).detach();
    return true;
}

void SipPort::Close() {
    if (m_socket == INVALID_SOCKET) return;
    ::closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

void SipPort::Read(SOCKET s) {
    char buffer[65536];
    for (;;) {
        sockaddr_in remote{};
        int length = sizeof(remote);
        const int n = ::recvfrom(s, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&remote), &length);
        if (n < 0) {
            // Windows reports an ICMP port-unreachable for an earlier answer this way; the socket
            // still works, so reading goes on.
            if (::WSAGetLastError() == WSAECONNRESET) continue;
            return;
        }
        const std::string data(buffer, static_cast<std::size_t>(n));
        // The trailing blank makes the whole method name match; a shorter datagram compares
        // unequal and is dropped unanswered.
        if (data.compare(0, 8, "MESSAGE ") != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &remote.sin_addr, text, sizeof(text));
        const auto key = std::make_tuple(Header(data, "call-id", "i"), Header(data, "cseq", ""),
                                         Branch(Header(data, "via", "v")));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // insert gives false in second for a key already held, so a repeat only raises the
            // counter.
            if (m_seen.insert(key).second) {
                m_messages.push_back({::GetTickCount64(), text, ntohs(remote.sin_port), data});
            } else {
                ++m_retransmissions;
            }
        }
        const std::string answer = Ok(data);
        ::sendto(s, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<sockaddr*>(&remote), length);
    }
}

std::vector<SipMessage> SipPort::Messages() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_messages;
}

unsigned SipPort::CountRetransmissions() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_retransmissions;
}

// m_seen is kept, so a repeat of a request logged before the clear still counts as a
// retransmission.
void SipPort::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_messages.clear();
    m_retransmissions = 0;
}

}  // namespace simphone
