// The names of TAPI's LINEERR_ result codes, for trace lines: every code of the TAPI 2.x
// header (LINEERR_ALLOCATED to LINEERR_SERVICE_NOT_RUNNING) has its own name; any other value
// is "VY_LINEERR_UNKNOWN". Also the call parameters and the number rules of the line
// client's make call.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The name of a TAPI result code.
const char* VyLineErrorName(std::uint32_t code);

// A make call's number has 1 to this many characters; a line holds at most K_VYLINE_MAX_CALLS calls.
constexpr std::size_t K_VYLINE_MAX_NUMBER = 60;
constexpr std::size_t K_VYLINE_MAX_CALLS = 32;
// TRUE when a make call to number may be placed on a line with callCount calls.
bool VyMakeCallAllowed(const std::string& number, std::size_t callCount);

// The LINECALLPARAMS block of a make call: 1200 zero-filled bytes, dwTotalSize 1200, voice
// bearer, interactive voice, the IDLE flag, address by id 0, and the number (without its
// terminator) as displayable address at offset 176.
constexpr std::uint32_t K_VYMAKECALL_PARAMS_SIZE = 1200;
constexpr std::uint32_t K_VYMAKECALL_DISPLAYABLE_OFFSET = 176;
std::vector<unsigned char> VyMakeCallParams(const std::string& number);
