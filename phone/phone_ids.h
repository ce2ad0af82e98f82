// Message ids, names and sizes of the phone threads.
//
// The pool hands its workers the ids 0x4000 and 0x4008; the seven ids above a worker's id
// belong to its sub-threads (its SIP-trace manager takes the worker's id plus 1).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

constexpr std::uint16_t K_VYTHREAD_PHONE_POOL_ID = 2164;
constexpr const char* K_VYTHREAD_PHONE_POOL_NAME = "WM_APP_SNOMM_PHONE_THREAD_POOL";
constexpr std::uint16_t K_VYTHREAD_PROVIDER_SERVER_ID = 2165;
// The pool's capacity and its range of worker ids.
constexpr std::uint32_t K_VYPHONE_POOL_CAPACITY = 2;
constexpr std::uint32_t K_VYPHONE_FIRST_WORKER_ID = 0x4000;
constexpr std::int32_t K_VYPHONE_WORKER_ID_STEP = 8;
// The offset of a worker's SIP-trace manager from the worker's id.
constexpr std::uint16_t K_VYPHONE_SIP_TRACE_ID_OFFSET = 1;
