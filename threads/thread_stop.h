// How an owner stops a framework thread it owns and lets its object go without pulling it
// from under a thread that still runs.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <memory>

#include "threads/win_thread.h"

// Asks the thread to stop (StopThread with waitMs) and waits for the operating-system thread to
// end, waitMs in all. TRUE when it has ended or never ran; FALSE when it still runs (also when
// called on the thread itself, which cannot wait for its own end). For a pool, waitMs is at
// least CVyWinThreadPool::GetStopWaitMs(), since the pool may take its kill deadline.
bool VyStopThreadAndWaitEnd(CVyWinThread& thread, DWORD waitMs);

// The trace line of an owner that lets a still running thread go without deleting it.
void VyTraceThreadLeftRunning(CVyWinThread& thread, const char* method);

// Stops an owned thread (VyStopThreadAndWaitEnd) and deletes it once it has ended: TRUE. A
// thread that still runs is not deleted, since its object is what it runs on: the owner lets go
// of it (the object stays allocated, and a trace line names it) and FALSE comes back.
template <typename Thread>
bool VyStopAndDeleteThread(std::unique_ptr<Thread>& thread, DWORD waitMs) {
    if (!thread) return true;
    if (VyStopThreadAndWaitEnd(*thread, waitMs)) {
        thread.reset();
        return true;
    }
    VyTraceThreadLeftRunning(*thread, "VyStopAndDeleteThread()");
    thread.release();
    return false;
}
