/*
 * Runs the simulated phone as a child process and steers it over a loopback TCP connection with
 * lines of text. The constructor starts the child, reads its ports from the ready line and
 * connects the control socket. Command, Log and Lines each send one line and take the answer
 * through ReadLine, which keeps surplus bytes in m_pending. They share that buffer and the socket
 * without a lock, so one exchange must end before the next begins. The destructor closes the
 * socket, waits for the child and only then gives up the SIP port's turn.
 */
#include "sim_phone_win32.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr DWORD kReadyWaitMs = 20000;
constexpr DWORD kControlWaitMs = 15000;
constexpr DWORD kEndWaitMs = 5000;
// Tests with the SIP port take turns; each holds it for a few seconds at most.
constexpr DWORD kSipTurnWaitMs = 90000;

// The program beside this test program.
std::string SimPhonePath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    // Keeps the separator: "C:\t\a.exe" becomes "C:\t\". Without a separator npos + 1 is 0, which
    // leaves the bare program name.
    folder.resize(folder.find_last_of("\\/") + 1);
    return folder + "simphone.exe";
}

// Expects a hex digit in either case; other characters are not detected and give a meaningless
// value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    // Takes digits in pairs, so "0D0A" gives CR and LF, and an odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
    }
    return bytes;
}

// The value of "name=" among the words of a log line.
std::string Word(const std::string& line, const std::string& name) {
    // The leading blank stops a name from matching the tail of a longer one. In "REQ t=12 us=90"
    // the name "t" is found at 3, the value starts at 3 + 1 + 2 = 6 and ends before the blank at
    // 8. A missing name and an empty value both give an empty string.
    const std::size_t start = line.find(" " + name + "=");
    if (start == std::string::npos) return std::string();
    const std::size_t from = start + name.size() + 2;
    const std::size_t end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The ready line of the child's standard output: "READY http=<port> control=<port>".
bool ReadReadyLine(HANDLE output, HANDLE process, std::string& line) {
    const ULONGLONG deadline = ::GetTickCount64() + kReadyWaitMs;
    while (line.find('\n') == std::string::npos) {
        DWORD available = 0;
        // Peeking comes first because ReadFile would block on an empty pipe, and neither the
        // deadline nor the child's end would be noticed.
        if (!::PeekNamedPipe(output, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) {
            if (::GetTickCount64() > deadline || ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
            ::Sleep(5);
            continue;
        }
        char buffer[256];
        DWORD read = 0;
        if (!::ReadFile(output, buffer, sizeof(buffer), &read, nullptr) || read == 0) return false;
        line.append(buffer, read);
    }
    // The child's error output shares this pipe, so the first text may be an error message
    // instead, which counts as not ready.
    return line.compare(0, 6, "READY ") == 0;
}

SOCKET ConnectControl(std::uint32_t port) {
    const SOCKET control = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // Control runs over the loopback address, whatever address the phone itself was given.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (control == INVALID_SOCKET || ::connect(control, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (control != INVALID_SOCKET) ::closesocket(control);
        return INVALID_SOCKET;
    }
    // With this limit a silent phone makes recv fail after 15 s, so ReadLine returns false and
    // does not hang the test.
    DWORD timeout = kControlWaitMs;
    ::setsockopt(control, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    return control;
}

}  // namespace

CSimPhone::CSimPhone(const std::string& address) : m_address(address) {
    WSADATA wsa;
    m_winsock = ::WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    // Makes both pipe ends inheritable. The read end is taken out again below, so the child gets
    // only the end it writes to.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine = "\"" + SimPhonePath() + "\" " + address + " 0";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcess wants a writable command line, hence the pointer into the string. The parent's
    // write end is closed right after, as the pipe would otherwise not report its end when the
    // child exits.
    const BOOL started = ::CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &info);
    ::CloseHandle(writeEnd);
    if (started) {
        m_process = info.hProcess;
        ::CloseHandle(info.hThread);
        std::string ready;
        if (ReadReadyLine(readEnd, m_process, ready)) {
            m_httpPort = static_cast<std::uint32_t>(std::strtoul(Word(" " + ready, "http").c_str(), nullptr, 10));
            // control is the last word, so its value still carries the line end; strtoul stops at
            // the first character that is no digit.
            m_control = ConnectControl(
                static_cast<std::uint32_t>(std::strtoul(Word(" " + ready, "control").c_str(), nullptr, 10)));
        }
    }
    ::CloseHandle(readEnd);
}

CSimPhone::~CSimPhone() {
    if (m_control != INVALID_SOCKET) ::closesocket(m_control);
    if (m_process != nullptr) {
        // The child gets 5 s to end by itself after its control connection has closed, and is then
        // terminated.
        if (::WaitForSingleObject(m_process, kEndWaitMs) != WAIT_OBJECT_0) ::TerminateProcess(m_process, 9);
        ::CloseHandle(m_process);
    }
    // The port is free once the phone has ended: the next test's phone may take it.
    if (m_sipTurn != nullptr) {
        ::ReleaseMutex(m_sipTurn);
        ::CloseHandle(m_sipTurn);
    }
    if (m_winsock) ::WSACleanup();
}

// A Windows mutex belongs to the thread that took it, so the phone must be destroyed on the thread
// that called this. A second call keeps the turn already held, and a failure to open the port
// keeps it until destruction.
bool CSimPhone::OpenSipPort() {
    if (m_sipTurn == nullptr) {
        const HANDLE turn = ::CreateMutexA(nullptr, FALSE, "vy-simphone-udp-5060");
        if (turn == nullptr) return false;
        // A test that died holding the turn leaves it abandoned, which hands it on.
        const DWORD waited = ::WaitForSingleObject(turn, kSipTurnWaitMs);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            ::CloseHandle(turn);
            return false;
        }
        m_sipTurn = turn;
    }
    // A program outside the turn (a phone left by a test that was killed, another wine
    // prefix on this machine) may hold the port a while: asked again for a bounded time.
    constexpr DWORD kSipRetryMs = 100;
    constexpr DWORD kSipTakenWaitMs = 30000;
    const ULONGLONG deadline = ::GetTickCount64() + kSipTakenWaitMs;
    for (;;) {
        const std::string answer = Command("sip on");
        if (answer == "OK") return true;
        // Only "ERR taken" is worth another try; any other answer, including the empty one of a
        // broken connection, ends the attempt.
        if (answer != "ERR taken" || ::GetTickCount64() >= deadline) return false;
        ::Sleep(kSipRetryMs);
    }
}

