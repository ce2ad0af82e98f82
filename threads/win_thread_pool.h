// A framework thread that owns a set of worker threads of one kind: it hands each worker a
// message id from a fixed range (base, base + step, ...), keeps the workers by thread name,
// deletes workers that have ended on its idle passes, and on a kill request stops every
// worker and quits itself once they have ended or a deadline has passed.
//
// Ownership: the pool owns its workers and deletes them; a worker that joins has its
// auto-delete flag cleared, so it never deletes itself under the pool. A worker object is
// deleted only once its thread has ended (or never ran): at the kill deadline, or in the
// destructor, a worker still running is told to quit directly and given a short time; if it
// still runs, its object is left alive (a leak reported in the trace) rather than deleted
// under a running thread.
//
// Locking: the two maps (workers by name, id slots) are guarded by a re-entrant lock of the
// pool, so owners on other threads may add, find and walk workers while the pool reaps on
// its own thread. A worker pointer handed out stays valid until the worker leaves the pool;
// only the pool's own thread (and the owner after the pool ended) makes workers leave. A
// caller on another thread that uses a worker it found holds LockWorkers() from the look-up
// to its last use, so the worker cannot leave meanwhile.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/timer.h"
#include "threads/win_thread.h"

// A walk position over the pool's workers: the name of the next worker. Removing workers
// during a walk is safe; the walk goes on with the next name in order.
struct CVyPoolPosition {
    std::string nextName;
    bool atEnd = true;
    bool IsEnd() const { return atEnd; }
};

class CVyWinThreadPool : public CVyWinThread {
public:
    static constexpr std::uint32_t K_DEFAULT_MAXIMUM = 20;
    static constexpr std::uint32_t K_DEFAULT_TIMER_PERIOD_MS = 100;
    static constexpr std::uint32_t K_DEFAULT_KILL_TIMEOUT_MS = 10000;
    // Lowest id a pool range may start at: the ids below belong to fixed threads.
    static constexpr std::uint32_t K_LOWEST_BASE_ID = 1024;
    // How long the destructor gives a still running worker to end after a direct quit.
    static constexpr DWORD K_LAST_QUIT_WAIT_MS = 1000;

    // No distributor, id 0, maximum 20, base 0, step 1, kill time-out 10000 ms.
    explicit CVyWinThreadPool(BOOL autoDelete);
    // killTimeoutMs 0 gives 10000; the last id starts equal to the base id.
    CVyWinThreadPool(CVyMsgDistributor* distributor, std::uint16_t messageId, std::uint32_t maximum,
                     const char* name, std::uint32_t baseId, std::int32_t step, std::uint32_t killTimeoutMs,
                     BOOL autoDelete);
    // Stops the pool's own thread first (StopAndWaitForEnd) and, should it still run, waits for
    // its end: nothing the pool thread uses is freed under it. Then deletes every worker whose
    // thread has ended or never ran (see the header comment). A derived pool calls
    // StopAndWaitForEnd in its own destructor, before its own part goes.
    ~CVyWinThreadPool() override;

    // Sets the same members as the full constructor on a constructed pool and clears the
    // killing flag: 0. Before the pool starts.
    VyResult Configure(CVyMsgDistributor* distributor, std::uint16_t messageId, std::uint32_t maximum,
                       std::uint32_t baseId, std::int32_t step, std::uint32_t killTimeoutMs, BOOL autoDelete);

    // One free slot per id of the range: 0. K_VYRES_FAIL when the slots exist already or the
    // base id is below 1024. Ids beyond the 16-bit message ids get no slot.
    VyResult MakeIdSlots();
    // TRUE and a free id (the lowest one), else FALSE.
    BOOL FindFreeSlot(std::uint32_t& id);
    // Takes a free id for the worker: 0 and the id; K_VYRES_POINTER for null, K_VYRES_FAIL
    // when no id is free.
    VyResult AssignSlot(CVyWinThread* worker, std::uint32_t& id);
    // Frees the id again; K_VYRES_FAIL when it is not one of the pool's.
    VyResult FreeSlot(std::uint32_t id);

