// Fuzz target of the forwarding TAPI gives a line (LINEFORWARDLIST, caller memory whose sizes
// and offsets come from the application): any bytes read without touching anything outside
// dwTotalSize (the input is exactly that long). The entries read are written into a
// LINEADDRESSSTATUS of their full size, and its LINEFORWARD records give them back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tsp/address_status_writer.h"
#include "tsp/forward_list.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::uint32_t Word(const std::vector<unsigned char>& bytes, std::uint32_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

std::u16string Text(const std::vector<unsigned char>& bytes, std::uint32_t offset, std::uint32_t size) {
    if (size == 0) return std::u16string();
    if (offset + size > bytes.size() || size < 2) Fail("text outside the structure");
    std::u16string text((size - 2) / 2, u'\0');
    std::memcpy(&text[0], bytes.data() + offset, size - 2);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::vector<unsigned char> list(data, data + size);
    // dwTotalSize never claims more than the input holds.
    std::uint32_t total = Word(list, 0);
    if (total > size) total = static_cast<std::uint32_t>(size);
    std::memcpy(list.data(), &total, sizeof(total));
    list.resize(total < 4 ? 4 : total);

    std::vector<CVyForwardEntry> entries;
    if (VyReadForwardList(list.data(), entries) != K_VYRES_OK) {
        if (!entries.empty()) Fail("a refused list left entries");
        return 0;
    }
    if (entries.size() > K_VYFORWARD_MAX_ENTRIES) Fail("more entries than a line keeps");

    CVyAddressStatusValues values;
    values.forwards = entries;
    const std::uint32_t full = VyAddressStatusFullSize(values);
    std::vector<unsigned char> status(full, 0xA5);
    std::memcpy(status.data(), &full, sizeof(full));
    if (VyWriteAddressStatus(status.data(), values) != K_VYRES_OK) Fail("full size refused");
    if (Word(status, 8) != full || Word(status, K_VYADDRSTATUS_FORWARDNUMENTRIES) != entries.size()) {
        Fail("sizes of the written status");
    }
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const std::uint32_t at = K_VYLINEADDRESSSTATUS_FIXED_SIZE + i * K_VYLINEFORWARD_SIZE;
        if (Word(status, at) != entries[i].mode || Word(status, at + 12) != entries[i].destCountryCode ||
            Text(status, Word(status, at + 8), Word(status, at + 4)) != entries[i].callerAddress ||
            Text(status, Word(status, at + 20), Word(status, at + 16)) != entries[i].destAddress) {
            Fail("an entry does not read back");
        }
    }
    return 0;
}
