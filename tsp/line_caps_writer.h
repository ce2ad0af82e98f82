// Writers of the two structures the TSP manager fills itself: LINEDEVCAPS (lineGetDevCaps)
// and the VARSTRING of lineGetID, in their TAPI 2.x layout.
//
// They write by the TAPI 2.x offsets and never past dwTotalSize, the first word of the buffer;
// a buffer too small for the fixed part is not written at all.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

constexpr std::uint32_t K_VYLINEDEVCAPS_FIXED_SIZE = 268;
// Room the line's name has at least behind the fixed part: dwNeededSize is never below
// 268 + 128 = 396.
constexpr std::uint32_t K_VYLINEDEVCAPS_NAME_ROOM = 128;
constexpr std::uint32_t K_VYVARSTRING_FIXED_SIZE = 24;
// A VARSTRING holding one 32-bit device id.
constexpr std::uint32_t K_VYVARSTRING_DEVICEID_SIZE = 28;

// Byte offsets of the LINEDEVCAPS members written here.
constexpr std::uint32_t K_VYDEVCAPS_LINENAMESIZE = 32;
constexpr std::uint32_t K_VYDEVCAPS_LINENAMEOFFSET = 36;
constexpr std::uint32_t K_VYDEVCAPS_STRINGFORMAT = 40;
constexpr std::uint32_t K_VYDEVCAPS_ADDRESSMODES = 44;
constexpr std::uint32_t K_VYDEVCAPS_NUMADDRESSES = 48;
constexpr std::uint32_t K_VYDEVCAPS_BEARERMODES = 52;
constexpr std::uint32_t K_VYDEVCAPS_MAXRATE = 56;
constexpr std::uint32_t K_VYDEVCAPS_MEDIAMODES = 60;
constexpr std::uint32_t K_VYDEVCAPS_DEVCAPFLAGS = 112;
constexpr std::uint32_t K_VYDEVCAPS_MAXNUMACTIVECALLS = 116;
constexpr std::uint32_t K_VYDEVCAPS_RINGMODES = 124;
constexpr std::uint32_t K_VYDEVCAPS_LINEFEATURES = 236;

// Byte offsets of the VARSTRING members.
constexpr std::uint32_t K_VYVARSTRING_STRINGFORMAT = 12;
constexpr std::uint32_t K_VYVARSTRING_STRINGSIZE = 16;
constexpr std::uint32_t K_VYVARSTRING_STRINGOFFSET = 20;

constexpr std::uint32_t K_VYSTRINGFORMAT_BINARY = 4;

// What every line of the provider can do. The defaults are the provider's: ASCII strings,
// addresses by id, one address, voice and speech bearer, interactive voice and data modem
// media, dial billing and dial tone, one active call, one ring mode, make call.
struct CVyLineCapsValues {
    std::uint32_t stringFormat = 1;      // STRINGFORMAT_ASCII
    std::uint32_t addressModes = 1;      // LINEADDRESSMODE_ADDRESSID
    std::uint32_t numAddresses = 1;
    std::uint32_t bearerModes = 3;       // LINEBEARERMODE_VOICE | LINEBEARERMODE_SPEECH
    std::uint32_t mediaModes = 20;       // LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM
    std::uint32_t devCapFlags = 320;     // LINEDEVCAPFLAGS_DIALBILLING | LINEDEVCAPFLAGS_DIALDIALTONE
    std::uint32_t maxNumActiveCalls = 1;
    std::uint32_t ringModes = 1;
    std::uint32_t lineFeatures = 8;      // LINEFEATURE_MAKECALL
    // The device id lineGetID gives when it finds no line or call.
    std::uint32_t deviceIdAnswer = 0;
};

constexpr std::uint32_t K_VYDEVCAPS_MAX_RATE = 9600;

// The size LINEDEVCAPS needs with the name (wide, without terminator): 268 plus the name's
// bytes with terminator, at least 396.
std::uint32_t VyLineDevCapsNeededSize(const std::u16string& lineName);

// Fills the LINEDEVCAPS whose dwTotalSize is the first word of buffer. Below 268 bytes:
// K_VYLINEERR_STRUCTURETOOSMALL and nothing written. Otherwise 0: the fixed part is cleared
// and filled from the values (dwMaxRate 9600), dwNeededSize is VyLineDevCapsNeededSize and
// dwUsedSize 268; when dwTotalSize reaches dwNeededSize, the name with its terminator follows
// at offset 268 (dwLineNameOffset, dwLineNameSize its bytes) and dwUsedSize is dwNeededSize.
VyResult VyWriteLineDevCaps(void* buffer, const CVyLineCapsValues& values, const std::u16string& lineName);

// Fills the VARSTRING of lineGetID with one binary device id. Below 24 bytes:
// K_VYLINEERR_STRUCTURETOOSMALL and nothing written. dwNeededSize is 28; from 24 to 27 bytes
// dwUsedSize is 24 and no value is written; from 28 the value follows at offset 24
// (STRINGFORMAT_BINARY, size 4) and dwUsedSize is 28. 0 in both cases.
VyResult VyWriteDeviceIdString(void* buffer, std::uint32_t deviceId);
