#include "foundation/timer.h"

#include <algorithm>
#include <new>

namespace {

// The first timer with the id in a list of owned timers.
template <typename List>
auto FindIn(List& list, std::uint32_t id) {
    return std::find_if(list.begin(), list.end(), [id](const auto& timer) { return timer->GetId() == id; });
}

}  // namespace

CVyTimer::CVyTimer(std::uint32_t id, std::uint32_t secondsBase, const IVyClock* clock)
    : m_id(id), m_secondsBase(secondsBase), m_clock(clock) {}

std::uint64_t CVyTimer::Now() const {
    const std::uint64_t nowMs = (m_clock ? *m_clock : VyGetClock()).NowMs();
    return IsSecondsBase() ? nowMs / 1000 : nowMs;
}

void CVyTimer::SetTimeout(std::uint32_t seconds, std::uint32_t milliseconds) {
    m_timeoutMs = static_cast<std::uint64_t>(seconds) * 1000u + milliseconds;
}

void CVyTimer::Start() {
    m_start = m_lastLook = Now();
    m_state = K_VYTIMER_RUNNING;
}

void CVyTimer::Restart(std::uint32_t seconds, std::uint32_t milliseconds) {
    SetTimeout(seconds, milliseconds);
    Start();
}

void CVyTimer::Expire() {
    m_lastLook = Now();
    m_state = K_VYTIMER_EXPIRED;
}

int CVyTimer::Stop() {
    // Only a running timer is touched: an expired one keeps the look that measured its
    // overrun.
    if (m_state != K_VYTIMER_RUNNING) {
        return 0;
    }
    m_lastLook = Now();
    m_state = K_VYTIMER_STOPPED;
    return 1;
}

int CVyTimer::HasExpired() {
    if (m_state != K_VYTIMER_RUNNING) {
        return 0;
    }
    m_lastLook = Now();
    const std::uint64_t timeout = IsSecondsBase() ? m_timeoutMs / 1000 : m_timeoutMs;
    if (Since(m_start, m_lastLook) < timeout) {
        return 0;
    }
    m_state = K_VYTIMER_EXPIRED;
    return 1;
}

std::uint64_t CVyTimer::GetElapsed() const { return Since(m_start, Now()); }

std::uint64_t CVyTimer::GetOverrun() const {
    if (m_state != K_VYTIMER_EXPIRED) {
        return 0;
    }
    // A timer forced by Expire() before its deadline has no overrun (the difference would
    // be negative).
    const std::uint64_t timeout = IsSecondsBase() ? m_timeoutMs / 1000 : m_timeoutMs;
    const std::uint64_t overrun = Since(m_start + timeout, m_lastLook);
    return IsSecondsBase() ? overrun * 1000 : overrun;
}

CVyTimer* CVyTimerHandler::CreateTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    std::unique_ptr<CVyTimer> timer(new (std::nothrow) CVyTimer(id, 0, m_clock));
    if (!timer) {
        return nullptr;
    }
    timer->SetTimeout(seconds, milliseconds);
    m_idleList.push_back(std::move(timer));
    ++m_totalCount;
    return m_idleList.back().get();
}

VyResult CVyTimerHandler::Add(std::unique_ptr<CVyTimer> timer) {
    if (!timer) {
        return K_VYRES_POINTER;
    }
    switch (timer->GetState()) {
    case K_VYTIMER_RUNNING:
        ++m_runningCount;
        ++m_activeCount;
        m_activeList.push_back(std::move(timer));
        break;
    case K_VYTIMER_STOPPED:
        ++m_stoppedCount;
        ++m_activeCount;
        m_activeList.push_back(std::move(timer));
        break;
    case K_VYTIMER_EXPIRED:
        ++m_expiredCount;
        m_idleList.push_back(std::move(timer));
        break;
    default:
        m_idleList.push_back(std::move(timer));
        break;
    }
    ++m_totalCount;
    return K_VYRES_OK;
}

int CVyTimerHandler::Start(std::uint32_t id) {
    bool found = false;
    for (auto it = m_idleList.begin(); it != m_idleList.end();) {
        auto next = std::next(it);
        if ((*it)->GetId() == id) {
            if ((*it)->IsExpired()) {
                --m_expiredCount;
            }
            (*it)->Start();
            m_activeList.splice(m_activeList.end(), m_idleList, it);
            ++m_activeCount;
            ++m_runningCount;
            found = true;
        }
        it = next;
    }
    if (found) {
        return 1;
    }
    auto active = FindIn(m_activeList, id);
    if (active == m_activeList.end()) {
        return 0;
    }
    CVyTimer& timer = **active;
    if (timer.IsStopped()) {
        --m_stoppedCount;
    }
    if (!timer.IsRunning()) {
        ++m_runningCount;
    }
    timer.Start();
    return 1;
}

int CVyTimerHandler::SetTimeout(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    CVyTimer* timer = Find(id);
    if (!timer) {
        return 0;
    }
    timer->SetTimeout(seconds, milliseconds);
    return 1;
}

int CVyTimerHandler::SetTimeoutAndStart(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    if (!SetTimeout(id, seconds, milliseconds)) {
        return 0;
    }
    return Start(id);
}

int CVyTimerHandler::Stop(std::uint32_t id) {
    auto active = FindIn(m_activeList, id);
    if (active == m_activeList.end() || !(*active)->Stop()) {
        return 0;
    }
    --m_runningCount;
    ++m_stoppedCount;
    return 1;
}

int CVyTimerHandler::IsRunning(std::uint32_t id) const {
    for (const auto& timer : m_activeList) {
        if (timer->GetId() == id && timer->IsRunning()) {
            return 1;
        }
    }
    return 0;
}

int CVyTimerHandler::HasExpired(std::uint32_t id) {
    auto active = FindIn(m_activeList, id);
    if (active == m_activeList.end() || !(*active)->HasExpired()) {
        return 0;
    }
    RetireExpired(active);
    return 1;
}

std::uint32_t CVyTimerHandler::CheckAll() {
    for (auto it = m_activeList.begin(); it != m_activeList.end();) {
        auto next = std::next(it);
        if ((*it)->HasExpired()) {
            RetireExpired(it);
        }
        it = next;
    }
    return m_expiredCount;
}

void CVyTimerHandler::ResetAll() {
    m_idleList.splice(m_idleList.end(), m_activeList);
    for (auto& timer : m_idleList) {
        timer->MakeIdle();
    }
    m_activeCount = m_runningCount = m_stoppedCount = m_expiredCount = 0;
}

void CVyTimerHandler::RemoveAll() {
    ResetAll();
    m_idleList.clear();
    m_totalCount = 0;
}

CVyTimer* CVyTimerHandler::Find(std::uint32_t id) const {
    auto idle = FindIn(m_idleList, id);
    if (idle != m_idleList.end()) {
        return idle->get();
    }
    auto active = FindIn(m_activeList, id);
    return active != m_activeList.end() ? active->get() : nullptr;
}

void CVyTimerHandler::RetireExpired(TimerList::iterator active) {
    m_idleList.splice(m_idleList.end(), m_activeList, active);
    ++m_expiredCount;
    --m_activeCount;
    --m_runningCount;
}
