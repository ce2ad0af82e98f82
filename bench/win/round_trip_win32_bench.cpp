// Round trip of a message between two threads, in one run:
//   bare       PostThreadMessage from a plain thread to another that posts a reply back
//   framework  a REQUEST (a new CVyMessage each time) from one CVyWinThread to another, which
//              confirms it back through the distributor; the sender releases the confirmation
// Prints the time of one round trip for both and their ratio (framework / bare). Under wine
// the wall time is mostly wine's own message latency, the same for both, so the run also
// measures the CPU time (user + kernel) the two threads of each pair spend: framework minus
// bare is the CPU time the framework adds to each round trip (a request and its
// confirmation, two messages). Wine counts thread CPU time in scheduler ticks (10 ms) and has
// no QueryThreadCycleTime, so the CPU times are taken per run (thousands of round trips) and
// the figure reported is that of all runs together, whose resolution is one tick over all
// round trips; the spread of the runs shows the noise.
#include <windows.h>
#include <process.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/lock_table.h"
#include "platform/handle.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

namespace {

constexpr UINT kBareMessage = WM_APP + 1;
constexpr UINT kBareStart = WM_APP + 3;
constexpr std::uint16_t kSenderId = 2600;
constexpr std::uint16_t kEchoId = 2601;

double NowUs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// CPU time (user + kernel) the thread has used so far, in microseconds.
double ThreadCpuUs(HANDLE thread) {
    FILETIME creation, exit, kernel, user;
    if (!::GetThreadTimes(thread, &creation, &exit, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 10.0;
}

// The wall time of a chunk of round trips and the CPU time both threads spent on it.
struct Chunk {
    double wallUsPerRoundTrip = 0;
    double cpuUs = 0;
};

// ---- bare threads

// Both bare threads live for the whole benchmark, as the framework's threads do.
struct BareThread {
    CVyHandle ready{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    CVyHandle thread;
    DWORD threadId = 0;

    // Starts the thread and returns once it owns its message queue.
    void Start(unsigned(__stdcall* main)(void*)) {
        thread = CVyHandle(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, main, this, 0, nullptr)));
        ::WaitForSingleObject(ready.Get(), INFINITE);
        threadId = ::GetThreadId(thread.Get());
    }
    void Stop() {
        ::PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        ::WaitForSingleObject(thread.Get(), 5000);
    }
};

void CreateQueueAndSignal(BareThread& self) {
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ::SetEvent(self.ready.Get());
}

unsigned __stdcall BareEchoMain(void* parameter) {
    CreateQueueAndSignal(*static_cast<BareThread*>(parameter));
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == kBareMessage) {
            // wParam carries the sender's thread id.
            ::PostThreadMessageA(static_cast<DWORD>(message.wParam), kBareMessage, 0, message.lParam);
        }
    }
    return 0;
}

// Microseconds per round trip, measured on the calling thread (which owns a queue).
double BareRoundTripHere(DWORD echoThread, int count) {
    const DWORD self = ::GetCurrentThreadId();
    MSG message;
    const double start = NowUs();
    for (int i = 0; i < count; ++i) {
        ::PostThreadMessageA(echoThread, kBareMessage, self, i);
        while (::GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != kBareMessage) {
        }
    }
    return (NowUs() - start) / count;
}

// Runs a chunk of round trips each time it is asked by kBareStart (the chunk's size in
// wParam) and signals done.
struct BareSender : BareThread {
    DWORD echoThread = 0;
    double microseconds = 0;
    CVyHandle done{::CreateEventA(nullptr, FALSE, FALSE, nullptr)};
};

unsigned __stdcall BareSenderMain(void* parameter) {
    auto* sender = static_cast<BareSender*>(parameter);
    CreateQueueAndSignal(*sender);
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == kBareStart) {
            sender->microseconds = BareRoundTripHere(sender->echoThread, static_cast<int>(message.wParam));
            ::SetEvent(sender->done.Get());
        }
    }
    return 0;
}

Chunk BareRoundTrip(BareSender& sender, HANDLE echoThread, int count) {
    const double cpuBefore = ThreadCpuUs(sender.thread.Get()) + ThreadCpuUs(echoThread);
    ::PostThreadMessageA(sender.threadId, kBareStart, static_cast<WPARAM>(count), 0);
    ::WaitForSingleObject(sender.done.Get(), INFINITE);
    return Chunk{sender.microseconds, ThreadCpuUs(sender.thread.Get()) + ThreadCpuUs(echoThread) - cpuBefore};
}

// ---- framework threads

