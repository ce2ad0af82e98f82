// The base of every worker thread of the system: a thread with a message loop that registers
// under a 16-bit message id with the distributor while it runs, routes the framework messages
// it receives to one handler per kind, and stops by a kill message, an exit event and its exit
// code.
//
// Derived classes override the hooks (VyInitInstance, VyExitInstance, RunDoSomething) and the
// kind handlers, and never touch the message loop. The routing and its defaults are those of
// threads/msg_thread_base.h; a thread also routes SIGNALs (OnVyMsgSignal) and leaves a
// message that fails the validity test alone. A thread with a fixed id reaches
// OnThreadMessageEntry from its message map (OnThreadMessageMap calling RouteOwnId); a pool
// worker has id routing set instead.
//
// Life: run state 0 created, 1 signalled before its start, 2 running (VyInitInstance
// succeeded), 3 quit posted, 4 exited. The thread is registered from InitInstance to
// ExitInstance; when its id is taken by another thread already, it runs unregistered: its
// end leaves the other thread's registration alone, and StopThread reaches it directly, never
// the thread that holds the id. ExitInstance also releases every
// framework message still queued for the thread, so records in messages that came too late
// do not leak; a kill request among them is confirmed to its sender instead.
//
// StopThread, SetSignal, IsSignalled, HasEnded and the waits may be called from any thread;
// everything else runs on the thread itself.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/event_win32.h"
#include "result/result_codes.h"
#include "foundation/timer.h"
#include "threads/msg_thread_base.h"
#include "threads/thread_ids.h"

class CVyMessage;
class CVyMsgDistributor;
class CVyWinThreadPool;

class CVyWinThread : public CVyMsgThreadBase {
public:
    // No distributor, id 0, empty name.
    explicit CVyWinThread(BOOL autoDelete);
    // name null gives an empty name.
    CVyWinThread(CVyMsgDistributor* distributor, std::uint16_t messageId, const char* name, BOOL autoDelete);
    // Releases a kept kill request; the events close themselves.
    ~CVyWinThread() override;

    // Asks the thread to stop with an INFO kill message posted to its own id; with a time,
    // waits for the exit event. 0 when posted (and, with a time, ended), also when the exit
    // event is set already (nothing is posted); K_VYRES_STOPREFUSED in run state 3 or 4
    // without the exit event; K_VYRES_POINTER without a distributor; K_VYRES_NOMEMORY;
    // the post's failure; K_VYRES_STOPTIMEOUT when the exit event did not come in time.
    virtual VyResult StopThread(DWORD milliseconds);
    // Default: releases the message and leaves K_VYRES_NOTHANDLED.
    virtual VyResult OnVyMsgSignal(CVyMessage* message);
    // Stores both; call before the thread starts.
    virtual void SetDistributor(CVyMsgDistributor* distributor, std::uint16_t messageId);
    CVyMsgDistributor* GetDistributor() const { return RoutingDistributor(); }

    // Sets the signal event; a thread in run state 0 goes to 1.
    void SetSignal();
    // TRUE when the signal event is set within the time (0: no wait).
    BOOL IsSignalled(DWORD milliseconds);
    // Ends this thread's message loop with the exit code: WM_QUIT into this thread's queue,
    // whichever thread calls it. FALSE when the thread does not run.
    BOOL PostQuit(int exitCode);
    // TRUE when the exit code can be read and is not STILL_ACTIVE.
    BOOL HasEnded() const;
    // Up to tries reads of the exit code (at least one), sleeping between them; TRUE once the
    // thread has ended, FALSE after the last try or when the code cannot be read.
    BOOL WaitEnded(int tries, DWORD milliseconds) const;
    // TRUE when the exit event comes within the time and the thread has ended (its end may
    // take the rest of the time).
    BOOL WaitExit(DWORD milliseconds);
    // Up to count passes (at least one) of WaitExit-like waits; 10 ms between passes when the
    // event is set but the thread has not quite ended.
    BOOL WaitExitRetry(int count, DWORD milliseconds);

    HANDLE GetThirdEvent() const { return m_thirdEvent.GetHandle(); }

    std::uint32_t GetPoolIndex() const { return m_poolIndex; }
    void SetPoolIndex(std::uint32_t index) { m_poolIndex = index; }
    CVyWinThreadPool* GetOwningPool() const { return m_owningPool; }
    void SetOwningPool(CVyWinThreadPool* pool) { m_owningPool = pool; }
    std::uint16_t GetLogThreadId() const { return m_logThreadId; }
    void SetLogThreadId(std::uint16_t id) { m_logThreadId = id; }
    CVyTimerHandler& GetTimers() { return m_timers; }

    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    // Posts a trace line under the method name to the log thread id with the thread's next
    // sequence number, when trace lines are on (threads/trace.h).
    void TraceLine(const char* method, const std::string& text);
    // The line "Thread[%p] >%s< WM[%04x] Id(%x)" of the start and the end of the thread.
    void TraceStartOrEnd(const char* method);
    // Keeps a copy of the request for the one confirmation at exit, then OnVyMsgInfoKillThread.
    VyResult OnKillRequest(CVyMessage* message) override;
    // OnVyMsgSignal.
    VyResult RouteSignal(CVyMessage* message) override;
    // Only messages that pass the validity test are routed.
    bool IsRoutable(const CVyMessage& message) const override;

private:
    // Confirms a kept kill request to its sender.
    void ConfirmKeptKill();

    std::uint32_t m_poolIndex = 0;
    CVyMessage* m_keptKillRequest = nullptr;
    CVyEvent m_thirdEvent;
    CVyWinThreadPool* m_owningPool = nullptr;
    CVyTimerHandler m_timers;
    std::uint16_t m_logThreadId = K_VYTHREAD_LOG_ID;
};
