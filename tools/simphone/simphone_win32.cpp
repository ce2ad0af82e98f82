// simphone: a simulated snom phone for the tests.
//
//   simphone.exe <phone address> <http port> [<control port>] [--script <file>]
//
// It serves the phone's web interface on the phone address (127.0.0.0/8 only; port 0: any
// free), and a line-based control channel on 127.0.0.1 (port 0 or none: any free). Once
// both listen it writes one line to its standard output:
//   READY http=<port> control=<port>
// It takes one control connection and ends when that connection closes (or when none comes
// within 30 s). Each control line is answered by one line, "OK" or "ERR <why>", except
// "log", which is answered by its entries and "END <count>":
//   type <text>                 the phone type of the info page
//   firmware <text>             the firmware text of the info page
//   user <name> <password>      ask for Basic authorisation; "user" alone asks for none
//   framing length|split|html-end|chunked|none
//   after-reply close|keep      close the connection after a reply, or read the next request
//   advanced login|full         the advanced pages show the admin login form or the full form
//   hidden-tags on|off          the use_hidden_tags value of the advanced form
//   identities clear            the settings page lists no identity
//   identity <user> <host> on|off <real name>   one more identity
//   actions <name,name,...>|none  the action settings the settings page offers
//   join-xfer on|off            the call_join_xfer setting
//   prefs old|new               the prefs form with the redirect_event select, or with radios
//   unquoted on|off             attribute values without quotes where they need none
//   script on|off               a script holding "a < b" after each page's form
//   display-text <text>         the prefs page's display_text value
//   log                         REQ <n> t=<ms> src=<address>:<port> unexpected_auth=<0|1>
//                               head=<hex> body=<hex>, then one FIELD <name hex> <value hex>
//                               per form field of the body, in order
//   clear                       empties the log
//   connections                 "OK <n>": the connections accepted and not closed yet
//   admin <password>            the advanced pages show the login form until a post
//                               carries this admin password
//   action-value <name> <value> an action setting as if posted
//   callback <event> <call id> <remote> [raw] [split] [foreign]
//                               calls the stored action URL of the event (IncomingCall,
//                               OutgoingCall, ConnectedCall, DisConnectedCall, HoldCall,
//                               UnholdCall): values %-encoded as the phone sends them (every
//                               byte but letters, digits, "-", "." and "_"; the phone's own
//                               callbacks too) or raw, the request in two writes, sent from
//                               127.0.0.1 instead of the phone's address
//   callbacks <event> <id> <remote> <event> <id> <remote>   two callbacks interleaved
//   hostile notget|nolf|garbage [foreign]   a connection to the incoming-call URL with a
//                               POST, 100 KiB without a line feed, or garbage
//   trace ...                   the SIP trace (sim_trace.h)
//
// The calls (sim_calls.h): POST /index.htm dials ("NUMBER", "DIAL", "active_line"; the
// outgoing-call callback 100 ms later, the connected-call callback the connect delay after
// it) and hangs up ("HANGUP": the call of that line ends); with hidden tags on, a post to
// the index or prefs page whose hidden_tag is none of the last eight handed out gets the
// "expired" page and does nothing. POST /command.htm presses "key"; POST /csta is read with
// MSXML (a body that is no well-formed XML: 400) and answered with a small SOAP response;
// POST /prefs.htm stores its values in order, answers with the prefs page and then calls
// ForwardOn or ForwardOff. UDP 5060, once opened, logs MESSAGE requests (a retransmission:
// not again).
//   sip on|off                  opens ("ERR taken" when it is in use) or closes UDP 5060.
//                               Under wine a datagram socket bound to one loopback address
//                               takes the port on every 127.x address, so only one phone on
//                               the machine can have it at a time: it stays closed until asked.
// In trace mode a call event writes its SIP messages into the trace instead of calling back,
// when it happens: a ring INVITE and 180, a dial INVITE (challenged) and 180, the answer 200
// and ACK, hold and retrieve re-INVITEs, a transfer REFER and BYE, a redirect 302, the end
// BYE, CANCEL or 486 (sim_trace.h); the phone's user is that of the call's line. A restart
// empties the trace.
//   connect-delay <ms>|never    the far end answers a dialled call that long after the
//                               outgoing-call callback (default 300), or never
//   ring <call id> <remote> [line]   an incoming call rings: IncomingCall
//   far-answer <call id>        the far end answers a dialled call: ConnectedCall
//   far-hangup <call id>        the far end hangs up: DisConnectedCall
//   calls                       CALL <id> ringing|dialling|connected|held <remote>
//                               line=<n> csta=<id> out=<0|1> per call, then END <count>
//   events                      EVENT <text> per thing the phone did, in order: "dial ...",
//                               "hangup ...", "key <key>", "csta <request> <name>=<text>...",
//                               "csta-error <why>", "csta-refused <code>", "transfer <call id>
//                               <number>", "redirect <call id> <number>", "join <held> <active>",
//                               "stale-tag <target> <tag>", "prefs ForwardOn|ForwardOff",
//                               "ring ...", "callback <event> [<call id>] [not sent: <why>]";
//                               then END <count>
//   messages                    MSG <n> t=<ms> src=<address>:<port> data=<hex> per MESSAGE
//                               datagram, then END <count>
//   retransmissions             "OK <n>": the MESSAGE datagrams dropped as retransmissions
//   clear                       (above) also empties the events and the MESSAGE list
//   power [on|off]              "OK on|off"; or the phone goes off (its ports close, its
//                               connections end, its calls and pending callbacks vanish) or
//                               comes back on the same address and ports with all it stored
//   reboot [<ms>]               off now, on again after ms (default 2000); answered at once
//
// Script mode (--script): no control connection is awaited; the file's lines run in order as
// control lines, each echoed as "SCRIPT <line>" on the standard output with its answers, and
// the program ends after the last line with 0 (a control connection may look on meanwhile).
// Blank lines and lines starting with "#" are passed over; "$call" stands for the newest
// call's id. Script lines of their own:
//   sleep <ms>
//   wait <ms> <event prefix>    until an event of "events" that begins with the prefix comes
//                               after the one waited for last; none within ms: "TIMEOUT
//                               <prefix>" and the program ends with 6
//   echo <text>                 prints the text
//   exit [<code>]               ends the program with the code
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "sim_actions.h"
#include "sim_phone_win32.h"
#include "sim_text.h"
#include "sim_trace.h"

