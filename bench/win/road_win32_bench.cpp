// The main road measured: the product's provider DLL in a TSPI host against simulated phones
// (the road tests' bed). Run by hand (scripts/bench.sh win), never by ctest; figures go to
// standard output.
//   - the phone's clock against the host's: the phone stamps each request's arrival on the
//     performance counter (microseconds) and on GetTickCount64; both are checked against a
//     bracket of this process's own stamps around plain HTTP requests sent to the phone;
//   - a TSPI request to the HTTP request the phone sees (lineMakeCall to the first request
//     of the dial, and to the dial post, whose index read before it is paced by the road);
//   - a phone's callback to its LINE_CALLSTATE at the host (the server's 200 ms gate
//     included);
//   - idle CPU with two phones over a minute, with callbacks and from the SIP trace;
//   - the host's memory along 100 calls, and its growth from call 20 to call 100.
#include <winsock2.h>
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/win/process_figures_win32.h"
#include "tests/tools/road/road_fixture_win32.h"

namespace {

// The median, 99th percentile and largest of the times in ms, against the goal (none when
// negative).
void Report(const char* what, std::vector<double> values, double goal) {
    if (values.empty()) {
        std::printf("%-40s no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double p50 = values[values.size() / 2];
    const double p90 = values[std::min(values.size() - 1, values.size() * 90 / 100)];
    const double p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    std::printf("%-40s n=%zu median %.2f  p90 %.2f  p99 %.2f  max %.2f ms", what, values.size(), p50, p90, p99,
                values.back());
    if (goal >= 0) std::printf("  (goal p99 <= %.0f ms: %s)", goal, p99 <= goal ? "met" : "missed");
    std::printf("\n    slowest:");
    for (std::size_t i = values.size() - std::min<std::size_t>(values.size(), 5); i < values.size(); ++i) {
        std::printf(" %.1f", values[i]);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Sends one plain GET to the phone's web port and reads the first bytes of the answer: false
// when the phone did not answer.
bool PlainGet(const CSimPhone& phone) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(phone.GetHttpPort()));
    to.sin_addr.s_addr = ::inet_addr(phone.GetAddress().c_str());
    bool answered = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) {
        const std::string request = "GET /clock-check HTTP/1.1\r\nHost: " + phone.GetAddress() +
                                    "\r\nConnection: close\r\n\r\n";
        char reply[256];
        answered = ::send(s, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size()) &&
                   ::recv(s, reply, sizeof(reply), 0) > 0;
    }
    ::closesocket(s);
    return answered;
}

// CPU time (kernel and user, seconds) of each thread of this process, by thread id.
std::map<DWORD, double> ThreadCpuSeconds() {
    std::map<DWORD, double> times;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return times;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId()) continue;
        HANDLE thread = ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        FILETIME created, exited, kernel, user;
        if (::GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
            const auto seconds = [](const FILETIME& t) {
                return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
            };
            times[entry.th32ThreadID] = seconds(kernel) + seconds(user);
        }
        ::CloseHandle(thread);
    }
    ::CloseHandle(snapshot);
    return times;
}

// Under wine each Windows thread is a task of the Linux process, readable below
// Z:\proc\<pid>\task: per task its CPU ticks (user + system, 100 a second) and its context
// switches. A thread woken by a timer switches a fixed few times per wake-up (each call into
// the wine server is one), so the switches a second tell the thread's wake-up rate and hence
// which timer drives it. Paths under Z:\proc are opened by the wine server, so "self" would
// be the server: the process is found by its program's name on its command line (run one
// benchmark program at a time). Empty where there is no such folder (on Windows).
struct CTaskFigures {
    long long ticks = 0;
    long long switches = 0;
};

std::string ReadWholeFile(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    ::CloseHandle(file);
    return text;
}

long long NumberAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + key.size());
}

