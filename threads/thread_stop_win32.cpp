/*
 * Stops a framework thread within one shared time budget and reports whether its operating-system
 * thread has really ended, so that the owner knows if the object may be deleted.
 */
#include "threads/thread_stop.h"

#include "threads/trace.h"

bool VyStopThreadAndWaitEnd(CVyWinThread& thread, DWORD waitMs) {
    if (thread.GetThreadHandle() == nullptr || thread.HasEnded()) return true;
    if (::GetCurrentThreadId() == thread.GetThreadId()) return false;
    const ULONGLONG started = ::GetTickCount64();
    // Refused when it quits already: then only the wait below is left.
    thread.StopThread(waitMs);
    const ULONGLONG spent = ::GetTickCount64() - started;
    // With waitMs 5000 and 1200 ms spent in StopThread, 3800 ms are left; once the budget is used
    // up, 0 avoids an unsigned wrap.
    const DWORD rest = spent < waitMs ? static_cast<DWORD>(waitMs - spent) : 0;
    ::WaitForSingleObject(thread.GetThreadHandle(), rest);
    // The exit code decides, not the result of the wait.
    return thread.HasEnded() != FALSE;
}

void VyTraceThreadLeftRunning(CVyWinThread& thread, const char* method) {
    if (thread.GetDistributor() == nullptr || !VyTraceWanted(thread.GetLogThreadId())) return;
    VyPostTraceLine(thread.GetDistributor(), thread.GetMessageId(), thread.GetLogThreadId(),
                    static_cast<std::uint32_t>(thread.IncrementSequenceCounter()), method,
                    VyTraceFormat("Left running >%s< [%p]: its object stays", thread.GetName().c_str(),
                                  static_cast<void*>(&thread)));
}
