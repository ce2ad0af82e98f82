#include "net/firewall.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// A firewall in memory: three profiles of open-port entries, with switches that make single
// steps fail. The current profile can be the standard profile itself, as on a host that is
// on its standard network.
struct CFakeEntry {
    std::int32_t port = 0;
    std::int32_t protocol = 0;
    std::string name;
    bool enabled = false;
    bool nameUnreadable = false;
    bool enabledUnreadable = false;
    bool enableFails = false;
};

struct CFakeProfileState {
    bool obtainable = true;
    bool portsUnreadable = false;
    bool addFails = false;
    std::vector<std::shared_ptr<CFakeEntry>> entries;
    int adds = 0;
    int enables = 0;
};

class CFakeOpenPort : public IVyFirewallOpenPort {
public:
    CFakeOpenPort(std::shared_ptr<CFakeEntry> entry, CFakeProfileState& profile) : m_entry(entry), m_profile(profile) {}
    VyResult HasName(const std::string& name, bool& same) override {
        same = false;
        if (m_entry->nameUnreadable) return K_VYRES_FAIL;
        same = m_entry->name == name;
        return K_VYRES_OK;
    }
    VyResult IsEnabled(bool& enabled) override {
        enabled = false;
        if (m_entry->enabledUnreadable) return K_VYRES_FAIL;
        enabled = m_entry->enabled;
        return K_VYRES_OK;
    }
    VyResult Enable() override {
        ++m_profile.enables;
        if (m_entry->enableFails) return K_VYRES_FAIL;
        m_entry->enabled = true;
        return K_VYRES_OK;
    }

private:
    std::shared_ptr<CFakeEntry> m_entry;
    CFakeProfileState& m_profile;
};

class CFakeOpenPorts : public IVyFirewallOpenPorts {
public:
    explicit CFakeOpenPorts(CFakeProfileState& profile) : m_profile(profile) {}
    VyResult Find(std::int32_t port, std::int32_t protocol, std::unique_ptr<IVyFirewallOpenPort>& entry) override {
        for (auto& candidate : m_profile.entries) {
            if (candidate->port == port && candidate->protocol == protocol) {
                entry.reset(new CFakeOpenPort(candidate, m_profile));
                return K_VYRES_OK;
            }
        }
        entry.reset();
        return K_VYRES_FAIL;
    }
    VyResult Add(std::int32_t port, std::int32_t protocol, const std::string& name) override {
        ++m_profile.adds;
        if (m_profile.addFails) return K_VYRES_FAIL;
        // Adding replaces an entry of the same port and protocol, as the firewall does.
        for (auto& candidate : m_profile.entries) {
            if (candidate->port == port && candidate->protocol == protocol) {
                candidate->name = name;
                candidate->enabled = true;
                return K_VYRES_OK;
            }
        }
        auto added = std::make_shared<CFakeEntry>();
        added->port = port;
        added->protocol = protocol;
        added->name = name;
        added->enabled = true;
        m_profile.entries.push_back(added);
        return K_VYRES_OK;
    }

private:
    CFakeProfileState& m_profile;
};

class CFakeProfile : public IVyFirewallProfile {
public:
    explicit CFakeProfile(CFakeProfileState& state) : m_state(state) {}
    VyResult GetGloballyOpenPorts(std::unique_ptr<IVyFirewallOpenPorts>& ports) override {
        if (m_state.portsUnreadable) {
            ports.reset();
            return K_VYRES_FAIL;
        }
        ports.reset(new CFakeOpenPorts(m_state));
        return K_VYRES_OK;
    }

private:
    CFakeProfileState& m_state;
};

class CFakeFirewall : public IVyFirewall {
public:
    teVyFirewallSession session = teVyFirewallSession::K_VYFW_SESSION_STARTED;
    bool currentIsStandard = false;
    CFakeProfileState current, standard, domain;
    int sessionsEnded = 0;
    int profileRequests = 0;

