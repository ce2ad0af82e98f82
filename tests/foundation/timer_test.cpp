/*
 * Checks single timers and the handler that keeps timers by id, on a manual clock that moves when
 * a test sets it. A timer does not fire by itself: a look through HasExpired or CheckAll compares
 * the clock with the deadline and turns a running timer into an expired one. Because a look
 * changes state, the order of clock settings and looks matters in these tests. The handler adds
 * counters per state, which have to stay right even when a timer is started or expired through its
 * own methods.
 */
#include "foundation/timer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

TEST(Timer, MillisecondTimerExpiresAtItsDeadline) {
    CVyManualClock clock(1000);
    CVyTimer timer(1, 0, &clock);
    timer.Restart(0, 500);
    EXPECT_TRUE(timer.IsRunning());
    clock.Set(1499);
    EXPECT_EQ(timer.HasExpired(), 0);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetOverrun(), 0u);
    // The deadline itself counts as expired: 1000 + 500 = 1500, so 1499 is still too early.
    clock.Set(1500);
    EXPECT_EQ(timer.HasExpired(), 1);
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetOverrun(), 0u);
    // Only a running timer is looked at.
    EXPECT_EQ(timer.HasExpired(), 0);
}

TEST(Timer, OverrunIsTheLateLookPastTheDeadline) {
    CVyManualClock clock(1000);
    CVyTimer timer(1, 0, &clock);
    timer.Restart(0, 500);
    clock.Set(1620);
    EXPECT_EQ(timer.HasExpired(), 1);
    // 1620 - 1500 = 120 ms.
    EXPECT_EQ(timer.GetOverrun(), 120u);
    // Later clock readings do not change it: it is measured at the look that expired it.
    clock.Set(5000);
    EXPECT_EQ(timer.GetOverrun(), 120u);
    // The elapsed time, unlike the overrun, follows the clock after the expiry: 5000 - 1000.
    EXPECT_EQ(timer.GetElapsed(), 4000u);
}

TEST(Timer, ExpireBeforeTheDeadlineHasNoOverrun) {
    CVyManualClock clock(1000);
    CVyTimer timer(1, 0, &clock);
    timer.Restart(2, 0);
    clock.Set(1100);
    // The deadline is 3000 and the clock shows 1100, so there is no time past the deadline to
    // report; the overrun is 0 and not a wrapped negative number.
    timer.Expire();
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetOverrun(), 0u);
}

TEST(Timer, SecondsBaseCountsWholeSeconds) {
    CVyManualClock clock(1000);
    CVyTimer timer(1, 1, &clock);
    timer.Restart(2, 500);  // 2500 ms is 2 whole seconds on this base
    EXPECT_EQ(timer.GetTimeout(), 2500u);
    // 1999 ms have passed, which is 1 whole second and below the 2 of the timeout.
    clock.Set(2999);
    EXPECT_EQ(timer.HasExpired(), 0);
    EXPECT_EQ(timer.GetElapsed(), 1u);
    clock.Set(5000);
    EXPECT_EQ(timer.HasExpired(), 1);
    // Counted in whole seconds: 4 elapsed less 2 of timeout gives 2000 ms, not the 1500 ms left
    // after the exact 2500.
    EXPECT_EQ(timer.GetOverrun(), 2000u);
}

TEST(Timer, TimeoutZeroExpiresAtTheFirstLook) {
    CVyManualClock clock(1000);
    CVyTimer timer(1, 0, &clock);
    timer.Restart(0, 0);
    EXPECT_EQ(timer.HasExpired(), 1);
}

TEST(Timer, StopChangesOnlyARunningTimer) {
    CVyManualClock clock(1000);
    CVyTimer idle(1, 0, &clock);
    EXPECT_EQ(idle.Stop(), 0);
    EXPECT_EQ(idle.GetState(), K_VYTIMER_IDLE);

    CVyTimer expired(2, 0, &clock);
    expired.Restart(0, 10);
    clock.Advance(30);
    ASSERT_EQ(expired.HasExpired(), 1);
    clock.Advance(50);
    // The look at 1030 came 20 ms after the deadline of 1010. A stop that is refused leaves both
    // the state and this overrun alone.
    EXPECT_EQ(expired.Stop(), 0);
    EXPECT_EQ(expired.GetState(), K_VYTIMER_EXPIRED);
    EXPECT_EQ(expired.GetOverrun(), 20u);

    CVyTimer running(3, 0, &clock);
    running.Restart(0, 10);
    EXPECT_EQ(running.Stop(), 1);
    EXPECT_TRUE(running.IsStopped());
    clock.Advance(100);
    EXPECT_EQ(running.HasExpired(), 0);  // a stopped timer never expires
    // Start takes no timeout: it uses the one given earlier.
    running.Start();
    EXPECT_TRUE(running.IsRunning());
}

