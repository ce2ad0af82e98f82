// The 32-bit words of the TAPI structures the provider reads and fills in caller memory, by
// byte offset (the structures' members need not be aligned in a caller's buffer).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint32_t VyTapiReadWord(const void* buffer, std::uint32_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, static_cast<const unsigned char*>(buffer) + offset, sizeof(value));
    return value;
}

inline void VyTapiWriteWord(void* buffer, std::uint32_t offset, std::uint32_t value) {
    std::memcpy(static_cast<unsigned char*>(buffer) + offset, &value, sizeof(value));
}
