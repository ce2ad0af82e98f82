// Style-flag tables: a flag word with its text form of comma-separated symbolic names.
//
// The GUI description and several data records write window, control, text and font styles
// and record flag words as lists of names ("WS_CHILD,WS_VISIBLE") instead of numbers.
// CVyGDIStyle holds one such style: the numeric value, the text and the name table that
// translates between the two. The base object has no table; every derived class supplies
// its own and adds nothing else.
//
// CVyGDIFontWeight is a record of the same shape that holds one weight value (FW_BOLD = 700)
// instead of a flag set.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "result/result_codes.h"

// One entry of a name table: a constant name and its flag value (which may be 0 or combine
// several bits).
struct CVyGDIStyleEntry {
    const char* name;
    std::uint32_t value;
};

class CVyGDIStyle {
public:
    CVyGDIStyle() = default;
    virtual ~CVyGDIStyle() = default;

    // Text to value: the text is split at ",", each piece trimmed and looked up ignoring
    // case; the values of known names are OR-ed and the text rebuilt in canonical form
    // (table order, table spelling, no blanks). A piece that names no entry (an empty piece
    // too) contributes nothing and makes the status 0x80000000; the known names still apply.
    // At most as many pieces as the table has entries are examined. Returns the status.
    VyResult SetStyleText(const std::string& text);

    // Value to text: names every entry whose bits are all set in value, in table order,
    // joined by ",". Entries of value 0 are therefore named for every nonzero value. Bits no
    // entry names are dropped from the stored value and give 0x80000000. Without a table:
    // 0x8000000D, value and text unchanged. Returns the status.
    VyResult SetStyleValue(std::uint32_t value);

    // True when every bit of mask is set in the value (a mask of 0 is always set).
    bool IsStyleSet(std::uint32_t mask) const { return (m_value & mask) == mask; }

    // Looks one name up (trimmed, case ignored); the first equal entry wins. 0 and the
    // entry's value, else 0x80000000 and value 0. The result is also the status.
    VyResult FindStyleValue(const std::string& name, std::uint32_t& value);

    std::uint32_t GetStyleValue() const { return m_value; }
    std::string GetStyleText() const { return m_text; }
    VyResult GetStatus() const { return m_status; }

protected:
    // Derived classes pass their table, which must outlive every object (a static constant
    // array): copies of the object share it.
    template <std::size_t N>
    explicit CVyGDIStyle(const CVyGDIStyleEntry (&table)[N])
        : m_table(table), m_count(static_cast<std::int32_t>(N)) {}
    CVyGDIStyle(const CVyGDIStyleEntry* table, std::int32_t count) : m_table(table), m_count(count) {}

private:
    bool HasTable() const;

    VyResult m_status = K_VYRES_OK;
    std::uint32_t m_value = 0;
    std::string m_text;
    const CVyGDIStyleEntry* m_table = nullptr;
    std::int32_t m_count = 0;
};

// Font weight of the GUI description's "fontweight" attribute: one of the ten FW_ names, or a
// decimal weight.
class CVyGDIFontWeight {
public:
    static constexpr std::uint32_t K_DEFAULT_WEIGHT = 400;

    CVyGDIFontWeight() = default;

    // A known name gives its weight, the text becomes the trimmed name in upper case, status 0.
    // Digits only: that weight, the digits as text, status 0x80000000 (no name). Anything else
    // (empty text included): 400, "FW_NORMAL", status 0x80000000. Returns the status.
    VyResult SetWeightText(const std::string& text);
    // Any value is kept; the text is its name, or its decimal form with status 0x80000000.
    VyResult SetWeightValue(std::uint32_t value);

    std::uint32_t GetWeightValue() const { return m_value; }
    std::string GetWeightText() const { return m_text; }
    VyResult GetStatus() const { return m_status; }

    // Name to weight (trimmed, case ignored), as CVyGDIStyle::FindStyleValue.
    VyResult FindWeightValue(const std::string& name, std::uint32_t& value);
    // Weight to the name of the first entry with exactly that value: 0, else 0x80000000 and
    // an empty name. The result is also the status.
    VyResult FindWeightName(std::uint32_t value, std::string& name);

private:
    VyResult m_status = K_VYRES_OK;
    std::uint32_t m_value = K_DEFAULT_WEIGHT;
    std::string m_text = "FW_NORMAL";
};
