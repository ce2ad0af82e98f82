#include "foundation/gdi_style.h"

#include <cstdint>

#include "foundation/cstring.h"
#include "foundation/named_value.h"
#include "foundation/text.h"

namespace {

const CVyGDIStyleEntry kFontWeights[] = {
    {"FW_DONTCARE", 0},   {"FW_THIN", 100},   {"FW_EXTRALIGHT", 200}, {"FW_LIGHT", 300},
    {"FW_NORMAL", 400},   {"FW_MEDIUM", 500}, {"FW_SEMIBOLD", 600},   {"FW_BOLD", 700},
    {"FW_EXTRABOLD", 800}, {"FW_HEAVY", 900},
};
constexpr std::int32_t kFontWeightCount = sizeof(kFontWeights) / sizeof(kFontWeights[0]);

// Only a null table is no table: a pointer's value says nothing about whether it still points
// at something, so none is read to find out.
bool IsUsableTable(const CVyGDIStyleEntry* table, std::int32_t count) { return table != nullptr && count > 0; }

// Shared name look-up of the style and font-weight tables. name is normalised in place
// (trimmed, upper case) so that the caller can keep that form.
VyResult LookUpName(const CVyGDIStyleEntry* table, std::int32_t count, std::string& name,
                    std::uint32_t& value) {
    value = 0;
    if (!IsUsableTable(table, count)) return K_VYRES_FAIL;
    VyToUpper(VyTrim(name));
    for (std::int32_t i = 0; i < count; ++i) {
        if (table[i].name == nullptr) continue;
        if (VyToUpperCopy(VyTrimCopy(table[i].name)) == name) {
            value = table[i].value;
            return K_VYRES_OK;
        }
    }
    return K_VYRES_FAIL;
}

}  // namespace

bool CVyGDIStyle::HasTable() const { return IsUsableTable(m_table, m_count); }

VyResult CVyGDIStyle::FindStyleValue(const std::string& name, std::uint32_t& value) {
    std::string normalised = name;
    return m_status = LookUpName(m_table, m_count, normalised, value);
}

VyResult CVyGDIStyle::SetStyleText(const std::string& text) {
    m_status = K_VYRES_OK;
    m_value = 0;
    std::string trimmed = VyTrimCopy(text);
    if (trimmed.empty()) {
        m_text.clear();
        return m_status;
    }
    if (!HasTable()) return m_status;

    CVyDelimitedString pieces;
    pieces.SetText(trimmed, ",");
    std::uint32_t collected = 0;
    bool anyUnknown = false;
    int position = 0;
    std::string piece;
    // A text with more pieces than the table has names cannot name anything new.
    for (std::int32_t examined = 0; examined < m_count && position >= 0; ++examined) {
        if (pieces.GetNextToken(piece, position, true) != K_VYRES_OK) break;
        std::uint32_t found = 0;
        if (FindStyleValue(VyTrim(piece), found) == K_VYRES_OK) {
            collected |= found;
        } else {
            anyUnknown = true;
        }
    }
    SetStyleValue(collected);
    if (anyUnknown) m_status = K_VYRES_FAIL;
    return m_status;
}

VyResult CVyGDIStyle::SetStyleValue(std::uint32_t value) {
    m_status = K_VYRES_OK;
    if (!HasTable()) return m_status = K_VYRES_POINTER;
    if (value == 0) {
        m_value = 0;
        m_text.clear();
        return m_status;
    }
    std::uint32_t named = 0;
    std::string text;
    for (std::int32_t i = 0; i < m_count; ++i) {
        const CVyGDIStyleEntry& entry = m_table[i];
        if (entry.name == nullptr || (value & entry.value) != entry.value) continue;
        if (!text.empty()) text += ',';
        text += entry.name;
        named |= entry.value;
    }
    if (named != value) m_status = K_VYRES_FAIL;
    m_value = named;
    m_text = text;
    return m_status;
}

VyResult CVyGDIFontWeight::FindWeightValue(const std::string& name, std::uint32_t& value) {
    std::string normalised = name;
    return m_status = LookUpName(kFontWeights, kFontWeightCount, normalised, value);
}

VyResult CVyGDIFontWeight::FindWeightName(std::uint32_t value, std::string& name) {
    name.clear();
    for (const CVyGDIStyleEntry& entry : kFontWeights) {
        if (entry.value == value) {
            name = entry.name;
            return m_status = K_VYRES_OK;
        }
    }
    return m_status = K_VYRES_FAIL;
}

VyResult CVyGDIFontWeight::SetWeightText(const std::string& text) {
    m_value = 0;
    m_text.clear();
    m_status = K_VYRES_OK;
    std::string name = VyTrimCopy(text);
    std::uint32_t found = 0;
    if (LookUpName(kFontWeights, kFontWeightCount, name, found) == K_VYRES_OK) {
        m_value = found;
        m_text = name;
        return m_status = K_VYRES_OK;
    }
    std::string digits = VyTrimCopy(text);
    if (VyIsDecimalDigits(digits)) {
        VyStringToUnsigned(m_value, digits, 10);
        m_text = digits;
    } else {
        m_value = K_DEFAULT_WEIGHT;
        m_text = "FW_NORMAL";
    }
    return m_status = K_VYRES_FAIL;
}

VyResult CVyGDIFontWeight::SetWeightValue(std::uint32_t value) {
    m_status = K_VYRES_OK;
    m_value = value;
    std::string name;
    if (FindWeightName(value, name) == K_VYRES_OK) {
        m_text = name;
        return m_status;
    }
    VyUIntToString(value, m_text);
    return m_status = K_VYRES_FAIL;
}
