// CVyMACAddress: a MAC address as six octets and as the text "00:04:13:2A:0B:FF".
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

class CVyXMLData;
class CVyXMLDocument;

class CVyMACAddress {
public:
    // Value 0, text "00:00:00:00:00:00".
    CVyMACAddress() = default;

    // Keeps the low 48 bits (the six octets, first octet highest) and writes the text
    // "%02X:%02X:%02X:%02X:%02X:%02X".
    void SetValue(std::uint64_t value);
    // Reads colon-separated hex text without validation: each field before a ":" is added
    // to an accumulator that is then shifted left 8 bits, the last field is added; then
    // SetValue.
    void SetText(const std::string& text);

    std::uint64_t GetValue() const { return m_value; }
    const std::string& GetText() const { return m_text; }

    // Adds the element <name>text</name> under parent, only when the value is not 0: an
    // address that was never set is not written. Result 0 when nothing is written; null
    // tree or parent 0x8000000D.
    VyResult WriteElement(CVyXMLDocument* tree, CVyXMLData* parent, const char* name) const;

private:
    std::uint64_t m_value = 0;
    std::string m_text = "00:00:00:00:00:00";
};