// The C runtime's clock() stops after about 24.8 days; a provider hosted for months must
// still see its timers expire, also across 2^32 ms.
TEST(Timer, KeepsWorkingAfterMonthsOfUptime) {
    // 25 days are 2,160,000,000 ms, just above the largest signed 32-bit number; the second start
    // lies so close to 2^32 that the timeout crosses it; 400 days are far beyond. The ull suffix
    // keeps the products from overflowing int.
    const std::uint64_t starts[] = {25ull * 24 * 3600 * 1000, 0xFFFFFFFFull - 100, 400ull * 24 * 3600 * 1000};
    for (std::uint64_t start : starts) {
        CVyManualClock clock(start);
        CVyTimer timer(1, 0, &clock);
        timer.Restart(0, 500);
        clock.Set(start + 499);
        EXPECT_EQ(timer.HasExpired(), 0) << start;
        clock.Set(start + 500);
        EXPECT_EQ(timer.HasExpired(), 1) << start;
    }
}

TEST(Timer, WithoutAClockUsesTheProcessClock) {
    CVyManualClock clock(1000);
    // Installed for the length of the test; the timer below gets no clock of its own.
    CVyScopedClock installed(clock);
    CVyTimer timer(1);
    timer.Restart(0, 500);
    clock.Set(1499);
    EXPECT_EQ(timer.HasExpired(), 0);
    clock.Set(1500);
    EXPECT_EQ(timer.HasExpired(), 1);
}

TEST(Timer, AssignmentCopiesTheWholeTimer) {
    CVyManualClock clock(1000);
    CVyTimer timer(4, 0, &clock);
    timer.Restart(0, 300);
    CVyTimer copy;
    copy = timer;
    EXPECT_EQ(copy.GetId(), 4u);
    EXPECT_TRUE(copy.IsRunning());
    clock.Set(1300);
    // The copy was made without a clock, so expiring at 1300 on the manual one shows that
    // assignment takes over the clock as well as the deadline.
    EXPECT_EQ(copy.HasExpired(), 1);
}

namespace {

// The tests fill this by position, so the order of the members matters. In each expected set
// active is running plus stopped; expired and idle timers are part of the total but not of active.
struct Counters {
    std::uint32_t total, active, running, stopped, expired;
};

void ExpectCounters(const CVyTimerHandler& handler, Counters expected) {
    EXPECT_EQ(handler.GetTotalCount(), expected.total);
    EXPECT_EQ(handler.GetActiveCount(), expected.active);
    EXPECT_EQ(handler.GetRunningCount(), expected.running);
    EXPECT_EQ(handler.GetStoppedCount(), expected.stopped);
    EXPECT_EQ(handler.GetExpiredCount(), expected.expired);
}

// The handler's timer id is not reported a millisecond before deadline and is at it.
void ExpectExpiresAt(CVyTimerHandler& handler, CVyManualClock& clock, std::uint32_t id, std::uint64_t deadline) {
    // This uses up the one report of the expiry and leaves the clock at the deadline, so a caller
    // cannot ask for the same expiry again.
    clock.Set(deadline - 1);
    EXPECT_EQ(handler.HasExpired(id), 0);
    clock.Set(deadline);
    EXPECT_EQ(handler.HasExpired(id), 1);
}

}  // namespace

