// Decimal numbers of the records' text forms.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// The text read as strtol reads base 10 on a 32-bit long: leading white space and one sign
// accepted, reading stops at the first non-digit, no digit gives 0, a value beyond 32 bits
// gives INT32_MAX or INT32_MIN.
std::int32_t VyDataSignedDecimal(const std::string& text);
// The text read as strtoul reads base 10 on a 32-bit long (see VyStringToUnsigned).
std::uint32_t VyDataUnsignedDecimal(const std::string& text);