// The Linux process of this program under wine: "Z:\proc\<pid>", or empty.
std::string LinuxProcessFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program(path);
    program = program.substr(program.find_last_of("\\/") + 1);
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA("Z:\\proc\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return std::string();
    std::string folder;
    do {
        const std::string pid = found.cFileName;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string candidate = "Z:\\proc\\" + pid;
        std::string line = ReadWholeFile(candidate + "\\cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(program) != std::string::npos && line.find("wineserver") == std::string::npos) folder = candidate;
    } while (folder.empty() && ::FindNextFileA(find, &found));
    ::FindClose(find);
    return folder;
}

std::map<std::string, CTaskFigures> TaskFigures() {
    std::map<std::string, CTaskFigures> tasks;
    static const std::string process = LinuxProcessFolder();
    if (process.empty()) return tasks;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((process + "\\task\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return tasks;
    do {
        const std::string tid = found.cFileName;
        if (tid.empty() || tid[0] < '0' || tid[0] > '9') continue;
        const std::string folder = process + "\\task\\" + tid + "\\";
        const std::string stat = ReadWholeFile(folder + "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // After the name: state, then 10 fields up to utime (14th field) and stime (15th).
        std::vector<long long> fields;
        const char* at = stat.c_str() + close + 2;
        while (*at != '\0' && fields.size() < 14) {
            while (*at == ' ') ++at;
            fields.push_back(std::atoll(at));
            while (*at != '\0' && *at != ' ') ++at;
        }
        if (fields.size() < 14) continue;
        const std::string status = ReadWholeFile(folder + "status");
        CTaskFigures figures;
        figures.ticks = fields[11] + fields[12];
        figures.switches = NumberAfter(status, "\nvoluntary_ctxt_switches:") + NumberAfter(status, "nonvoluntary_ctxt_switches:");
        tasks[tid] = figures;
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return tasks;
}

// A ring's time to OFFERING and a hang-up's time to IDLE, n calls.
class RoadBench : public CRoadFixture {
protected:
    void StartWithPhones(bool fromTrace, int count) {
        for (int i = 0; i < count; ++i) {
            CRoadPhone& phone = AddPhone("P" + std::to_string(i + 1), "127.0.0." + std::to_string(70 + i),
                                         {{"100", "Office"}});
            phone.actionUrls = !fromTrace;
            if (fromTrace) ASSERT_EQ(phone.sim->Command("trace on"), "OK");
        }
        ASSERT_TRUE(LoadProvider());
        Start();
        ASSERT_TRUE(WaitForLines(static_cast<std::size_t>(count)));
        for (auto& line : lines) Open(line.first);
        for (int i = 0; i < count; ++i) ASSERT_TRUE(WaitSetUp(*phones[static_cast<std::size_t>(i)], fromTrace));
    }
    // Whether the worker has set its phone up: in trace mode once its trace manager clears the
    // phone's trace; else once a callback reaches TAPI (a call rung and ended on the phone,
    // tried again while the worker still drops callbacks during its set-up).
    bool WaitSetUp(CRoadPhone& phone, bool fromTrace) {
        if (fromTrace) return WaitPhoneRequest(phone, "POST /trace.htm") >= 0;
        CRoadLine& line = lines[phone.name + ": Office"];
        const std::string remote = "sip:0300000@" + phone.sim->GetAddress();
        CRoadCall ready;
        for (int attempt = 0; attempt < 30 && ready.htCall == nullptr; ++attempt) {
            const std::size_t before = recorder.Count();
            if (!PhoneCallback(phone, "IncomingCall", "ready", remote)) return false;
            WaitNewCall(line, before, ready, 3000);
        }
        if (ready.htCall == nullptr || !PhoneCallback(phone, "DisConnectedCall", "ready", remote)) return false;
        const bool idle = WaitCallState(ready, LINECALLSTATE_IDLE);
        provider.closeCall(ready.hdCall);
        check.NoteCallClosed(ready.htCall, recorder.Count());
        return idle;
    }
    // One incoming call rung and hung up on the first phone, timed in ms from the phone's
    // callback (the command to the phone is sent) to the events as the host recorded them.
    // The server reports a call's states to the TSP core at most once every 200 ms: "over the
    // gate" is the time from when the gate opened for a report (the callback, or 200 ms after
    // the last report the host saw before the callback, whichever is later) to the report. As
    // report is taken where the host saw it, not where the server sent it, this is a lower
    // bound, short by that report's own way from the server to the host.
    struct CCallTimes {
        double toNewCall = 0, toOffering = 0, toIdle = 0;
        double newCallOverGate = 0, offeringOverGate = 0, idleOverGate = 0;
        bool disconnectedFirst = false;
    };
    // When the host recorded the first line event of the call after the order with the
    // message (and state, for LINE_CALLSTATE), 0 when none; and the last report of any call
    // the host recorded before the cause (the callback), which set the gate the first report
    // after the cause waits for.
    void StampsOf(const CRoadCall& call, DWORD message, DWORD state, std::size_t after, double cause, double& at,
                  double& previous) {
        at = previous = 0;
        for (const CVyCallbackSeen& s : recorder.Seen()) {
            if (s.kind != K_VYCALLBACK_LINEEVENT || (s.message != LINE_NEWCALL && s.message != LINE_CALLSTATE)) continue;
            if (s.atUs < cause) previous = s.atUs;
            const bool ours = s.message == LINE_NEWCALL ? s.newHtCall == call.htCall : s.htCall == call.htCall;
            if (at == 0 && s.order >= after && ours && s.message == message &&
                (message != LINE_CALLSTATE || s.param1 == state)) {
                at = s.atUs;
            }
        }
    }
    static double OverGate(double at, double cause, double previous) {
        return (at - std::max(cause, previous + 200000.0)) / 1000.0;
    }
    bool OneCall(int n, CCallTimes& times) {
        CRoadPhone& phone = *phones.front();
        CRoadLine& line = lines.begin()->second;
        const std::string id = "bench-" + std::to_string(n);
        const std::string remote = "sip:03012" + std::to_string(n) + "@" + phone.sim->GetAddress();
        const std::size_t before = recorder.Count();
        const double rung = VyBenchNowUs();
        const auto lost = [n](const char* what) {
            std::printf("call %d: %s did not come\n", n, what);
            return false;
        };
        if (!PhoneCallback(phone, "IncomingCall", id, remote)) return lost("the phone's IncomingCall");
        CRoadCall call;
        if (!WaitNewCall(line, before, call)) {
            PhoneCallback(phone, "DisConnectedCall", id, remote);
            return lost("LINE_NEWCALL");
        }
        // A call that never offered is still hung up and closed, then told as lost.
        const bool offered = WaitCallState(call, LINECALLSTATE_OFFERING) || lost("OFFERING");
        double at = 0, previous = 0;
        StampsOf(call, LINE_NEWCALL, 0, before, rung, at, previous);
        times.toNewCall = (at - rung) / 1000.0;
        times.newCallOverGate = OverGate(at, rung, previous);
        StampsOf(call, LINE_CALLSTATE, LINECALLSTATE_OFFERING, before, rung, at, previous);
        times.toOffering = (at - rung) / 1000.0;
        times.offeringOverGate = OverGate(at, rung, previous);
        const std::size_t beforeHangUp = recorder.Count();
        const double hung = VyBenchNowUs();
        if (!PhoneCallback(phone, "DisConnectedCall", id, remote)) return lost("the phone's DisConnectedCall");
        if (!WaitCallState(call, LINECALLSTATE_IDLE)) {
            provider.closeCall(call.hdCall);
            check.NoteCallClosed(call.htCall, recorder.Count());
            return lost("IDLE");
        }
        double disconnected = 0, unused = 0;
        StampsOf(call, LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED, beforeHangUp, hung, disconnected, unused);
        StampsOf(call, LINE_CALLSTATE, LINECALLSTATE_IDLE, beforeHangUp, hung, at, previous);
        times.disconnectedFirst = disconnected > 0;
        times.toIdle = (at - hung) / 1000.0;
        times.idleOverGate = OverGate(at, hung, previous);
        provider.closeCall(call.hdCall);
        check.NoteCallClosed(call.htCall, recorder.Count());
        return offered;
    }
};

}  // namespace

TEST_F(RoadBench, ThePhonesClockAgainstTheHosts) {
    StartWithPhones(false, 1);
    CRoadPhone& phone = *phones.front();
    // Each request is sent after one stamp of this process and answered before the next: the
    // phone's stamp of its arrival must lie between them when the clocks are one.
    int inside = 0, rounds = 0;
    double widest = 0, tickBehind = 1e18, tickAhead = -1e18;
    for (int n = 0; n < 50; ++n) {
        const std::size_t logged = phone.sim->Log().size();
        const double before = VyBenchNowUs();
        const bool answered = PlainGet(*phone.sim);
        const double after = VyBenchNowUs();
        const int seen = WaitPhoneRequest(phone, "/clock-check", logged, 5000);
        if (!answered || seen < 0) continue;
        const CSimRequest request = phone.sim->Log()[static_cast<std::size_t>(seen)];
        ++rounds;
        const double at = static_cast<double>(request.arrivalUs);
        if (before <= at && at <= after) ++inside;
        widest = std::max(widest, after - before);
        // GetTickCount64 against the counter at the same moment, in the phone's process.
        const double tick = static_cast<double>(request.arrivalMs) * 1000.0 - at;
        tickBehind = std::min(tickBehind, tick);
        tickAhead = std::max(tickAhead, tick);
    }
    std::printf("clock check: %d of %d arrivals stamped by the phone (performance counter) lie within this "
                "process's bracket (widest %.2f ms): %s\n",
                inside, rounds, widest / 1000.0, rounds > 0 && inside == rounds ? "comparable" : "NOT comparable");
    std::printf("clock check: the phone's GetTickCount64 against its counter: %+.1f ms to %+.1f ms\n",
                tickBehind / 1000.0, tickAhead / 1000.0);
    // The steps of GetTickCount64 in this process: its resolution.
    std::map<ULONGLONG, int> steps;
    ULONGLONG last = ::GetTickCount64();
    const double until = VyBenchNowUs() + 2e6;
    while (VyBenchNowUs() < until) {
        const ULONGLONG now = ::GetTickCount64();
        if (now != last) ++steps[now - last];
        last = now;
    }
    std::string stepText;
    for (const auto& step : steps) stepText += " " + std::to_string(step.first) + " ms x" + std::to_string(step.second);
    std::printf("clock check: GetTickCount64's steps over 2 s:%s\n", stepText.c_str());
}

TEST_F(RoadBench, TspiRequestToTheHttpRequestThePhoneSees) {
    StartWithPhones(false, 1);
    CRoadPhone& phone = *phones.front();
    CRoadLine& line = lines.begin()->second;
    std::vector<double> toFirst, toPost;
    std::map<std::string, int> firstRequests;
    int failed = 0;
    for (int n = 0; n < 50 && failed < 3; ++n) {
        const std::size_t logged = phone.sim->Log().size();
        HDRVCALL hdCall = nullptr;
        const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x7000 + n);
        check.NoteMadeCall(htCall);
        const DRV_REQUESTID id = NextRequest();
        const double asked = VyBenchNowUs();
        const LONG answer = provider.makeCall(id, line.hdLine, htCall, &hdCall, L"0301234", 0, nullptr);
        // A make call the road refuses never reaches the phone: no figure then.
        const LONG result = Async(id, answer);
        const int post = result == 0 ? WaitPhoneRequest(phone, "POST /index.htm", logged, 15000) : -1;
        if (post < 0) {
            ++failed;
            std::printf("make call %d: answer 0x%lx, completion 0x%lx, %s\n", n, static_cast<unsigned long>(answer),
                        static_cast<unsigned long>(result), result == 0 ? "no dial post at the phone" : "refused");
        }
        if (post >= 0) {
            const std::vector<CSimRequest> log = phone.sim->Log();
            // The first request after the TSPI request (the dial's index read when the post
            // needs the page's hidden tags), then the post itself.
            for (std::size_t i = logged; i <= static_cast<std::size_t>(post); ++i) {
                if (static_cast<double>(log[i].arrivalUs) < asked) continue;
                toFirst.push_back((static_cast<double>(log[i].arrivalUs) - asked) / 1000.0);
                ++firstRequests[log[i].head.substr(0, log[i].head.find_first_of("?\r\n"))];
                break;
            }
            toPost.push_back((static_cast<double>(log[static_cast<std::size_t>(post)].arrivalUs) - asked) / 1000.0);
        }
        if (hdCall != nullptr) {
            const DRV_REQUESTID drop = NextRequest();
            Async(drop, provider.drop(drop, hdCall, nullptr, 0));
            // The next make call finds the worker done with this one: no queue wait in its time.
            CRoadCall call;
            call.htCall = htCall;
            call.hdCall = hdCall;
            WaitCallState(call, LINECALLSTATE_IDLE);
            provider.closeCall(hdCall);
            check.NoteCallClosed(htCall, recorder.Count());
        }
        ::Sleep(500);
    }
    if (failed > 0) std::printf("%d make calls did not reach the phone's dial post\n", failed);
    for (const auto& first : firstRequests) std::printf("first request after lineMakeCall: %s (%d)\n", first.first.c_str(), first.second);
    Report("lineMakeCall to the phone's first request", toFirst, 5);
    // The post comes after the index read the road paces before it: no goal of its own.
    Report("lineMakeCall to the phone's dial post", toPost, -1);
}

TEST_F(RoadBench, CallbackToLineCallState) {
    StartWithPhones(false, 1);
    std::vector<double> newCall, offering, idle, newCallOver, offeringOver, idleOver;
    int disconnectedFirst = 0;
    ::Sleep(300);
    int lostCalls = 0;
    for (int n = 0; n < 100; ++n) {
        CCallTimes times;
        // A lost call is told and counted, not timed; the load goes on.
        if (!OneCall(n, times)) {
            ++lostCalls;
            ::Sleep(300);
            continue;
        }
        newCall.push_back(times.toNewCall);
        newCallOver.push_back(times.newCallOverGate);
        offering.push_back(times.toOffering);
        idle.push_back(times.toIdle);
        offeringOver.push_back(times.offeringOverGate);
        idleOver.push_back(times.idleOverGate);
        disconnectedFirst += times.disconnectedFirst ? 1 : 0;
        // The next call rings with the gate open again.
        ::Sleep(300);
    }
    // LINE_NEWCALL is the call's first report: its gate is open (the last call ended long
    // enough before). OFFERING is the next report of the same call, so it waits one gate.
    Report("IncomingCall callback to LINE_NEWCALL", newCall, 5);
    Report("IncomingCall callback to OFFERING", offering, 205);
    Report("DisConnectedCall callback to IDLE", idle, 205);
    Report("LINE_NEWCALL after its gate opened", newCallOver, 5);
    Report("OFFERING after its gate opened", offeringOver, 5);
    Report("IDLE after its gate opened", idleOver, 5);
    std::printf("DISCONNECTED reported before IDLE in %d of %zu calls; calls lost: %d of 100\n", disconnectedFirst,
                idle.size(), lostCalls);
}

class RoadIdleBench : public RoadBench, public ::testing::WithParamInterface<bool> {};

TEST_P(RoadIdleBench, IdleCpuWithTwoPhonesOverAMinute) {
    StartWithPhones(GetParam(), 2);
    // Set-up done: the phones' pages are read; what follows is the provider at rest.
    ::Sleep(10000);
    std::printf("idle window: the next 60 s are measured\n");
    std::fflush(stdout);
    std::size_t requestsBefore = 0;
    for (const auto& phone : phones) requestsBefore += phone->sim->Log().size();
    const std::map<std::string, CTaskFigures> tasksBefore = TaskFigures();
    const std::map<DWORD, double> threadsBefore = ThreadCpuSeconds();
    const double cpu = VyBenchCpuSeconds();
    const double start = VyBenchNowUs();
    ::Sleep(60000);
    const double wall = (VyBenchNowUs() - start) / 1e6;
    const double share = (VyBenchCpuSeconds() - cpu) / wall * 100.0;
    const std::map<std::string, CTaskFigures> tasksAfter = TaskFigures();
    std::size_t requestsAfter = 0;
    for (const auto& phone : phones) requestsAfter += phone->sim->Log().size();
    // Which threads spend it: the busiest first.
    std::vector<std::pair<double, DWORD>> busiest;
    for (const auto& thread : ThreadCpuSeconds()) {
        const auto before = threadsBefore.find(thread.first);
        const double spent = thread.second - (before == threadsBefore.end() ? 0 : before->second);
        if (spent > 0) busiest.emplace_back(spent / wall * 100.0, thread.first);
    }
    std::sort(busiest.rbegin(), busiest.rend());
    std::string byThread;
    for (const auto& thread : busiest) {
        char figure[48];
        std::snprintf(figure, sizeof(figure), " %lu:%.2f%%", static_cast<unsigned long>(thread.second), thread.first);
        byThread += figure;
    }
    std::printf("idle CPU by thread (id:share of a core):%s\n", byThread.c_str());
    // The threads that lived through the window, and what the others (started or ended in
    // it: connections of page reads, for one) spent.
    double lasting = 0;
    for (const auto& thread : busiest) lasting += thread.first;
    std::printf("idle CPU of threads that came or went within the window: %.2f%% of a core\n",
                std::max(0.0, share - lasting));
    // The demanded work at rest: the trace polls (and any other page read) the phones saw.
    std::printf("HTTP requests the phones saw in the window: %.2f a second\n",
                static_cast<double>(requestsAfter - requestsBefore) / wall);
    // The same threads seen from the Linux side: switches a second tell the wake-up rate.
    std::vector<std::pair<double, std::string>> byTask;
    for (const auto& task : tasksAfter) {
        const auto before = tasksBefore.find(task.first);
        if (before == tasksBefore.end()) continue;
        const double switches = static_cast<double>(task.second.switches - before->second.switches) / wall;
        const double ticks = static_cast<double>(task.second.ticks - before->second.ticks) / wall;
        if (switches < 0.5 && ticks <= 0) continue;
        char figure[96];
        std::snprintf(figure, sizeof(figure), "  task %s: %.2f%% of a core, %.1f switches/s\n", task.first.c_str(), ticks,
                      switches);
        byTask.emplace_back(switches, figure);
    }
    std::sort(byTask.rbegin(), byTask.rend());
    if (!byTask.empty()) std::printf("idle threads as Linux tasks (busiest wake-up rate first):\n");
    for (const auto& task : byTask) std::printf("%s", task.second.c_str());
    std::printf("idle CPU with two phones (%s): %.2f%% of a core (goal < 0.5%%: %s)\n",
                GetParam() ? "SIP trace" : "callbacks", share, share < 0.5 ? "met" : "missed");
}

INSTANTIATE_TEST_SUITE_P(Modes, RoadIdleBench, ::testing::Values(false, true));

TEST_F(RoadBench, MemoryAfterAHundredCalls) {
    const double base = VyBenchWorkingSetMb();
    StartWithPhones(false, 2);
    const double started = VyBenchWorkingSetMb();
    double at20 = 0;
    int lostCalls = 0;
    std::string along;
    for (int n = 0; n < 100; ++n) {
        CCallTimes times;
        // A lost call is told and counted; the load goes on.
        if (!OneCall(n, times)) ++lostCalls;
        if (n == 19) at20 = VyBenchWorkingSetMb();
        if (n % 10 == 9) {
            char figure[32];
            std::snprintf(figure, sizeof(figure), " %d:%.1f", n + 1, VyBenchWorkingSetMb());
            along += figure;
        }
    }
    const double at100 = VyBenchWorkingSetMb();
    std::printf("calls lost: %d of 100\n", lostCalls);
    std::printf("working set with the provider and two phones before the first call: %.1f MB; along the calls "
                "(call:MB):%s\n",
                started, along.c_str());
    std::printf("working set: %.1f MB before the load, %.1f MB after 20 calls, %.1f MB after 100 calls\n", base, at20,
                at100);
    std::printf("the provider's part after 100 calls: %.1f MB (goal < 20 MB: %s); growth from call 20 to 100: "
                "%.1f MB\n",
                at100 - base, at100 - base < 20 ? "met" : "missed", at100 - at20);
}
