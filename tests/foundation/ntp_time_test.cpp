/*
 * Checks a time value made of a 32-bit count of seconds since 1900 and a millisecond part. Tables
 * of small cases cover the text form, arithmetic, differences and comparisons, with most of the
 * rows sitting on a carry, a borrow or a 32-bit limit. The later tests tie the value to the system
 * clock and to local calendar dates through the offset between the 1900 and 1970 epochs.
 * Operations that can fail return a result code, and several tests also read the copy of it kept
 * in the object.
 */
#include "foundation/ntp_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

struct Value {
    std::uint32_t seconds;
    std::uint32_t milliseconds;
};

// Compares the two parts separately, so a wrong carry between them cannot cancel out in a combined
// total.
void ExpectValue(const CVyNTPTime& time, Value expected) {
    EXPECT_EQ(time.GetSeconds(), expected.seconds);
    EXPECT_EQ(time.GetMilliseconds(), expected.milliseconds);
}

}  // namespace

TEST(NTPTime, TextIsSecondsPointThreeDigitMilliseconds) {
    struct Case {
        Value value;
        const char* text;
    };
    const Case cases[] = {
        {{5, 7}, "5.007"},
        {{0, 0}, "0.000"},
        {{12, 500}, "12.500"},
        {{4294967295u, 999}, "4294967295.999"},
    };
    // Each row runs in both directions: the value is formatted, then the expected text is parsed
    // into a zero or otherwise unrelated object and must give the same parts.
    for (const Case& c : cases) {
        CVyNTPTime time(c.value.seconds, c.value.milliseconds);
        std::string text;
        EXPECT_EQ(time.GetText(text), c.text);
        CVyNTPTime back;
        EXPECT_EQ(back.SetText(c.text), K_VYRES_OK);
        ExpectValue(back, c.value);
    }
}

TEST(NTPTime, SetTextReadsEachPartAsADecimalCount) {
    struct Case {
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {"5.007", {5, 7}},
        {"12.5", {12, 5}},  // a count of milliseconds, not a fraction
        {" 5 . 007 ", {5, 7}},
        {"42", {42, 0}},
        {"", {0, 0}},
        {"abc.def", {0, 0}},
        // More than 999 ms from a peer: whole seconds are carried.
        {"5.1234", {6, 234}},
        // Read as the Windows runtime reads it: saturated to 32 bits.
        {"4294967296.0", {4294967295u, 0}},
    };
    for (const Case& c : cases) {
        // Starting from 99 s and 99 ms proves that SetText replaces both parts. The empty text
        // must give 0 and 0, and "42" must clear the old milliseconds.
        CVyNTPTime time(99, 99);
        EXPECT_EQ(time.SetText(c.text), K_VYRES_OK) << c.text;
        EXPECT_EQ(time.GetSeconds(), c.expected.seconds) << c.text;
        EXPECT_EQ(time.GetMilliseconds(), c.expected.milliseconds) << c.text;
    }
}

TEST(NTPTime, SingleFieldTexts) {
    CVyNTPTime time(5, 7);
    std::string text;
    EXPECT_EQ(time.GetSecondsText(text), "5");
    EXPECT_EQ(time.GetMillisecondsText(text), "007");
    EXPECT_EQ(time.SetMillisecondsText("42"), K_VYRES_OK);
    ExpectValue(time, {5, 42});
    // Whole seconds in the millisecond text are added to the seconds already held: 2001 ms is 2 s
    // and 1 ms, so 5 s becomes 7 s.
    EXPECT_EQ(time.SetMillisecondsText("2001"), K_VYRES_OK);
    ExpectValue(time, {7, 1});
}

TEST(NTPTime, SubtractNeverGoesBelowZero) {
    struct Case {
        Value minuend, subtrahend, expected;
    };
    const Case cases[] = {
        {{10, 100}, {9, 900}, {0, 200}},  // borrow of one second
        {{10, 100}, {11, 0}, {0, 0}},     // earlier
        {{10, 100}, {10, 200}, {0, 0}},   // equal seconds, fewer milliseconds
        {{10, 100}, {10, 100}, {0, 0}},
        {{10, 500}, {3, 200}, {7, 300}},
        {{10, 0}, {9, 999}, {0, 1}},
        {{10, 0}, {0, 0}, {10, 0}},
    };
    // The result stops at zero instead of wrapping. In the first row 10.100 minus 9.900 borrows a
    // second, giving 1100 - 900 = 200 ms.
    for (const Case& c : cases) {
        CVyNTPTime time(c.minuend.seconds, c.minuend.milliseconds);
        time.Subtract(CVyNTPTime(c.subtrahend.seconds, c.subtrahend.milliseconds));
        EXPECT_EQ(time.GetSeconds(), c.expected.seconds) << c.minuend.seconds << "." << c.minuend.milliseconds;
        EXPECT_EQ(time.GetMilliseconds(), c.expected.milliseconds)
            << c.minuend.seconds << "." << c.minuend.milliseconds;
    }
}

