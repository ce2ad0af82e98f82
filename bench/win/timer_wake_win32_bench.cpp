// What one periodic wake-up of an idle thread costs: the floor under the idle CPU of the
// provider, whose threads are message loops woken by thread timers. Run by hand
// (scripts/bench.sh win), never by ctest; figures go to standard output.
//   - a bare message loop (GetMessage and DispatchMessage) woken by a thread timer;
//   - the framework's message loop (CVyUIThread, idle passes included) woken the same way;
//   - a thread that only waits on an event with a time-out of the same period.
// Each runs kThreads threads with a kPeriodMs timer for kSeconds; the CPU time of those
// threads over the number of wake-ups gives the cost of one.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/win/process_figures_win32.h"
#include "platform/ui_thread.h"

namespace {

constexpr int kThreads = 4;
constexpr UINT kPeriodMs = 10;
constexpr DWORD kSeconds = 20;

double ThreadCpuSeconds(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!::GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The wake-ups each loop counted, and the CPU its threads spent, over the window.
struct CWakeFigures {
    long wakes = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

void Print(const char* what, const CWakeFigures& figures) {
    const double perWakeUs = figures.wakes > 0 ? figures.cpuSeconds / static_cast<double>(figures.wakes) * 1e6 : 0;
    const double rate = static_cast<double>(figures.wakes) / figures.wallSeconds;
    std::printf("%-46s %ld wake-ups (%.0f/s): %.1f us of CPU each; %.2f%% of a core per 100 wake-ups a second\n",
                what, figures.wakes, rate, perWakeUs, perWakeUs * 100 / 1e4);
    std::fflush(stdout);
}

// The bare loop: a thread timer and GetMessage, nothing else.
class CBareLoop {
public:
    CBareLoop() { m_thread = ::CreateThread(nullptr, 0, &CBareLoop::Entry, this, 0, &m_threadId); }
    HANDLE Handle() const { return m_thread; }
    long Wakes() const { return m_wakes; }
    void Stop() {
        while (!::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0)) ::Sleep(1);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }

private:
    static DWORD WINAPI Entry(void* self) {
        auto* loop = static_cast<CBareLoop*>(self);
        MSG message;
        ::PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, kPeriodMs, nullptr);
        while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_TIMER) ::InterlockedIncrement(&loop->m_wakes);
            ::DispatchMessageA(&message);
        }
        ::KillTimer(nullptr, timer);
        return 0;
    }
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    volatile long m_wakes = 0;
};

// The framework's loop: the same timer, with the idle passes of CVyUIThread.
class CFrameworkLoop : public CVyUIThread {
public:
    CFrameworkLoop() : CVyUIThread(FALSE) { CreateThread(); }
    HANDLE Handle() const { return GetThreadHandle(); }
    long Wakes() const { return m_wakes; }
    void Stop() {
        PostThreadMessage(WM_QUIT, 0, 0);
        ::WaitForSingleObject(GetThreadHandle(), INFINITE);
    }
    BOOL InitInstance() override {
        m_timer = ::SetTimer(nullptr, 0, kPeriodMs, nullptr);
        return TRUE;
    }
    BOOL OnIdle(LONG count) override {
        if (count == 0) ::InterlockedIncrement(&m_wakes);
        return FALSE;
    }
    int ExitInstance() override {
        ::KillTimer(nullptr, m_timer);
        return 0;
    }

private:
    UINT_PTR m_timer = 0;
    volatile long m_wakes = 0;
};

// The cheapest periodic wake: a wait on an event that times out.
class CEventWait {
public:
    CEventWait() {
        m_stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = ::CreateThread(nullptr, 0, &CEventWait::Entry, this, 0, nullptr);
    }
    HANDLE Handle() const { return m_thread; }
    long Wakes() const { return m_wakes; }
    void Stop() {
        ::SetEvent(m_stop);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_stop);
    }

private:
    static DWORD WINAPI Entry(void* self) {
        auto* wait = static_cast<CEventWait*>(self);
        while (::WaitForSingleObject(wait->m_stop, kPeriodMs) == WAIT_TIMEOUT) ::InterlockedIncrement(&wait->m_wakes);
        return 0;
    }
    HANDLE m_thread = nullptr;
    HANDLE m_stop = nullptr;
    volatile long m_wakes = 0;
};

// Starts kThreads of the kind, lets them settle for a second, measures kSeconds, stops them.
template <class TWaker>
CWakeFigures Measure() {
    std::vector<std::unique_ptr<TWaker>> wakers;
    for (int i = 0; i < kThreads; ++i) wakers.push_back(std::make_unique<TWaker>());
    ::Sleep(1000);
    std::vector<double> cpu;
    long wakes = 0;
    for (auto& waker : wakers) {
        cpu.push_back(ThreadCpuSeconds(waker->Handle()));
        wakes += waker->Wakes();
    }
    CWakeFigures figures;
    const double start = VyBenchNowUs();
    ::Sleep(kSeconds * 1000);
    figures.wallSeconds = (VyBenchNowUs() - start) / 1e6;
    for (std::size_t i = 0; i < wakers.size(); ++i) {
        figures.cpuSeconds += ThreadCpuSeconds(wakers[i]->Handle()) - cpu[i];
        figures.wakes += wakers[i]->Wakes();
    }
    figures.wakes -= wakes;
    for (auto& waker : wakers) waker->Stop();
    return figures;
}

}  // namespace

int main() {
    std::printf("%d threads, %u ms period, %lu s each\n", kThreads, kPeriodMs, static_cast<unsigned long>(kSeconds));
    Print("bare message loop, thread timer", Measure<CBareLoop>());
    Print("framework message loop (idle passes), timer", Measure<CFrameworkLoop>());
    Print("event wait with a time-out", Measure<CEventWait>());
    return 0;
}
