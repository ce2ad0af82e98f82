// The SYSTEMTIME form of CVyNTPTime.
#include "foundation/ntp_time.h"

#include <windows.h>

#include "foundation/time_stamp.h"

VyResult CVyNTPTime::ToSystemTime(SYSTEMTIME& out) {
    std::tm local{};
    if (!VyLocalTime(local, static_cast<std::time_t>(ToUnixTime()))) {
        return SetResult(K_VYRES_FAIL);
    }
    out = SYSTEMTIME{};
    out.wYear = static_cast<WORD>(local.tm_year + 1900);
    out.wMonth = static_cast<WORD>(local.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out.wDay = static_cast<WORD>(local.tm_mday);
    out.wHour = static_cast<WORD>(local.tm_hour);
    out.wMinute = static_cast<WORD>(local.tm_min);
    out.wSecond = static_cast<WORD>(local.tm_sec);
    out.wMilliseconds = static_cast<WORD>(m_milliseconds);
    return SetResult(K_VYRES_OK);
}
