/*
 * Implements a flag that stays set once Set has run; mutex and condition variable together let a
 * Wait begun after Set return true at once.
 */
#include "capi/answer_event.h"

#include <chrono>

void CVyCAPIAnswerEvent::Set() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_set = true;
    }
    m_changed.notify_all();
}

bool CVyCAPIAnswerEvent::IsSet() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_set;
}

bool CVyCAPIAnswerEvent::Wait(std::uint32_t milliseconds) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}
