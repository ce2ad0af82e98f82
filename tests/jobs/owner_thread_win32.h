// The stand-in cores of job_fakes.h on framework threads of their own: registered under their
// ids with a real distributor, they receive through the Windows message queues. An owner of a
// job table steps its jobs on a 10 ms thread timer.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "job_fakes.h"
#include "threads/win_thread.h"

constexpr DWORD kThreadWaitMs = 15000;

class CCoreThread : public CVyWinThread {
public:
    // tick, when given, runs on the thread every 10 ms.
    CCoreThread(CVyMsgDistributor* distributor, std::uint16_t id, IReceiverCore& core,
                std::function<void()> tick = {})
        : CVyWinThread(distributor, id, ("CORE_" + std::to_string(id)).c_str(), FALSE),
          m_core(core),
          m_tick(std::move(tick)) {}
    ~CCoreThread() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kThreadWaitMs);
        }
    }
    // Starts the thread and waits until it runs (and so is registered).
    bool Start() {
        if (!CreateThread()) return false;
        for (DWORD waited = 0; waited < kThreadWaitMs && !m_running.load(); waited += 5) ::Sleep(5);
        return m_running.load();
    }

protected:
    BOOL VyInitInstance() override {
        if (m_tick) m_timer = ::SetTimer(nullptr, 0, 10, nullptr);
        m_running.store(true);
        return TRUE;
    }
    void VyExitInstance() override {
        if (m_timer != 0) ::KillTimer(nullptr, m_timer);
    }
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Hand(message); }
    VyResult OnVyMsgConf(CVyMessage* message) override { return Hand(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Hand(message); }
    VyResult OnVyMsgLog(CVyMessage* message) override { return Hand(message); }
    VyResult OnVyMsgSignal(CVyMessage* message) override { return Hand(message); }
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && m_tick) {
            m_tick();
            return TRUE;
        }
        if (message != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }

private:
    VyResult Hand(CVyMessage* message) {
        m_core.Receive(message);
        return SetLastResult(K_VYRES_OK);
    }

    IReceiverCore& m_core;
    std::function<void()> m_tick;
    UINT_PTR m_timer = 0;
    std::atomic<bool> m_running{false};
};

// Polls the condition until it holds or the time is over; its last answer.
template <typename Condition>
bool WaitUntilTrue(Condition condition, DWORD milliseconds = kThreadWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(5);
    }
    return true;
}