// Confirms every request back to its sender.
class CEchoThread : public CVyWinThread {
public:
    CEchoThread(CVyMsgDistributor* distributor) : CVyWinThread(distributor, kEchoId, "ECHO", FALSE) {}

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override {
        return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
    }
    BOOL OnThreadMessageMap(UINT number, WPARAM wParam, LPARAM lParam) override {
        if (number != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }
};

// Sends a request, and the next one when the confirmation is back, until count are done.
class CSenderThread : public CVyWinThread {
public:
    CSenderThread(CVyMsgDistributor* distributor)
        : CVyWinThread(distributor, kSenderId, "SENDER", FALSE), m_done(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

    // Runs count round trips with the echo thread: the time per round trip and the CPU time
    // both threads spent.
    Chunk Run(int count, HANDLE echoThread) {
        m_left = count;
        const double cpuBefore = ThreadCpuUs(GetThreadHandle()) + ThreadCpuUs(echoThread);
        const double start = NowUs();
        PostThreadMessage(WM_APP + 2, 0, 0);  // the first request goes out from this thread
        ::WaitForSingleObject(m_done.Get(), INFINITE);
        const double wall = (NowUs() - start) / count;
        return Chunk{wall, ThreadCpuUs(GetThreadHandle()) + ThreadCpuUs(echoThread) - cpuBefore};
    }

protected:
    VyResult OnVyMsgConf(CVyMessage* message) override {
        CVyMessage::ReleaseMessage(message);
        if (--m_left > 0) {
            SendRequest();
        } else {
            ::SetEvent(m_done.Get());
        }
        return SetLastResult(K_VYRES_OK);
    }
    BOOL OnThreadMessageMap(UINT number, WPARAM wParam, LPARAM lParam) override {
        if (number == WM_APP + 2) {
            SendRequest();
            return TRUE;
        }
        if (number != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }

private:
    void SendRequest() {
        CVyMessage* request = nullptr;
        if (!CVyMessage::NewMessage(request)) {
            std::abort();
        }
        request->Init(K_VYMSG_KIND_REQUEST, nullptr, 0, 1, 5, 0);
        request->SetReferences(0, 1, 0);
        const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
        if (VyFailed(request->Post(kEchoId, kSenderId, GetDistributor(), sequence, true, false))) {
            std::abort();
        }
    }

    CVyHandle m_done;
    int m_left = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    BareThread bareEcho;
    bareEcho.Start(&BareEchoMain);
    BareSender bareSender;
    bareSender.echoThread = bareEcho.threadId;
    bareSender.Start(&BareSenderMain);

    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    distributor.Init(&lockTable);
    CEchoThread echo(&distributor);
    CSenderThread sender(&distributor);
    echo.CreateThread();
    sender.CreateThread();
    while (!distributor.IsRegistered(kEchoId) || !distributor.IsRegistered(kSenderId)) {
        ::Sleep(1);
    }

    BareRoundTrip(bareSender, bareEcho.thread.Get(), count / 10);  // warm-up
    sender.Run(count / 10, echo.GetThreadHandle());
    // Short alternating chunks, so that both see the same load of the machine; each run is the
    // sum of its chunks. The CPU times are those of a whole run: ticks are too coarse for a
    // chunk.
    constexpr int kChunks = 10;
    const int perChunk = count / kChunks;
    std::vector<double> bareUs, frameworkUs, ratios, addedCpu;
    double bareCpuTotal = 0, frameworkCpuTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        double bareSum = 0, frameworkSum = 0, bareCpuUs = 0, frameworkCpuUs = 0;
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            const Chunk bareChunk = BareRoundTrip(bareSender, bareEcho.thread.Get(), perChunk);
            const Chunk frameworkChunk = sender.Run(perChunk, echo.GetThreadHandle());
            bareSum += bareChunk.wallUsPerRoundTrip;
            frameworkSum += frameworkChunk.wallUsPerRoundTrip;
            bareCpuUs += bareChunk.cpuUs;
            frameworkCpuUs += frameworkChunk.cpuUs;
        }
        bareUs.push_back(bareSum / kChunks);
        frameworkUs.push_back(frameworkSum / kChunks);
        ratios.push_back(frameworkUs.back() / bareUs.back());
        addedCpu.push_back((frameworkCpuUs - bareCpuUs) / (static_cast<double>(perChunk) * kChunks));
        bareCpuTotal += bareCpuUs;
        frameworkCpuTotal += frameworkCpuUs;
    }
    const double allRoundTrips = static_cast<double>(perChunk) * kChunks * rounds;
    const double bareCpu = bareCpuTotal / allRoundTrips;
    const double frameworkCpu = frameworkCpuTotal / allRoundTrips;
    std::printf("round trips per run: %d, runs: %d\n", count, rounds);
    std::printf("bare PostThreadMessage round trip: median %8.2f us, best %8.2f us\n", Median(bareUs),
                *std::min_element(bareUs.begin(), bareUs.end()));
    std::printf("framework message round trip:      median %8.2f us, best %8.2f us\n", Median(frameworkUs),
                *std::min_element(frameworkUs.begin(), frameworkUs.end()));
    std::printf("ratio framework / bare:            median %8.3f, best %8.3f (goal <= 1.5)\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()));
    std::printf("CPU time of sender and echo thread per round trip (user + kernel), all runs:\n");
    std::printf("  bare                                    %8.2f us\n", bareCpu);
    std::printf("  framework                               %8.2f us\n", frameworkCpu);
    std::printf("  added by the framework                  %8.2f us per round trip, %.2f us per message\n",
                frameworkCpu - bareCpu, (frameworkCpu - bareCpu) / 2);
    std::printf("  added, single runs                      %8.2f to %.2f us per round trip\n",
                *std::min_element(addedCpu.begin(), addedCpu.end()),
                *std::max_element(addedCpu.begin(), addedCpu.end()));

    bareSender.Stop();
    bareEcho.Stop();
    sender.StopThread(5000);
    echo.StopThread(5000);
    return 0;
}
