#include "tsp/tsp_callback_gate.h"

#include <iterator>

#include "tsp/tsp_ids.h"

CVyTSPCallbackGate& CVyTSPCallbackGate::Process() {
    static CVyTSPCallbackGate gate;
    return gate;
}

void CVyTSPCallbackGate::Open() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_open = true;
}

void CVyTSPCallbackGate::Close() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_open = false;
    m_requests.clear();
}

bool CVyTSPCallbackGate::IsOpen() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_open;
}

VyResult CVyTSPCallbackGate::Run(const std::function<void()>& callback) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_open) {
        return K_VYRES_FAIL;
    }
    callback();
    return K_VYRES_OK;
}

void CVyTSPCallbackGate::BeginRequest(DRV_REQUESTID requestId) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_requests[requestId] = Request();
}

VyResult CVyTSPCallbackGate::Complete(DRV_REQUESTID requestId, const std::function<void()>& complete) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto found = m_requests.find(requestId);
    if (!m_open || found == m_requests.end() || found->second.completed) {
        return K_VYRES_FAIL;
    }
    found->second.completed = true;
    const bool returned = found->second.returned;
    if (returned) {
        m_requests.erase(found);
    }
    complete();
    return K_VYRES_OK;
}

LONG CVyTSPCallbackGate::EndRequest(DRV_REQUESTID requestId, LONG result) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto found = m_requests.find(requestId);
    if (found == m_requests.end()) {
        // The gate was closed meanwhile: no completion can follow any more.
        return result < 0 ? result : static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
    }
    if (found->second.completed) {
        m_requests.erase(found);
        return static_cast<LONG>(requestId);
    }
    if (result < 0) {
        m_requests.erase(found);
        return result;
    }
    found->second.returned = true;
    return static_cast<LONG>(requestId);
}

std::size_t CVyTSPCallbackGate::CompleteAllOpen(const std::function<void(DRV_REQUESTID)>& complete) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_open) {
        return 0;
    }
    std::size_t count = 0;
    for (auto entry = m_requests.begin(); entry != m_requests.end();) {
        if (entry->second.completed) {
            ++entry;
            continue;
        }
        const DRV_REQUESTID requestId = entry->first;
        entry->second.completed = true;
        entry = entry->second.returned ? m_requests.erase(entry) : std::next(entry);
        complete(requestId);
        ++count;
    }
    return count;
}

std::size_t CVyTSPCallbackGate::GetOpenRequestCount() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_requests.size();
}
