// The monotonic millisecond clock behind every timer and time-out.
//
// Timers and time-outs read milliseconds from an IVyClock instead of the wall clock or the C
// runtime's clock(), whose 32-bit count stops after about 24.8 days: the provider lives
// inside the telephony service for months. The product clock is GetTickCount64 on Windows
// (a steady clock in the native build); tests install a CVyManualClock and set the time by
// hand, so a 60 s time-out is tested in microseconds.
//
// Platform-free: no Windows header.
#pragma once

#include <atomic>
#include <cstdint>

class IVyClock {
public:
    virtual ~IVyClock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards. Safe to call from
    // any thread.
    virtual std::uint64_t NowMs() const = 0;
};

// The system's monotonic clock (GetTickCount64 on Windows).
const IVyClock& VySystemClock();

// The process-wide clock: the system clock unless a test has installed another one.
const IVyClock& VyGetClock();
// Installs clock as the process-wide clock; null restores the system clock. The clock must
// outlive its installation. Reading the current clock is thread-safe.
void VySetClock(const IVyClock* clock);
// VyGetClock().NowMs().
std::uint64_t VyNowMs();

// A clock that moves only when told to; for tests.
class CVyManualClock : public IVyClock {
public:
    explicit CVyManualClock(std::uint64_t startMs = 0) : m_nowMs(startMs) {}
    std::uint64_t NowMs() const override { return m_nowMs.load(); }
    void Set(std::uint64_t nowMs) { m_nowMs.store(nowMs); }
    void Advance(std::uint64_t ms) { m_nowMs.fetch_add(ms); }

private:
    std::atomic<std::uint64_t> m_nowMs;
};

// Installs a clock as the process-wide clock for the life of this object, then restores the
// one that was installed before.
class CVyScopedClock {
public:
    explicit CVyScopedClock(const IVyClock& clock);
    ~CVyScopedClock();
    CVyScopedClock(const CVyScopedClock&) = delete;
    CVyScopedClock& operator=(const CVyScopedClock&) = delete;

private:
    const IVyClock* m_previous;
};
