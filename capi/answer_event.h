// CVyCAPIAnswerEvent: a manual-reset event that a thread asking for a CAPI operation waits
// on while another thread copies the answer in and sets it.
//
// Platform-free: no Windows header (a standard mutex and condition variable).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class CVyCAPIAnswerEvent {
public:
    CVyCAPIAnswerEvent() = default;
    CVyCAPIAnswerEvent(const CVyCAPIAnswerEvent&) = delete;
    CVyCAPIAnswerEvent& operator=(const CVyCAPIAnswerEvent&) = delete;

    // Sets the event and wakes every waiter; it stays set.
    void Set();
    bool IsSet() const;
    // True as soon as the event is set, false when milliseconds passed first.
    bool Wait(std::uint32_t milliseconds) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};
