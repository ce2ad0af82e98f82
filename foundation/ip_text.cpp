#include "foundation/ip_text.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/text.h"

void CVyIPv4Address::SetAddress(std::uint32_t address) {
    m_address = address;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                  (address >> 8) & 0xFFu, address & 0xFFu);
    m_text = buffer;
}

std::uint64_t VyAccumulateFields(const std::string& text, char separator, int base) {
    // Unsigned arithmetic wraps, as the fixed-width accumulators of the peers did.
    std::uint64_t accumulator = 0;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        const std::string field = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        accumulator += static_cast<std::uint64_t>(std::strtoll(field.c_str(), nullptr, base));
        if (end == std::string::npos) return accumulator;
        accumulator <<= 8;
        begin = end + 1;
    }
}

void CVyIPv4Address::SetAddressText(const std::string& text) {
    SetAddress(static_cast<std::uint32_t>(VyAccumulateFields(text, '.', 10)));
}

int IsDottedAddress(const std::string& text) {
    static const std::string kDigits = "0123456789abcdefABCDEF";
    std::size_t begin = 0;
    for (int field = 0; field < 4; ++field) {
        const std::size_t dot = text.find('.', begin);
        // The fourth field may end the text; the first three must be closed by a ".".
        if (dot == std::string::npos && field < 3) return 0;
        const std::size_t end = dot == std::string::npos ? text.size() : dot;
        const std::string part = VyTrimCopy(text.substr(begin, end - begin));
        if (part.size() > 3 || part.find_first_not_of(kDigits) != std::string::npos) return 0;
        begin = end + 1;
    }
    return 1;
}

std::string& VyEndpointKeyText(std::uint32_t address, std::uint32_t port, std::string& text) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X%04X", address, port & 0xFFFFu);
    text = buffer;
    return text;
}
