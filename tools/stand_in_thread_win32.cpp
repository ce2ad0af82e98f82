/*
 * Runs a framework thread beside a test: Start polls the run state until the thread is up, Change
 * and WaitFor work together through one mutex and condition variable, and the destructor asks a
 * running thread to quit and waits for it for a bounded time.
 */
#include "tools/stand_in_thread_win32.h"

CVyStandInThread::~CVyStandInThread() {
    if (GetThreadHandle() != nullptr && !HasEnded()) {
        PostQuit(0);
        ::WaitForSingleObject(GetThreadHandle(), K_WAIT_MS);
    }
}

bool CVyStandInThread::Start() {
    if (!CreateThread()) {
        return false;
    }
    const ULONGLONG deadline = ::GetTickCount64() + K_WAIT_MS;
    while (GetRunState() < K_VYRUNSTATE_RUNNING) {
        if (::GetTickCount64() >= deadline) {
            return false;
        }
        ::Sleep(2);
    }
    // The loop also ends on a state beyond running, which counts as a failed start.
    return GetRunState() == K_VYRUNSTATE_RUNNING;
}

void CVyStandInThread::Change(const std::function<void()>& change) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
    }
    m_changed.notify_all();
}

bool CVyStandInThread::WaitFor(const std::function<bool()>& condition, DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), condition);
}

BOOL CVyStandInThread::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteOwnId(message, wParam, lParam);
}
