#include "foundation/mac_address.h"

#include <cstdio>

#include "foundation/ip_text.h"
#include "xml/document.h"

namespace {

constexpr std::uint64_t K_MAC_MASK = 0xFFFFFFFFFFFFull;

}  // namespace

void CVyMACAddress::SetValue(std::uint64_t value) {
    m_value = value & K_MAC_MASK;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>(m_value >> 40) & 0xFFu,
                  static_cast<unsigned>(m_value >> 32) & 0xFFu, static_cast<unsigned>(m_value >> 24) & 0xFFu,
                  static_cast<unsigned>(m_value >> 16) & 0xFFu, static_cast<unsigned>(m_value >> 8) & 0xFFu,
                  static_cast<unsigned>(m_value) & 0xFFu);
    m_text = buffer;
}

void CVyMACAddress::SetText(const std::string& text) {
    SetValue(VyAccumulateFields(text, ':', 16));
}

VyResult CVyMACAddress::WriteElement(CVyXMLDocument* tree, CVyXMLData* parent, const char* name) const {
    if (!tree || !parent) return K_VYRES_POINTER;
    if (m_value == 0) return K_VYRES_OK;
    CVyXMLData* element = nullptr;
    return tree->AddChildElement(element, parent, name, m_text, true);
}
