// Host stand-in of the system clock: the standard steady clock in milliseconds.
#include "foundation/clock.h"

#include <chrono>

namespace {

class CVySystemClock : public IVyClock {
public:
    std::uint64_t NowMs() const override {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
    }
};

}  // namespace

const IVyClock& VySystemClock() {
    static const CVySystemClock clock;
    return clock;
}
