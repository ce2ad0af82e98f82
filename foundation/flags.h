// Named bit-flag sets.
//
// CVyFlags is a 32-bit flag word whose bits have names; beside the word it keeps the
// comma-separated names of the bits that are set. The names are walked in ascending byte
// order, which fixes the order of the names in the text. CVyFlagsNotify is the flag set of
// the notification options.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "result/result_codes.h"

class CVyFlags {
public:
    CVyFlags() = default;
    virtual ~CVyFlags() = default;
    // A copy has the names table too.
    CVyFlags(const CVyFlags&) = default;
    // Copies the result, the flag word and the text, not the names table.
    CVyFlags& operator=(const CVyFlags& other);

    VyResult GetResult() const { return m_result; }
    std::uint32_t GetFlags() const { return m_flags; }
    const std::string& GetText() const { return m_text; }

    // Enters name with its bit value in the names table (an existing name takes the new
    // value). Result 0.
    VyResult AddName(const std::string& name, std::uint32_t value);

    // Takes every name whose bits are all in value: flags := the union of their bits, text
    // := their names joined with ",". Bits of value that no name covers are dropped and the
    // result is 0x80000000, else 0. With an empty names table nothing changes (result 0).
    VyResult SetFlags(std::uint32_t value);
    // SetFlags(bits | flags).
    VyResult AddFlags(std::uint32_t bits);
    // flags loses bits, then SetFlags(flags).
    VyResult RemoveFlags(std::uint32_t bits);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_flags = 0;
    std::string m_text;
    std::map<std::string, std::uint32_t> m_names;
};

// The notification options; one named bit.
constexpr std::uint32_t K_VYNTF_FLAG_ALERTING = 1;

class CVyFlagsNotify : public CVyFlags {
public:
    CVyFlagsNotify();
};
