// The base of the stand-ins that run as framework threads beside the tests (the provider
// server thread, the TSP manager): a thread registered under a fixed id that routes its own
// id to the kind handlers, starts with a ready handshake, keeps what it saw under a lock and
// lets a test wait for it.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "threads/win_thread.h"

class CVyStandInThread : public CVyWinThread {
public:
    // Generous: a wait only takes this long when something is wrong.
    static constexpr DWORD K_WAIT_MS = 15000;

    CVyStandInThread(CVyMsgDistributor* distributor, std::uint16_t messageId, const char* name)
        : CVyWinThread(distributor, messageId, name, FALSE) {}
    // Ends the thread if it still runs.
    ~CVyStandInThread() override;

    // Starts the thread and returns once it runs under its id: TRUE; FALSE when it could not
    // start.
    bool Start();

protected:
    // Changes what the stand-in keeps under its lock and wakes the waiters.
    void Change(const std::function<void()>& change);
    // Waits until condition holds (looked at under the lock), at most milliseconds: its last
    // answer.
    bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds);
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The next sequence number of the stand-in's own messages.
    std::uint32_t NextSequence() { return static_cast<std::uint32_t>(IncrementSequenceCounter()); }

    std::mutex m_mutex;

private:
    std::condition_variable m_changed;
};
