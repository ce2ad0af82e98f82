// Result codes of the TSP core; its thread ids are in the one table, threads/thread_ids.h.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "result/result_codes.h"
#include "threads/thread_ids.h"

// TAPI's result for a request that failed or was never answered (LINEERR_OPERATIONFAILED).
constexpr VyResult K_VYLINEERR_OPERATIONFAILED = 0x80000048;
