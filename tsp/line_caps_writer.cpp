#include "tsp/line_caps_writer.h"

#include <cstring>

#include "tsp/call_constants.h"
#include "tsp/tapi_buffer.h"

namespace {

constexpr std::uint32_t kNeededSize = 4;
constexpr std::uint32_t kUsedSize = 8;

std::uint32_t NameBytes(const std::u16string& lineName) {
    return static_cast<std::uint32_t>((lineName.size() + 1) * sizeof(char16_t));
}

// Clears the fixed part behind dwTotalSize and sets the two sizes.
void BeginFixedPart(void* buffer, std::uint32_t fixedSize, std::uint32_t needed) {
    std::memset(static_cast<unsigned char*>(buffer) + kNeededSize, 0, fixedSize - kNeededSize);
    VyTapiWriteWord(buffer, kNeededSize, needed);
    VyTapiWriteWord(buffer, kUsedSize, fixedSize);
}

}  // namespace

std::uint32_t VyLineDevCapsNeededSize(const std::u16string& lineName) {
    const std::uint32_t nameBytes = NameBytes(lineName);
    return K_VYLINEDEVCAPS_FIXED_SIZE + (nameBytes > K_VYLINEDEVCAPS_NAME_ROOM ? nameBytes : K_VYLINEDEVCAPS_NAME_ROOM);
}

VyResult VyWriteLineDevCaps(void* buffer, const CVyLineCapsValues& values, const std::u16string& lineName) {
    const std::uint32_t total = VyTapiReadWord(buffer, 0);
    if (total < K_VYLINEDEVCAPS_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    const std::uint32_t needed = VyLineDevCapsNeededSize(lineName);
    BeginFixedPart(buffer, K_VYLINEDEVCAPS_FIXED_SIZE, needed);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_STRINGFORMAT, values.stringFormat);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_ADDRESSMODES, values.addressModes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_NUMADDRESSES, values.numAddresses);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_BEARERMODES, values.bearerModes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_MAXRATE, K_VYDEVCAPS_MAX_RATE);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_MEDIAMODES, values.mediaModes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_DEVCAPFLAGS, values.devCapFlags);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_MAXNUMACTIVECALLS, values.maxNumActiveCalls);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_RINGMODES, values.ringModes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_LINEFEATURES, values.lineFeatures);
    if (total < needed) {
        return K_VYRES_OK;
    }
    const std::uint32_t nameBytes = NameBytes(lineName);
    std::memcpy(static_cast<unsigned char*>(buffer) + K_VYLINEDEVCAPS_FIXED_SIZE, lineName.c_str(), nameBytes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_LINENAMESIZE, nameBytes);
    VyTapiWriteWord(buffer, K_VYDEVCAPS_LINENAMEOFFSET, K_VYLINEDEVCAPS_FIXED_SIZE);
    VyTapiWriteWord(buffer, kUsedSize, needed);
    return K_VYRES_OK;
}

VyResult VyWriteDeviceIdString(void* buffer, std::uint32_t deviceId) {
    const std::uint32_t total = VyTapiReadWord(buffer, 0);
    if (total < K_VYVARSTRING_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    BeginFixedPart(buffer, K_VYVARSTRING_FIXED_SIZE, K_VYVARSTRING_DEVICEID_SIZE);
    if (total < K_VYVARSTRING_DEVICEID_SIZE) {
        return K_VYRES_OK;
    }
    VyTapiWriteWord(buffer, K_VYVARSTRING_STRINGFORMAT, K_VYSTRINGFORMAT_BINARY);
    VyTapiWriteWord(buffer, K_VYVARSTRING_STRINGSIZE, sizeof(std::uint32_t));
    VyTapiWriteWord(buffer, K_VYVARSTRING_STRINGOFFSET, K_VYVARSTRING_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYVARSTRING_FIXED_SIZE, deviceId);
    VyTapiWriteWord(buffer, kUsedSize, K_VYVARSTRING_DEVICEID_SIZE);
    return K_VYRES_OK;
}