    teVyFirewallSession BeginSession() override { return session; }
    void EndSession() override { ++sessionsEnded; }
    VyResult GetProfile(teVyFirewallProfile which, std::unique_ptr<IVyFirewallProfile>& profile) override {
        ++profileRequests;
        CFakeProfileState& state = StateOf(which);
        if (!state.obtainable) {
            profile.reset();
            return K_VYRES_FAIL;
        }
        profile.reset(new CFakeProfile(state));
        return K_VYRES_OK;
    }
    CFakeProfileState& StateOf(teVyFirewallProfile which) {
        switch (which) {
            case teVyFirewallProfile::K_VYFW_PROFILE_CURRENT:
                return currentIsStandard ? standard : current;
            case teVyFirewallProfile::K_VYFW_PROFILE_STANDARD:
                return standard;
            default:
                return domain;
        }
    }
};

constexpr std::int32_t kPort = 24024;
const char* const kName = "QuellTAPIvox";

std::shared_ptr<CFakeEntry> Entry(const std::string& name, bool enabled) {
    auto entry = std::make_shared<CFakeEntry>();
    entry->port = kPort;
    entry->protocol = K_VYFW_PROTOCOL_TCP;
    entry->name = name;
    entry->enabled = enabled;
    return entry;
}

// One row: what each profile holds for the port, and what the call must do with it.
struct CDecisionCase {
    const char* what;
    bool hasEntry;
    std::string entryName;
    bool entryEnabled;
    bool nameUnreadable;
    bool enabledUnreadable;
    bool enableFails;
    bool addFails;
    bool portsUnreadable;
    bool expected;
    VyResult expectedLastResult;
    int expectedEnables;  // per profile
    int expectedAdds;     // per profile
    bool expectEnabledAfter;
    std::string expectNameAfter;
};

TEST(FirewallTest, DecisionTableForEachProfileState) {
    const std::vector<CDecisionCase> cases = {
        {"same name, enabled: untouched", true, kName, true, false, false, false, false, false, true, K_VYRES_OK, 0, 0, true, kName},
        {"same name, disabled: enabled", true, kName, false, false, false, false, false, false, true, K_VYRES_OK, 1, 0, true, kName},
        {"same name, disabled, enable refused", true, kName, false, false, false, true, false, false, false, K_VYRES_FAIL, 1, 0, false, kName},
        {"other name, enabled: left alone", true, "Remote Desktop", true, false, false, false, false, false, false, K_VYRES_OK, 0, 0, true, "Remote Desktop"},
        {"name differs only in case: another name", true, "quelltapivox", true, false, false, false, false, false, false, K_VYRES_OK, 0, 0, true, "quelltapivox"},
        {"other name, disabled: a new entry", true, "Old rule", false, false, false, false, false, false, true, K_VYRES_OK, 0, 1, true, kName},
        {"no entry: a new entry", false, "", false, false, false, false, false, false, true, K_VYRES_OK, 0, 1, true, kName},
        {"no entry, add refused", false, "", false, false, false, false, true, false, false, K_VYRES_FAIL, 0, 1, false, ""},
        {"open ports unreadable", false, "", false, false, false, false, false, true, false, K_VYRES_FAIL, 0, 0, false, ""},
        {"state unreadable counts as disabled", true, kName, true, false, true, false, false, false, true, K_VYRES_FAIL, 1, 0, true, kName},
        {"name unreadable counts as another name", true, kName, true, true, false, false, false, false, false, K_VYRES_FAIL, 0, 0, true, kName},
    };
    for (const CDecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeFirewall fake;
        for (CFakeProfileState* state : {&fake.current, &fake.standard, &fake.domain}) {
            if (c.hasEntry) {
                auto entry = Entry(c.entryName, c.entryEnabled);
                entry->nameUnreadable = c.nameUnreadable;
                entry->enabledUnreadable = c.enabledUnreadable;
                entry->enableFails = c.enableFails;
                state->entries.push_back(entry);
            }
            state->addFails = c.addFails;
            state->portsUnreadable = c.portsUnreadable;
        }

        CVyFirewall firewall(&fake);
        EXPECT_EQ(firewall.OpenFirewallPort(kPort, K_VYFW_PROTOCOL_TCP, kName), c.expected);
        EXPECT_EQ(firewall.GetLastResult(), c.expectedLastResult);
        EXPECT_EQ(fake.sessionsEnded, 1);
        for (CFakeProfileState* state : {&fake.current, &fake.standard, &fake.domain}) {
            EXPECT_EQ(state->enables, c.expectedEnables);
            EXPECT_EQ(state->adds, c.expectedAdds);
            if (state->entries.empty()) {
                EXPECT_EQ(c.expectNameAfter, "");
                continue;
            }
            EXPECT_EQ(state->entries.front()->enabled, c.expectEnabledAfter);
            EXPECT_EQ(state->entries.front()->name, c.expectNameAfter);
        }
    }
}

