#include "ui/objects/value_forms.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "foundation/text.h"

namespace {

bool OnlyCharactersOf(const std::string& text, const char* allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// strtoll/strtoull read 64 bits on every platform; the 32-bit clamp is explicit here.
std::int32_t ClampToInt32(long long value) {
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::uint32_t ClampToUInt32(unsigned long long value) {
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

std::uint32_t ReadUnsigned(const std::string& text, int radix) {
    return ClampToUInt32(std::strtoull(text.c_str(), nullptr, radix));
}

// RRGGBB as written in the file to COLORREF 0x00BBGGRR, and back.
std::uint32_t ExchangeRedAndBlue(std::uint32_t value) {
    return (value & 0x0000FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

std::string Format(const char* format, unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

VyResult VyUIParseSigned(std::string& text, std::int32_t& value) {
    VyTrim(text);
    if (!OnlyCharactersOf(text, "0123456789-+")) return K_VYRES_FAIL;
    value = ClampToInt32(std::strtoll(text.c_str(), nullptr, 10));
    return K_VYRES_OK;
}

VyResult VyUIParseUnsigned(std::string& text, std::uint32_t& value) {
    VyTrim(text);
    if (!OnlyCharactersOf(text, "0123456789")) return K_VYRES_FAIL;
    value = ReadUnsigned(text, 10);
    return K_VYRES_OK;
}

VyResult VyUIParseColour(std::string& text, std::uint32_t& value) {
    VyTrim(text);
    if (!OnlyCharactersOf(text, "0123456789xXaAbBcCdDeEfF")) return K_VYRES_FAIL;
    const std::uint32_t number = ReadUnsigned(text, 16);
    if (number > 0x00FFFFFFu) {
        // Kept as read: a top byte of FF is how the file says "no colour".
        value = number;
        return K_VYRES_FAIL;
    }
    value = ExchangeRedAndBlue(number);
    return K_VYRES_OK;
}

VyResult VyUIParseFraction(std::string& text, float& value) {
    VyTrim(text);
    if (!OnlyCharactersOf(text, "0123456789.+-")) return K_VYRES_FAIL;
    errno = 0;
    const double number = std::strtod(text.c_str(), nullptr);
    // A float that cannot hold the number would make the font height arithmetic undefined.
    if (errno == ERANGE || !std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return K_VYRES_FAIL;
    }
    value = static_cast<float>(number);
    return K_VYRES_OK;
}

std::int32_t VyUIParseFlag(const std::string& text) { return VyToUpperCopy(text) == "TRUE" ? 1 : 0; }

std::uint32_t VyUIResourceId(const std::string& trimmedText) {
    return OnlyCharactersOf(trimmedText, "0123456789") ? ReadUnsigned(trimmedText, 10) : 0;
}

std::string VyUISignedText(std::int32_t value) { return std::to_string(value); }

std::string VyUIUnsignedText(std::uint32_t value) { return std::to_string(value); }

std::string VyUIColourText(std::uint32_t value) {
    // A value above FFFFFF was stored without the exchange, so it is written without it too:
    // it then reads back as the same value.
    return Format("%llx", value > 0x00FFFFFFu ? value : ExchangeRedAndBlue(value));
}

std::string VyUIFractionText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string VyUIFlagText(std::int32_t value) { return value != 0 ? "TRUE" : "FALSE"; }
