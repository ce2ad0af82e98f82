#include "pipes/capi_server_registry.h"

CVyCAPIServerRegistry& CVyCAPIServerRegistry::Instance() {
    static CVyCAPIServerRegistry registry;
    return registry;
}

VyResult CVyCAPIServerRegistry::Register(std::uint32_t key, CVyData* job) {
    if (!job) return K_VYRES_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_jobs.emplace(key, job).second ? K_VYRES_OK : K_VYRES_FAIL;
}

VyResult CVyCAPIServerRegistry::Take(std::uint32_t key, CVyData*& job) {
    std::lock_guard<std::mutex> guard(m_lock);
    job = nullptr;
    const auto found = m_jobs.find(key);
    if (found == m_jobs.end()) return K_VYRES_NOTFOUND;
    job = found->second;
    m_jobs.erase(found);
    return K_VYRES_OK;
}

std::size_t CVyCAPIServerRegistry::GetCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_jobs.size();
}
