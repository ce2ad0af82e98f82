#include "net/firewall.h"

CVyFirewall::CVyFirewall(IVyFirewall* firewall) : m_firewall(firewall != nullptr ? *firewall : VyDefaultFirewall()) {}

bool CVyFirewall::OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) {
    m_lastResult = K_VYRES_OK;
    if (m_firewall.BeginSession() != teVyFirewallSession::K_VYFW_SESSION_STARTED) {
        Fail();
        return false;
    }
    static const teVyFirewallProfile kProfiles[] = {
        teVyFirewallProfile::K_VYFW_PROFILE_CURRENT,
        teVyFirewallProfile::K_VYFW_PROFILE_STANDARD,
        teVyFirewallProfile::K_VYFW_PROFILE_DOMAIN,
    };
    bool currentReached = false;
    bool allOpen = true;
    for (teVyFirewallProfile which : kProfiles) {
        if (m_firewall.GetProfile(which, m_profile) != K_VYRES_OK || !m_profile) {
            m_profile.reset();
            Fail();
            continue;
        }
        if (which == teVyFirewallProfile::K_VYFW_PROFILE_CURRENT) {
            currentReached = true;
        }
        if (!OpenInProfile(port, protocol, name)) {
            allOpen = false;
        }
        m_profile.reset();
    }
    m_firewall.EndSession();
    return currentReached && allOpen;
}

bool CVyFirewall::OpenInProfile(std::int32_t port, std::int32_t protocol, const std::string& name) {
    std::unique_ptr<IVyFirewallOpenPorts> ports;
    if (m_profile->GetGloballyOpenPorts(ports) != K_VYRES_OK || !ports) {
        Fail();
        return false;
    }
    std::unique_ptr<IVyFirewallOpenPort> entry;
    bool sameName = false;
    bool enabled = false;
    if (ports->Find(port, protocol, entry) == K_VYRES_OK && entry) {
        // An entry whose name or state cannot be read counts as another name, or disabled.
        if (entry->HasName(name, sameName) != K_VYRES_OK) {
            sameName = false;
            Fail();
        }
        if (entry->IsEnabled(enabled) != K_VYRES_OK) {
            enabled = false;
            Fail();
        }
        if (sameName && enabled) {
            return true;
        }
        if (sameName) {
            if (entry->Enable() != K_VYRES_OK) {
                Fail();
                return false;
            }
            return true;
        }
        if (enabled) {
            // Someone else's rule for this port: not ours to change.
            return false;
        }
    }
    if (ports->Add(port, protocol, name) != K_VYRES_OK) {
        Fail();
        return false;
    }
    return true;
}
