#include "phone/phone_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PhoneForms, EncodingKeepsOnlyTheUnreservedBytes) {
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"AZaz09-._*", "AZaz09-._*"},
        {"a b", "a%20b"},
        {"&=+%", "%26%3d%2b%25"},
        {"http://h:1/p?x=$y", "http%3a%2f%2fh%3a1%2fp%3fx%3d%24y"},
        {std::string("\xE4\n", 2), "%e4%0a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VyFormEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(VyPercentDecode(c.encoded), c.text) << c.encoded;
    }
}

TEST(PhoneForms, DecodingLeavesPlusAndBrokenEscapesAsWritten) {
    EXPECT_EQ(VyPercentDecode("+49%2B30"), "+49+30");
    EXPECT_EQ(VyPercentDecode("100%"), "100%");
    EXPECT_EQ(VyPercentDecode("%zz%4"), "%zz%4");
    EXPECT_EQ(VyPercentDecode("%41%6a"), "Aj");
}

TEST(PhoneForms, AValueWithFieldSeparatorsStaysOneField) {
    EXPECT_EQ(VyFormBody({{"NUMBER", "+49 30&HANGUP=x"}, {"Settings", "Save"}}),
              "NUMBER=%2b49%2030%26HANGUP%3dx&Settings=Save");
}

TEST(PhoneForms, AdvancedPageByFirmware) {
    EXPECT_STREQ(VyAdvancedPagePath(0x06FFFFFF), "/advanced.htm");
    EXPECT_STREQ(VyAdvancedPagePath(0x07000000), "/advanced_qos_security.htm");
    EXPECT_STREQ(VyAdvancedPagePath(0), "/advanced.htm");
}

TEST(PhoneForms, AdminLoginCarriesTheEncodedPasswordAndTwoLineEnds) {
    EXPECT_EQ(VyBuildAdminLoginBody("HT-7", 1, "p&w=1", "Login"),
              "hidden_tag=HT-7&admin_mode_login=p%26w%3d1&Settings=Login\n\n");
    // An empty password is still sent, without hidden tag when the phone uses none.
    EXPECT_EQ(VyBuildAdminLoginBody("HT-7", 0, "", "Login"), "admin_mode_login=&Settings=Login\n\n");
}

TEST(PhoneForms, ForcedAdvancedValues) {
    const struct {
        const char* csta;      // null: the form has no such field
        const char* adminMode;
        int suppress;
        int loginShown;
        const char* cstaAfter;
        const char* adminAfter;
        bool changed;
    } cases[] = {
        {"off", "on", 0, 0, "on", "on", true},
        {"ON", "on", 0, 0, "ON", "on", false},
        {"off", "on", 1, 0, "off", "on", false},
        {"on", "on", 0, 1, "on", "off", true},
        {"on", "off", 0, 1, "on", "off", false},
        {nullptr, nullptr, 0, 1, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        CVyPageValues form;
        form.Set("hidden_tag", "HT");
        if (c.csta != nullptr) form.Set("csta_control", c.csta);
        if (c.adminMode != nullptr) form.Set("admin_mode", c.adminMode);
        EXPECT_EQ(VyForceAdvancedValues(form, c.suppress, c.loginShown), c.changed);
        std::string value;
        EXPECT_EQ(form.Lookup("csta_control", value), c.cstaAfter != nullptr);
        if (c.cstaAfter != nullptr) {
            EXPECT_EQ(value, c.cstaAfter);
        }
        EXPECT_EQ(form.Lookup("admin_mode", value), c.adminAfter != nullptr);
        if (c.adminAfter != nullptr) {
            EXPECT_EQ(value, c.adminAfter);
        }
    }
}

TEST(PhoneForms, AdvancedPostLeavesOutPasswordsAndEndsWithSettings) {
    CVyPageValues form;
    form.Set("hidden_tag", "old");
    form.Set("Settings", "Save");
    form.Set("admin_mode_password", "");
    form.Set("csta_control", "on");
    form.Set("dial_plan", "a&b c");
    EXPECT_EQ(VyBuildAdvancedBody(form, {"admin_mode_password"}, "new", 1),
              "hidden_tag=new&csta_control=on&dial_plan=a%26b%20c&Settings=Save");
    // Without hidden tags the tag read stays; without a Settings field the value is empty.
    CVyPageValues bare;
    bare.Set("hidden_tag", "old");
    EXPECT_EQ(VyBuildAdvancedBody(bare, {}, "new", 0), "hidden_tag=old&Settings=");
}

TEST(PhoneForms, ActionPostCarriesTheHiddenTagOnlyWithSettings) {
    CVyPageValues actions;
    EXPECT_EQ(VyBuildActionBody(actions, "HT", 1), "Settings=Save");
    actions.Set("action_dnd_on_url", "http://x/?a=1&b=2");
    EXPECT_EQ(VyBuildActionBody(actions, "HT", 1), "hidden_tag=HT&action_dnd_on_url=http%3a%2f%2fx%2f%3fa%3d1%26b%3d2&Settings=Save");
    EXPECT_EQ(VyBuildActionBody(actions, "HT", 0), "action_dnd_on_url=http%3a%2f%2fx%2f%3fa%3d1%26b%3d2&Settings=Save");
}

TEST(PhoneForms, CallbackTargetIsSplitBeforeItIsDecoded) {
    std::string path;
    CVyFormFields query;
    VySplitCallbackTarget("/IncomingCall?calluriremote=sip%3a200%26x%3d1%40pbx&callid=7f&flag&cstaid=+3", path, query);
    EXPECT_EQ(path, "/IncomingCall");
    const CVyFormFields expected = {
        {"calluriremote", "sip:200&x=1@pbx"}, {"callid", "7f"}, {"flag", ""}, {"cstaid", "+3"}};
    EXPECT_EQ(query, expected);

    VySplitCallbackTarget("/HoldCall", path, query);
    EXPECT_EQ(path, "/HoldCall");
    EXPECT_TRUE(query.empty());
}

}  // namespace