TEST(TimerHandler, LifeOfOneTimer) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    // A created timer is idle until it is started. The arguments after the id are seconds and
    // milliseconds.
    CVyTimer* timer = handler.CreateTimer(7, 0, 500);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(handler.Find(7), timer);
    EXPECT_FALSE(timer->IsSecondsBase());
    ExpectCounters(handler, {1, 0, 0, 0, 0});

    EXPECT_EQ(handler.Start(7), 1);
    EXPECT_EQ(handler.IsRunning(7), 1);
    ExpectCounters(handler, {1, 1, 1, 0, 0});

    EXPECT_EQ(handler.Stop(7), 1);
    // The second stop finds the timer stopped already and changes nothing.
    EXPECT_EQ(handler.Stop(7), 0);
    EXPECT_EQ(handler.IsRunning(7), 0);
    ExpectCounters(handler, {1, 1, 0, 1, 0});

    EXPECT_EQ(handler.Start(7), 1);  // a stopped timer starts again from now
    ExpectCounters(handler, {1, 1, 1, 0, 0});
    clock.Set(1499);
    EXPECT_EQ(handler.HasExpired(7), 0);
    clock.Set(1620);
    EXPECT_EQ(handler.HasExpired(7), 1);
    EXPECT_EQ(timer->GetOverrun(), 120u);
    EXPECT_EQ(handler.HasExpired(7), 0);  // reported once
    ExpectCounters(handler, {1, 0, 0, 0, 1});

    // An expired timer can be started again at once; it moves from the expired counter back to the
    // running one.
    EXPECT_EQ(handler.SetTimeoutAndStart(7, 1, 0), 1);
    EXPECT_EQ(timer->GetTimeout(), 1000u);
    ExpectCounters(handler, {1, 1, 1, 0, 0});
}

TEST(TimerHandler, StartTimerMakesARunningTimer) {
    CVyManualClock clock(1000);
    CVyTimerHandler timers(&clock);
    CVyTimer* timer = timers.StartTimer(2, 60, 0);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timers.IsRunning(2), 1);
    EXPECT_EQ(timers.GetRunningCount(), 1u);
    clock.Advance(59999);
    EXPECT_EQ(timers.HasExpired(2), 0);
    clock.Advance(1);
    EXPECT_EQ(timers.HasExpired(2), 1);
    EXPECT_EQ(timers.HasExpired(2), 0);  // reported once
}

TEST(TimerHandler, UnknownIdsAreRefused) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    handler.CreateTimer(1, 0, 100);
    // An unknown id is answered with 0 or a null pointer, and no timer is made for it.
    EXPECT_EQ(handler.Start(2), 0);
    EXPECT_EQ(handler.Stop(2), 0);
    EXPECT_EQ(handler.SetTimeout(2, 0, 5), 0);
    EXPECT_EQ(handler.SetTimeoutAndStart(2, 0, 5), 0);
    EXPECT_EQ(handler.HasExpired(2), 0);
    EXPECT_EQ(handler.IsRunning(2), 0);
    EXPECT_EQ(handler.Find(2), nullptr);
    // An idle timer is not active: Stop and HasExpired do not see it.
    EXPECT_EQ(handler.Stop(1), 0);
    EXPECT_EQ(handler.HasExpired(1), 0);
    ExpectCounters(handler, {1, 0, 0, 0, 0});
}

TEST(TimerHandler, StartingARunningTimerRestartsItFromNow) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    handler.CreateTimer(1, 0, 500);
    handler.Start(1);
    clock.Set(1400);
    EXPECT_EQ(handler.Start(1), 1);
    ExpectCounters(handler, {1, 1, 1, 0, 0});
    // The restart at 1400 moves the deadline from 1500 to 1900, and the timer is still counted
    // once.
    ExpectExpiresAt(handler, clock, 1, 1900);
}

TEST(TimerHandler, AddSortsTimersByState) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    auto running = std::make_unique<CVyTimer>(1, 0, &clock);
    running->Restart(0, 100);
    auto stopped = std::make_unique<CVyTimer>(2, 0, &clock);
    stopped->Restart(0, 100);
    stopped->Stop();
    auto expired = std::make_unique<CVyTimer>(3, 0, &clock);
    // Expire works on a timer that was not started before.
    expired->Expire();
    EXPECT_EQ(handler.Add(std::move(running)), K_VYRES_OK);
    EXPECT_EQ(handler.Add(std::move(stopped)), K_VYRES_OK);
    EXPECT_EQ(handler.Add(std::move(expired)), K_VYRES_OK);
    EXPECT_EQ(handler.Add(std::make_unique<CVyTimer>(4, 0, &clock)), K_VYRES_OK);
    EXPECT_EQ(handler.Add(nullptr), K_VYRES_POINTER);
    // Timer 4 is idle and shows in the total alone; the null pointer is refused and not counted.
    ExpectCounters(handler, {4, 2, 1, 1, 1});
    EXPECT_EQ(handler.IsRunning(1), 1);
    EXPECT_EQ(handler.IsRunning(2), 0);

    EXPECT_EQ(handler.Start(3), 1);  // expired, from the idle list
    ExpectCounters(handler, {4, 3, 2, 1, 0});
}

