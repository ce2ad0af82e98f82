// The local wall-clock moment with milliseconds; every trace line starts with its text
// "HH:MM:SS.mmm".
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class CVyTimeStamp {
public:
    // Takes the current time.
    CVyTimeStamp();
    virtual ~CVyTimeStamp() = default;

    // Takes the current time and its local broken-down form.
    void Update();
    // Takes the given moment (seconds since 1970, milliseconds 0 to 999) instead of now.
    void SetTime(std::time_t seconds, std::uint32_t milliseconds);

    int GetHour() const { return m_local.tm_hour; }
    int GetMinute() const { return m_local.tm_min; }
    int GetSecond() const { return m_local.tm_sec; }
    int GetMilliseconds() const { return static_cast<int>(m_milliseconds); }
    std::time_t GetTime() const { return m_seconds; }

    // "HH:MM:SS.mmm"; returns text.
    std::string& GetText(std::string& text) const;

private:
    std::time_t m_seconds = 0;
    std::uint32_t m_milliseconds = 0;
    std::tm m_local{};
};

// Local broken-down time of seconds (localtime_s or localtime_r: the C runtime's shared
// buffer of localtime is not safe between threads). False when the moment has no local form.
bool VyLocalTime(std::tm& out, std::time_t seconds);
