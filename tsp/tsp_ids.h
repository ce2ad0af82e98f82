// Result codes of the TSP core; its thread ids come from the system's table
// (K_VYTHREAD_TSP_MANAGER_ID, K_VYTHREAD_TSP_SERVER_ID in threads/thread_ids.h).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "result/result_codes.h"
#include "threads/thread_ids.h"

// TAPI's result for a request that failed or was never answered (LINEERR_OPERATIONFAILED).
constexpr VyResult K_VYLINEERR_OPERATIONFAILED = 0x80000048;
