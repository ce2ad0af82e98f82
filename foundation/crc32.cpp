#include "foundation/crc32.h"

namespace {

constexpr std::array<std::uint32_t, 256> BuildTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> K_TABLE = BuildTable();
static_assert(K_TABLE[1] == 0x77073096u, "reflected CRC-32 table");

}  // namespace

const std::array<std::uint32_t, 256>& VyCRC32Table() {
    return K_TABLE;
}

VyResult CVyCRC32::Compute(std::uint32_t& crc, const void* data, std::size_t length) const {
    crc = 0xFFFFFFFFu;
    if (length == 0) return K_VYRES_FAIL;
    if (data == nullptr) return K_VYRES_POINTER;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) crc = K_TABLE[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return K_VYRES_OK;
}
