/*
 * Turns a known local calendar time into an NTP value through mktime and checks that ToSystemTime
 * returns the same local fields, along with the weekday and the milliseconds.
 */
#include "foundation/ntp_time.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>

TEST(NTPTimeWin32, ToSystemTimeGivesTheLocalCalendarTime) {
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 5;  // June
    local.tm_mday = 15;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 3;
    // A negative flag lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    const std::time_t moment = std::mktime(&local);
    ASSERT_NE(moment, static_cast<std::time_t>(-1));

    CVyNTPTime time(static_cast<std::uint32_t>(moment) + K_VYNTP_UNIX_OFFSET, 7);
    SYSTEMTIME out{};
    EXPECT_EQ(time.ToSystemTime(out), K_VYRES_OK);
    EXPECT_EQ(out.wYear, 2021);
    // SYSTEMTIME counts months from 1, so the 5 given to std::tm returns as 6.
    EXPECT_EQ(out.wMonth, 6);
    EXPECT_EQ(out.wDay, 15);
    EXPECT_EQ(out.wDayOfWeek, 2);  // a Tuesday
    EXPECT_EQ(out.wHour, 9);
    EXPECT_EQ(out.wMinute, 5);
    EXPECT_EQ(out.wSecond, 3);
    EXPECT_EQ(out.wMilliseconds, 7);
}
