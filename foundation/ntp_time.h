// The time value of records and messages (data type "TIMEDATE", 36): whole seconds since
// 1900-01-01 00:00 UTC, modulo 2^32, plus milliseconds 0 to 999. It is a moment or a
// duration; records carry it in their XML as "seconds.mmm", where the digits after the
// point count milliseconds ("12.5" is 12 s 5 ms).
//
// The 32-bit seconds wrap in February 2036; the text form on the wire depends on them.
//
// Platform-free: no Windows header (ToSystemTime is built only for Windows).
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

#ifdef _WIN32
struct _SYSTEMTIME;
#endif

// Seconds between 1900-01-01 and 1970-01-01.
constexpr std::uint32_t K_VYNTP_UNIX_OFFSET = 2208988800u;

class CVyNTPTime {
public:
    CVyNTPTime() = default;
    CVyNTPTime(std::uint32_t seconds, std::uint32_t milliseconds) { Set(seconds, milliseconds); }
    // Copying takes the value, not the other's result code.
    CVyNTPTime(const CVyNTPTime& other) { *this = other; }
    CVyNTPTime& operator=(const CVyNTPTime& other);

    VyResult GetResult() const { return m_result; }
    std::uint32_t GetSeconds() const { return m_seconds; }
    std::uint32_t GetMilliseconds() const { return m_milliseconds; }
    // Milliseconds of 1000 and more are carried into the seconds.
    void Set(std::uint32_t seconds, std::uint32_t milliseconds);

    void Clear();
    bool IsZero() const;

    // The current wall-clock moment; 0.
    VyResult SetNow();
    // secondsOut = local midnight of the date (month 0 = January, day from 1) in seconds since
    // 1900; K_VYRES_FAIL for a year up to 1970 or a date the system cannot convert, secondsOut
    // then unchanged. This value is not changed.
    VyResult SetDate(std::uint32_t& secondsOut, int year, int month, int day);
    // Seconds since 1970, modulo 2^32.
    std::uint32_t ToUnixTime() const;
#ifdef _WIN32
    // Local calendar time of the moment with its milliseconds; K_VYRES_FAIL when the moment
    // has no local form.
    VyResult ToSystemTime(_SYSTEMTIME& out);
#endif

    std::uint64_t TotalMilliseconds() const;
    // msOut = milliseconds from this moment to later; K_VYRES_FAIL and 0 when later is
    // earlier.
    VyResult DifferenceTo(std::uint64_t& msOut, const CVyNTPTime& later);
    // As DifferenceTo; K_VYRES_FAIL and 0 also when the difference does not fit 32 bits.
    VyResult DifferenceTo32(std::uint32_t& msOut, const CVyNTPTime& later);

    // This minus other, never below 0 s 0 ms.
    void Subtract(const CVyNTPTime& other);
    // 999 ms roll over into the next second.
    void AddOneMillisecond();
    // Subtract of min(milliseconds, 999) ms.
    void SubtractMilliseconds(std::uint32_t milliseconds);

    bool IsLess(const CVyNTPTime& other) const;
    bool IsLessOrEqual(const CVyNTPTime& other) const;
    bool IsEqual(const CVyNTPTime& other) const;

    // "seconds.mmm"; returns text.
    std::string& GetText(std::string& text) const;
    // Reads "seconds.mmm" (blanks around each part ignored; no point: 0 ms); 0.
    VyResult SetText(const std::string& text);
    std::string& GetSecondsText(std::string& text) const;
    std::string& GetMillisecondsText(std::string& text) const;
    // Decimal milliseconds; 1000 and more are carried into the seconds; 0.
    VyResult SetMillisecondsText(const std::string& text);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_seconds = 0;
    std::uint32_t m_reserved1 = 0;
    std::uint32_t m_milliseconds = 0;
    std::uint32_t m_reserved2 = 0;
};
