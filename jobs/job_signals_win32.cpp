// A job signal as a manual-reset system event.
#include "jobs/job_signals.h"

#include <new>

#include "foundation/event_win32.h"

namespace {

class CVyEventSignal : public CVyJobSignal {
public:
    explicit CVyEventSignal(bool initiallySet) : m_event(0, K_VYEVENT_MANUALRESET, initiallySet) {}
    bool IsMade() const { return m_event.GetHandle() != nullptr; }
    bool Set() override { return m_event.Set(); }
    bool Reset() override { return m_event.Reset(); }
    int Wait(std::uint32_t milliseconds) override { return m_event.Wait(milliseconds); }

private:
    CVyEvent m_event;
};

}  // namespace

std::unique_ptr<CVyJobSignal> CVyJobSignal::Create(bool initiallySet) {
    std::unique_ptr<CVyEventSignal> signal(new (std::nothrow) CVyEventSignal(initiallySet));
    if (signal == nullptr || !signal->IsMade()) {
        return nullptr;
    }
    return signal;
}