TEST(NTPTime, SubtractMillisecondsTakesAtMost999) {
    struct Case {
        Value start;
        std::uint32_t milliseconds;
        Value expected;
    };
    const Case cases[] = {
        {{5, 500}, 100, {5, 400}},
        {{5, 0}, 2000, {4, 1}},
        {{0, 50}, 100, {0, 0}},
    };
    // The amount is capped before it is taken off: 2000 counts as 999, so 5.000 becomes 4.001 and
    // not 3.000.
    for (const Case& c : cases) {
        CVyNTPTime time(c.start.seconds, c.start.milliseconds);
        time.SubtractMilliseconds(c.milliseconds);
        ExpectValue(time, c.expected);
    }
}

TEST(NTPTime, AddOneMillisecondRollsOverAt999) {
    struct Case {
        Value start, expected;
    };
    const Case cases[] = {
        {{7, 999}, {8, 0}},
        {{7, 998}, {7, 999}},
        {{0, 0}, {0, 1}},
        {{4294967295u, 999}, {0, 0}},  // seconds count modulo 2^32
    };
    // At 999 the milliseconds return to 0 and the seconds go up by one. From the largest value
    // both parts end at 0.
    for (const Case& c : cases) {
        CVyNTPTime time(c.start.seconds, c.start.milliseconds);
        time.AddOneMillisecond();
        ExpectValue(time, c.expected);
    }
}

TEST(NTPTime, DifferenceToLaterMoment) {
    // The 64-bit and 32-bit forms have separate expectations because they part at the 32-bit
    // limit: 4294967 s and 295 ms is exactly 4294967295 ms and still fits, while one millisecond
    // more succeeds only in the 64-bit form.
    struct Case {
        Value from, to;
        VyResult result;
        std::uint64_t ms;
        VyResult result32;
        std::uint32_t ms32;
    };
    const Case cases[] = {
        {{10, 0}, {9, 0}, K_VYRES_FAIL, 0, K_VYRES_FAIL, 0},
        {{10, 1}, {10, 0}, K_VYRES_FAIL, 0, K_VYRES_FAIL, 0},
        {{9, 900}, {10, 100}, K_VYRES_OK, 200, K_VYRES_OK, 200},
        {{10, 0}, {10, 0}, K_VYRES_OK, 0, K_VYRES_OK, 0},
        {{0, 0}, {4294967, 295}, K_VYRES_OK, 0xFFFFFFFFull, K_VYRES_OK, 0xFFFFFFFFu},
        {{0, 0}, {4294967, 296}, K_VYRES_OK, 0x100000000ull, K_VYRES_FAIL, 0},
        {{0, 0}, {4294967295u, 999}, K_VYRES_OK, 4294967295999ull, K_VYRES_FAIL, 0},
    };
    for (const Case& c : cases) {
        CVyNTPTime from(c.from.seconds, c.from.milliseconds);
        const CVyNTPTime to(c.to.seconds, c.to.milliseconds);
        // The output starts at 77 so that the failing rows prove it is set to 0, not merely left
        // alone.
        std::uint64_t ms = 77;
        EXPECT_EQ(from.DifferenceTo(ms, to), c.result);
        EXPECT_EQ(ms, c.ms);
        // Read before the 32-bit call, whose own outcome differs in the last two rows.
        EXPECT_EQ(from.GetResult(), c.result);
        std::uint32_t ms32 = 77;
        EXPECT_EQ(from.DifferenceTo32(ms32, to), c.result32);
        EXPECT_EQ(ms32, c.ms32);
    }
}

