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
    return m_idleList.back().get();
}

CVyTimer* CVyTimerHandler::StartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    std::unique_ptr<CVyTimer> timer(new (std::nothrow) CVyTimer(id, 0, m_clock));
    if (!timer) {
        return nullptr;
    }
    timer->SetTimeout(seconds, milliseconds);
    timer->Start();
    m_activeList.push_back(std::move(timer));
    return m_activeList.back().get();
}

VyResult CVyTimerHandler::Add(std::unique_ptr<CVyTimer> timer) {
    if (!timer) {
        return K_VYRES_POINTER;
    }
    TimerList& list = timer->IsRunning() || timer->IsStopped() ? m_activeList : m_idleList;
    list.push_back(std::move(timer));
    return K_VYRES_OK;
}

int CVyTimerHandler::Start(std::uint32_t id) {
    bool found = false;
    for (auto it = m_idleList.begin(); it != m_idleList.end();) {
        auto next = std::next(it);
        if ((*it)->GetId() == id) {
            (*it)->Start();
            m_activeList.splice(m_activeList.end(), m_idleList, it);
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
    (*active)->Start();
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
    AdmitActive();
    auto active = FindIn(m_activeList, id);
    return active != m_activeList.end() ? (*active)->Stop() : 0;
}

int CVyTimerHandler::IsRunning(std::uint32_t id) const {
    for (const TimerList* list : {&m_activeList, &m_idleList}) {
        for (const auto& timer : *list) {
            if (timer->GetId() == id && timer->IsRunning()) {
                return 1;
            }
        }
    }
    return 0;
}

int CVyTimerHandler::HasExpired(std::uint32_t id) {
    AdmitActive();
    auto active = FindIn(m_activeList, id);
    return active != m_activeList.end() ? RetireIfExpired(active) : 0;
}

std::uint32_t CVyTimerHandler::CheckAll() {
    AdmitActive();
    for (auto it = m_activeList.begin(); it != m_activeList.end();) {
        auto next = std::next(it);
        RetireIfExpired(it);
        it = next;
    }
    return GetExpiredCount();
}

void CVyTimerHandler::ResetAll() {
    m_idleList.splice(m_idleList.end(), m_activeList);
    for (auto& timer : m_idleList) {
        timer->MakeIdle();
    }
}

void CVyTimerHandler::RemoveAll() {
    m_activeList.clear();
    m_idleList.clear();
}

CVyTimer* CVyTimerHandler::Find(std::uint32_t id) const {
    auto idle = FindIn(m_idleList, id);
    if (idle != m_idleList.end()) {
        return idle->get();
    }
    auto active = FindIn(m_activeList, id);
    return active != m_activeList.end() ? active->get() : nullptr;
}

std::uint32_t CVyTimerHandler::GetTotalCount() const {
    return static_cast<std::uint32_t>(m_activeList.size() + m_idleList.size());
}

std::uint32_t CVyTimerHandler::GetActiveCount() const {
    return GetRunningCount() + GetStoppedCount();
}

std::uint32_t CVyTimerHandler::GetRunningCount() const { return CountInState(K_VYTIMER_RUNNING); }

std::uint32_t CVyTimerHandler::GetStoppedCount() const { return CountInState(K_VYTIMER_STOPPED); }

std::uint32_t CVyTimerHandler::GetExpiredCount() const { return CountInState(K_VYTIMER_EXPIRED); }

void CVyTimerHandler::AdmitActive() {
    for (auto it = m_idleList.begin(); it != m_idleList.end();) {
        auto next = std::next(it);
        if ((*it)->IsRunning() || (*it)->IsStopped()) {
            m_activeList.splice(m_activeList.end(), m_idleList, it);
        }
        it = next;
    }
}

int CVyTimerHandler::RetireIfExpired(TimerList::iterator active) {
    CVyTimer& timer = **active;
    if (!timer.IsExpired() && !timer.HasExpired()) {
        return 0;
    }
    m_idleList.splice(m_idleList.end(), m_activeList, active);
    return 1;
}

std::uint32_t CVyTimerHandler::CountInState(teVyTimerState state) const {
    std::size_t count = 0;
    for (const TimerList* list : {&m_activeList, &m_idleList}) {
        count += static_cast<std::size_t>(
            std::count_if(list->begin(), list->end(), [state](const auto& timer) { return timer->GetState() == state; }));
    }
    return static_cast<std::uint32_t>(count);
}
