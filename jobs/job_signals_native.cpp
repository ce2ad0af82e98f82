// Host stand-in of a job signal for the native build: a flag under a condition variable.
#include "jobs/job_signals.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

class CVyConditionSignal : public CVyJobSignal {
public:
    explicit CVyConditionSignal(bool initiallySet) : m_set(initiallySet) {}
    bool Set() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set = true;
        }
        m_changed.notify_all();
        return true;
    }
    bool Reset() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = false;
        return true;
    }
    int Wait(std::uint32_t milliseconds) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; }) ? 1 : 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set;
};

}  // namespace

std::unique_ptr<CVyJobSignal> CVyJobSignal::Create(bool initiallySet) {
    return std::unique_ptr<CVyJobSignal>(new (std::nothrow) CVyConditionSignal(initiallySet));
}
