// The forwarding TAPI asks a line for (LINEFORWARDLIST of lineForward), read out of the
// caller's memory, and the same entries as LINEFORWARD records of LINEADDRESSSTATUS.
//
// LINEFORWARDLIST (TAPI 2.x): dwTotalSize, dwNumEntries, then dwNumEntries LINEFORWARD of 24
// bytes each: dwForwardMode, dwCallerAddressSize, dwCallerAddressOffset, dwDestCountryCode,
// dwDestAddressSize, dwDestAddressOffset; the offsets count from the start of the list and
// the texts are wide.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

constexpr std::uint32_t K_VYLINEFORWARDLIST_FIXED_SIZE = 8;
constexpr std::uint32_t K_VYLINEFORWARD_SIZE = 24;
// The most forward entries a line keeps (the phone-number list's capacity).
constexpr std::size_t K_VYFORWARD_MAX_ENTRIES = 20;
// The longest text of an entry that is taken, in wide characters.
constexpr std::size_t K_VYFORWARD_MAX_TEXT = 128;

struct CVyForwardEntry {
    std::uint32_t mode = 0;  // LINEFORWARDMODE_
    std::u16string callerAddress;
    std::uint32_t destCountryCode = 0;
    std::u16string destAddress;
};

// Reads the LINEFORWARDLIST at list, whose dwTotalSize (its first word) says how many bytes
// may be read; nothing outside them is touched. Texts end at their first zero character.
// 0 and the entries (none for a null list: forwarding is cancelled). K_VYRES_FAIL when the
// list is shorter than its fixed part or its entries, holds more than 20 entries, or a text
// lies outside dwTotalSize or is longer than 128 characters; entries is then empty.
VyResult VyReadForwardList(const void* list, std::vector<CVyForwardEntry>& entries);