namespace {

constexpr DWORD kControlWaitMs = 30000;

SOCKET ListenOn(const char* address, unsigned port, unsigned& taken) {
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    ::inet_pton(AF_INET, address, &local.sin_addr);
    if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::listen(listener, 1) != 0) {
        return INVALID_SOCKET;
    }
    int length = sizeof(local);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    taken = ntohs(local.sin_port);
    return listener;
}

bool IsLoopback(const std::string& address) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

// Where the answers of a control line go.
using Out = std::function<bool(const std::string&)>;

bool SendLine(SOCKET control, const std::string& line) {
    const std::string bytes = line + "\n";
    return ::send(control, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

bool ParseFraming(const std::string& name, simphone::Framing& framing) {
    if (name == "length") {
        framing = simphone::Framing::Length;
    } else if (name == "split") {
        framing = simphone::Framing::Split;
    } else if (name == "html-end") {
        framing = simphone::Framing::HtmlEnd;
    } else if (name == "chunked") {
        framing = simphone::Framing::Chunked;
    } else if (name == "none") {
        framing = simphone::Framing::None;
    } else {
        return false;
    }
    return true;
}

// The switches of the pages, each set by one word.
bool IsSwitch(const std::string& command) {
    return command == "advanced" || command == "hidden-tags" || command == "join-xfer" || command == "prefs" ||
           command == "unquoted" || command == "script";
}

void SetSwitch(simphone::Settings& s, const std::string& command, const std::string& value) {
    const bool on = value == "on";
    if (command == "advanced") s.advancedLogin = value == "login";
    if (command == "hidden-tags") s.hiddenTags = on;
    if (command == "join-xfer") s.joinTransfer = on;
    if (command == "prefs") s.newPrefsForm = value == "new";
    if (command == "unquoted") s.unquoted = on;
    if (command == "script") s.script = on;
}

bool ParseIdentity(const std::string& text, simphone::Identity& identity) {
    const std::size_t a = text.find(' ');
    const std::size_t b = a == std::string::npos ? a : text.find(' ', a + 1);
    const std::size_t c = b == std::string::npos ? b : text.find(' ', b + 1);
    if (c == std::string::npos) return false;
    const std::string active = text.substr(b + 1, c - b - 1);
    if (active != "on" && active != "off") return false;
    identity.user = text.substr(0, a);
    identity.host = text.substr(a + 1, b - a - 1);
    identity.active = active == "on";
    identity.realName = text.substr(c + 1);
    return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

void SendLog(const Out& out, simphone::Phone& phone) {
    const auto log = phone.GetLog();
    for (std::size_t i = 0; i < log.size(); ++i) {
        const simphone::LogEntry& entry = log[i];
        out("REQ " + std::to_string(i) + " t=" + std::to_string(entry.arrivalMs) +
                              " us=" + std::to_string(entry.arrivalUs) + " src=" + entry.sourceAddress + ":" +
                              std::to_string(entry.sourcePort) +
                              " unexpected_auth=" + (entry.unexpectedAuthorization ? "1" : "0") +
                              " head=" + simphone::Hex(entry.head) + " body=" + simphone::Hex(entry.body));
        for (const auto& field : entry.form) {
            out("FIELD " + simphone::Hex(field.first) + " " + simphone::Hex(field.second));
        }
    }
    out("END " + std::to_string(log.size()));
}

// One control line: the answer, "OK" unless the line asks for something else.
void Obey(const Out& out, simphone::Phone& phone, const std::string& line) {
    const std::size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (command == "log") {
        SendLog(out, phone);
        return;
    }
    if (command == "connections") {
        out("OK " + std::to_string(phone.CountOpenConnections()));
        return;
    }
    std::vector<std::string> lines;
    if (phone.ObeyCallCommand(command, rest, lines)) {
        for (const std::string& answer : lines) out(answer);
        return;
    }
    std::string error;
    if (simphone::ObeyActionCommand(phone, command, rest, error)) {
        // The action side's lines: admin, action-value, callback, callbacks, hostile.
    } else if (command == "type") {
        phone.Configure([&](simphone::Settings& s) { s.phoneType = rest; });
    } else if (command == "firmware") {
        phone.Configure([&](simphone::Settings& s) { s.firmware = rest; });
    } else if (command == "user") {
        const std::size_t split = rest.find(' ');
        phone.Configure([&](simphone::Settings& s) {
            s.user = rest.substr(0, split);
            s.password = split == std::string::npos ? std::string() : rest.substr(split + 1);
        });
    } else if (command == "framing") {
        simphone::Framing framing;
        if (ParseFraming(rest, framing)) {
            phone.Configure([&](simphone::Settings& s) { s.framing = framing; });
        } else {
            error = "unknown framing";
        }
    } else if (command == "after-reply") {
        if (rest == "close" || rest == "keep") {
            phone.Configure([&](simphone::Settings& s) { s.closeAfterReply = rest == "close"; });
        } else {
            error = "close or keep";
        }
    } else if (IsSwitch(command)) {
        if (rest == "on" || rest == "off" || rest == "login" || rest == "full" || rest == "old" || rest == "new") {
            phone.Configure([&](simphone::Settings& s) { SetSwitch(s, command, rest); });
        } else {
            error = "unknown value";
        }
    } else if (command == "identities" && rest == "clear") {
        phone.Configure([&](simphone::Settings& s) { s.identities.clear(); });
    } else if (command == "identity") {
        simphone::Identity identity;
        if (ParseIdentity(rest, identity)) {
            phone.Configure([&](simphone::Settings& s) { s.identities.push_back(identity); });
        } else {
            error = "identity <user> <host> on|off <real name>";
        }
    } else if (command == "actions") {
        const std::vector<std::string> actions = rest == "none" ? std::vector<std::string>() : SplitCommas(rest);
        phone.Configure([&](simphone::Settings& s) { s.actions = actions; });
    } else if (command == "display-text") {
        phone.Configure([&](simphone::Settings& s) {
            s.displayText = rest;
            s.prefsValues.erase(std::remove_if(s.prefsValues.begin(), s.prefsValues.end(),
                                               [](const std::pair<std::string, std::string>& v) {
                                                   return v.first == "display_text";
                                               }),
                                s.prefsValues.end());
        });
    } else if (command == "trace") {
        const std::string answer = simphone::TraceCommand(rest);
        if (answer.compare(0, 3, "ERR") == 0) {
            error = answer.substr(4);
        } else if (answer != "OK") {
            out(answer);
            return;
        }
    } else if (command == "clear") {
        phone.ClearAll();
    } else {
        error = "unknown command";
    }
    out(error.empty() ? "OK" : "ERR " + error);
}

void RunControl(SOCKET control, simphone::Phone& phone) {
    std::string pending;
    char buffer[1024];
    for (;;) {
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Obey([control](const std::string& answer) { return SendLine(control, answer); }, phone, line);
        }
        const int n = ::recv(control, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// Script mode: runs the file's lines as control lines, their answers on the standard
// output; the result is the process's exit code.
int RunScript(const char* path, simphone::Phone& phone) {
    std::ifstream file(path);
    if (!file) {
        std::printf("SCRIPT cannot read %s\n", path);
        return 7;
    }
    const Out out = [](const std::string& answer) {
        std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
        return true;
    };
    std::size_t cursor = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        for (std::size_t at = line.find("$call"); at != std::string::npos; at = line.find("$call", at)) {
            const std::string id = phone.NewestCallId();
            line.replace(at, 5, id);
            at += id.size();
        }
        out("SCRIPT " + line);
        const std::size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "sleep") {
            ::Sleep(static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10)));
        } else if (command == "wait") {
            // wait <ms> <event prefix>: the next event after the last one waited for.
            const std::size_t gap = rest.find(' ');
            const unsigned long ms = std::strtoul(rest.c_str(), nullptr, 10);
            const std::string prefix = gap == std::string::npos ? std::string() : rest.substr(gap + 1);
            if (!phone.WaitForEvent(prefix, cursor, ms)) {
                out("TIMEOUT " + prefix);
                return 6;
            }
        } else if (command == "echo") {
            out(rest);
        } else if (command == "exit") {
            return static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
        } else {
            Obey(out, phone, line);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.size() < 2 || !IsLoopback(args[0])) {
        std::fprintf(stderr, "usage: simphone <127.x.y.z> <http port> [<control port>] [--script <file>]\n");
        return 2;
    }
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 3;

    simphone::SetPhoneAddress(args[0]);
    simphone::Phone phone;
    if (!phone.Listen(args[0], static_cast<unsigned>(std::strtoul(args[1], nullptr, 10)))) {
        std::fprintf(stderr, "simphone: cannot listen on %s:%s\n", args[0], args[1]);
        return 4;
    }
    unsigned controlPort = 0;
    const SOCKET controlListener = ListenOn(
        "127.0.0.1", args.size() > 2 ? static_cast<unsigned>(std::strtoul(args[2], nullptr, 10)) : 0, controlPort);
    if (controlListener == INVALID_SOCKET) {
        std::fprintf(stderr, "simphone: cannot listen for control\n");
        return 4;
    }
    std::printf("READY http=%u control=%u\n", phone.GetPort(), controlPort);
    std::fflush(stdout);

    if (script != nullptr) {
        // The script drives the phone; a control connection may still come and look on.
        phone.Serve();
        std::thread([controlListener, &phone] {
            const SOCKET control = ::accept(controlListener, nullptr, nullptr);
            if (control != INVALID_SOCKET) RunControl(control, phone);
        }).detach();
        ::ExitProcess(static_cast<UINT>(RunScript(script, phone)));
    }

    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(controlListener, &readable);
    timeval wait{static_cast<long>(kControlWaitMs / 1000), 0};
    if (::select(0, &readable, nullptr, nullptr, &wait) != 1) return 5;
    const SOCKET control = ::accept(controlListener, nullptr, nullptr);
    ::closesocket(controlListener);
    if (control == INVALID_SOCKET) return 5;

    phone.Serve();
    RunControl(control, phone);
    // The test has gone: end at once, whatever the connection threads are doing.
    ::ExitProcess(0);
}
