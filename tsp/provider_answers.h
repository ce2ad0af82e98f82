// What the provider's entry points answer by themselves, without the TSP manager: version
// negotiation, LINEADDRESSCAPS and LINEDEVSTATUS in their TAPI 2.x layout, the walk of TAPI's
// provider list (is this provider installed already?), the test string of the test entry,
// the trace buffer's lines and the administrator test over a token's groups.
//
// The structure writers never write past dwTotalSize, the first word of the buffer; a buffer
// too small for the fixed part is not written at all.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

// The highest TSPI (and extension) version the provider speaks: 2.2.
constexpr std::uint32_t K_VYTSPI_VERSION = 0x20002;
constexpr std::uint32_t K_VYLINEERR_INCOMPATIBLEAPIVERSION = 0x8000000C;
constexpr std::uint32_t K_VYLINEERR_INVALADDRESSID = 0x80000011;
constexpr std::uint32_t K_VYLINEERR_INVALLINEHANDLE = 0x8000002B;

constexpr std::uint32_t K_VYLINEADDRESSCAPS_FIXED_SIZE = 228;
constexpr std::uint32_t K_VYLINEDEVSTATUS_FIXED_SIZE = 88;

// Byte offsets of the LINEADDRESSCAPS members written here.
constexpr std::uint32_t K_VYADDRCAPS_LINEDEVICEID = 12;
constexpr std::uint32_t K_VYADDRCAPS_ADDRESSSHARING = 32;
constexpr std::uint32_t K_VYADDRCAPS_CALLINFOSTATES = 40;
constexpr std::uint32_t K_VYADDRCAPS_CALLEDIDFLAGS = 48;
constexpr std::uint32_t K_VYADDRCAPS_REDIRECTINGIDFLAGS = 60;
constexpr std::uint32_t K_VYADDRCAPS_CALLSTATES = 64;
constexpr std::uint32_t K_VYADDRCAPS_DIALTONEMODES = 68;
constexpr std::uint32_t K_VYADDRCAPS_BUSYMODES = 72;
constexpr std::uint32_t K_VYADDRCAPS_SPECIALINFO = 76;
constexpr std::uint32_t K_VYADDRCAPS_DISCONNECTMODES = 80;
constexpr std::uint32_t K_VYADDRCAPS_MAXNUMACTIVECALLS = 84;
constexpr std::uint32_t K_VYADDRCAPS_MAXNUMONHOLDCALLS = 88;
constexpr std::uint32_t K_VYADDRCAPS_MAXNUMONHOLDPENDINGCALLS = 92;
constexpr std::uint32_t K_VYADDRCAPS_MAXNUMCONFERENCE = 96;
constexpr std::uint32_t K_VYADDRCAPS_MAXNUMTRANSCONF = 100;
constexpr std::uint32_t K_VYADDRCAPS_ADDRCAPFLAGS = 104;
constexpr std::uint32_t K_VYADDRCAPS_CALLFEATURES = 108;
constexpr std::uint32_t K_VYADDRCAPS_ADDRESSFEATURES = 176;
// Byte offsets of the LINEDEVSTATUS members written here.
constexpr std::uint32_t K_VYDEVSTATUS_NUMACTIVECALLS = 20;
constexpr std::uint32_t K_VYDEVSTATUS_DEVSTATUSFLAGS = 56;

// Version negotiation: version null K_VYLINEERR_OPERATIONFAILED; low above 2.2
// K_VYLINEERR_INCOMPATIBLEAPIVERSION; else *version = high when it is at most 0x20001, else
// 2.2, and 0.
std::uint32_t VyNegotiateVersion(std::uint32_t low, std::uint32_t high, std::uint32_t* version);

// Fills the LINEADDRESSCAPS of the provider's one address. buffer null: 0, nothing written;
// addressId not 0: K_VYLINEERR_INVALADDRESSID, nothing written; below 228 bytes:
// K_VYLINEERR_STRUCTURETOOSMALL, nothing written. Otherwise 0: the provider's values,
// dwNeededSize and dwUsedSize 228; the members the provider does not use are left as they came.
std::uint32_t VyWriteLineAddressCaps(void* buffer, std::uint32_t deviceId, std::uint32_t addressId);

// Fills LINEDEVSTATUS: below 88 bytes K_VYLINEERR_STRUCTURETOOSMALL and nothing written; else
// dwNeededSize and dwUsedSize 88, dwNumActiveCalls 1 when the line has a call (else 0),
// dwDevStatusFlags CONNECTED | INSERVICE, and 0.
std::uint32_t VyWriteLineDevStatus(void* buffer, bool hasCall);

// TAPI's provider list (LINEPROVIDERLIST with its LINEPROVIDERENTRY array) in a buffer of
// bufferBytes bytes: found is TRUE when an entry's file name, after its last backslash,
// equals fileName in any letter case. 0; K_VYLINEERR_OPERATIONFAILED (found FALSE) when the
// list does not fit its own dwUsedSize (or the buffer), or an entry or a name lies outside it.
// A name is read up to its terminator or the end of its size, whichever comes first.
std::uint32_t VyProviderListHasFile(const unsigned char* list, std::size_t bufferBytes, const std::string& fileName,
                                    bool& found);

// The test entry's text: "name,second,address,port".
struct CVyTestString {
    std::string name;
    std::string second;
    std::string addressText;
    std::uint32_t address = 0;  // dotted IPv4 as a number, 192.168.1.10 = 0xC0A8010A
    std::string portText;
    std::uint32_t port = 0;
};
constexpr const char* K_VYTSP_TEST_TEXT = "aha,,192.168.1.10,21021";
// Reads text into fields: 0; 1 for a port above 65535 (the address is then not read) or an
// address without exactly three dots (its value is still kept).
int VyParseTestString(const std::string& text, CVyTestString& fields);
// The four fields joined again with commas.
std::string VyJoinTestString(const CVyTestString& fields);

// The trace buffer keeps at most this many characters; the oldest lines go first.
constexpr std::size_t K_VYTRACE_BUFFER_MAX = 32000;
// Puts the line "<stamp>[source] text\r\n" (no brackets for an empty source) in front of the
// buffer, then cuts the buffer at its last line feed (with a carriage return before it) while
// it is longer than K_VYTRACE_BUFFER_MAX. A single line longer than that is cut to the
// first K_VYTRACE_BUFFER_MAX characters.
void VyAppendTraceLine(std::string& buffer, const std::string& stamp, const std::string& source,
                       const std::string& text);

// One group of an access token: whether its SID is the built-in Administrators group, and
// its attributes (SE_GROUP_ENABLED 0x4, SE_GROUP_USE_FOR_DENY_ONLY 0x10).
struct CVyTokenGroup {
    bool administrators = false;
    std::uint32_t attributes = 0;
};
// TRUE when a group is the Administrators group, enabled and not deny-only.
bool VyIsAdminAmong(const std::vector<CVyTokenGroup>& groups);
