// Plain records behind four message data types: NAT_MAPPING (64), BUFF_1024 (68),
// INFODATA (26) and LOGDATA (25).
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ip_text.h"
#include "foundation/time_stamp.h"

constexpr std::uint32_t K_VYDATATYPE_LOGDATA = 25;
constexpr std::uint32_t K_VYDATATYPE_INFODATA = 26;
constexpr std::uint32_t K_VYDATATYPE_NAT_MAPPING = 64;
constexpr std::uint32_t K_VYDATATYPE_BUFF_1024 = 68;

// Three address/number pairs of a port mapping; the network code that fills the record
// decides what each pair stands for. All addresses "0.0.0.0" and numbers 0 at construction.
struct NAT_MAPPING {
    struct Pair {
        CVyIPv4Address address;
        std::uint32_t number = 0;
    };
    std::array<Pair, 3> pairs;
};

// A short name and a text of at most 62 and 1022 characters in fixed buffers, with the
// moment they were set: the trace line of the service program.
class BUFF_1024 {
public:
    static constexpr std::size_t K_NAME_BYTES = 64;
    static constexpr std::size_t K_TEXT_BYTES = 1024;

    // Both lengths 0, both buffers empty, the time stamp taken now.
    BUFF_1024();
    // Copies the lengths, clipped to the buffer sizes, that many bytes of each buffer and
    // the time stamp.
    BUFF_1024(const BUFF_1024& other);
    BUFF_1024& operator=(const BUFF_1024& other);

    // Copies at most 62 characters of the name and 1022 of the text, each ended by two zero
    // bytes (each length is characters plus 2); with refresh_time the time stamp is taken
    // anew.
    void Set(const std::string& name, const std::string& text, bool refresh_time);

    // The name and the text up to their first zero byte, within their lengths.
    std::string GetName() const;
    std::string GetText() const;
    std::uint32_t GetNameLength() const { return m_nameLength; }
    std::uint32_t GetTextLength() const { return m_textLength; }
    const CVyTimeStamp& GetTimeStamp() const { return m_timeStamp; }

private:
    std::array<char, K_NAME_BYTES> m_name{};
    std::uint32_t m_nameLength = 0;
    std::array<char, K_TEXT_BYTES> m_text{};
    std::uint32_t m_textLength = 0;
    CVyTimeStamp m_timeStamp;
};

// A named piece of information with either a text or a number.
struct INFODATA {
    std::string name;
    std::uint32_t flag = 0;  // always 0 after a setter
    std::string value;
    std::uint32_t number = 0;

    // name and value, number 0; a null name gives an empty name.
    void Set(const char* name_text, const std::string& value_text);
    // name and number, value emptied; a null name gives an empty name.
    void Set(const char* name_text, std::uint32_t number_value);
};

// A status line for the status receiver: whether it replaces the line shown before, the
// text, the name of its source and the moment it was made (taken at construction).
struct LOGDATA {
    std::uint32_t replace = 0;
    std::string text;
    std::string sourceName;
    CVyTimeStamp timeStamp;
};
