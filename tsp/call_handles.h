// Handles of the provider's calls (HDRVCALL): non-zero 32-bit values from one counter of the
// process that never hands a value out twice, so that a stale handle TAPI passes can never
// name a newer call. A call thread is named by its handle, as "%X" text.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// The next handle: 1, 2, ... (a counter that comes round again skips 0).
std::uint32_t VyNextCallHandle();
// The name of the call thread of a handle: upper-case hexadecimal without leading zeros.
std::string VyCallThreadName(std::uint32_t handle);
