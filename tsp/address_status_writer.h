// The writer of LINEADDRESSSTATUS (lineGetAddressStatus) in its TAPI 2.x layout: a fixed part
// of 64 bytes, then the line's forward entries as LINEFORWARD records, then their wide texts.
// It writes by the TAPI 2.x offsets and never past dwTotalSize, the first word of the buffer.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "result/result_codes.h"
#include "tsp/forward_list.h"

constexpr std::uint32_t K_VYLINEADDRESSSTATUS_FIXED_SIZE = 64;

// Byte offsets of the LINEADDRESSSTATUS members.
constexpr std::uint32_t K_VYADDRSTATUS_NUMINUSE = 12;
constexpr std::uint32_t K_VYADDRSTATUS_NUMACTIVECALLS = 16;
constexpr std::uint32_t K_VYADDRSTATUS_NUMONHOLDCALLS = 20;
constexpr std::uint32_t K_VYADDRSTATUS_NUMONHOLDPENDCALLS = 24;
constexpr std::uint32_t K_VYADDRSTATUS_ADDRESSFEATURES = 28;
constexpr std::uint32_t K_VYADDRSTATUS_NUMRINGSNOANSWER = 32;
constexpr std::uint32_t K_VYADDRSTATUS_FORWARDNUMENTRIES = 36;
constexpr std::uint32_t K_VYADDRSTATUS_FORWARDSIZE = 40;
constexpr std::uint32_t K_VYADDRSTATUS_FORWARDOFFSET = 44;
constexpr std::uint32_t K_VYADDRSTATUS_TERMINALMODESSIZE = 48;
constexpr std::uint32_t K_VYADDRSTATUS_DEVSPECIFICSIZE = 56;

struct CVyAddressStatusValues {
    std::uint32_t numInUse = 0;        // calls of the line
    std::uint32_t numActiveCalls = 0;  // CONNECTED
    std::uint32_t numOnHoldCalls = 0;  // ONHOLD
    std::uint32_t numOnHoldPendCalls = 0;  // ONHOLDPENDCONF
    std::vector<CVyForwardEntry> forwards;
};

// The size of the whole structure: the fixed part, one LINEFORWARD per entry and the texts
// (each with its terminator).
std::uint32_t VyAddressStatusFullSize(const CVyAddressStatusValues& values);

// Fills the LINEADDRESSSTATUS whose dwTotalSize is the first word of buffer. Below 64 bytes:
// K_VYLINEERR_STRUCTURETOOSMALL and nothing written. Otherwise 0: the fixed part is cleared
// and filled (the counts, address features MAKECALL, 10 rings before no answer, no terminal
// modes, no device-specific part) and dwNeededSize is the full size; when all of it fits, the
// forward entries follow at offset 64 and their texts after them, dwUsedSize the full size;
// else no entry is written (dwForwardNumEntries 0) and dwUsedSize is 64.
VyResult VyWriteAddressStatus(void* buffer, const CVyAddressStatusValues& values);
