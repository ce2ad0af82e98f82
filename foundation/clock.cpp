#include "foundation/clock.h"

namespace {

// Null means the system clock; an atomic pointer keeps reads from any thread safe.
std::atomic<const IVyClock*> g_installedClock{nullptr};

}  // namespace

const IVyClock& VyGetClock() {
    const IVyClock* clock = g_installedClock.load();
    return clock ? *clock : VySystemClock();
}

void VySetClock(const IVyClock* clock) { g_installedClock.store(clock); }

std::uint64_t VyNowMs() { return VyGetClock().NowMs(); }

CVyScopedClock::CVyScopedClock(const IVyClock& clock) : m_previous(g_installedClock.exchange(&clock)) {}

CVyScopedClock::~CVyScopedClock() { g_installedClock.store(m_previous); }
