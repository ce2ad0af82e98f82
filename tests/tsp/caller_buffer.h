// A caller's buffer for the TAPI structures the provider fills: at least as many bytes as
// dwTotalSize says (more when asked, so that writes past dwTotalSize can be seen), all
// poisoned, with dwTotalSize set; the sanitizers see any write past the allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr unsigned char kCallerPoison = 0xA5;

struct CallerBuffer {
    explicit CallerBuffer(std::uint32_t totalSize, std::uint32_t allocated = 0)
        : bytes(allocated > totalSize ? allocated : totalSize, kCallerPoison), total(totalSize) {
        std::memcpy(bytes.data(), &total, sizeof(total));
    }
    std::uint32_t Word(std::uint32_t offset) const {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
    // The wide text of size bytes at offset, terminator included when size counts it.
    std::u16string Text(std::uint32_t offset, std::uint32_t size) const {
        std::u16string text(size / 2, u'\0');
        if (size != 0) std::memcpy(&text[0], bytes.data() + offset, size);
        return text;
    }
    bool UnchangedFrom(std::uint32_t offset) const {
        for (std::size_t at = offset; at < bytes.size(); ++at) {
            if (bytes[at] != kCallerPoison) return false;
        }
        return true;
    }
    template <typename Structure>
    Structure* As() {
        return reinterpret_cast<Structure*>(bytes.data());
    }
    std::vector<unsigned char> bytes;
    std::uint32_t total;
};
