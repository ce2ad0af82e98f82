// Round trip of a message between two threads, in one run:
//   bare       PostThreadMessage from a plain thread to another that posts a reply back
//   framework  a REQUEST (a new CVyMessage each time) from one CVyWinThread to another, which
//              confirms it back through the distributor; the sender releases the confirmation
// Prints the time of one round trip for both and their ratio (framework / bare).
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

// ---- bare threads

struct BareEcho {
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD threadId = 0;
};

unsigned __stdcall BareEchoMain(void* parameter) {
    auto* echo = static_cast<BareEcho*>(parameter);
    MSG message;
    ::PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ::SetEvent(echo->ready);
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

struct BareRun {
    DWORD echoThread;
    int count;
    double microseconds;
};

unsigned __stdcall BareSenderMain(void* parameter) {
    auto* run = static_cast<BareRun*>(parameter);
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    run->microseconds = BareRoundTripHere(run->echoThread, run->count);
    return 0;
}

// The bare round trips from a plain thread of their own, like the framework's sender.
double BareRoundTrip(DWORD echoThread, int count) {
    BareRun run{echoThread, count, 0};
    CVyHandle sender(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &BareSenderMain, &run, 0, nullptr)));
    ::WaitForSingleObject(sender.Get(), INFINITE);
    return run.microseconds;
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

    // Runs count round trips; microseconds per round trip.
    double Run(int count) {
        m_left = count;
        const double start = NowUs();
        PostThreadMessage(WM_APP + 2, 0, 0);  // the first request goes out from this thread
        ::WaitForSingleObject(m_done.Get(), INFINITE);
        return (NowUs() - start) / count;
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

    BareEcho bare;
    CVyHandle bareThread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &BareEchoMain, &bare, 0, nullptr)));
    ::WaitForSingleObject(bare.ready, INFINITE);
    bare.threadId = ::GetThreadId(bareThread.Get());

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

    BareRoundTrip(bare.threadId, count / 10);  // warm-up
    sender.Run(count / 10);
    // Short alternating chunks, so that both see the same load of the machine; each run is the
    // sum of its chunks.
    constexpr int kChunks = 10;
    std::vector<double> bareUs, frameworkUs, ratios;
    for (int round = 0; round < rounds; ++round) {
        double bareSum = 0, frameworkSum = 0;
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            bareSum += BareRoundTrip(bare.threadId, count / kChunks);
            frameworkSum += sender.Run(count / kChunks);
        }
        bareUs.push_back(bareSum / kChunks);
        frameworkUs.push_back(frameworkSum / kChunks);
        ratios.push_back(frameworkUs.back() / bareUs.back());
    }
    std::printf("round trips per run: %d, runs: %d\n", count, rounds);
    std::printf("bare PostThreadMessage round trip: median %8.2f us, best %8.2f us\n", Median(bareUs),
                *std::min_element(bareUs.begin(), bareUs.end()));
    std::printf("framework message round trip:      median %8.2f us, best %8.2f us\n", Median(frameworkUs),
                *std::min_element(frameworkUs.begin(), frameworkUs.end()));
    std::printf("ratio framework / bare:            median %8.3f, best %8.3f (goal <= 1.5)\n", Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()));

    ::PostThreadMessageA(bare.threadId, WM_QUIT, 0, 0);
    ::WaitForSingleObject(bareThread.Get(), 5000);
    sender.StopThread(5000);
    echo.StopThread(5000);
    return 0;
}
