// The values a phone worker works out when it starts.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// Period of the settings refresh grid that starts at the pool's start time.
constexpr std::uint64_t K_VYPHONE_REFRESH_PERIOD_MS = 10000;

// The HTTP basic authorisation value: Base64 of login ":" password, byte for byte. An empty
// login gives an empty value (no Authorization line goes out) and K_VYRES_OK; a value that
// cannot be made gives Base64Encode's code and an empty value.
VyResult VyBuildPhoneAuthValue(const std::string& login, const std::string& password, std::string& authValue);

// The first time the settings page is read again: the pool's start time plus the whole
// refresh periods elapsed until now, plus 1000 * (1 + startDelayFactor) ms, so that the
// workers of one pool keep their distance on the pool's grid (factor 0.5 and 1.0: 500 ms
// apart). A now before the start counts as the start.
std::uint64_t VyFirstPhoneRefresh(std::uint64_t poolStartMs, std::uint64_t nowMs, float startDelayFactor);
