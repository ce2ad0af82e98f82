// The value forms of the GUI description: how a property's text becomes a value and how the
// value is written back.
//
//   form                read                                               write
//   signed decimal      trimmed; "0123456789-+" only; base 10, clamped to   "%i"
//                       32 bits, reading stops where a number ends
//   unsigned decimal    trimmed; digits only; base 10, clamped to 32 bits   "%u"
//   colour              trimmed; "0123456789xXaAbBcCdDeEfF" only; base 16   RRGGBB, lower case,
//                       ("0x" accepted); up to FFFFFF the text is RRGGBB   no leading zeros; a
//                       and is stored as COLORREF 0x00BBGGRR; above it the  value above FFFFFF
//                       number is stored as read and is a bad value        as stored
//   fraction            trimmed; "0123456789.+-" only; a double that must   "%f"
//                       be finite and within float range
//   flag                upper-cased (not trimmed) equals "TRUE"            "TRUE" / "FALSE"
//   resource or file    trimmed text kept; all digits: also a resource id  the kept text
//
// The parse functions trim the text they are given, set the value only as said and return
// K_VYRES_OK or K_VYRES_FAIL (a bad value). Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// Signed decimal: K_VYRES_FAIL for an empty text or another character; value untouched then.
VyResult VyUIParseSigned(std::string& text, std::int32_t& value);
// Unsigned decimal: K_VYRES_FAIL for an empty text or a non-digit; value untouched then.
VyResult VyUIParseUnsigned(std::string& text, std::uint32_t& value);
// Colour: K_VYRES_FAIL with value untouched for an empty text or another character;
// K_VYRES_FAIL with value = the number as read when it is above 0xFFFFFF.
VyResult VyUIParseColour(std::string& text, std::uint32_t& value);
// Fraction: K_VYRES_FAIL with value untouched for an empty text, another character, or a
// number that is not finite or lies beyond float range.
VyResult VyUIParseFraction(std::string& text, float& value);
// Flag: 1 when the text upper-cased is exactly "TRUE", else 0.
std::int32_t VyUIParseFlag(const std::string& text);
// The resource id of a resource-or-file text (trimmed first): its decimal value when it is
// all digits, else 0.
std::uint32_t VyUIResourceId(const std::string& trimmedText);

std::string VyUISignedText(std::int32_t value);
std::string VyUIUnsignedText(std::uint32_t value);
std::string VyUIColourText(std::uint32_t value);
std::string VyUIFractionText(float value);
std::string VyUIFlagText(std::int32_t value);
