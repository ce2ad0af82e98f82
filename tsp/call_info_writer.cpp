#include "tsp/call_info_writer.h"

#include <cstring>

#include "tsp/call_constants.h"
#include "tsp/tapi_buffer.h"

namespace {

constexpr std::uint32_t kNeededSize = 4;
constexpr std::uint32_t kUsedSize = 8;
constexpr std::uint32_t kFirstMember = 12;

std::uint32_t TextBytes(const std::u16string& text) {
    return static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
}

// Writes the text with its terminator at offset and its size, offset and flags.
void WriteText(void* buffer, std::uint32_t offset, const std::u16string& text, std::uint32_t flagsAt) {
    unsigned char* at = static_cast<unsigned char*>(buffer) + offset;
    std::memcpy(at, text.c_str(), TextBytes(text));
    VyTapiWriteWord(buffer, flagsAt + 4, TextBytes(text));
    VyTapiWriteWord(buffer, flagsAt + 8, offset);
    if (!text.empty()) {
        VyTapiWriteWord(buffer, flagsAt, K_VYLINECALLPARTYID_ADDRESS);
    }
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = days / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::uint32_t VyCallInfoTextRoom(const std::u16string& text) {
    return (TextBytes(text) & ~3u) + 4;
}

std::uint32_t VyCallInfoFullSize(const CVyCallInfoValues& values) {
    return K_VYLINECALLINFO_FIXED_SIZE + VyCallInfoTextRoom(values.callerId) + VyCallInfoTextRoom(values.calledId);
}

VyResult VyWriteCallInfo(void* buffer, const CVyCallInfoValues& values) {
    const std::uint32_t total = VyTapiReadWord(buffer, 0);
    if (total < K_VYLINECALLINFO_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    std::memset(static_cast<unsigned char*>(buffer) + kFirstMember, 0, K_VYLINECALLINFO_FIXED_SIZE - kFirstMember);
    const std::uint32_t full = VyCallInfoFullSize(values);
    VyTapiWriteWord(buffer, kNeededSize, full);
    VyTapiWriteWord(buffer, kUsedSize, K_VYLINECALLINFO_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYCALLINFO_BEARERMODE, 1);  // LINEBEARERMODE_VOICE
    VyTapiWriteWord(buffer, K_VYCALLINFO_MEDIAMODE, K_VYLINEMEDIAMODE_INTERACTIVEVOICE);
    VyTapiWriteWord(buffer, K_VYCALLINFO_CALLSTATES, K_VYCALLINFO_CALLSTATES_ALL);
    VyTapiWriteWord(buffer, K_VYCALLINFO_ORIGIN, values.origin);
    VyTapiWriteWord(buffer, K_VYCALLINFO_REASON, 1);  // LINECALLREASON_DIRECT
    for (std::uint32_t flags : {K_VYCALLINFO_CALLERIDFLAGS, K_VYCALLINFO_CALLEDIDFLAGS, K_VYCALLINFO_CONNECTEDIDFLAGS,
                                K_VYCALLINFO_REDIRECTIONIDFLAGS, K_VYCALLINFO_REDIRECTINGIDFLAGS}) {
        VyTapiWriteWord(buffer, flags, K_VYLINECALLPARTYID_UNAVAILABLE);
    }
    if (total < full) {
        return K_VYRES_OK;
    }
    const std::uint32_t calledOffset = K_VYLINECALLINFO_FIXED_SIZE + VyCallInfoTextRoom(values.callerId);
    WriteText(buffer, K_VYLINECALLINFO_FIXED_SIZE, values.callerId, K_VYCALLINFO_CALLERIDFLAGS);
    WriteText(buffer, calledOffset, values.calledId, K_VYCALLINFO_CALLEDIDFLAGS);
    VyTapiWriteWord(buffer, kUsedSize, full);
    return K_VYRES_OK;
}

VyResult VyWriteCallStatus(void* buffer, const CVyCallStatusValues& values) {
    if (VyTapiReadWord(buffer, 0) < K_VYLINECALLSTATUS_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    VyTapiWriteWord(buffer, kNeededSize, K_VYLINECALLSTATUS_FIXED_SIZE);
    VyTapiWriteWord(buffer, kUsedSize, K_VYLINECALLSTATUS_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_CALLSTATE, values.callState);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_CALLSTATEMODE, 0);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_CALLPRIVILEGE, 4);  // LINECALLPRIVILEGE_OWNER
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_CALLFEATURES, values.features);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_DEVSPECIFICSIZE, 0);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_DEVSPECIFICSIZE + 4, 0);
    VyTapiWriteWord(buffer, K_VYCALLSTATUS_CALLFEATURES2, values.features2);
    std::uint16_t words[8] = {};
    VyUtcSystemTimeWords(values.stateSeconds, values.stateMilliseconds, words);
    std::memcpy(static_cast<unsigned char*>(buffer) + K_VYCALLSTATUS_STATEENTRYTIME, words, sizeof(words));
    return K_VYRES_OK;
}

void VyUtcSystemTimeWords(std::uint32_t secondsSince1900, std::uint32_t milliseconds, std::uint16_t words[8]) {
    constexpr std::uint32_t kUnixOffset = 2208988800u;
    const std::int64_t unixSeconds = secondsSince1900 >= kUnixOffset ? secondsSince1900 - kUnixOffset : 0;
    const std::int64_t days = unixSeconds / 86400;
    const std::int64_t secondOfDay = unixSeconds % 86400;
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    CivilFromDays(days, year, month, day);
    words[0] = static_cast<std::uint16_t>(year);
    words[1] = static_cast<std::uint16_t>(month);
    words[2] = static_cast<std::uint16_t>((days + 4) % 7);  // 1970-01-01 was a Thursday
    words[3] = static_cast<std::uint16_t>(day);
    words[4] = static_cast<std::uint16_t>(secondOfDay / 3600);
    words[5] = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    words[6] = static_cast<std::uint16_t>(secondOfDay % 60);
    words[7] = static_cast<std::uint16_t>(milliseconds % 1000);
}
