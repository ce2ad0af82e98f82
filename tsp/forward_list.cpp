#include "tsp/forward_list.h"

#include <cstring>

#include "tsp/tapi_buffer.h"

namespace {

// The wide text of size bytes at offset, within total bytes: true and the text up to its
// first zero character.
bool ReadText(const unsigned char* bytes, std::uint32_t total, std::uint32_t offset, std::uint32_t size,
              std::u16string& text) {
    text.clear();
    if (size == 0) {
        return true;
    }
    if (offset > total || size > total - offset || size / 2 > K_VYFORWARD_MAX_TEXT + 1) {
        return false;
    }
    for (std::uint32_t at = 0; at + 1 < size; at += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes + offset + at, sizeof(unit));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text.size() <= K_VYFORWARD_MAX_TEXT;
}

}  // namespace

VyResult VyReadForwardList(const void* list, std::vector<CVyForwardEntry>& entries) {
    entries.clear();
    if (list == nullptr) {
        return K_VYRES_OK;
    }
    const auto* bytes = static_cast<const unsigned char*>(list);
    const std::uint32_t total = VyTapiReadWord(bytes, 0);
    if (total < K_VYLINEFORWARDLIST_FIXED_SIZE) {
        return K_VYRES_FAIL;
    }
    const std::uint32_t count = VyTapiReadWord(bytes, 4);
    if (count > K_VYFORWARD_MAX_ENTRIES ||
        K_VYLINEFORWARDLIST_FIXED_SIZE + count * K_VYLINEFORWARD_SIZE > total) {
        return K_VYRES_FAIL;
    }
    std::vector<CVyForwardEntry> read(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = K_VYLINEFORWARDLIST_FIXED_SIZE + i * K_VYLINEFORWARD_SIZE;
        CVyForwardEntry& entry = read[i];
        entry.mode = VyTapiReadWord(bytes, at);
        entry.destCountryCode = VyTapiReadWord(bytes, at + 12);
        if (!ReadText(bytes, total, VyTapiReadWord(bytes, at + 8), VyTapiReadWord(bytes, at + 4), entry.callerAddress) ||
            !ReadText(bytes, total, VyTapiReadWord(bytes, at + 20), VyTapiReadWord(bytes, at + 16), entry.destAddress)) {
            return K_VYRES_FAIL;
        }
    }
    entries.swap(read);
    return K_VYRES_OK;
}