bool CSimPhone::ReadLine(std::string& line) {
    for (;;) {
        // One recv may bring several lines or part of one. From "OK\nEN" the caller gets "OK", and
        // "EN" waits in m_pending for its remainder.
        const std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const int n = ::recv(m_control, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// The line must hold no newline, since the phone would see two commands and the second answer
// would be left for the next caller. An empty result means that no answer came, unlike an "ERR"
// from the phone.
std::string CSimPhone::Command(const std::string& line) {
    if (m_control == INVALID_SOCKET) return std::string();
    const std::string bytes = line + "\n";
    if (::send(m_control, bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size())) {
        return std::string();
    }
    std::string answer;
    return ReadLine(answer) ? answer : std::string();
}

std::vector<CSimRequest> CSimPhone::Log() {
    std::vector<CSimRequest> log;
    if (m_control == INVALID_SOCKET || ::send(m_control, "log\n", 4, 0) != 4) return log;
    std::string line;
    // Reads on to the "END " line so that nothing of the log is left for the next command. If the
    // connection fails midway, the requests gathered so far are returned.
    while (ReadLine(line) && line.compare(0, 4, "END ") != 0) {
        if (line.compare(0, 4, "REQ ") == 0) {
            CSimRequest request;
            request.arrivalMs = std::strtoull(Word(line, "t").c_str(), nullptr, 10);
            request.arrivalUs = std::strtoull(Word(line, "us").c_str(), nullptr, 10);
            const std::string source = Word(line, "src");
            request.sourceAddress = source.substr(0, source.find(':'));
            request.sourcePort = static_cast<std::uint32_t>(std::strtoul(source.substr(source.find(':') + 1).c_str(),
                                                                         nullptr, 10));
            request.unexpectedAuthorization = Word(line, "unexpected_auth") == "1";
            request.head = FromHex(Word(line, "head"));
            request.body = FromHex(Word(line, "body"));
            log.push_back(request);
        } else if (line.compare(0, 6, "FIELD ") == 0 && !log.empty()) {
            // A field belongs to the request read last. "FIELD 61 31" becomes a = 1, and a missing
            // second word leaves the value empty.
            std::istringstream words(line.substr(6));
            std::string name;
            std::string value;
            words >> name >> value;
            log.back().form.emplace_back(FromHex(name), FromHex(value));
        }
    }
    return log;
}

// May return more requests than asked for, or fewer once the time is up, so callers check the
// size. Each round fetches the whole log anew.
std::vector<CSimRequest> CSimPhone::WaitForRequests(std::size_t count, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    std::vector<CSimRequest> log = Log();
    while (log.size() < count && ::GetTickCount64() < deadline) {
        ::Sleep(10);
        log = Log();
    }
    return log;
}

// For commands that answer with a list closed by "END ". An "ERR " line also ends the reading and
// is not returned, so a refusal looks like an empty list.
std::vector<std::string> CSimPhone::Lines(const std::string& line) {
    std::vector<std::string> lines;
    const std::string bytes = line + "\n";
    if (m_control == INVALID_SOCKET ||
        ::send(m_control, bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size())) {
        return lines;
    }
    std::string answer;
    while (ReadLine(answer) && answer.compare(0, 4, "END ") != 0 && answer.compare(0, 4, "ERR ") != 0) {
        lines.push_back(answer);
    }
    return lines;
}

std::string CSimPhone::ProgramPath() { return SimPhonePath(); }
