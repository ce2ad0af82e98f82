// Signed 32-bit numbers of the records in their text form: read as the C library's strtol
// reads them on a 32-bit long, and written in decimal or as eight hexadecimal digits.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// Leading white space and one sign are accepted, reading stops at the first character that
// is no digit of the base (10 or 16; "0x" is taken in base 16), no digit gives 0, a value
// beyond 32 bits gives INT32_MAX or INT32_MIN.
std::int32_t VyDataParseInt32(const std::string& text, int base);
// Base 10: "%d" ("-5"); base 16: "%.8x" ("000003e8", a negative value as its 32 bits).
// True and text set; any other base: false and text unchanged.
bool VyDataFormatInt32(std::string& text, std::int32_t value, int base);
