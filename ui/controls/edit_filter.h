// The characters an edit field that takes IA5 characters only lets through.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

// True for space, digits, the punctuation from "!" to "@", the capitals A to Z, "`", the small
// letters a to z, backspace, the German letters of the Windows Latin-1 code page (0xC4, 0xD6,
// 0xDC, 0xDF, 0xE4, 0xF6, 0xFC) and 0xBB; false for every other code, among them "[", "\",
// "]", "^", "_", "{", "|", "}", "~", 0x7F, Return, Tab and the other control characters.
bool VyIsIa5EditChar(std::uint32_t code);
