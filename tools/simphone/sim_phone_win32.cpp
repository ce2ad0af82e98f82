#include "sim_phone_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <thread>

#include "sim_trace.h"

namespace simphone {

namespace {

// A request larger than this ends its connection.
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
constexpr DWORD kNoReplyCloseMs = 3000;
// Pauses between the pieces of a split reply, in turn.
constexpr DWORD kPauseMs[] = {20, 35, 50, 27, 42};

bool SendAll(SOCKET peer, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(peer, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void CloseConnection(SOCKET peer) {
    ::shutdown(peer, SD_SEND);
    ::closesocket(peer);
}

std::string StatusLine(int status, const std::string& reason) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
}

// The pieces of a split reply: the head cut inside its first field line, the body in up to
// four pieces.
std::vector<std::string> SplitPieces(const std::string& head, const std::string& body) {
    std::vector<std::string> pieces;
    const std::size_t firstLineEnd = head.find('\n');
    const std::size_t cut = firstLineEnd + 6 < head.size() ? firstLineEnd + 6 : head.size() / 2;
    pieces.push_back(head.substr(0, cut));
    pieces.push_back(head.substr(cut));
    const std::size_t size = body.size() / 4 + 1;
    for (std::size_t pos = 0; pos < body.size(); pos += size) pieces.push_back(body.substr(pos, size));
    return pieces;
}

std::string Chunked(const std::string& body) {
    std::string out;
    constexpr std::size_t kChunk = 100;
    for (std::size_t pos = 0; pos < body.size(); pos += kChunk) {
        const std::string piece = body.substr(pos, kChunk);
        char size[16];
        std::snprintf(size, sizeof(size), "%X", static_cast<unsigned>(piece.size()));
        out += std::string(size) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace

bool Phone::Listen(const std::string& address, unsigned port) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return false;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) return false;
    if (::listen(m_listener, SOMAXCONN) != 0) return false;
    int length = sizeof(local);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    return true;
}

void Phone::Serve() {
    std::thread([this] {
        for (;;) {
            const SOCKET peer = ::accept(m_listener, nullptr, nullptr);
            if (peer == INVALID_SOCKET) return;
            // Each write of a split reply leaves as a piece of its own.
            BOOL noDelay = TRUE;
            ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
            std::thread([this, peer] { ServeConnection(peer); }).detach();
        }
    }).detach();
}

std::vector<LogEntry> Phone::GetLog() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_log;
}

void Phone::ClearLog() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_log.clear();
}

void Phone::ServeConnection(SOCKET peer) {
    std::string pending;
    for (;;) {
        Request request;
        LogEntry entry;
        if (!ReadRequest(peer, pending, request, entry)) break;
        Settings settings;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            entry.unexpectedAuthorization = m_settings.user.empty() && !FieldValue(request, "authorization").empty();
            m_log.push_back(entry);
            settings = m_settings;
        }
        if (!Answer(peer, request, settings)) break;
    }
    CloseConnection(peer);
}

bool Phone::ReadRequest(SOCKET peer, std::string& pending, Request& request, LogEntry& entry) {
    sockaddr_in remote{};
    int length = sizeof(remote);
    ::getpeername(peer, reinterpret_cast<sockaddr*>(&remote), &length);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &remote.sin_addr, text, sizeof(text));
    entry.sourceAddress = text;
    entry.sourcePort = ntohs(remote.sin_port);

    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    long long bodyLength = 0;
    if (!pending.empty()) entry.arrivalMs = ::GetTickCount64();
    for (;;) {
        if (headEnd == std::string::npos) {
            headEnd = FindHeadEnd(pending);
            if (headEnd != std::string::npos) {
                ParseHead(pending.substr(0, headEnd), request);
                if (ContentLength(request, bodyLength) && bodyLength < 0) return false;
            }
        }
        if (headEnd != std::string::npos && pending.size() >= headEnd + static_cast<std::size_t>(bodyLength)) break;
        if (pending.size() > kMaxRequestBytes) return false;
        const int n = ::recv(peer, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        if (pending.empty()) entry.arrivalMs = ::GetTickCount64();
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    request.head = pending.substr(0, headEnd);
    request.body = pending.substr(headEnd, static_cast<std::size_t>(bodyLength));
    pending.erase(0, headEnd + static_cast<std::size_t>(bodyLength));
    entry.head = request.head;
    entry.body = request.body;
    if (ToLower(FieldValue(request, "content-type")).find("x-www-form-urlencoded") != std::string::npos) {
        entry.form = DecodeForm(request.body);
    }
    return true;
}

std::string Phone::NextTag() {
    std::lock_guard<std::mutex> lock(m_lock);
    return "HT-" + std::to_string(++m_tagCounter);
}

void Phone::Choose(const Request& request, const Settings& settings, int& status, std::string& reason,
                   std::string& page, std::vector<std::string>& extraFields) {
    if (!settings.user.empty() &&
        FieldValue(request, "authorization") != "Basic " + Base64(settings.user + ":" + settings.password)) {
        status = 401;
        reason = "Unauthorized";
        extraFields.push_back("WWW-Authenticate: Basic realm=\"phone\"");
        page = "<html><body><h1>401 Unauthorized</h1></body></html>";
        return;
    }
    if (request.target == "/trace.htm" && MakePage(request.target, settings, NextTag(), page)) {
        ServeTrace(request, page);
        status = 200;
        reason = "OK";
        return;
    }
    if (request.method == "GET" && MakePage(request.target, settings, NextTag(), page)) {
        status = 200;
        reason = "OK";
        return;
    }
    status = 404;
    reason = "Not Found";
    page = "<html><body><h1>404 Not Found</h1></body></html>";
}

bool Phone::Answer(SOCKET peer, const Request& request, const Settings& settings) {
    if (settings.framing == Framing::None) {
        ::Sleep(kNoReplyCloseMs);
        return false;
    }
    int status = 0;
    std::string reason;
    std::string page;
    std::vector<std::string> extra;
    Choose(request, settings, status, reason, page, extra);

    const bool closing = settings.closeAfterReply || settings.framing == Framing::HtmlEnd;
    std::string head = StatusLine(status, reason) + "Server: simphone\r\nContent-Type: text/html\r\n";
    for (const std::string& field : extra) head += field + "\r\n";
    head += closing ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    switch (settings.framing) {
        case Framing::Length:
            SendAll(peer, head + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
            break;
        case Framing::Split: {
            head += "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n";
            std::size_t turn = 0;
            for (const std::string& piece : SplitPieces(head, page)) {
                if (turn > 0) ::Sleep(kPauseMs[turn % (sizeof(kPauseMs) / sizeof(kPauseMs[0]))]);
                SendAll(peer, piece);
                ++turn;
            }
            break;
        }
        case Framing::HtmlEnd:
            SendAll(peer, head + "\r\n" + page + "\r\n  \r\n");
            break;
        case Framing::Chunked:
            SendAll(peer, head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(page));
            break;
        case Framing::None:
            break;
    }
    return !closing;
}

}  // namespace simphone
