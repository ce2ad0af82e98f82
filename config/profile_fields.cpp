#include "config/profile_fields.h"

#include <cstdlib>

#include "data/phone_profile.h"

namespace {

// A decimal port: 0 to 65535, digits only.
bool ParsePort(const std::string& text, std::uint32_t& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > 65535) {
        return false;
    }
    port = static_cast<std::uint32_t>(value);
    return true;
}

using Getter = std::int32_t (CVySnomPhoneProfile::*)() const;
using Setter = void (CVySnomPhoneProfile::*)(std::int32_t);
const struct {
    Getter get;
    Setter set;
} kSwitches[K_VYCONFIG_BEHAVIOUR_SWITCHES] = {
    {&CVySnomPhoneProfile::GetForceCityPrefix, &CVySnomPhoneProfile::SetForceCityPrefix},
    {&CVySnomPhoneProfile::GetUseActionUrlData, &CVySnomPhoneProfile::SetUseActionUrlData},
    {&CVySnomPhoneProfile::GetUseCallStateConnect, &CVySnomPhoneProfile::SetUseCallStateConnect},
    {&CVySnomPhoneProfile::GetUseHostNameInActionUrls, &CVySnomPhoneProfile::SetUseHostNameInActionUrls},
    {&CVySnomPhoneProfile::GetSuppressAutoConfig, &CVySnomPhoneProfile::SetSuppressAutoConfig},
    {&CVySnomPhoneProfile::GetOutgoingNumbersSuppressModification,
     &CVySnomPhoneProfile::SetOutgoingNumbersSuppressModification},
    {&CVySnomPhoneProfile::GetEnablePhoneNotify, &CVySnomPhoneProfile::SetEnablePhoneNotify},
};

}  // namespace

std::vector<std::string> VyNetworkTextsOf(const CVySnomPhoneProfile& profile) {
    const CVyComputerIdent& endpoint = profile.PhoneEndpoint();
    return {endpoint.GetAddressText(), std::to_string(endpoint.GetPort()), std::to_string(profile.GetHostPort()),
            profile.GetUserLogin(), profile.GetUserPassword()};
}

bool VyTakeNetworkTexts(const std::vector<std::string>& texts, CVySnomPhoneProfile& profile) {
    if (texts.size() != K_VYCONFIG_NETWORK_FIELDS) {
        return false;
    }
    const std::vector<std::string> before = VyNetworkTextsOf(profile);
    CVyComputerIdent& endpoint = profile.PhoneEndpoint();
    if (texts[0] != before[0]) {
        endpoint.SetAddressText(texts[0]);
    }
    std::uint32_t port = 0;
    if (ParsePort(texts[1], port)) {
        endpoint.SetPort(port);
    }
    if (ParsePort(texts[2], port)) {
        profile.SetHostPort(port);
    }
    profile.SetUserLogin(texts[3]);
    profile.SetUserPassword(texts[4]);
    return VyNetworkTextsOf(profile) != before;
}

std::vector<int> VyBehaviourSwitchesOf(const CVySnomPhoneProfile& profile) {
    std::vector<int> switches;
    for (const auto& entry : kSwitches) {
        switches.push_back((profile.*entry.get)() != 0 ? 1 : 0);
    }
    return switches;
}

bool VyTakeBehaviourSwitches(const std::vector<int>& switches, CVySnomPhoneProfile& profile) {
    if (switches.size() != K_VYCONFIG_BEHAVIOUR_SWITCHES) {
        return false;
    }
    const std::vector<int> before = VyBehaviourSwitchesOf(profile);
    for (std::size_t i = 0; i < K_VYCONFIG_BEHAVIOUR_SWITCHES; ++i) {
        (profile.*kSwitches[i].set)(switches[i] != 0 ? 1 : 0);
    }
    return VyBehaviourSwitchesOf(profile) != before;
}
