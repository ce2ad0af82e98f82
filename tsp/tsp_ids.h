// Thread ids and result codes of the TSP core.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "result/result_codes.h"

// The TSP manager thread: every TSPI request is posted to it.
constexpr std::uint16_t K_VYTHREAD_TSP_MANAGER_ID = 2136;
// The provider server thread, the TSP manager's peer for line lists and call records.
constexpr std::uint16_t K_VYTHREAD_TSP_SERVER_ID = 2165;

// TAPI's result for a request that failed or was never answered (LINEERR_OPERATIONFAILED).
constexpr VyResult K_VYLINEERR_OPERATIONFAILED = 0x80000048;
