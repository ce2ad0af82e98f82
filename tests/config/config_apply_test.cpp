/*
 * Checks what applying an edited configuration does, without opening a window.
 * VyApplyConfiguration stores the settings in a file, and the tests load that file into a second
 * record, so a value passes only if it was really written. Its effects outside the file go to a
 * recording fake, whose lists of firewall calls, boxes and notifications are compared with the
 * expected ones. The other tests cover the choice and loading of the GUI description, the parsing
 * of the application name list and the commands to the client application.
 */
#include "config/config_apply.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "config_fakes.h"
#include "data/app_defaults.h"
#include "data/phone_profile.h"
#include "ui/objects/catalog.h"

namespace {

// Each test runs in a process of its own and side by side with the others, so the name takes a
// random part: a counter alone (or an address, the same in every process) would share one file.
std::string TempFolder() {
    // Set once, on the first call: the names of one process share this part and differ in the
    // counter behind it, _1, _2 and so on.
    static const std::string run = [] {
        std::random_device random;
        return std::to_string(random()) + std::to_string(random());
    }();
    static int counter = 0;
    const char* temp = std::getenv("TEMP");
    std::string base = temp != nullptr ? temp : "/tmp";
    // Only a name is returned and no folder is made, which the tests for missing and unwritable
    // files count on.
    return base + "/vycfg_" + run + "_" + std::to_string(++counter);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A failing ASSERT leaves only this helper, not the calling test, which then goes on with a phone
// less.
void AddPhone(CVyAPPsnomDefault& record, const std::string& identifier, const std::string& address,
              std::uint32_t callbackPort) {
    std::unique_ptr<CVySnomPhoneProfile> profile;
    ASSERT_EQ(record.PhoneProfiles().CreateProfile(profile), K_VYRES_OK);
    profile->SetIdentifier(identifier);
    profile->PhoneEndpoint().SetAddressText(address);
    profile->SetHostPort(callbackPort);
    ASSERT_EQ(record.PhoneProfiles().AddProfile(std::move(profile)), K_VYRES_OK);
}

class ConfigApply : public ::testing::Test {
protected:
    // Joined with an underscore and not a slash, so the file lies directly in the temporary folder
    // and no subfolder has to exist.
    void SetUp() override { path = TempFolder() + "_" + K_VYCONFIG_SETTINGS_FILE; }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
    CFakeConfigActions actions;
    VyConfigApplyTexts texts;
};

}  // namespace

TEST_F(ConfigApply, WritesTheFileThenOpensEachAddressedPhonesCallbackPortThenNotifiesOnce) {
    CVyAPPsnomDefault record;
    record.SetFlagUseTsp(0);
    AddPhone(record, "desk", "192.168.1.20", 59995);
    // Standing between two addressed phones, this one also shows that skipping it does not end the
    // loop: 60001 is still opened.
    AddPhone(record, "spare", "", 59996);
    AddPhone(record, "lab", "10.0.0.7", 60001);
    ASSERT_EQ(VyApplyConfiguration(record, path, true, texts, actions), K_VYRES_OK);

    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, path), K_VYRES_OK);
    EXPECT_EQ(reread.GetFlagUseTsp(), 1) << "edited profiles switch the provider on";
    EXPECT_EQ(reread.PhoneProfiles().GetCount(), 3u);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(ReadBytes(path).rfind("<?xml version=\"1.0\"", 0), 0u);
    EXPECT_EQ(actions.Firewall(), (std::vector<VyFirewallCall>{{59995, 6, "QuellTAPIvox_TCP_59995"},
                                                                {60001, 6, "QuellTAPIvox_TCP_60001"}}))
        << "a phone without an address opens nothing";
    EXPECT_EQ(actions.Notified(), 1);
    EXPECT_TRUE(actions.Messages().empty());
}

TEST_F(ConfigApply, UnchangedProfilesLeaveTheSwitchAsItWas) {
    CVyAPPsnomDefault record;
    record.SetFlagUseTsp(0);
    ASSERT_EQ(VyApplyConfiguration(record, path, false, texts, actions), K_VYRES_OK);
    CVyAPPsnomDefault reread;
    ASSERT_EQ(LoadDefaultSettings(reread, path), K_VYRES_OK);
    EXPECT_EQ(reread.GetFlagUseTsp(), 0);
}

TEST_F(ConfigApply, ARefusedPortIsShownWithItsNumberAndTheNextPhoneIsStillAsked) {
    CVyAPPsnomDefault record;
    AddPhone(record, "a", "192.168.1.20", 59995);
    AddPhone(record, "b", "192.168.1.21", 59997);
    // The fake records a refused call too, so two calls are expected below although one fails.
    actions.RefusePort(59995);
    texts.firewallFailed = "Port blocked";
    EXPECT_EQ(VyApplyConfiguration(record, path, true, texts, actions), K_VYRES_OK);
    EXPECT_EQ(actions.Messages(), (std::vector<std::string>{"I:Port blocked (59995)"}));
    ASSERT_EQ(actions.Firewall().size(), 2u);
    EXPECT_EQ(actions.Firewall()[1].port, 59997);
    EXPECT_EQ(actions.Notified(), 1);
}

