// Handles of the provider's calls (HDRVCALL) and lines (HDRVLINE): non-zero 32-bit values
// from one counter of the process that never hands a value out twice, so that a stale handle
// TAPI passes can never name a newer call or line. A call or line thread is named by its
// handle, as "%X" text. A handle is only a number: it is compared with the handles of the
// live calls and lines, never dereferenced.
//
// Platform-free apart from the TSPI types.
#pragma once

#include <cstdint>
#include <string>

#include "tsp/tspi_types.h"

// The next handle: 1, 2, ... (a counter that comes round again skips 0).
std::uint32_t VyNextCallHandle();
// The name of the call thread of a handle: upper-case hexadecimal without leading zeros.
std::string VyCallThreadName(std::uint32_t handle);

// The handle as TAPI carries it, and back (the low 32 bits; a value above them names no call
// of ours and gives 0).
HDRVCALL VyHdCallOf(std::uint32_t handle);
std::uint32_t VyCallHandleOf(HDRVCALL hdCall);

// The same for a line's handle (HDRVLINE): lines take their values from the same counter.
HDRVLINE VyHdLineOf(std::uint32_t handle);
std::uint32_t VyLineHandleOf(HDRVLINE hdLine);
