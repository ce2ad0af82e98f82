// Opens a listening port of the provider in the firewall, so that the phones' callbacks
// reach this host.
//
// CVyFirewall works on three firewall profiles in turn (the current one, the standard one,
// the domain one) and in each makes sure that the port stands in the list of globally open
// ports, enabled, under the given name. The firewall itself sits behind IVyFirewall: the
// product uses the Windows Firewall's COM interface (VyDefaultFirewall), tests hand in a
// fake. Where there is no Windows Firewall (the native build) the default firewall cannot be
// reached and every call answers FALSE.
//
// Per profile:
//   entry for port and protocol   same name, enabled     nothing changes, success
//                                 same name, disabled    the entry is enabled
//                                 other name, enabled    left alone, failure
//                                 other name, disabled   a new entry is added
//   no entry                                             a new entry is added
// A new entry gets port, protocol and name; scope and enabled state keep the firewall's
// defaults.
//
// The port counts as open only when it is open in every profile that could be reached, and
// the current profile was one of them: a port open in the domain profile alone does not help
// a host on its home network, and a failure in any profile is reported.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "result/result_codes.h"

// Firewall protocol number of TCP (the configuration opens its host ports over TCP).
constexpr std::int32_t K_VYFW_PROTOCOL_TCP = 6;

// The profiles, in the order they are worked on.
enum class teVyFirewallProfile : std::int32_t {
    K_VYFW_PROFILE_CURRENT = 0,
    K_VYFW_PROFILE_STANDARD = 1,
    K_VYFW_PROFILE_DOMAIN = 2,
};

// How the session of the calling thread started (COM in the product).
enum class teVyFirewallSession : std::int32_t {
    K_VYFW_SESSION_STARTED = 0,          // started now, or already started the same way
    K_VYFW_SESSION_FAILED = 1,           // could not start: nothing to end
    K_VYFW_SESSION_OTHER_APARTMENT = 2,  // the thread is already in another apartment mode
};

// One entry of a profile's globally open ports.
class IVyFirewallOpenPort {
public:
    virtual ~IVyFirewallOpenPort() = default;
    // Whether the entry's name equals name (case-sensitive): 0 and same, or the failure.
    virtual VyResult HasName(const std::string& name, bool& same) = 0;
    // Whether the entry is enabled: 0 and enabled, or the failure.
    virtual VyResult IsEnabled(bool& enabled) = 0;
    virtual VyResult Enable() = 0;
};

// A profile's list of globally open ports.
class IVyFirewallOpenPorts {
public:
    virtual ~IVyFirewallOpenPorts() = default;
    // The entry for port and protocol: 0 and the entry, or a failure and null when there is
    // none (or it cannot be read).
    virtual VyResult Find(std::int32_t port, std::int32_t protocol, std::unique_ptr<IVyFirewallOpenPort>& entry) = 0;
    // Makes a new entry, sets its port, protocol and name and adds it: 0 when all four steps
    // succeeded, else the first failure.
    virtual VyResult Add(std::int32_t port, std::int32_t protocol, const std::string& name) = 0;
};

class IVyFirewallProfile {
public:
    virtual ~IVyFirewallProfile() = default;
    virtual VyResult GetGloballyOpenPorts(std::unique_ptr<IVyFirewallOpenPorts>& ports) = 0;
};

// The firewall as seen from one thread.
class IVyFirewall {
public:
    virtual ~IVyFirewall() = default;
    // Prepares the calling thread (COM, apartment-threaded); EndSession undoes a started one.
    virtual teVyFirewallSession BeginSession() = 0;
    virtual void EndSession() = 0;
    // The profile, obtained afresh (a new firewall manager and its policy each time): 0 and
    // the profile, or the failure and null.
    virtual VyResult GetProfile(teVyFirewallProfile which, std::unique_ptr<IVyFirewallProfile>& profile) = 0;
};

// The platform's firewall: the Windows Firewall's COM interface in the Windows build; in the
// native build one whose session never starts. Lives for the whole process.
IVyFirewall& VyDefaultFirewall();

class CVyFirewall {
public:
    // A null firewall means VyDefaultFirewall.
    explicit CVyFirewall(IVyFirewall* firewall = nullptr);

    // Opens the port for the protocol under the name in every profile (see the table above).
    // TRUE when it stands open and enabled in all profiles reached, the current one among
    // them. Every failed step leaves the last result 0x80000000. Without a session (COM
    // cannot start, or the thread is in another apartment mode): FALSE before any firewall
    // call.
    bool OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name);

    VyResult GetLastResult() const { return m_lastResult; }

private:
    // One profile's part of OpenFirewallPort: TRUE when the port stands open there.
    bool OpenInProfile(std::int32_t port, std::int32_t protocol, const std::string& name);
    void Fail() { m_lastResult = K_VYRES_FAIL; }

    IVyFirewall& m_firewall;
    VyResult m_lastResult = K_VYRES_OK;
    std::unique_ptr<IVyFirewallProfile> m_profile;
};