TEST(TimerHandler, SetTimeoutTakesTheIdleTimerFirst) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    auto active = std::make_unique<CVyTimer>(5, 0, &clock);
    active->Restart(0, 100);
    // Taken before the move, because the unique_ptr is empty afterwards.
    CVyTimer* activeTimer = active.get();
    handler.Add(std::move(active));
    // The same id a second time is accepted, so id 5 now names an active and an idle timer.
    CVyTimer* idleTimer = handler.CreateTimer(5, 0, 100);
    EXPECT_EQ(handler.Find(5), idleTimer);
    EXPECT_EQ(handler.SetTimeout(5, 0, 900), 1);
    EXPECT_EQ(idleTimer->GetTimeout(), 900u);
    EXPECT_EQ(activeTimer->GetTimeout(), 100u);
}

// Every timer due by a tick is reported at that tick and never again.
TEST(TimerHandler, ManyTimersAreEachReportedOnce) {
    constexpr std::uint32_t kTimers = 50;
    CVyManualClock clock(1000);
    CVyTimerHandler byId(&clock);
    // Two handlers with equal timers, since a look by one method would use up the expiry for the
    // other.
    CVyTimerHandler byCheckAll(&clock);
    for (std::uint32_t id = 1; id <= kTimers; ++id) {
        // Deadlines 30, 60, ... ms, with pairs sharing a deadline.
        const std::uint32_t timeout = ((id + 1) / 2) * 30;
        // Ids 1 and 2 get 30 ms, ids 49 and 50 get 750 ms, so the last deadline is 1750 and the
        // loop up to 2000 covers them all.
        byId.CreateTimer(id, 0, timeout);
        byCheckAll.CreateTimer(id, 0, timeout);
        ASSERT_EQ(byId.Start(id), 1);
        ASSERT_EQ(byCheckAll.Start(id), 1);
    }
    std::map<std::uint32_t, int> reports;
    std::map<std::uint32_t, std::uint64_t> reportedAt;
    std::uint32_t lastExpired = 0;
    for (std::uint64_t now = 1000; now <= 2000; now += 100) {  // the thread's 100 ms tick
        clock.Set(now);
        for (std::uint32_t id = 1; id <= kTimers; ++id) {
            if (byId.HasExpired(id)) {
                ++reports[id];
                reportedAt[id] = now;
            }
        }
        // CheckAll returns how many timers stand expired in total, not how many expired at this
        // look, so the number cannot fall while nothing is restarted.
        const std::uint32_t expired = byCheckAll.CheckAll();
        std::uint32_t dueByNow = 0;
        for (std::uint32_t id = 1; id <= kTimers; ++id) {
            // At 1100 this counts the timeouts 30, 60 and 90, two timers each, which makes 6.
            dueByNow += (1000 + ((id + 1) / 2) * 30 <= now) ? 1 : 0;
        }
        EXPECT_EQ(expired, dueByNow) << now;
        EXPECT_GE(expired, lastExpired);
        lastExpired = expired;
    }
    for (std::uint32_t id = 1; id <= kTimers; ++id) {
        const std::uint64_t deadline = 1000 + ((id + 1) / 2) * 30;
        // A missing id reads as 0 from the map, so a timer that was not reported fails here too.
        EXPECT_EQ(reports[id], 1) << id;
        EXPECT_GE(reportedAt[id], deadline) << id;
        // A timer is reported less than one tick late.
        EXPECT_LT(reportedAt[id], deadline + 100) << id;
        EXPECT_TRUE(byCheckAll.Find(id)->IsExpired()) << id;
    }
    ExpectCounters(byId, {kTimers, 0, 0, 0, kTimers});
    ExpectCounters(byCheckAll, {kTimers, 0, 0, 0, kTimers});
}

