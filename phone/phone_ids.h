// The name and the size of the phone-worker pool; its id and its workers' ids are in
// threads/thread_ids.h.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "threads/thread_ids.h"

constexpr const char* K_VYTHREAD_PHONE_POOL_NAME = "WM_APP_SNOMM_PHONE_THREAD_POOL";
constexpr std::uint32_t K_VYPHONE_POOL_CAPACITY = 2;
