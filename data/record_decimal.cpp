#include "data/record_decimal.h"

#include <cstdlib>

#include "foundation/cstring.h"

std::int32_t VyDataSignedDecimal(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::uint32_t VyDataUnsignedDecimal(const std::string& text) {
    std::uint32_t value = 0;
    VyStringToUnsigned(value, text, 10);
    return value;
}
