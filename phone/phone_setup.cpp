#include "phone/phone_setup.h"

#include "foundation/base64.h"

VyResult VyBuildPhoneAuthValue(const std::string& login, const std::string& password, std::string& authValue) {
    authValue.clear();
    if (login.empty()) return K_VYRES_OK;
    const VyResult result = Base64Encode(authValue, login + ":" + password);
    if (VyFailed(result)) authValue.clear();
    return result;
}

std::uint64_t VyFirstPhoneRefresh(std::uint64_t poolStartMs, std::uint64_t nowMs, float startDelayFactor) {
    const std::uint64_t elapsed = nowMs > poolStartMs ? nowMs - poolStartMs : 0;
    const std::uint64_t wholePeriods = elapsed / K_VYPHONE_REFRESH_PERIOD_MS * K_VYPHONE_REFRESH_PERIOD_MS;
    const auto delay = static_cast<std::uint64_t>(1000.0f * (1.0f + startDelayFactor) + 0.5f);
    return poolStartMs + wholePeriods + delay;
}
