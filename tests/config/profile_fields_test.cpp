#include "config/profile_fields.h"

#include <gtest/gtest.h>

#include "data/phone_profile.h"

TEST(ConfigProfileFields, NetworkTextsGoBothWaysAndOnlyRealPortsAreTaken) {
    CVySnomPhoneProfile profile;
    profile.PhoneEndpoint().Set("desk", 0xC0A80114u, 80);
    profile.SetHostPort(59995);
    profile.SetUserLogin("anna");
    profile.SetUserPassword("s3cret");
    EXPECT_EQ(VyNetworkTextsOf(profile),
              (std::vector<std::string>{"192.168.1.20", "80", "59995", "anna", "s3cret"}));
    EXPECT_FALSE(VyTakeNetworkTexts(VyNetworkTextsOf(profile), profile)) << "unchanged texts change nothing";

    const struct {
        const char* port;
        std::uint32_t kept;
    } ports[] = {{"8080", 8080}, {"65535", 65535}, {"65536", 65535}, {"", 65535}, {"-1", 65535},
                 {"12ab", 65535}, {"0", 0}};
    for (const auto& c : ports) {
        std::vector<std::string> texts = VyNetworkTextsOf(profile);
        texts[1] = c.port;
        VyTakeNetworkTexts(texts, profile);
        EXPECT_EQ(profile.PhoneEndpoint().GetPort(), c.kept) << c.port;
    }
    std::vector<std::string> texts = VyNetworkTextsOf(profile);
    texts[0] = "10.0.0.9";
    texts[2] = "61000";
    texts[4] = "new";
    EXPECT_TRUE(VyTakeNetworkTexts(texts, profile));
    EXPECT_EQ(profile.PhoneEndpoint().GetAddress(), 0x0A000009u);
    EXPECT_EQ(profile.GetHostPort(), 61000u);
    EXPECT_EQ(profile.GetUserPassword(), "new");
    EXPECT_FALSE(VyTakeNetworkTexts({"too", "few"}, profile));
}

TEST(ConfigProfileFields, EachBehaviourSwitchReachesItsOwnSetting) {
    for (std::size_t i = 0; i < K_VYCONFIG_BEHAVIOUR_SWITCHES; ++i) {
        CVySnomPhoneProfile profile;
        std::vector<int> switches = VyBehaviourSwitchesOf(profile);
        ASSERT_EQ(switches.size(), K_VYCONFIG_BEHAVIOUR_SWITCHES);
        switches[i] = switches[i] ? 0 : 1;
        EXPECT_TRUE(VyTakeBehaviourSwitches(switches, profile)) << i;
        EXPECT_EQ(VyBehaviourSwitchesOf(profile), switches) << i;
        EXPECT_FALSE(VyTakeBehaviourSwitches(switches, profile)) << i;
    }
}
