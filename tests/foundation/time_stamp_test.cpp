/*
 * Checks a time stamp that splits a moment into local hour, minute and second and carries
 * milliseconds beside it. Fixed local moments test the text form; a new stamp is compared with the
 * system clock read before and after it.
 */
#include "foundation/time_stamp.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

std::time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    // tm counts years from 1900. The month goes in unchanged and counts from 0, so 5 is June.
    local.tm_year = year - 1900;
    local.tm_mon = month;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime find out whether daylight saving time applies, so the hour
    // asked for is the hour read back in any time zone.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace

TEST(TimeStamp, TextIsLocalTimeWithMilliseconds) {
    struct Case {
        int hour, minute, second;
        std::uint32_t milliseconds;
        const char* text;
    };
    const Case cases[] = {
        {9, 5, 3, 7, "09:05:03.007"},
        {0, 0, 0, 0, "00:00:00.000"},
        {23, 59, 59, 999, "23:59:59.999"},
    };
    for (const Case& c : cases) {
        CVyTimeStamp stamp;
        stamp.SetTime(LocalMoment(2021, 5, 15, c.hour, c.minute, c.second), c.milliseconds);
        std::string text;
        EXPECT_EQ(stamp.GetText(text), c.text);
        EXPECT_EQ(stamp.GetHour(), c.hour);
        EXPECT_EQ(stamp.GetMinute(), c.minute);
        EXPECT_EQ(stamp.GetSecond(), c.second);
        EXPECT_EQ(stamp.GetMilliseconds(), static_cast<int>(c.milliseconds));
    }
}

TEST(TimeStamp, UpdateTakesTheCurrentLocalTime) {
    const std::time_t before = std::time(nullptr);
    CVyTimeStamp stamp;
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(stamp.GetTime(), before);
    EXPECT_LE(stamp.GetTime(), after);
    std::tm local{};
    ASSERT_TRUE(VyLocalTime(local, stamp.GetTime()));
    EXPECT_EQ(stamp.GetHour(), local.tm_hour);
    EXPECT_EQ(stamp.GetMinute(), local.tm_min);
    EXPECT_LT(stamp.GetMilliseconds(), 1000);
    std::string text;
    // The form HH:MM:SS.mmm has twelve characters.
    EXPECT_EQ(stamp.GetText(text).size(), 12u);
}
