#include "net/firewall.h"

namespace {

// No Windows Firewall on this platform: the session never starts.
class CVyNoFirewall : public IVyFirewall {
public:
    teVyFirewallSession BeginSession() override { return teVyFirewallSession::K_VYFW_SESSION_FAILED; }
    void EndSession() override {}
    VyResult GetProfile(teVyFirewallProfile, std::unique_ptr<IVyFirewallProfile>& profile) override {
        profile.reset();
        return K_VYRES_FAIL;
    }
};

}  // namespace

IVyFirewall& VyDefaultFirewall() {
    static CVyNoFirewall firewall;
    return firewall;
}
