#include "foundation/port_set.h"

#include "foundation/cstring.h"

namespace {

constexpr std::uint32_t K_MAX_PORT = 0xFFFF;

// The decimal number at the start of text (digits only reach here).
std::uint32_t LeadingNumber(const std::string& text) {
    std::uint32_t value = 0;
    VyStringToUnsigned(value, text, 10);
    return value;
}

}  // namespace

std::size_t CVyMapPort::SetFromText(const std::string& text) {
    m_text = text;
    std::string work = text;
    if (VyFilterChars(work, "1234567890,#;-") != K_VYRES_OK) return m_ports.size();

    CVyDelimitedString fields;
    fields.SetTextOnly(work);
    fields.SetSeparators(",#;");
    std::string token;
    int position = 0;
    while (fields.GetNextToken(token, position, true) == K_VYRES_OK) {
        if (!token.empty()) AddToken(token);
        if (position < 0) break;
    }
    return m_ports.size();
}

void CVyMapPort::AddToken(const std::string& token) {
    const std::size_t dash = token.find('-');
    if (dash == std::string::npos) {
        const std::uint32_t port = LeadingNumber(token);
        if (port <= K_MAX_PORT) m_ports.insert(port);
        return;
    }
    const std::string lowerText = token.substr(0, dash);
    const std::string upperText = token.substr(dash + 1);
    if (lowerText.empty() || upperText.empty()) return;
    // A second "-" ends the upper number: "3-5-7" is 3 to 5.
    const std::uint32_t lower = LeadingNumber(lowerText);
    const std::uint32_t upper = LeadingNumber(upperText);
    if (lower > K_MAX_PORT || upper > K_MAX_PORT) return;
    for (std::uint32_t port = lower; port <= upper; ++port) m_ports.insert(port);
}

VyResult CVyMapPort::GetText(std::string& text_out) const {
    text_out = m_text;
    return K_VYRES_OK;
}

void CVyMapPort::Clear() {
    m_ports.clear();
    m_text.clear();
}

int CVyMapPort::IsEqual(const CVyMapPort& other) const {
    return m_ports == other.m_ports ? 1 : 0;
}

int CVyMapPort::GetStartPosition(Position& position) const {
    position = Position(m_ports.begin(), m_ports.end());
    return position.IsEnd() ? 0 : 1;
}

int CVyMapPort::GetNextPort(std::uint32_t& port_out, Position& position) const {
    if (position.IsEnd()) return 0;
    port_out = *position.Advance();
    return 1;
}
