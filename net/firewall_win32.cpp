// The Windows Firewall's COM form of IVyFirewall: INetFwMgr, its local policy and profiles,
// the globally open ports of a profile.
#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include <new>
#include <optional>

#include "net/firewall.h"
#include "platform/com_win32.h"

namespace {

// mingw-w64 declares these identifiers but its uuid library does not define them.
const CLSID kClsidNetFwMgr = {0x304ce942, 0x6e39, 0x40d8, {0x94, 0x3a, 0xb9, 0x13, 0xc4, 0x0c, 0x9c, 0xd4}};
const IID kIidINetFwMgr = {0xf7898af5, 0xcac4, 0x4632, {0xa2, 0xec, 0xda, 0x06, 0xe5, 0x11, 0x1a, 0xf2}};
const CLSID kClsidNetFwOpenPort = {0x0ca545c6, 0x37ad, 0x4a6c, {0xbf, 0x92, 0x9f, 0x76, 0x10, 0x06, 0x7e, 0xf5}};
const IID kIidINetFwOpenPort = {0xe0483ba0, 0x47ff, 0x4d9c, {0xa6, 0xd6, 0x77, 0x41, 0xd0, 0xb1, 0x95, 0xf7}};

VyResult Checked(HRESULT hr, const void* out) {
    if (FAILED(hr)) {
        return VyResultFromHResult(hr);
    }
    return out != nullptr ? K_VYRES_OK : K_VYRES_FAIL;
}

class CVyComOpenPort : public IVyFirewallOpenPort {
public:
    explicit CVyComOpenPort(CVyComPtr<INetFwOpenPort> entry) : m_entry(std::move(entry)) {}

    VyResult HasName(const std::string& name, bool& same) override {
        same = false;
        CVyBstr ours;
        VyResult result = ours.FromText(name);
        if (result != K_VYRES_OK) {
            return result;
        }
        CVyBstr theirs;
        const HRESULT hr = m_entry->get_Name(theirs.Out());
        if (FAILED(hr)) {
            return VyResultFromHResult(hr);
        }
        // Locale comparison without flags: case-sensitive.
        same = ::VarBstrCmp(theirs.Get(), ours.Get(), LOCALE_USER_DEFAULT, 0) == static_cast<HRESULT>(VARCMP_EQ);
        return K_VYRES_OK;
    }
    VyResult IsEnabled(bool& enabled) override {
        VARIANT_BOOL value = VARIANT_FALSE;
        const HRESULT hr = m_entry->get_Enabled(&value);
        enabled = SUCCEEDED(hr) && value != VARIANT_FALSE;
        return VyResultFromHResult(hr);
    }
    VyResult Enable() override { return VyResultFromHResult(m_entry->put_Enabled(VARIANT_TRUE)); }

private:
    CVyComPtr<INetFwOpenPort> m_entry;
};

class CVyComOpenPorts : public IVyFirewallOpenPorts {
public:
    explicit CVyComOpenPorts(CVyComPtr<INetFwOpenPorts> ports) : m_ports(std::move(ports)) {}

    VyResult Find(std::int32_t port, std::int32_t protocol, std::unique_ptr<IVyFirewallOpenPort>& entry) override {
        entry.reset();
        CVyComPtr<INetFwOpenPort> found;
        const VyResult result =
            Checked(m_ports->Item(port, static_cast<NET_FW_IP_PROTOCOL>(protocol), found.Out()), found.Get());
        if (result != K_VYRES_OK) {
            return result;
        }
        entry.reset(new (std::nothrow) CVyComOpenPort(std::move(found)));
        return entry ? K_VYRES_OK : K_VYRES_NOMEMORY;
    }
    VyResult Add(std::int32_t port, std::int32_t protocol, const std::string& name) override {
        CVyComPtr<INetFwOpenPort> entry;
        HRESULT hr = ::CoCreateInstance(kClsidNetFwOpenPort, nullptr, CLSCTX_INPROC_SERVER, kIidINetFwOpenPort,
                                        reinterpret_cast<void**>(entry.Out()));
        VyResult result = Checked(hr, entry.Get());
        if (result != K_VYRES_OK) {
            return result;
        }
        CVyBstr text;
        if ((result = text.FromText(name)) != K_VYRES_OK) {
            return result;
        }
        if (FAILED(hr = entry->put_Port(port)) || FAILED(hr = entry->put_Protocol(static_cast<NET_FW_IP_PROTOCOL>(protocol))) ||
            FAILED(hr = entry->put_Name(text.Get())) || FAILED(hr = m_ports->Add(entry.Get()))) {
            return VyResultFromHResult(hr);
        }
        return K_VYRES_OK;
    }

private:
    CVyComPtr<INetFwOpenPorts> m_ports;
};

class CVyComProfile : public IVyFirewallProfile {
public:
    explicit CVyComProfile(CVyComPtr<INetFwProfile> profile) : m_profile(std::move(profile)) {}

