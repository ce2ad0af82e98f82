// Base64 encoding (RFC 4648 alphabet, "=" padding, no line breaks), used for the HTTP
// basic authorisation value sent to the phones.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>

#include "result/result_codes.h"

// Largest input Base64Encode takes: the values it encodes are a login and a password.
constexpr std::size_t K_VYBASE64_MAX_INPUT_BYTES = 64u * 1024u;

// output := Base64 of the bytes of input (output is emptied first). An empty input gives an
// empty output and 0; an input above K_VYBASE64_MAX_INPUT_BYTES gives K_VYRES_FAIL and an
// empty output; 0x80000006 when memory is short.
VyResult Base64Encode(std::string& output, const std::string& input);

// The input length rounded up to a multiple of 3.
std::size_t Base64PaddedLength(std::size_t inputLength);
// The length of the encoded text: padded length * 4 / 3.
std::size_t Base64EncodedLength(std::size_t inputLength);
