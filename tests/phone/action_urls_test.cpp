#include "phone/action_urls.h"

#include <gtest/gtest.h>

#include <string>

#include "data/phone_profile.h"
#include "data/voip_profile.h"
#include "foundation/computer_ident.h"
#include "phone/phone_forms.h"

namespace {

CVyComputerIdent Endpoint(const std::string& name, const std::string& address, std::uint32_t port) {
    CVyComputerIdent ident;
    ident.SetName(name);
    if (!address.empty()) ident.SetAddressText(address);
    ident.SetPort(port);
    return ident;
}

std::string Value(const CVyPageValues& values, const std::string& name) {
    std::string value = "<none>";
    values.Lookup(name, value);
    return value;
}

TEST(ActionUrls, HostChoice) {
    const struct {
        const char* name;
        const char* address;
        int useHostName;
        const char* host;  // null: none found
    } cases[] = {
        {"desk", "10.0.0.5", 0, "10.0.0.5"},
        {"desk", "10.0.0.5", 1, "desk"},
        {"", "10.0.0.5", 1, "10.0.0.5"},
        {"desk", "", 0, "desk"},
        {"", "", 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string host = "previous";
        EXPECT_EQ(VyChooseActionUrlHost(Endpoint(c.name, c.address, 0), c.useHostName, host), c.host != nullptr);
        EXPECT_EQ(host, c.host != nullptr ? c.host : "previous");
    }
}

TEST(ActionUrls, TheEncoderWritesTheTemplateBytesExactly) {
    CVyPageValues actions;
    std::uint32_t bits = 0;
    ASSERT_EQ(VyBuildActionUrlSettings(actions, Endpoint("", "127.0.0.1", 59995), 0, bits), K_VYRES_OK);
    EXPECT_EQ(Value(actions, "action_incoming_url"),
              "http://127.0.0.1:59995/IncomingCall?callurilocal=$local&calluriremote=$remote&callid=$call-id&cstaid=$csta_id");
    const std::string body = VyBuildActionBody(actions, "HT", 1);
    EXPECT_NE(body.find("&action_incoming_url=http%3a%2f%2f127.0.0.1%3a59995%2fIncomingCall"
                        "%3fcallurilocal%3d%24local%26calluriremote%3d%24remote%26callid%3d%24call-id%26cstaid%3d%24csta_id&"),
              std::string::npos)
        << body;
    // The phone offered no hold or forwarding setting.
    EXPECT_EQ(bits, 0u);
    EXPECT_FALSE(actions.Has("action_hold"));
}

TEST(ActionUrls, OfferedSettingsGetTheirUrlsAndBits) {
    CVyPageValues actions;
    actions.Set("action_hold", "");
    actions.Set("action_redirection_off_url", "");
    actions.Set("action_dnd_on_url", "http://other/?a=1&b=2");
    std::uint32_t bits = K_VYPHONE_SPECIAL_JOIN_TRANSFER;
    ASSERT_EQ(VyBuildActionUrlSettings(actions, Endpoint("", "10.0.0.5", 0), 0, bits), K_VYRES_OK);
    EXPECT_EQ(bits, 0x501u);
    // A port of 0 gives URLs without one.
    EXPECT_EQ(Value(actions, "action_hold"), std::string("http://10.0.0.5/HoldCall") + K_VYPHONE_CALL_QUERY);
    EXPECT_EQ(Value(actions, "action_redirection_off_url"), std::string("http://10.0.0.5/ForwardOff") + K_VYPHONE_FORWARD_QUERY);
    EXPECT_FALSE(actions.Has("action_unhold"));
    EXPECT_FALSE(actions.Has("action_redirection_on_url"));
    EXPECT_EQ(Value(actions, "action_dnd_on_url"), "http://other/?a=1&b=2");
    // Without a host nothing is written.
    CVyPageValues none;
    EXPECT_EQ(VyBuildActionUrlSettings(none, Endpoint("", "", 80), 0, bits), K_VYRES_FAIL);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(ActionUrls, ActionSettingsOfTheSettingsPage) {
    CVyPageValues settings;
    settings.Set("firmware_version!", "snom370-SIP 8.4.35");
    settings.Set("action_incoming_url!", "");
    settings.Set("action_dnd_on_url!", "http://x/?a=1&b=2");
    settings.Set("call_join_xfer!", "on");
    CVyPageValues actions;
    actions.Set("stale", "1");
    std::uint32_t bits = 0;
    VyReadActionSettings(settings, actions, bits);
    EXPECT_EQ(actions.GetCount(), 2u);
    EXPECT_EQ(Value(actions, "action_dnd_on_url"), "http://x/?a=1&b=2");
    EXPECT_TRUE(actions.Has("action_incoming_url"));
    EXPECT_EQ(bits, K_VYPHONE_SPECIAL_JOIN_TRANSFER);
    settings.Set("call_join_xfer!", "off");
    bits = 0;
    VyReadActionSettings(settings, actions, bits);
    EXPECT_EQ(bits, 0u);
}

TEST(ActionUrls, ListeningPortsGoRoundElevenPorts) {
    std::uint32_t port = 59995;
    for (int attempt = 1; attempt <= 10; ++attempt) port = VyNextListenPort(port, 59995);
    EXPECT_EQ(port, 60005u);
    EXPECT_EQ(VyNextListenPort(port, 59995), 59995u);
}

TEST(ActionUrls, CallbackFieldsAndNumbers) {
    CVyActionCallback callback;
    VyReadActionCallback("/IncomingCall?callurilocal=sip%3a100%40127.0.0.2&calluriremote=sip:200@pbx&callid=7f3a&cstaid=17",
                         callback);
    EXPECT_EQ(callback.path, "/IncomingCall");
    EXPECT_TRUE(callback.hasCallId);
    EXPECT_EQ(callback.localUri, "sip:100@127.0.0.2");
    EXPECT_EQ(callback.remoteUri, "sip:200@pbx");
    EXPECT_EQ(callback.callId, "7f3a");
    EXPECT_EQ(callback.cstaId, "17");

    const struct {
        const char* uri;
        bool outgoing;
        const char* number;
    } cases[] = {
        {"sip:200@pbx.local", false, "200"}, {"SIPS:201@pbx", false, "201"}, {"tel:+4930123", false, "+4930123"},
        {"200", false, "200"},               {"@pbx", true, "pbx"},          {"@pbx", false, ""},
        {"sip:@10.0.0.1", true, "10.0.0.1"}, {"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VyCallbackNumber(c.uri, c.outgoing), c.number) << c.uri;
}

TEST(ActionUrls, IdentitiesOfTheSettingsLines) {
    CVyPageValues settings;
    const auto identity = [&](int n, const char* active, const char* user, const char* host, const char* realName) {
        const std::string k = std::to_string(n) + "!";
        if (active != nullptr) settings.Set("user_active" + k, active);
        settings.Set("user_name" + k, user);
        settings.Set("user_host" + k, host);
        if (realName != nullptr) settings.Set("user_realname" + k, realName);
    };
    identity(1, "on", "100", "pbx", "Office");
    identity(2, nullptr, "101", "pbx", nullptr);  // no active line: on; no real name: the user
    identity(3, "off", "102", "pbx", "Off");
    identity(4, "on", "", "pbx", "Empty");
    identity(17, "on", "117", "pbx", "Beyond");
    CVySnomPhoneProfile profile;
    EXPECT_EQ(VyReadIdentities(settings, "127.0.0.2", profile), 2u);
    CVyData* office = nullptr;
    ASSERT_NE(profile.VoIPProfiles().LookupByIdentifier(office, "Office"), 0);
    const auto* record = static_cast<CVyDataVoIPprofile*>(office);
    EXPECT_EQ(record->GetVoIPId(), "100@127.0.0.2");
    EXPECT_EQ(record->SIPServer().GetName(), "pbx");
    EXPECT_EQ(record->GetCarriedValue1(), 1u);
    CVyData* second = nullptr;
    EXPECT_NE(profile.VoIPProfiles().LookupByIdentifier(second, "101"), 0);
    // A later read replaces the list: an identity gone on the phone is gone here.
    CVyPageValues fewer;
    fewer.Set("user_name1!", "100");
    fewer.Set("user_host1!", "pbx");
    EXPECT_EQ(VyReadIdentities(fewer, "127.0.0.2", profile), 1u);
    EXPECT_EQ(profile.VoIPProfiles().GetCount(), 1u);
}

}  // namespace