    VyResult GetGloballyOpenPorts(std::unique_ptr<IVyFirewallOpenPorts>& ports) override {
        ports.reset();
        CVyComPtr<INetFwOpenPorts> list;
        const VyResult result = Checked(m_profile->get_GloballyOpenPorts(list.Out()), list.Get());
        if (result != K_VYRES_OK) {
            return result;
        }
        ports.reset(new (std::nothrow) CVyComOpenPorts(std::move(list)));
        return ports ? K_VYRES_OK : K_VYRES_NOMEMORY;
    }

private:
    CVyComPtr<INetFwProfile> m_profile;
};

// The apartment of the calling thread's session: one firewall object serves every thread.
thread_local std::optional<CVyComApartment> t_session;

class CVyComFirewall : public IVyFirewall {
public:
    teVyFirewallSession BeginSession() override {
        t_session.emplace(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (t_session->IsEntered()) {
            return teVyFirewallSession::K_VYFW_SESSION_STARTED;
        }
        const bool otherMode = t_session->GetResult() == RPC_E_CHANGED_MODE;
        t_session.reset();
        return otherMode ? teVyFirewallSession::K_VYFW_SESSION_OTHER_APARTMENT
                         : teVyFirewallSession::K_VYFW_SESSION_FAILED;
    }
    void EndSession() override { t_session.reset(); }

    VyResult GetProfile(teVyFirewallProfile which, std::unique_ptr<IVyFirewallProfile>& profile) override {
        profile.reset();
        CVyComPtr<INetFwMgr> manager;
        VyResult result = Checked(::CoCreateInstance(kClsidNetFwMgr, nullptr, CLSCTX_INPROC_SERVER, kIidINetFwMgr,
                                                     reinterpret_cast<void**>(manager.Out())),
                                  manager.Get());
        if (result != K_VYRES_OK) {
            return result;
        }
        CVyComPtr<INetFwPolicy> policy;
        if ((result = Checked(manager->get_LocalPolicy(policy.Out()), policy.Get())) != K_VYRES_OK) {
            return result;
        }
        CVyComPtr<INetFwProfile> found;
        HRESULT hr = E_FAIL;
        switch (which) {
            case teVyFirewallProfile::K_VYFW_PROFILE_CURRENT:
                hr = policy->get_CurrentProfile(found.Out());
                break;
            case teVyFirewallProfile::K_VYFW_PROFILE_STANDARD:
                hr = policy->GetProfileByType(NET_FW_PROFILE_STANDARD, found.Out());
                break;
            case teVyFirewallProfile::K_VYFW_PROFILE_DOMAIN:
                hr = policy->GetProfileByType(NET_FW_PROFILE_DOMAIN, found.Out());
                break;
        }
        if ((result = Checked(hr, found.Get())) != K_VYRES_OK) {
            return result;
        }
        profile.reset(new (std::nothrow) CVyComProfile(std::move(found)));
        return profile ? K_VYRES_OK : K_VYRES_NOMEMORY;
    }
};

}  // namespace

IVyFirewall& VyDefaultFirewall() {
    static CVyComFirewall firewall;
    return firewall;
}
