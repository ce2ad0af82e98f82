#include "capi/capi_manager.h"

#include <algorithm>
#include <cstdio>

#include "capi/capi_results.h"

namespace {

std::string VersionText(std::uint32_t major, std::uint32_t minor) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(major), static_cast<int>(minor));
    return text;
}

}  // namespace

void CVyCAPIManager::SetVersions(std::uint32_t capiMajor, std::uint32_t capiMinor, std::uint32_t manufacturerMajor,
                                 std::uint32_t manufacturerMinor) {
    m_versions[0] = capiMajor;
    m_versions[1] = capiMinor;
    m_versions[2] = manufacturerMajor;
    m_versions[3] = manufacturerMinor;
}

std::string CVyCAPIManager::GetCapiVersionText() const {
    return VersionText(m_versions[0], m_versions[1]);
}

std::string CVyCAPIManager::GetManufacturerVersionText() const {
    return VersionText(m_versions[2], m_versions[3]);
}

VyResult CVyCAPIManager::AddJob(std::uint32_t type, CVyCAPIJobData* job) {
    if (job == nullptr) return K_VYRES_POINTER;
    if (std::find(m_allJobs.begin(), m_allJobs.end(), job) != m_allJobs.end()) return K_VYRES_DUPLICATE;
    m_allJobs.push_back(job);
    m_jobsByType[type].push_back(job);
    return K_VYRES_OK;
}

VyResult CVyCAPIManager::RemoveJob(CVyCAPIJobData* job) {
    const auto found = std::find(m_allJobs.begin(), m_allJobs.end(), job);
    if (found == m_allJobs.end()) return K_VYRES_NOTINLIST;
    m_allJobs.erase(found);
    // An emptied type list stays, so a walk over it stays valid.
    for (auto& typeList : m_jobsByType) typeList.second.remove(job);
    return K_VYRES_OK;
}

const CVyCAPIJobList* CVyCAPIManager::GetJobList(std::uint32_t type) const {
    const auto found = m_jobsByType.find(type);
    return found == m_jobsByType.end() ? nullptr : &found->second;
}

const CVyCAPIJobList* CVyCAPIManager::StartJobEnumeration(std::uint32_t type, CVyCAPIJobEnumeration* walk) {
    CVyCAPIJobEnumeration& used = walk ? *walk : m_walk;
    used.list = type == 0 ? &m_allJobs : GetJobList(type);
    if (used.list != nullptr) used.position = used.list->begin();
    return used.list;
}

CVyCAPIJobData* CVyCAPIManager::NextJob(CVyCAPIJobEnumeration* walk) {
    CVyCAPIJobEnumeration& used = walk ? *walk : m_walk;
    if (used.list == nullptr || used.position == used.list->end()) return nullptr;
    return *used.position++;
}

VyResult CVyCAPIManager::SetRefreshResult(std::uint32_t capiReturn, VyResult result) {
    m_lastCapiReturn = capiReturn;
    return m_lastResult = result;
}

VyResult CVyCAPIManager::RefreshControllerProfiles() {
    const VyCAPIGetProfileFn getProfile = entryPoints.getProfile;
    if (getProfile == nullptr) return SetRefreshResult(0, K_VYRES_POINTER);
    CVyCAPIControllerEntry local;
    std::uint32_t firstWord = 0;
    const std::uint32_t counted = local.CountControllers(getProfile, firstWord);
    if (counted != K_CAPI_NOERROR) return SetRefreshResult(counted, K_VYRES_CAPIFAILED);
    // The count is the profile's first 16-bit word; the word after it is another field.
    m_controllerCount = firstWord & 0xFFFF;
    for (std::uint32_t controller = m_controllerCount; controller >= 1; --controller) {
        CVyCAPIControllerEntry* entry = nullptr;
        if (m_controllers.FindEntry(controller, entry) != K_VYRES_OK) continue;
        const std::uint32_t filled = entry->FillProfile(getProfile);
        if (filled != K_CAPI_NOERROR) return SetRefreshResult(filled, K_VYRES_CAPIFAILED);
    }
    return SetRefreshResult(K_CAPI_NOERROR, K_VYRES_OK);
}
