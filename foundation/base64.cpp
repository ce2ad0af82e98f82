#include "foundation/base64.h"

#include <new>

namespace {

constexpr char K_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::size_t Base64PaddedLength(std::size_t inputLength) {
    return (inputLength + 2) / 3 * 3;
}

std::size_t Base64EncodedLength(std::size_t inputLength) {
    return Base64PaddedLength(inputLength) / 3 * 4;
}

VyResult Base64Encode(std::string& output, const std::string& input) {
    output.clear();
    if (input.empty()) return K_VYRES_OK;
    if (input.size() > K_VYBASE64_MAX_INPUT_BYTES) return K_VYRES_FAIL;
    try {
        output.reserve(Base64EncodedLength(input.size()));
    } catch (const std::bad_alloc&) {
        return K_VYRES_NOMEMORY;
    }
    const std::size_t size = input.size();
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        const unsigned b0 = static_cast<unsigned char>(input[i]);
        const unsigned b1 = left > 1 ? static_cast<unsigned char>(input[i + 1]) : 0u;
        const unsigned b2 = left > 2 ? static_cast<unsigned char>(input[i + 2]) : 0u;
        const unsigned group = (b0 << 16) | (b1 << 8) | b2;
        output += K_ALPHABET[(group >> 18) & 0x3F];
        output += K_ALPHABET[(group >> 12) & 0x3F];
        output += left > 1 ? K_ALPHABET[(group >> 6) & 0x3F] : '=';
        output += left > 2 ? K_ALPHABET[group & 0x3F] : '=';
    }
    return K_VYRES_OK;
}
