// The base of every worker thread of the system: a thread with a message loop that registers
// under a 16-bit message id with the distributor while it runs, routes the framework messages
// it receives to one handler per kind, and stops by a kill message, an exit event and its exit
// code.
//
// Derived classes override the hooks (VyInitInstance, VyExitInstance, RunDoSomething) and the
// kind handlers, and never touch the message loop. A thread with a fixed id reaches
// OnThreadMessageEntry from its message map (OnThreadMessageMap for its id); a pool worker has
// id routing set instead. A handler that receives a message owns it: it releases it, keeps it
// or posts it on.
//
// Life: run state 0 created, 1 signalled before its start, 2 running (VyInitInstance
// succeeded), 3 quit posted, 4 exited. The thread is registered from InitInstance to
// ExitInstance; when its id is taken by another thread already, it runs unregistered and its
// end leaves the other thread's registration alone. ExitInstance also releases every
// framework message still queued for the thread, so records in messages that came too late
// do not leak; a kill request among them is confirmed to its sender instead.
//
// StopThread, SetSignal, IsSignalled, HasEnded and the waits may be called from any thread;
// everything else runs on the thread itself.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/event_win32.h"
#include "result/result_codes.h"
#include "foundation/timer.h"
#include "platform/ui_thread.h"

class CVyMessage;
class CVyMsgDistributor;
class CVyWinThreadPool;

enum teVyRunState : std::uint32_t {
    K_VYRUNSTATE_CREATED = 0,
    K_VYRUNSTATE_SIGNALLED = 1,
    K_VYRUNSTATE_RUNNING = 2,
    K_VYRUNSTATE_QUITTING = 3,
    K_VYRUNSTATE_EXITED = 4,
    K_VYRUNSTATE_PIPE_CLIENT = 5,  // used by the pipe client thread
};

// Id of the service program's log-to-file thread.
constexpr std::int16_t K_VYTHREAD_LOG_ID = 2180;

class CVyWinThread : public CVyUIThread {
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
    // Hooks of derived classes: start-up on the thread (FALSE ends it) and clean-up.
    virtual BOOL VyInitInstance();
    virtual void VyExitInstance();
    // Routes a framework message by kind (see the source for the table); returns the last
    // result. The message pointer is checked against the live messages before it is read.
    virtual VyResult OnThreadMessage(std::int32_t kind, CVyMessage* message);
    // Message-map entry: OnThreadMessage with the low 32 bits of wParam as kind and lParam as
    // the message.
    virtual void OnThreadMessageEntry(WPARAM wParam, LPARAM lParam);
    // Kind handlers. Defaults release the message and leave K_VYRES_NOTHANDLED.
    virtual VyResult OnVyMsgRequest(CVyMessage* message);
    virtual VyResult OnVyMsgConf(CVyMessage* message);
    virtual VyResult OnVyMsgInfo(CVyMessage* message);
    // Default: releases the message (if any) and, unless quitting already, posts WM_QUIT to
    // this thread (run state 3).
    virtual VyResult OnVyMsgInfoKillThread(CVyMessage* message);
    virtual VyResult OnVyMsgLog(CVyMessage* message);
    virtual VyResult OnVyMsgSignal(CVyMessage* message);
    // Not called by the framework (socket threads use them).
    virtual BOOL VyCanStart();
    virtual void VyStep();
    // Called on every idle pass; TRUE asks for another pass.
    virtual BOOL RunDoSomething();
    // Stores both; call before the thread starts.
    virtual void SetDistributor(CVyMsgDistributor* distributor, std::uint16_t messageId);

    // Replaces the name (null gives an empty one); before the start, since registration copies it.
    void SetName(const char* name);
    const std::string& GetName() const { return m_name; }
    std::uint16_t GetMessageId() const { return m_messageId; }
    CVyMsgDistributor* GetDistributor() const { return m_distributor; }
    VyResult GetLastResult() const { return m_lastResult.load(); }
    std::uint32_t GetRunState() const { return m_runState.load(); }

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

    HANDLE GetSignalEvent() const { return m_signalEvent.GetHandle(); }
    HANDLE GetExitEvent() const { return m_exitEvent.GetHandle(); }
    HANDLE GetThirdEvent() const { return m_thirdEvent.GetHandle(); }

    // The thread's framework sequence counter: incremented before each message it originates.
    std::int32_t GetSequenceCounter() const { return m_sequenceCounter.load(); }
    std::int32_t IncrementSequenceCounter() { return ++m_sequenceCounter; }

    BOOL IsIdRouting() const { return m_idRouting; }
    void SetIdRouting(BOOL idRouting) { m_idRouting = idRouting; }
    UINT_PTR GetTimerId() const { return m_timerId; }
    void SetTimerId(UINT_PTR timerId) { m_timerId = timerId; }
    std::uint32_t GetPoolIndex() const { return m_poolIndex; }
    void SetPoolIndex(std::uint32_t index) { m_poolIndex = index; }
    CVyWinThreadPool* GetOwningPool() const { return m_owningPool; }
    void SetOwningPool(CVyWinThreadPool* pool) { m_owningPool = pool; }
    std::int16_t GetLogThreadId() const { return m_logThreadId; }
    void SetLogThreadId(std::int16_t id) { m_logThreadId = id; }
    CVyTimerHandler& GetTimers() { return m_timers; }

    // Takes every thread message numbered id out of the calling thread's queue and releases
    // the live framework messages among them (messages that came too late own records). With
    // a distributor, a kill request among them is confirmed from id instead.
    static void ReleaseQueuedMessages(std::uint16_t id, CVyMsgDistributor* confirmKillsThrough = nullptr);

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* message) override;
    // The base's idle answer OR RunDoSomething.
    BOOL OnIdle(LONG count) override;

protected:
    VyResult SetLastResult(VyResult result) {
        m_lastResult.store(result);
        return result;
    }
    void SetRunState(std::uint32_t state) { m_runState.store(state); }
    // Default handling of a message kind the thread does not serve.
    VyResult ReleaseNotHandled(CVyMessage* message);
    // Posts a trace line under the method name to the log thread id with the thread's next
    // sequence number, when trace lines are on (threads/trace.h).
    void TraceLine(const char* method, const std::string& text);
    // The line "Thread[%p] >%s< WM[%04x] Id(%x)" of the start and the end of the thread.
    void TraceStartOrEnd(const char* method);

private:
    // Confirms a kept kill request to its sender.
    void ConfirmKeptKill();

    CVyMsgDistributor* m_distributor = nullptr;
    std::atomic<std::int32_t> m_sequenceCounter{0};
    std::atomic<VyResult> m_lastResult{K_VYRES_OK};
    CVyEvent m_signalEvent;
    CVyEvent m_exitEvent;
    std::uint16_t m_messageId = 0;
    std::string m_name;
    std::atomic<std::uint32_t> m_runState{K_VYRUNSTATE_CREATED};
    BOOL m_idRouting = FALSE;
    UINT_PTR m_timerId = 0;
    std::uint32_t m_poolIndex = 0;
    CVyMessage* m_keptKillRequest = nullptr;
    CVyEvent m_thirdEvent;
    CVyWinThreadPool* m_owningPool = nullptr;
    CVyTimerHandler m_timers;
    std::int16_t m_logThreadId = K_VYTHREAD_LOG_ID;
    // Whether InitInstance registered the id; only on the thread itself.
    bool m_registered = false;
};
