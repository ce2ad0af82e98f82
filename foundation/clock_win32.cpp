#include "foundation/clock.h"

#include <windows.h>

namespace {

class CVySystemClock : public IVyClock {
public:
    std::uint64_t NowMs() const override { return GetTickCount64(); }
};

}  // namespace

const IVyClock& VySystemClock() {
    static const CVySystemClock clock;
    return clock;
}