TEST(FirewallTest, CurrentProfileThatIsTheStandardOneIsWorkedOnTwice) {
    CFakeFirewall fake;
    fake.currentIsStandard = true;
    CVyFirewall firewall(&fake);

    EXPECT_TRUE(firewall.OpenFirewallPort(kPort, K_VYFW_PROTOCOL_TCP, kName));
    // The first pass adds the entry, the second finds it under our name.
    EXPECT_EQ(fake.standard.adds, 1);
    ASSERT_EQ(fake.standard.entries.size(), 1u);
    EXPECT_TRUE(fake.standard.entries.front()->enabled);
    EXPECT_EQ(fake.domain.adds, 1);
    EXPECT_EQ(fake.current.adds, 0);
    EXPECT_EQ(fake.profileRequests, 3);
}

TEST(FirewallTest, ResultIsDecidedOverAllProfiles) {
    struct CProfileCase {
        const char* what;
        bool currentOpenable, standardOpenable, domainOpenable;
        bool currentReachable, standardReachable, domainReachable;
        bool expected;
        VyResult expectedLastResult;
    };
    // "openable": the profile holds the port under another name, enabled, when false.
    const std::vector<CProfileCase> cases = {
        {"all open", true, true, true, true, true, true, true, K_VYRES_OK},
        {"domain refuses, the others open", true, true, false, true, true, true, false, K_VYRES_OK},
        {"only the domain opens", false, false, true, true, true, true, false, K_VYRES_OK},
        {"current refuses, the others open", false, true, true, true, true, true, false, K_VYRES_OK},
        {"domain unreachable, the others open", true, true, true, true, true, false, true, K_VYRES_FAIL},
        {"current unreachable, the others open", true, true, true, false, true, true, false, K_VYRES_FAIL},
        {"no profile reachable", true, true, true, false, false, false, false, K_VYRES_FAIL},
    };
    for (const CProfileCase& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeFirewall fake;
        const bool openable[] = {c.currentOpenable, c.standardOpenable, c.domainOpenable};
        const bool reachable[] = {c.currentReachable, c.standardReachable, c.domainReachable};
        CFakeProfileState* states[] = {&fake.current, &fake.standard, &fake.domain};
        for (int i = 0; i < 3; ++i) {
            if (!openable[i]) states[i]->entries.push_back(Entry("Someone else", true));
            states[i]->obtainable = reachable[i];
        }
        CVyFirewall firewall(&fake);
        EXPECT_EQ(firewall.OpenFirewallPort(kPort, K_VYFW_PROTOCOL_TCP, kName), c.expected);
        EXPECT_EQ(firewall.GetLastResult(), c.expectedLastResult);
        EXPECT_EQ(fake.profileRequests, 3);
    }
}

TEST(FirewallTest, NoSessionMeansNoFirewallCall) {
    for (teVyFirewallSession session :
         {teVyFirewallSession::K_VYFW_SESSION_FAILED, teVyFirewallSession::K_VYFW_SESSION_OTHER_APARTMENT}) {
        CFakeFirewall fake;
        fake.session = session;
        CVyFirewall firewall(&fake);
        EXPECT_FALSE(firewall.OpenFirewallPort(kPort, K_VYFW_PROTOCOL_TCP, kName));
        EXPECT_EQ(firewall.GetLastResult(), K_VYRES_FAIL);
        EXPECT_EQ(fake.profileRequests, 0);
        EXPECT_EQ(fake.sessionsEnded, 0);
    }
}

}  // namespace