// A file that cannot be written must not pass as applied: the user is told, and neither the
// firewall nor the running provider hear of settings that were never stored.
TEST_F(ConfigApply, AnUnwritableFileIsShownAndNothingElseHappens) {
    CVyAPPsnomDefault record;
    AddPhone(record, "a", "192.168.1.20", 59995);
    for (const std::string& target : {std::string(), TempFolder() + "/missing/folder/QuellTAPIvox.xml"}) {
        // A new recorder for each target, or the second round would still hold the first one's
        // message.
        CFakeConfigActions seen;
        const VyResult result = VyApplyConfiguration(record, target, true, texts, seen);
        EXPECT_NE(result, K_VYRES_OK) << target;
        if (target.empty()) EXPECT_EQ(result, 0x8000000Cu);
        EXPECT_EQ(seen.Messages(), (std::vector<std::string>{"E:" + texts.saveFailed + target})) << target;
        EXPECT_TRUE(seen.Firewall().empty()) << target;
        EXPECT_EQ(seen.Notified(), 0) << target;
    }
}

TEST(ConfigGui, LanguageOfTheSettingsChoosesTheFileAndAnythingElseIsGerman) {
    // The tag must match exactly: EN and en-GB do not count as en and fall back to de.
    const struct {
        const char* tag;
        const char* language;
    } cases[] = {{"en", "en"}, {"de", "de"}, {"fr", "de"}, {"", "de"}, {"EN", "de"}, {"en-GB", "de"}};
    for (const auto& c : cases) EXPECT_EQ(VyConfigGuiLanguage(c.tag), c.language) << c.tag;
    EXPECT_EQ(VyConfigGuiPath("C:\\cfg", "en"), "C:\\cfg\\QuellTAPIvox_GUI_en.xml");
}

TEST(ConfigGui, AMissingFileNamesItsPathAndLeavesTheCatalogAlone) {
    CVyUIObjectCatalog catalog;
    catalog.SetFolder("kept");
    std::string path;
    // Since fr falls back to German, the missing file reported is the one ending in _de.
    EXPECT_EQ(VyLoadConfigGui(catalog, TempFolder(), "fr", path), K_VYRES_FILEOPEN);
    EXPECT_NE(path.find("QuellTAPIvox_GUI_de.xml"), std::string::npos);
    EXPECT_EQ(catalog.GetFolder(), "kept");
}

TEST(ConfigAppNames, TheAnswerGivesKeysAndNamesAndAnythingElseIsNoAnswer) {
    std::vector<std::pair<std::string, std::string>> names;
    // The literals are split after \xA7 because a hex escape swallows the hex digits behind it,
    // here the c of crm. An entry without a semicolon is its own name, one with an empty key is
    // dropped, and the last separator adds no entry.
    EXPECT_TRUE(VyParseAppNames("APP_NAMES_GET\xA7" "crm.exe;CRM\xA7" "mail;Mail client\xA7" "bare\xA7;nokey\xA7", names));
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"crm.exe", "CRM"}, {"mail", "Mail client"}, {"bare", "bare"}}));
    // The bare word is a valid answer with no applications, so the names of the call before must
    // go.
    EXPECT_TRUE(VyParseAppNames("APP_NAMES_GET", names));
    EXPECT_TRUE(names.empty());
    // The last text shows that the first field is compared whole and not by its beginning.
    for (const char* other : {"", "APP_LOAD\xA7" "crm.exe", "APP_NAMES_GETX\xA7" "a;b"}) {
        names = {{"stale", "stale"}};
        EXPECT_FALSE(VyParseAppNames(other, names)) << other;
        EXPECT_TRUE(names.empty()) << other;
    }
}

// The identifier comes from another program: a field separator in it would add fields to
// the command that the client application reads.
TEST(ConfigAppNames, AnIdentifierWithTheFieldSeparatorIsNeverSent) {
    CFakeConfigActions actions;
    EXPECT_EQ(VySendAppCommand(actions, K_VYNOTIFY_APP_LOAD, "crm.exe"), K_VYRES_OK);
    EXPECT_NE(VySendAppCommand(actions, K_VYNOTIFY_APP_DIALOG_CONFIG, "crm\xA7" "DELETE"), K_VYRES_OK);
    EXPECT_EQ(actions.Commands(), (std::vector<std::string>{"APP_LOAD\xA7" "crm.exe"}));
}
