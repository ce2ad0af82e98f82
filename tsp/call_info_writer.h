// Writers of the two structures TAPI asks a call to fill: LINECALLINFO (lineGetCallInfo)
// and LINECALLSTATUS (lineGetCallStatus), in their TAPI 2.x layout.
//
// They write into the caller's bytes by the TAPI 2.x offsets, never by the size of a
// system header's structure (the system headers describe later, longer versions), and
// never past dwTotalSize, the first word of the buffer.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// The fixed parts of the two structures in TAPI 2.x.
constexpr std::uint32_t K_VYLINECALLINFO_FIXED_SIZE = 324;
constexpr std::uint32_t K_VYLINECALLSTATUS_FIXED_SIZE = 56;

// Byte offsets of the LINECALLINFO members written here.
constexpr std::uint32_t K_VYCALLINFO_BEARERMODE = 24;
constexpr std::uint32_t K_VYCALLINFO_MEDIAMODE = 32;
constexpr std::uint32_t K_VYCALLINFO_CALLSTATES = 52;
constexpr std::uint32_t K_VYCALLINFO_ORIGIN = 80;
constexpr std::uint32_t K_VYCALLINFO_REASON = 84;
constexpr std::uint32_t K_VYCALLINFO_CALLERIDFLAGS = 108;
constexpr std::uint32_t K_VYCALLINFO_CALLERIDSIZE = 112;
constexpr std::uint32_t K_VYCALLINFO_CALLERIDOFFSET = 116;
constexpr std::uint32_t K_VYCALLINFO_CALLEDIDFLAGS = 128;
constexpr std::uint32_t K_VYCALLINFO_CALLEDIDSIZE = 132;
constexpr std::uint32_t K_VYCALLINFO_CALLEDIDOFFSET = 136;
constexpr std::uint32_t K_VYCALLINFO_CONNECTEDIDFLAGS = 148;
constexpr std::uint32_t K_VYCALLINFO_REDIRECTIONIDFLAGS = 168;
constexpr std::uint32_t K_VYCALLINFO_REDIRECTINGIDFLAGS = 188;

// Byte offsets of the LINECALLSTATUS members.
constexpr std::uint32_t K_VYCALLSTATUS_CALLSTATE = 12;
constexpr std::uint32_t K_VYCALLSTATUS_CALLSTATEMODE = 16;
constexpr std::uint32_t K_VYCALLSTATUS_CALLPRIVILEGE = 20;
constexpr std::uint32_t K_VYCALLSTATUS_CALLFEATURES = 24;
constexpr std::uint32_t K_VYCALLSTATUS_DEVSPECIFICSIZE = 28;
constexpr std::uint32_t K_VYCALLSTATUS_CALLFEATURES2 = 36;
constexpr std::uint32_t K_VYCALLSTATUS_STATEENTRYTIME = 40;

// Fixed values of every call's information.
constexpr std::uint32_t K_VYCALLINFO_CALLSTATES_ALL = 0xCD29;
constexpr std::uint32_t K_VYLINECALLPARTYID_ADDRESS = 0x8;
constexpr std::uint32_t K_VYLINECALLPARTYID_UNAVAILABLE = 0x40;

struct CVyCallInfoValues {
    std::uint32_t origin = 0;
    std::u16string callerId;  // without terminator
    std::u16string calledId;
};

// Room a wide text takes behind the fixed part: its bytes with terminator, rounded down to
// a multiple of 4, plus 4.
std::uint32_t VyCallInfoTextRoom(const std::u16string& text);
// The size of the whole LINECALLINFO: the fixed part and the room of both texts.
std::uint32_t VyCallInfoFullSize(const CVyCallInfoValues& values);

// Fills the LINECALLINFO whose dwTotalSize is the first word of buffer. Below the fixed
// size: K_VYLINEERR_STRUCTURETOOSMALL and nothing is written. Otherwise the fixed part is
// cleared and filled (bearer mode voice, media mode interactive voice, the call states the
// provider knows, the origin, reason direct, party-id flags unavailable), dwNeededSize is the
// full size and the result 0; when both texts fit too, the caller id and then the called id
// follow the fixed part with their flags LINECALLPARTYID_ADDRESS (when not empty) and
// dwUsedSize is the full size, else dwUsedSize is the fixed size and no text is written.
VyResult VyWriteCallInfo(void* buffer, const CVyCallInfoValues& values);

struct CVyCallStatusValues {
    std::uint32_t callState = 0;
    std::uint32_t features = 0;
    std::uint32_t features2 = 0;
    // The moment the state was entered: seconds since 1900 (UTC) and milliseconds.
    std::uint32_t stateSeconds = 0;
    std::uint32_t stateMilliseconds = 0;
};

// Fills the LINECALLSTATUS whose dwTotalSize is the first word of buffer: below 56 bytes
// K_VYLINEERR_STRUCTURETOOSMALL and nothing is written; else 0, dwNeededSize and dwUsedSize
// 56, the state with mode 0, privilege owner, both feature words, no device-specific part
// and the state's entry time as a UTC SYSTEMTIME.
VyResult VyWriteCallStatus(void* buffer, const CVyCallStatusValues& values);

// The eight SYSTEMTIME words (year, month, weekday, day, hour, minute, second, millisecond)
// of a UTC moment given in seconds since 1900; moments before 1970 give 1970-01-01.
void VyUtcSystemTimeWords(std::uint32_t secondsSince1900, std::uint32_t milliseconds, std::uint16_t words[8]);
