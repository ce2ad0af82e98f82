#include "foundation/clock.h"

#include <gtest/gtest.h>

TEST(Clock, SystemClockNeverGoesBackwards) {
    std::uint64_t previous = VySystemClock().NowMs();
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = VySystemClock().NowMs();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    CVyManualClock clock(1000);
    EXPECT_EQ(clock.NowMs(), 1000u);
    clock.Advance(499);
    EXPECT_EQ(clock.NowMs(), 1499u);
    // Beyond 32 bits: the provider runs for months.
    clock.Set(0x100000005ull);
    EXPECT_EQ(clock.NowMs(), 0x100000005ull);
}

TEST(Clock, ScopedClockReplacesAndRestoresTheProcessClock) {
    EXPECT_EQ(&VyGetClock(), &VySystemClock());
    CVyManualClock outer(10);
    {
        CVyScopedClock useOuter(outer);
        EXPECT_EQ(VyNowMs(), 10u);
        CVyManualClock inner(20);
        {
            CVyScopedClock useInner(inner);
            EXPECT_EQ(VyNowMs(), 20u);
        }
        EXPECT_EQ(VyNowMs(), 10u);
    }
    EXPECT_EQ(&VyGetClock(), &VySystemClock());
}

TEST(Clock, SetClockNullRestoresTheSystemClock) {
    CVyManualClock clock(7);
    VySetClock(&clock);
    EXPECT_EQ(VyNowMs(), 7u);
    VySetClock(nullptr);
    EXPECT_EQ(&VyGetClock(), &VySystemClock());
}
