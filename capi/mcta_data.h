// MCTADAT (data type 24): a record of the CAPI layer that carries six texts and two values
// with a connection pool and a timer handler of its own.
//
// Nothing in this layer reads its texts and values; they travel with it. It is made, copied
// and destroyed through the record registry only (capi/capi_record_types.h).
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "capi/connection_pool.h"
#include "data/data.h"
#include "foundation/timer.h"
#include "result/result_codes.h"

// Timer 1 of the record runs 30 s from its making.
constexpr std::uint32_t K_MCTADAT_TIMER = 1;
constexpr std::uint32_t K_MCTADAT_TIMER_SECONDS = 30;

class MCTADAT {
public:
    // Texts empty, result 0, first value 0, second value 22, an empty pool, timer 1 started
    // with 30 s, nothing owned.
    MCTADAT();
    MCTADAT(const MCTADAT&) = delete;
    // Copies the six texts, the result and the two values; the copy owns nothing (the owned
    // record is released). Pool and timers stay the receiver's.
    MCTADAT& operator=(const MCTADAT& other);

    std::array<std::string, 6> texts;
    VyResult result = K_VYRES_OK;
    std::uint32_t firstValue = 0;
    std::uint32_t secondValue = 22;

    CLChPool& GetPool() { return m_pool; }
    CVyTimerHandler& GetTimers() { return m_timers; }
    // A record the MCTADAT owns and releases with itself.
    std::unique_ptr<CVyData>& Owned() { return m_owned; }

private:
    CLChPool m_pool;
    CVyTimerHandler m_timers;
    std::unique_ptr<CVyData> m_owned;
};
