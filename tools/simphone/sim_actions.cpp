#include "sim_actions.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "sim_phone_win32.h"

namespace simphone {

namespace {

constexpr DWORD kAnswerWaitMs = 2000;
constexpr DWORD kPieceGapMs = 60;
constexpr std::size_t kNoLineFeedBytes = 100 * 1024;

std::string g_phoneAddress = "127.0.0.2";
unsigned g_cstaCounter = 16;

struct Target {
    std::string host;
    unsigned port = 80;
    std::string pathAndQuery;
};

// "http://host[:port]/path?query" as stored (decoded).
bool ParseUrl(const std::string& url, Target& target) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash == std::string::npos ? std::string::npos
                                                                                          : slash - scheme.size());
    target.pathAndQuery = slash == std::string::npos ? "/" : url.substr(slash);
    const std::size_t colon = authority.find(':');
    target.host = authority.substr(0, colon);
    if (colon != std::string::npos) target.port = static_cast<unsigned>(std::strtoul(authority.c_str() + colon + 1, nullptr, 10));
    return !target.host.empty();
}

std::string Encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_') {
            out += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", byte);
            out += escape;
        }
    }
    return out;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

const char* ActionOfEvent(const std::string& event) {
    if (event == "IncomingCall") return "action_incoming_url";
    if (event == "OutgoingCall") return "action_outgoing_url";
    if (event == "ConnectedCall") return "action_connected_url";
    if (event == "DisConnectedCall") return "action_disconnected_url";
    if (event == "HoldCall") return "action_hold";
    if (event == "UnholdCall") return "action_unhold";
    if (event == "ForwardOn") return "action_redirection_on_url";
    if (event == "ForwardOff") return "action_redirection_off_url";
    return nullptr;
}

