// The texts TAPI exchanges with the provider are wide (UTF-16); the system's own texts are
// ANSI in the system code page. These two convert between them.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// A wide text of TAPI in the system code page, cut to at most maxBytes bytes (whole
// characters only). A null text gives an empty one.
std::string VyTapiTextToAnsi(LPCWSTR text, std::size_t maxBytes);
// An ANSI text in the system code page as the wide text TAPI reads (without terminator).
std::u16string VyAnsiToTapiText(const std::string& text);
