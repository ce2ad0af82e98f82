#include "foundation/time_stamp.h"

#include <chrono>
#include <cstdio>

bool VyLocalTime(std::tm& out, std::time_t seconds) {
#ifdef _WIN32
    return localtime_s(&out, &seconds) == 0;
#else
    return localtime_r(&seconds, &out) != nullptr;
#endif
}

CVyTimeStamp::CVyTimeStamp() { Update(); }

void CVyTimeStamp::Update() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    SetTime(static_cast<std::time_t>(ms / 1000), static_cast<std::uint32_t>(ms % 1000));
}

void CVyTimeStamp::SetTime(std::time_t seconds, std::uint32_t milliseconds) {
    m_seconds = seconds;
    m_milliseconds = milliseconds % 1000;
    if (!VyLocalTime(m_local, seconds)) {
        m_local = std::tm{};
    }
}

std::string& CVyTimeStamp::GetText(std::string& text) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", GetHour(), GetMinute(), GetSecond(),
                  GetMilliseconds());
    text = buffer;
    return text;
}
