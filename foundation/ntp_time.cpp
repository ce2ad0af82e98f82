#include "foundation/ntp_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "foundation/cstring.h"
#include "foundation/text.h"

namespace {

// Decimal, read as the Windows runtime's strtoul reads it.
std::uint32_t ParseUnsigned32(const std::string& text) {
    std::uint32_t value = 0;
    VyStringToUnsigned(value, text, 10);
    return value;
}

}  // namespace

CVyNTPTime& CVyNTPTime::operator=(const CVyNTPTime& other) {
    m_seconds = other.m_seconds;
    m_reserved1 = other.m_reserved1;
    m_milliseconds = other.m_milliseconds;
    m_reserved2 = other.m_reserved2;
    return *this;
}

void CVyNTPTime::Set(std::uint32_t seconds, std::uint32_t milliseconds) {
    m_seconds = seconds + milliseconds / 1000;
    m_milliseconds = milliseconds % 1000;
}

void CVyNTPTime::Clear() {
    m_result = K_VYRES_OK;
    m_seconds = m_reserved1 = m_milliseconds = m_reserved2 = 0;
}

bool CVyNTPTime::IsZero() const {
    return m_seconds == 0 && m_reserved1 == 0 && m_milliseconds == 0 && m_reserved2 == 0;
}

VyResult CVyNTPTime::SetNow() {
    // One reading for both fields, so seconds and milliseconds belong to the same moment.
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    m_seconds = static_cast<std::uint32_t>(ms / 1000) + K_VYNTP_UNIX_OFFSET;
    m_milliseconds = static_cast<std::uint32_t>(ms % 1000);
    return SetResult(K_VYRES_OK);
}

VyResult CVyNTPTime::SetDate(std::uint32_t& secondsOut, int year, int month, int day) {
    if (year <= 1970) {
        return SetResult(K_VYRES_FAIL);
    }
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month;
    date.tm_mday = day;
    date.tm_isdst = -1;
    const std::time_t local = std::mktime(&date);
    if (local == static_cast<std::time_t>(-1)) {
        return SetResult(K_VYRES_FAIL);
    }
    secondsOut = static_cast<std::uint32_t>(local) + K_VYNTP_UNIX_OFFSET;
    return SetResult(K_VYRES_OK);
}

std::uint32_t CVyNTPTime::ToUnixTime() const { return m_seconds - K_VYNTP_UNIX_OFFSET; }

std::uint64_t CVyNTPTime::TotalMilliseconds() const {
    return static_cast<std::uint64_t>(m_seconds) * 1000u + m_milliseconds;
}

VyResult CVyNTPTime::DifferenceTo(std::uint64_t& msOut, const CVyNTPTime& later) {
    const std::uint64_t from = TotalMilliseconds();
    const std::uint64_t to = later.TotalMilliseconds();
    if (to < from) {
        msOut = 0;
        return SetResult(K_VYRES_FAIL);
    }
    msOut = to - from;
    return SetResult(K_VYRES_OK);
}

VyResult CVyNTPTime::DifferenceTo32(std::uint32_t& msOut, const CVyNTPTime& later) {
    std::uint64_t difference = 0;
    msOut = 0;
    if (DifferenceTo(difference, later) != K_VYRES_OK) {
        return m_result;
    }
    if (difference > 0xFFFFFFFFull) {
        return SetResult(K_VYRES_FAIL);
    }
    msOut = static_cast<std::uint32_t>(difference);
    return m_result;
}

void CVyNTPTime::Subtract(const CVyNTPTime& other) {
    if (IsLessOrEqual(other)) {
        m_seconds = 0;
        m_milliseconds = 0;
        return;
    }
    if (m_milliseconds < other.m_milliseconds) {
        m_seconds -= other.m_seconds + 1;
        m_milliseconds += 1000 - other.m_milliseconds;
    } else {
        m_seconds -= other.m_seconds;
        m_milliseconds -= other.m_milliseconds;
    }
}

void CVyNTPTime::AddOneMillisecond() {
    if (m_milliseconds < 999) {
        ++m_milliseconds;
    } else {
        m_milliseconds = 0;
        ++m_seconds;
    }
}

void CVyNTPTime::SubtractMilliseconds(std::uint32_t milliseconds) {
    Subtract(CVyNTPTime(0, milliseconds < 999 ? milliseconds : 999));
}

bool CVyNTPTime::IsLess(const CVyNTPTime& other) const {
    if (m_seconds != other.m_seconds) {
        return m_seconds < other.m_seconds;
    }
    return m_milliseconds < other.m_milliseconds;
}

bool CVyNTPTime::IsLessOrEqual(const CVyNTPTime& other) const { return !other.IsLess(*this); }

bool CVyNTPTime::IsEqual(const CVyNTPTime& other) const {
    return m_seconds == other.m_seconds && m_milliseconds == other.m_milliseconds;
}

std::string& CVyNTPTime::GetText(std::string& text) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%03u", static_cast<unsigned>(m_seconds),
                  static_cast<unsigned>(m_milliseconds));
    text = buffer;
    return text;
}

VyResult CVyNTPTime::SetText(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::uint32_t seconds = ParseUnsigned32(VyTrimCopy(text.substr(0, point)));
    const std::uint32_t milliseconds =
        point == std::string::npos ? 0 : ParseUnsigned32(VyTrimCopy(text.substr(point + 1)));
    // Peers may send more than three digits after the point; whole seconds are carried so
    // the milliseconds stay 0 to 999, which the arithmetic relies on.
    Set(seconds, milliseconds);
    return SetResult(K_VYRES_OK);
}

std::string& CVyNTPTime::GetSecondsText(std::string& text) const {
    return VyUIntToString(m_seconds, text);
}

std::string& CVyNTPTime::GetMillisecondsText(std::string& text) const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03u", static_cast<unsigned>(m_milliseconds));
    text = buffer;
    return text;
}

VyResult CVyNTPTime::SetMillisecondsText(const std::string& text) {
    Set(m_seconds, ParseUnsigned32(text));
    return SetResult(K_VYRES_OK);
}
