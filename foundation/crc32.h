// CVyCRC32: 32-bit checksum over a byte buffer.
//
// CRC-32/JAMCRC: the reflected CRC-32 of polynomial 0xEDB88320 with initial value
// 0xFFFFFFFF and no final complement, so the result is the bitwise complement of the usual
// (zlib) CRC-32 of the same bytes: "abc" gives 0xCADBBE3D.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "result/result_codes.h"

// The shared lookup table (entry 1 is 0x77073096). It is built at compile time, so it is
// complete before any static initialiser of the program runs.
const std::array<std::uint32_t, 256>& VyCRC32Table();

class CVyCRC32 {
public:
    CVyCRC32() = default;
    virtual ~CVyCRC32() = default;

    // crc := the checksum of length bytes at data; result 0. length 0 gives K_VYRES_FAIL,
    // a null data with a non-zero length 0x8000000D; in both cases crc is 0xFFFFFFFF.
    VyResult Compute(std::uint32_t& crc, const void* data, std::size_t length) const;
};
