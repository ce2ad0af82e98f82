#include "data/record_number.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

std::int32_t VyDataParseInt32(const std::string& text, int base) {
    if (base != 10 && base != 16) return 0;
    // long long is at least 64 bits on every platform, so the 32-bit bounds are applied
    // here and not left to the width of long.
    const long long value = std::strtoll(text.c_str(), nullptr, base);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool VyDataFormatInt32(std::string& text, std::int32_t value, int base) {
    char buffer[16];
    if (base == 10) {
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    } else if (base == 16) {
        std::snprintf(buffer, sizeof buffer, "%.8x", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    } else {
        return false;
    }
    text = buffer;
    return true;
}
