/*
 * Fills a caller's address status buffer in two stages: the fixed part whenever it fits, then the
 * forward entries and their texts only if everything fits. The size calculation and the forward
 * writer must agree byte for byte, because the space check rests on the first and the second
 * checks nothing itself.
 */
#include "tsp/address_status_writer.h"

#include <cstring>

#include "tsp/call_constants.h"
#include "tsp/tapi_buffer.h"

namespace {

constexpr std::uint32_t kNeededSize = 4;
constexpr std::uint32_t kUsedSize = 8;
constexpr std::uint32_t kAddressFeatureMakeCall = 2;  // LINEADDRFEATURE_MAKECALL
constexpr std::uint32_t kRingsNoAnswer = 10;

// Counts bytes with the terminator: "100" takes 8, an empty text 0.
std::uint32_t TextBytes(const std::u16string& text) {
    return text.empty() ? 0 : static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
}

// Writes the text at offset (nothing for an empty one): its size.
std::uint32_t WriteText(void* buffer, std::uint32_t offset, const std::u16string& text) {
    const std::uint32_t size = TextBytes(text);
    if (size != 0) {
        std::memcpy(static_cast<unsigned char*>(buffer) + offset, text.c_str(), size);
    }
    return size;
}

void WriteForwards(void* buffer, const std::vector<CVyForwardEntry>& forwards) {
    const auto count = static_cast<std::uint32_t>(forwards.size());
    // Texts start after the last record, so this position needs the entry count before the first
    // text is written.
    std::uint32_t textAt = K_VYLINEADDRESSSTATUS_FIXED_SIZE + count * K_VYLINEFORWARD_SIZE;
    for (std::uint32_t i = 0; i < count; ++i) {
        const CVyForwardEntry& entry = forwards[i];
        const std::uint32_t at = K_VYLINEADDRESSSTATUS_FIXED_SIZE + i * K_VYLINEFORWARD_SIZE;
        VyTapiWriteWord(buffer, at, entry.mode);
        const std::uint32_t callerSize = WriteText(buffer, textAt, entry.callerAddress);
        VyTapiWriteWord(buffer, at + 4, callerSize);
        // Offsets count from the start of the whole structure, not from the record. An empty text
        // gets size 0 and offset 0 and leaves textAt where it was.
        VyTapiWriteWord(buffer, at + 8, callerSize != 0 ? textAt : 0);
        textAt += callerSize;
        VyTapiWriteWord(buffer, at + 12, entry.destCountryCode);
        const std::uint32_t destSize = WriteText(buffer, textAt, entry.destAddress);
        VyTapiWriteWord(buffer, at + 16, destSize);
        VyTapiWriteWord(buffer, at + 20, destSize != 0 ? textAt : 0);
        textAt += destSize;
    }
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_FORWARDNUMENTRIES, count);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_FORWARDSIZE, count * K_VYLINEFORWARD_SIZE);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_FORWARDOFFSET, count != 0 ? K_VYLINEADDRESSSTATUS_FIXED_SIZE : 0);
}

}  // namespace

std::uint32_t VyAddressStatusFullSize(const CVyAddressStatusValues& values) {
    std::uint32_t size = K_VYLINEADDRESSSTATUS_FIXED_SIZE;
    for (const CVyForwardEntry& entry : values.forwards) {
        // Any change to what WriteForwards stores must be made here too, or its writes could pass
        // dwTotalSize.
        size += K_VYLINEFORWARD_SIZE + TextBytes(entry.callerAddress) + TextBytes(entry.destAddress);
    }
    return size;
}

VyResult VyWriteAddressStatus(void* buffer, const CVyAddressStatusValues& values) {
    const std::uint32_t total = VyTapiReadWord(buffer, 0);
    if (total < K_VYLINEADDRESSSTATUS_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Clearing starts at byte 4 to keep the caller's dwTotalSize, and covers the 60 bytes up to
    // offset 64. Fields not set below therefore read 0.
    std::memset(bytes + kNeededSize, 0, K_VYLINEADDRESSSTATUS_FIXED_SIZE - kNeededSize);
    const std::uint32_t full = VyAddressStatusFullSize(values);
    VyTapiWriteWord(buffer, kNeededSize, full);
    // Holds for the short case; it is raised to the full size only after the entries are written.
    VyTapiWriteWord(buffer, kUsedSize, K_VYLINEADDRESSSTATUS_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_NUMINUSE, values.numInUse);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_NUMACTIVECALLS, values.numActiveCalls);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_NUMONHOLDCALLS, values.numOnHoldCalls);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_NUMONHOLDPENDCALLS, values.numOnHoldPendCalls);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_ADDRESSFEATURES, kAddressFeatureMakeCall);
    VyTapiWriteWord(buffer, K_VYADDRSTATUS_NUMRINGSNOANSWER, kRingsNoAnswer);
    // Too little room for the forwards is still a success: the caller sees dwNeededSize above its
    // total and can retry with a larger buffer.
    if (total < full) {
        return K_VYRES_OK;
    }
    WriteForwards(buffer, values.forwards);
    VyTapiWriteWord(buffer, kUsedSize, full);
    return K_VYRES_OK;
}