SOCKET ConnectFrom(const std::string& source, const Target& target) {
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<u_short>(target.port));
    BOOL noDelay = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    if (::inet_pton(AF_INET, target.host.c_str(), &remote.sin_addr) != 1 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

bool SendText(SOCKET s, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Waits at most 2 s for an answer or the close, then closes.
void FinishCallback(SOCKET s) {
    const ULONGLONG deadline = ::GetTickCount64() + kAnswerWaitMs;
    char buffer[512];
    for (;;) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        const DWORD left = static_cast<DWORD>(deadline - now);
        timeval wait{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
        if (::select(0, &readable, nullptr, nullptr, &wait) != 1) break;
        if (::recv(s, buffer, sizeof(buffer), 0) <= 0) break;
    }
    ::closesocket(s);
}

struct Callback {
    Target target;
    std::string request;
};

// The forwarding the prefs page holds as the phone fills the variables of its redirection
// URLs; the newer form has no redirect_event setting, so that variable stays empty there.
void FillForwarding(const Settings& settings, const std::function<std::string(const std::string&)>& value,
                    std::string& path) {
    for (const char* name : {"redirect_number", "redirect_busy_number", "redirect_time_number", "redirect_time"}) {
        ReplaceAll(path, std::string("$") + name, value(StoredValue(settings.prefsValues, name, "")));
    }
    const std::string event = settings.newPrefsForm ? std::string() : StoredValue(settings.prefsValues, "redirect_event", "none");
    ReplaceAll(path, "$redirect_event", value(event));
}

// The request of a callback for the event: the stored URL with the variables filled in; an
// empty csta takes the next identifier.
bool MakeCallback(const Settings& settings, const std::string& event, const std::string& callId,
                  const std::string& remote, bool encoded, Callback& callback, std::string& error,
                  const std::string& cstaId = std::string()) {
    const char* action = ActionOfEvent(event);
    if (action == nullptr) {
        error = "unknown event";
        return false;
    }
    const std::string url = StoredValue(settings.actionValues, action, "");
    if (!ParseUrl(url, callback.target)) {
        error = "no action url for " + event;
        return false;
    }
    const std::string user = settings.identities.empty() ? "100" : settings.identities.front().user;
    const std::string local = "sip:" + user + "@" + g_phoneAddress;
    const std::string csta = cstaId.empty() ? std::to_string(++g_cstaCounter) : cstaId;
    const std::function<std::string(const std::string&)> value = [&](const std::string& text) {
        return encoded ? Encode(text) : text;
    };
    std::string path = callback.target.pathAndQuery;
    FillForwarding(settings, value, path);
    ReplaceAll(path, "$local", value(local));
    ReplaceAll(path, "$remote", value(remote));
    ReplaceAll(path, "$call-id", value(callId));
    ReplaceAll(path, "$csta_id", value(csta));
    callback.request = "GET " + path + " HTTP/1.1\r\nHost: " + callback.target.host + ":" +
                       std::to_string(callback.target.port) + "\r\nConnection: close\r\n\r\n";
    return true;
}

bool Words(const std::string& text, std::vector<std::string>& words) {
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return !words.empty();
}

bool Has(const std::vector<std::string>& words, const char* flag) {
    for (const std::string& word : words) {
        if (word == flag) return true;
    }
    return false;
}

std::string Source(const std::vector<std::string>& words) {
    return Has(words, "foreign") ? "127.0.0.1" : g_phoneAddress;
}

}  // namespace

void SetPhoneAddress(const std::string& address) { g_phoneAddress = address; }

bool SendEventCallback(const Settings& settings, const std::string& event, const std::string& callId,
                       const std::string& remote, const std::string& csta, std::string& error) {
    Callback callback;
    if (!MakeCallback(settings, event, callId, remote, true, callback, error, csta)) return false;
    const SOCKET s = ConnectFrom(g_phoneAddress, callback.target);
    if (s == INVALID_SOCKET) {
        error = "cannot connect";
        return false;
    }
    const bool sent = SendText(s, callback.request);
    FinishCallback(s);
    if (!sent) error = "cannot send";
    return sent;
}

bool IsFormPostTarget(const std::string& target) {
    return target == "/action.htm" || target == "/advanced.htm" || target == "/advanced_network.htm" ||
           target == "/advanced_qos_security.htm";
}

void ApplyPost(const std::string& target, const std::vector<std::pair<std::string, std::string>>& form,
               Settings& settings) {
    auto store = [](std::vector<std::pair<std::string, std::string>>& values, const std::string& name,
                    const std::string& value) {
        for (auto& stored : values) {
            if (stored.first == name) {
                stored.second = value;
                return;
            }
        }
        values.emplace_back(name, value);
    };
    if (target == "/action.htm") {
        for (const auto& field : form) {
            if (field.first.compare(0, 6, "action") == 0) store(settings.actionValues, field.first, field.second);
        }
        return;
    }
    for (const auto& field : form) {
        if (field.first == "admin_mode_login") {
            // Trailing line ends of the login body are no part of the password.
            std::string password = field.second;
            while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
            if (settings.advancedLogin && password == settings.adminPassword) settings.adminLoggedIn = true;
            return;
        }
    }
    for (const auto& field : form) {
        if (field.first != "Settings" && field.first != "hidden_tag") store(settings.advancedValues, field.first, field.second);
    }
}

bool ObeyActionCommand(Phone& phone, const std::string& command, const std::string& rest, std::string& error) {
    if (command == "admin") {
        phone.Configure([&](Settings& s) {
            s.advancedLogin = true;
            s.adminPassword = rest;
            s.adminLoggedIn = false;
            s.advancedValues.clear();
        });
        return true;
    }
    if (command == "action-value") {
        const std::size_t blank = rest.find(' ');
        const std::string name = rest.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        phone.Configure([&](Settings& s) {
            ApplyPost("/action.htm", {{name, value}}, s);
        });
        return true;
    }
    Settings settings;
    phone.Configure([&](Settings& s) { settings = s; });
    std::vector<std::string> words;
    Words(rest, words);
    if (command == "callback") {
        // callback <event> <call id> <remote> [raw] [split] [foreign]: the values encoded as
        // the phone sends them, or raw ("encoded" is the default's old name).
        if (words.size() < 3) {
            error = "callback <event> <call id> <remote> [raw] [split] [foreign]";
            return true;
        }
        Callback callback;
        if (!MakeCallback(settings, words[0], words[1], words[2], !Has(words, "raw"), callback, error)) return true;
        const SOCKET s = ConnectFrom(Source(words), callback.target);
        if (s == INVALID_SOCKET) {
            error = "cannot connect";
            return true;
        }
        if (Has(words, "split")) {
            const std::size_t cut = callback.request.size() / 3;
            SendText(s, callback.request.substr(0, cut));
            ::Sleep(kPieceGapMs);
            SendText(s, callback.request.substr(cut));
        } else {
            SendText(s, callback.request);
        }
        FinishCallback(s);
        return true;
    }
    if (command == "callbacks") {
        // callbacks <event> <call id> <remote> <event> <call id> <remote>: two callbacks,
        // each cut in two, their pieces interleaved.
        if (words.size() < 6) {
            error = "callbacks <event> <call id> <remote> <event> <call id> <remote>";
            return true;
        }
        Callback first;
        Callback second;
        if (!MakeCallback(settings, words[0], words[1], words[2], true, first, error) ||
            !MakeCallback(settings, words[3], words[4], words[5], true, second, error)) {
            return true;
        }
        const SOCKET a = ConnectFrom(g_phoneAddress, first.target);
        const SOCKET b = ConnectFrom(g_phoneAddress, second.target);
        if (a == INVALID_SOCKET || b == INVALID_SOCKET) {
            if (a != INVALID_SOCKET) ::closesocket(a);
            if (b != INVALID_SOCKET) ::closesocket(b);
            error = "cannot connect";
            return true;
        }
        const std::size_t cutA = first.request.size() / 2;
        const std::size_t cutB = second.request.size() / 2;
        SendText(a, first.request.substr(0, cutA));
        ::Sleep(kPieceGapMs);
        SendText(b, second.request.substr(0, cutB));
        ::Sleep(kPieceGapMs);
        SendText(a, first.request.substr(cutA));
        ::Sleep(kPieceGapMs);
        SendText(b, second.request.substr(cutB));
        FinishCallback(a);
        FinishCallback(b);
        return true;
    }
    if (command == "hostile") {
        // hostile notget|nolf|garbage [foreign]: a connection to the incoming-call URL that
        // carries no callback.
        Target target;
        if (words.empty() || !ParseUrl(StoredValue(settings.actionValues, "action_incoming_url", ""), target)) {
            error = "hostile notget|nolf|garbage [foreign], once the action urls are set";
            return true;
        }
        std::string bytes;
        if (words[0] == "notget") {
            bytes = "POST /IncomingCall?callid=77&calluriremote=sip:666@evil HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
        } else if (words[0] == "nolf") {
            bytes.assign(kNoLineFeedBytes, 'A');
        } else if (words[0] == "garbage") {
            bytes = "HELLO THERE\r\nthis is no request\r\n\r\n";
        } else {
            error = "notget, nolf or garbage";
            return true;
        }
        const SOCKET s = ConnectFrom(Source(words), target);
        if (s == INVALID_SOCKET) {
            error = "cannot connect";
            return true;
        }
        SendText(s, bytes);
        FinishCallback(s);
        return true;
    }
    return false;
}

}  // namespace simphone
