// Polled timers. A timer does not fire by itself: its owning thread asks it, usually on its
// 100 ms tick, whether its time-out has passed.
//
// Time comes from a monotonic millisecond clock (foundation/clock.h): the clock given at
// construction, or the process-wide clock when none is given. A seconds-base timer counts
// whole seconds of the same clock. Times are kept in 64 bits, so no interval ever wraps.
//
// Neither a timer nor the handler locks: each belongs to one thread.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "foundation/clock.h"
#include "result/result_codes.h"

enum teVyTimerState : std::uint32_t {
    K_VYTIMER_IDLE = 0,
    K_VYTIMER_EXPIRED = 1,
    K_VYTIMER_STOPPED = 2,
    K_VYTIMER_RUNNING = 3,
};

class CVyTimer {
public:
    // secondsBase non-zero: the timer counts whole seconds; else milliseconds. clock null:
    // the process-wide clock, read at each look.
    explicit CVyTimer(std::uint32_t id = 0, std::uint32_t secondsBase = 0, const IVyClock* clock = nullptr);

    std::uint32_t GetId() const { return m_id; }
    teVyTimerState GetState() const { return m_state; }
    std::uint64_t GetTimeout() const { return m_timeoutMs; }
    bool IsSecondsBase() const { return m_secondsBase != 0; }

    void SetSecondsBase(std::uint32_t flag) { m_secondsBase = flag; }
    // Time-out = seconds * 1000 + milliseconds.
    void SetTimeout(std::uint32_t seconds, std::uint32_t milliseconds);
    // Starts from now: running.
    void Start();
    void Restart(std::uint32_t seconds, std::uint32_t milliseconds);
    // Marks the timer expired now, whatever its time-out.
    void Expire();
    // A running timer becomes stopped: 1; any other: 0, state unchanged.
    int Stop();
    // Looks at a running timer (else 0): 1 and expired once now - start >= time-out (on the
    // seconds base: >= time-out / 1000 whole seconds).
    int HasExpired();

    bool IsRunning() const { return m_state == K_VYTIMER_RUNNING; }
    bool IsStopped() const { return m_state == K_VYTIMER_STOPPED; }
    bool IsExpired() const { return m_state == K_VYTIMER_EXPIRED; }

    // Now - start, in the timer's unit (seconds or milliseconds).
    std::uint64_t GetElapsed() const;
    // Milliseconds between the deadline and the look that found the timer expired; 0 for a
    // timer that is not expired or was expired early by Expire().
    std::uint64_t GetOverrun() const;

private:
    friend class CVyTimerHandler;

    std::uint64_t Now() const;
    std::uint64_t Since(std::uint64_t then, std::uint64_t now) const { return now > then ? now - then : 0; }
    void MakeIdle() { m_state = K_VYTIMER_IDLE; }

    std::uint32_t m_id;
    std::uint64_t m_start = 0;     // in the timer's unit
    std::uint64_t m_lastLook = 0;  // in the timer's unit
    std::uint64_t m_timeoutMs = 0;
    teVyTimerState m_state = K_VYTIMER_IDLE;
    std::uint32_t m_secondsBase;
    const IVyClock* m_clock;
};

// The timers of one thread by id. Running and stopped timers are kept in the active list,
// idle and expired ones in the idle list. The handler owns its timers. Ids are not checked
// for uniqueness; operations by id take the first timer with it.
//
// The timers handed out stay usable on their own: a timer started through its own Start()
// joins the active list at the handler's next look, and one expired through its own
// Expire() while active is reported by the next look like one whose time-out has passed.
// The counters are counted from the timers' states, so they always agree with them.
class CVyTimerHandler {
public:
    // clock null: the process-wide clock. Timers created here use it and the millisecond base.
    explicit CVyTimerHandler(const IVyClock* clock = nullptr) : m_clock(clock) {}
    ~CVyTimerHandler() { RemoveAll(); }
    CVyTimerHandler(const CVyTimerHandler&) = delete;
    CVyTimerHandler& operator=(const CVyTimerHandler&) = delete;

    // A new idle timer, owned by the handler; null when it could not be allocated.
    CVyTimer* CreateTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    // A new timer with the id and time-out, running from now, owned by the handler; null when
    // it could not be allocated.
    CVyTimer* StartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    // Takes ownership: running and stopped timers join the active list, others the idle
    // list. K_VYRES_POINTER for null.
    VyResult Add(std::unique_ptr<CVyTimer> timer);

    // Starts every idle or expired timer with the id; when there is none, (re)starts the
    // first active one. 1 when a timer was started.
    int Start(std::uint32_t id);
    // Sets the time-out of the first timer with the id (idle list first); 1 when found.
    int SetTimeout(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    int SetTimeoutAndStart(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds);
    // Stops the first active timer with the id; 1 when it was running.
    int Stop(std::uint32_t id);
    // 1 when a running timer has the id.
    int IsRunning(std::uint32_t id) const;
    // Looks at the first active timer with the id; 1 when it has just expired (it then moves
    // to the idle list, so it is reported once).
    int HasExpired(std::uint32_t id);
    // Looks at every active timer, moving the expired ones; returns the expired counter.
    std::uint32_t CheckAll();
    // Every timer becomes idle and joins the idle list; all counters but the total are 0.
    void ResetAll();
    // Deletes every timer; all counters are 0.
    void RemoveAll();
    // The first timer with the id, idle list first; null when none.
    CVyTimer* Find(std::uint32_t id) const;

    std::uint32_t GetTotalCount() const;
    // Running and stopped timers.
    std::uint32_t GetActiveCount() const;
    std::uint32_t GetRunningCount() const;
    std::uint32_t GetStoppedCount() const;
    std::uint32_t GetExpiredCount() const;

private:
    using TimerList = std::list<std::unique_ptr<CVyTimer>>;

    // Moves the idle-list timers that were started or stopped through their own calls to
    // the active list.
    void AdmitActive();
    // 1 when the active timer has expired by its time-out or through its own Expire(); it
    // then moves to the idle list.
    int RetireIfExpired(TimerList::iterator active);
    std::uint32_t CountInState(teVyTimerState state) const;

    const IVyClock* m_clock;
    TimerList m_activeList;  // running and stopped
    TimerList m_idleList;    // idle and expired
};
