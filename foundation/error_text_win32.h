// The system's message text for a Windows error code.
//
// Windows only.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// text = the system's message for errorCode in the user's default language (inserts are
// not filled in); empty for an unknown code. Always 0.
VyResult VyGetErrorText(std::string& text, std::uint32_t errorCode);