    // Files a worker (before its thread starts) under its thread name with a new id, the
    // pool's distributor, id routing, its pool index and this pool as owner: 0. K_VYRES_FAIL
    // when the pool is full or no id is free; K_VYRES_POINTER for null; K_VYRES_DUPLICATE for
    // a name the pool holds. The caller then starts the worker's thread.
    VyResult AddWorker(CVyWinThread* worker);
    // Removes the worker's name only (its id stays taken, the object is not deleted; the
    // caller owns it then): K_VYRES_FAIL when unknown, K_VYRES_POINTER for null.
    VyResult ForgetWorker(CVyWinThread* worker);
    // Removes the name, frees the id and deletes the worker (see the header comment for a
    // worker still running): K_VYRES_NOTINLIST for an unknown name, K_VYRES_POINTER for a
    // null entry.
    VyResult DeleteWorker(const std::string& name);
    // StopThread(0) on a running worker (run state 2): 0; not running K_VYRES_FAIL; unknown
    // K_VYRES_NOTINLIST; null entry K_VYRES_POINTER.
    VyResult StopWorker(const std::string& name);
    // 0 and the worker, or K_VYRES_NOTINLIST (worker null).
    VyResult FindWorker(const std::string& name, CVyWinThread*& worker);
    std::size_t GetWorkerCount();

    // The walk over the workers by name.
    CVyPoolPosition GetStartPosition();
    // The worker at the position and its name; the position moves on. TRUE when the entry
    // holds a worker.
    BOOL GetNextWorker(CVyPoolPosition& position, std::string& name, CVyWinThread*& worker);

    // StopThread(0) on every running worker; a worker that refuses is made to quit directly
    // (WM_QUIT into the worker's own queue).
    void InitateKillAll();
    // Frees every id, removes every name and deletes every worker (the destructor's work).
    void KillAll();
    // Frees the id, removes the name and deletes every worker that has exited (run state 4)
    // and whose thread has ended.
    void KillAllEnded();

    // The kill deadline for that many workers: kill time-out x (1.1 + 0.2 x workers), in whole
    // milliseconds.
    std::uint64_t GetKillDeadlineMs(std::size_t workers) const;
    // How long an owner waits for the pool to stop: the kill deadline with the most workers the
    // pool takes, the pauses of reaping them and a second to spare.
    DWORD GetStopWaitMs() const;
    // Stops the pool's thread and waits for its end, up to GetStopWaitMs (VyStopThreadAndWaitEnd):
    // TRUE when it has ended or never ran, or when called on the pool's own thread (which is
    // ending then).
    BOOL StopAndWaitForEnd();

    // Holds the pool's lock for the life of the returned object (see the header comment).
    std::unique_lock<std::recursive_mutex> LockWorkers() { return std::unique_lock<std::recursive_mutex>(m_lock); }

    BOOL IsKilling() const { return m_killing.load() != 0; }
    std::uint32_t GetBaseId() const { return m_baseId; }
    std::int32_t GetLastId() const { return m_lastId; }
    std::int32_t GetStep() const { return m_step; }
    std::uint32_t GetMaximum() const { return m_maximum; }
    std::uint32_t GetKillTimeout() const { return m_killTimeoutMs; }
    std::uint32_t GetTimerPeriod() const { return m_timerPeriodMs; }
    void SetTimerPeriod(std::uint32_t periodMs) { m_timerPeriodMs = periodMs; }
    const std::string& GetNameText() const { return m_nameText; }
    void SetNameText(const std::string& text) { m_nameText = text; }
    // The deadline that the first kill request starts.
    const CVyTimer& GetKillDeadline() const { return m_killDeadline; }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    // Reaps ended workers; while killing, quits once none is left or the deadline has passed.
    // FALSE: the pool's timer brings the next pass.
    BOOL RunDoSomething() override;
    // The pool's message map: its own id reaches OnThreadMessageEntry.
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    // Deletes a worker whose thread has ended or never ran; a running one is told to quit and
    // waited for up to waitMs; if it still runs, the object is left alive. TRUE when deleted.
    BOOL DisposeWorker(CVyWinThread* worker, DWORD waitMs);
    // WM_QUIT into the queue of every worker still running (the deadline has passed).
    void QuitRemainingWorkers();
    VyResult FreeSlotLocked(std::uint32_t id);

    std::recursive_mutex m_lock;
    std::atomic<std::uint32_t> m_killing{0};
    CVyTimer m_killDeadline;
    std::map<std::string, CVyWinThread*> m_workers;
    std::map<std::uint32_t, CVyWinThread*> m_idSlots;
    std::uint32_t m_baseId = 0;
    std::int32_t m_lastId = 0;
    std::int32_t m_step = 1;
    std::uint32_t m_maximum = K_DEFAULT_MAXIMUM;
    std::string m_nameText;
    std::uint32_t m_timerPeriodMs = K_DEFAULT_TIMER_PERIOD_MS;
    std::uint32_t m_killTimeoutMs = K_DEFAULT_KILL_TIMEOUT_MS;
};
