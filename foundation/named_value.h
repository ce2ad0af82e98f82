// The named-value table: enumerations that travel as text.
//
// A table maps upper-case names to 32-bit numbers and holds one current value with its
// name. Names are matched after trimming and upper-casing; a text of digits only is taken as
// the number itself, so values without a name (a newer peer's category, say) still pass.
// Embedded in the phone-number category and state and in the other enumerations of the
// records.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "result/result_codes.h"

// True for a non-empty text of the digits 0-9 only: the texts taken as numbers.
bool VyIsDecimalDigits(const std::string& text);

class CVyNamedValue {
public:
    // Enters a name (stored trimmed and in upper case) for value; owners fill their table
    // once in their constructor. A name entered again gets the new value.
    void AddName(const std::string& name, std::uint32_t value);

    // Makes value the fallback of SetByName when some name maps to it: 0; otherwise
    // 0x80000000 and the default stays. Empties the current name either way.
    VyResult SetDefault(std::uint32_t value);

    // A known name sets its value and becomes the name; digits only set that number with an
    // empty name (result 0); anything else gives 0x80000000 and the default value with its
    // name.
    VyResult SetByName(const std::string& text);
    // Any value is accepted; the name is its table name, else its decimal text. Result 0.
    VyResult SetByValue(std::uint32_t value);

    std::uint32_t GetValue() const { return m_value; }
    std::string GetName() const { return m_name; }
    std::uint32_t GetDefault() const { return m_defaultvalue; }
    VyResult GetResult() const { return m_result; }

private:
    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_value = 0;
    std::uint32_t m_defaultvalue = 0;
    std::string m_name;
    std::map<std::string, std::uint32_t> m_names;
};