TEST(NTPTime, Comparisons) {
    struct Case {
        Value a, b;
        bool less, lessOrEqual, equal;
    };
    const Case cases[] = {
        {{5, 7}, {5, 7}, false, true, true},
        {{5, 7}, {5, 8}, true, true, false},
        {{5, 999}, {6, 0}, true, true, false},
        {{6, 0}, {5, 999}, false, false, false},
    };
    // Seconds decide first and milliseconds only break a tie, so 5.999 is less than 6.000 despite
    // its larger millisecond part.
    for (const Case& c : cases) {
        const CVyNTPTime a(c.a.seconds, c.a.milliseconds);
        const CVyNTPTime b(c.b.seconds, c.b.milliseconds);
        EXPECT_EQ(a.IsLess(b), c.less);
        EXPECT_EQ(a.IsLessOrEqual(b), c.lessOrEqual);
        EXPECT_EQ(a.IsEqual(b), c.equal);
    }
}

TEST(NTPTime, ClearZeroAndAssignment) {
    CVyNTPTime time(5, 7);
    EXPECT_FALSE(time.IsZero());
    EXPECT_EQ(time.TotalMilliseconds(), 5007u);
    CVyNTPTime failed(10, 0);
    std::uint64_t ms = 0;
    // The end lies before the start, which leaves a failure in this object for the assignment
    // below to preserve.
    EXPECT_EQ(failed.DifferenceTo(ms, CVyNTPTime(9, 0)), K_VYRES_FAIL);
    // Assignment takes the value, not the result code.
    failed = time;
    ExpectValue(failed, {5, 7});
    EXPECT_EQ(failed.GetResult(), K_VYRES_FAIL);
    time.Clear();
    EXPECT_TRUE(time.IsZero());
    ExpectValue(time, {0, 0});
}

TEST(NTPTime, SetNowCountsFrom1900) {
    // Bounds from the clock SetNow reads: std::time may lag it by a second at a boundary.
    const auto unixSeconds = [] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    CVyNTPTime time;
    // Readings taken on either side of SetNow bracket the result, so the test holds even when a
    // second passes while it runs.
    const std::uint32_t before = unixSeconds();
    EXPECT_EQ(time.SetNow(), K_VYRES_OK);
    const std::uint32_t after = unixSeconds();
    EXPECT_GE(time.ToUnixTime(), before);
    EXPECT_LE(time.ToUnixTime(), after);
    EXPECT_LT(time.GetMilliseconds(), 1000u);
    // An NTP count equal to the offset is the moment where Unix time is 0.
    EXPECT_EQ(CVyNTPTime(K_VYNTP_UNIX_OFFSET, 0).ToUnixTime(), 0u);
}

TEST(NTPTime, SetDateRefusesYearsUpTo1970) {
    for (int year : {1970, 1969, 1900, 0}) {
        CVyNTPTime time;
        std::uint32_t seconds = 123;
        EXPECT_EQ(time.SetDate(seconds, year, 0, 1), K_VYRES_FAIL) << year;
        // On refusal the caller's variable keeps its old content, unlike the output of
        // DifferenceTo, which is zeroed.
        EXPECT_EQ(seconds, 123u) << year;
        EXPECT_EQ(time.GetResult(), K_VYRES_FAIL);
    }
}

TEST(NTPTime, SetDateGivesLocalMidnight) {
    struct Case {
        int year, month, day;
    };
    // Months count from 0 as in std::tm, so {2024, 1, 29} is the leap day 29 February and {2021,
    // 6, 15} is 15 July.
    const Case cases[] = {{1971, 0, 1}, {2000, 0, 1}, {2024, 1, 29}, {2021, 6, 15}};
    for (const Case& c : cases) {
        CVyNTPTime time;
        std::uint32_t seconds = 0;
        ASSERT_EQ(time.SetDate(seconds, c.year, c.month, c.day), K_VYRES_OK) << c.year;
        std::tm local{};
        // SetDate delivers seconds since 1900. The offset has to come off before the C library can
        // turn them into local time.
        const std::time_t unixTime = static_cast<std::time_t>(seconds - K_VYNTP_UNIX_OFFSET);
#ifdef _WIN32
        ASSERT_EQ(localtime_s(&local, &unixTime), 0);
#else
        ASSERT_NE(localtime_r(&unixTime, &local), nullptr);
#endif
        EXPECT_EQ(local.tm_year + 1900, c.year);
        EXPECT_EQ(local.tm_mon, c.month);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_hour, 0);
        EXPECT_EQ(local.tm_min, 0);
        EXPECT_EQ(local.tm_sec, 0);
        EXPECT_TRUE(time.IsZero());  // the value itself is not changed
    }
}