TEST(TimerHandler, ResetAllMakesEveryTimerIdle) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    for (std::uint32_t id = 1; id <= 3; ++id) {
        handler.CreateTimer(id, 0, 100);
        handler.Start(id);
    }
    handler.Stop(2);
    clock.Set(1100);
    ASSERT_EQ(handler.HasExpired(3), 1);
    // Timer 1 is due at 1100 as well, but nobody has looked at it, so it still counts as running.
    ExpectCounters(handler, {3, 2, 1, 1, 1});

    handler.ResetAll();
    ExpectCounters(handler, {3, 0, 0, 0, 0});
    for (std::uint32_t id = 1; id <= 3; ++id) {
        EXPECT_EQ(handler.Find(id)->GetState(), K_VYTIMER_IDLE) << id;
    }
    // The timer that had expired starts as an idle one; the expired counter stays 0.
    EXPECT_EQ(handler.Start(3), 1);
    ExpectCounters(handler, {3, 1, 1, 0, 0});

    handler.RemoveAll();
    ExpectCounters(handler, {0, 0, 0, 0, 0});
    EXPECT_EQ(handler.Find(1), nullptr);
    EXPECT_EQ(handler.CheckAll(), 0u);
}

TEST(TimerHandler, WithoutAClockUsesTheProcessClock) {
    CVyManualClock clock(1000);
    CVyScopedClock installed(clock);
    CVyTimerHandler handler;
    handler.CreateTimer(1, 0, 500);
    handler.Start(1);
    ExpectExpiresAt(handler, clock, 1, 1500);
}

// Expire() on an active timer is the timer's own call, made behind the handler's back: the
// handler's next look reports it once, and a restart counts it once.
TEST(TimerHandler, TimerExpiredByItselfIsReportedOnceAndCountedOnce) {
    struct Case {
        const char* what;
        bool stopFirst;
        bool lookBeforeRestart;
        bool lookByCheckAll;
    };
    const Case cases[] = {
        {"running, reported by id", false, true, false},
        {"running, reported by CheckAll", false, true, true},
        {"stopped, reported by id", true, true, false},
        {"running, restarted without a look", false, false, false},
        {"stopped, restarted without a look", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVyManualClock clock(1000);
        CVyTimerHandler handler(&clock);
        CVyTimer* timer = handler.CreateTimer(1, 0, 500);
        ASSERT_NE(timer, nullptr);
        ASSERT_EQ(handler.Start(1), 1);
        if (c.stopFirst) {
            ASSERT_EQ(handler.Stop(1), 1);
        }
        // The handler is not told, yet its counters have to show the expiry at once, before any
        // look.
        timer->Expire();
        ExpectCounters(handler, {1, 0, 0, 0, 1});
        EXPECT_EQ(handler.IsRunning(1), 0);
        if (c.lookBeforeRestart) {
            if (c.lookByCheckAll) {
                EXPECT_EQ(handler.CheckAll(), 1u);
            } else {
                EXPECT_EQ(handler.HasExpired(1), 1);
            }
            EXPECT_EQ(handler.HasExpired(1), 0);
            // CheckAll still gives 1 because it counts expired timers, while HasExpired above has
            // no second report to give.
            EXPECT_EQ(handler.CheckAll(), 1u);
            ExpectCounters(handler, {1, 0, 0, 0, 1});
        }
        EXPECT_EQ(handler.Start(1), 1);
        ExpectCounters(handler, {1, 1, 1, 0, 0});
        // The clock has not moved from 1000, so the new deadline is 1500 again.
        ExpectExpiresAt(handler, clock, 1, 1500);
        ExpectCounters(handler, {1, 0, 0, 0, 1});
    }
}

// A timer of the handler started through its own Start() joins the active timers.
TEST(TimerHandler, TimerStartedByItselfIsLookedAt) {
    CVyManualClock clock(1000);
    CVyTimerHandler handler(&clock);
    CVyTimer* timer = handler.CreateTimer(1, 0, 500);
    ASSERT_NE(timer, nullptr);
    timer->Start();
    ExpectCounters(handler, {1, 1, 1, 0, 0});
    EXPECT_EQ(handler.IsRunning(1), 1);
    EXPECT_EQ(handler.Stop(1), 1);
    ExpectCounters(handler, {1, 1, 0, 1, 0});
    // Restarts the stopped timer, again without the handler; the clock still shows 1000, so it is
    // due at 1500.
    timer->Start();
    clock.Set(1500);
    EXPECT_EQ(handler.CheckAll(), 1u);
    // The look by CheckAll has used up the report, so asking by id gives 0.
    EXPECT_EQ(handler.HasExpired(1), 0);
    ExpectCounters(handler, {1, 0, 0, 0, 1});
}
