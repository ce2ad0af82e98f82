#include "capi/controller_entry.h"

#include "capi/capi_results.h"

std::uint32_t CVyCAPIControllerEntry::FillProfile(VyCAPIGetProfileFn getProfile) {
    if (getProfile == nullptr) return K_CAPI_NOTINSTALLED;
    return getProfile(m_profile.data(), m_id);
}

std::uint32_t CVyCAPIControllerEntry::CountControllers(VyCAPIGetProfileFn getProfile, std::uint32_t& firstWord) {
    firstWord = 0;
    if (getProfile == nullptr) return K_CAPI_NOTINSTALLED;
    const std::uint32_t result = getProfile(m_profile.data(), 0);
    for (int i = 3; i >= 0; --i) firstWord = (firstWord << 8) | m_profile[static_cast<std::size_t>(i)];
    return result;
}
