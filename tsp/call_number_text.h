// The number text of a call: what a dialled number given by TAPI becomes before it goes to
// the phone.
//
// A leading "T" or "t" (tone dialling) is removed. Each section between two apostrophes is
// letters typed on the phone's keypad: the section is split at ", " and each piece, a run of
// one key, becomes the letter that many presses of that key give (2 ABC, 3 DEF, 4 GHI,
// 5 JKL, 6 MNO, 7 PQRS, 8 TUV, 9 WXYZ; a run longer than the key's letters gives its last
// letter). Pieces that begin with anything but the keys 2 to 9 give nothing. An apostrophe
// without a partner stays in the text; the text outside the sections stays as it is.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>

// How many bytes of a dialled number are kept (its system code-page form).
constexpr std::size_t K_VYCALL_NUMBER_TEXT_MAX = 128;

// The number text of a dialled number in the system code page (cut to 128 bytes first).
std::string VyCallNumberText(const std::string& dialled);
