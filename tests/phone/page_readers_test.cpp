#include "phone/page_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<CVyPageValues::Entry> Entries(const CVyPageValues& values) { return values.GetEntries(); }

TEST(FirmwareVersion, FoldsFourPartsOfAByteEach) {
    struct {
        std::string text;
        std::uint32_t version;
    } cases[] = {
        {"8.4.35", 0x08042300}, {"7.3.14", 0x07030E00}, {"8.7.3.25", 0x08070319}, {"7.3", 0x07030000},
        {"7", 0x07000000},      {"1.2.3.4.5", 0x01020304}, {"300.1", 0xFF010000}, {"8.4.35a", 0x08042300},
        {"", 0},                {"6.5.20", 0x06051400},
    };
    for (const auto& c : cases) EXPECT_EQ(VyFoldFirmwareVersion(c.text), c.version) << c.text;
}

TEST(InfoPage, CellsGiveModelAndFirmware) {
    struct {
        std::string cells;
        bool read;
        std::string model;
        std::uint32_t version;
    } cases[] = {
        {"<td class=\"normalText\">snom370-SIP</td><td class=\"normalText\">snom370-SIP 8.4.35 1.1.3-s</td>", true,
         "snom370", 0x08042300},
        {"<td class=\"normalText\">snom370sip</td>", false, "snom370", 0},  // only the separator is cut
        {"<td class=\"normalText\">snom320 SIP</td><td class=\"normalText\">snom320-SIP&nbsp;7.3.14</td>", true,
         "snom320", 0x07030E00},
        {"<td class=\"other\">snom370-SIP 8.4.35</td>", false, "", 0},
        {"<td class=\"normalText\">SIP 8.4.35</td>", false, "", 0},     // "sip" at the start
        {"<td class=\"normalText\">snom370-SIPx</td>", true, "", 0},    // one word: read, version kept
    };
    for (const auto& c : cases) {
        CVyPhonePageValues values;
        EXPECT_EQ(VyReadInfoPage("<table><tbody><tr>" + c.cells + "</tr></tbody></table>", values), c.read) << c.cells;
        EXPECT_EQ(values.model, c.model) << c.cells;
        EXPECT_EQ(values.firmwareVersion, c.version) << c.cells;
    }
    CVyPhonePageValues unquoted;
    EXPECT_TRUE(VyReadInfoPage("<table><tbody><tr><td class=normalText>snom370-SIP 8.4.35</td></tr></tbody></table>",
                               unquoted));
    EXPECT_EQ(unquoted.firmwareVersion, 0x08042300u);
}

TEST(SettingsPage, LinesSplitAtTheirFirstColonWithDecodedValues) {
    CVyPhonePageValues values;
    values.settings.Set("stale", "x");
    ASSERT_TRUE(VyReadSettingsPage("<html><body><pre>\nfirmware_version!: snom370-SIP 8.4.35\r\n"
                                   "action_dnd_on_url!: http://h:80/dnd?a=1&amp;b=2\nno colon here\n"
                                   "user_realname1!:  Reception &amp; Desk \n</pre></body></html>",
                                   values));
    const std::vector<CVyPageValues::Entry> expected = {{"firmware_version!", "snom370-SIP 8.4.35"},
                                                        {"action_dnd_on_url!", "http://h:80/dnd?a=1&b=2"},
                                                        {"user_realname1!", "Reception & Desk"}};
    EXPECT_EQ(Entries(values.settings), expected);
    CVyPhonePageValues none;
    EXPECT_FALSE(VyReadSettingsPage("<html><body><p>nothing</p></body></html>", none));
}

const std::string kOldPrefs =
    "<form action=\"/prefs.htm\" method=\"post\">"
    "<input type=\"hidden\" name=\"hidden_tag\" value=\"HT-3\">"
    "<select name=\"auto_connect_type\"><option value=\"handsfree\" selected>Handsfree</option>"
    "<option value=\"handset\">Handset</option></select>"
    "<select name=\"redirect_event\"><option value=\"none\" selected>off</option><option value=\"all\" "
    "selected>all</option></select>"
    "<input type=\"text\" name=\"redirect_number\" value=\"\">"
    "<input type=\"text\" name=\"display_text\" value=\"Reception &amp; Desk\">"
    "<input type=\"submit\" name=\"Settings\" value=\"Save\"></form>";

TEST(PrefsPage, OldFormTakesTheLastSelectedOptionAndDecodesValues) {
    CVyPhonePageValues values;
    ASSERT_TRUE(VyReadPrefsPage(kOldPrefs, values));
    const std::vector<CVyPageValues::Entry> expected = {{"auto_connect_type", "handsfree"},
                                                        {"redirect_event", "all"},
                                                        {"redirect_number", ""},
                                                        {"display_text", "Reception & Desk"},
                                                        {"Settings", "Save"}};
    EXPECT_EQ(Entries(values.prefs), expected);
    EXPECT_EQ(values.hiddenTag, "HT-3");
}

TEST(PrefsPage, NewFormStoresCheckedRadiosAndNothingForAGroupWithoutOne) {
    const std::string page =
        "<select name=\"auto_connect_type\"><option value=\"a\" selected>A</option></select>"
        "<input type=\"radio\" name=\"redirect_allways\" value=\"on\">"
        "<input type=\"radio\" name=\"redirect_allways\" value=\"off\" checked>"
        "<input type=\"radio\" name=\"redirect_on_busy\" value=\"on\">"
        "<input type=\"radio\" name=\"redirect_on_busy\" value=\"off\">"
        "<input type=\"text\" name=\"redirect_time\" value=\"20\">";
    CVyPhonePageValues values;
    ASSERT_TRUE(VyReadPrefsPage(page, values));
    const std::vector<CVyPageValues::Entry> expected = {
        {"auto_connect_type", "a"}, {"redirect_allways", "off"}, {"redirect_time", "20"}};
    EXPECT_EQ(Entries(values.prefs), expected);
    CVyPhonePageValues other;
    other.prefs.Set("kept", "1");
    EXPECT_FALSE(VyReadPrefsPage("<select name=\"x\"><option value=\"a\" selected>A</option></select>", other));
    EXPECT_EQ(other.prefs.GetCount(), 1u);
}

TEST(AdvancedPage, FullFormFillsTheFormMapLoginFormEmptiesIt) {
    const std::string full =
        "<form><input type=\"hidden\" name=\"hidden_tag\" value=\"HT-2\">"
        "<input type=\"hidden\" name=\"use_hidden_tags\" value=\"Off\">"
        "<input type=\"password\" name=\"admin_mode_password\" value=\"\">"
        "<input type=\"radio\" name=\"admin_mode\" value=\"on\" checked><input type=\"radio\" name=\"admin_mode\" "
        "value=\"off\">"
        "<input type=\"radio\" name=\"csta_control\" value=\"on\"><input type=\"radio\" name=\"csta_control\" "
        "value=\"off\" checked>"
        "<input type=\"text\" name=\"http_port\" value=\"8080\">"
        "<input type=\"submit\" name=\"Reset\" value=\"Reset\">"
        "<input type=\"submit\" name=\"Settings\" value=\"Save\"></form>";
    CVyPhonePageValues values;
    ASSERT_TRUE(VyReadAdvancedPage(full, values));
    const std::vector<CVyPageValues::Entry> expected = {
        {"hidden_tag", "HT-2"}, {"use_hidden_tags", "Off"}, {"admin_mode_password", ""}, {"admin_mode", "on"},
        {"csta_control", "off"}, {"http_port", "8080"},     {"Settings", "Save"}};
    EXPECT_EQ(Entries(values.form), expected);
    EXPECT_EQ(values.useHiddenTags, 0);
    EXPECT_EQ(values.hiddenTag, "HT-2");
    EXPECT_EQ(values.settingsSubmit, "Save");
    EXPECT_EQ(values.adminLoginShown, 0);

    ASSERT_TRUE(VyReadAdvancedPage("<form><input type=\"password\" name=\"admin_mode_login\" value=\"\">"
                                   "<input type=\"submit\" name=\"Settings\" value=\"Login\"></form>",
                                   values));
    EXPECT_EQ(values.form.GetCount(), 0u);
    EXPECT_EQ(values.adminLoginShown, 1);
    EXPECT_EQ(values.settingsSubmit, "Login");
    EXPECT_FALSE(VyReadAdvancedPage("<form><input type=\"text\" name=\"x\" value=\"1\"></form>", values));
}

TEST(IndexTraceActionPages, ButtonValuesAndTags) {
    CVyPhonePageValues values;
    EXPECT_TRUE(VyReadIndexPage("<form><input type=\"hidden\" name=\"hidden_tag\" value=\"HT-4\">"
                                "<input type=\"text\" name=\"NUMBER\" value=\"\">"
                                "<input type=\"submit\" name=\"DIAL\" value=\"Dial\">"
                                "<input type=\"submit\" name=\"HANGUP\" value=\"Hang up\">"
                                "<input type=\"submit\" name=\"SETTINGS\" value=\"Settings\"></form>",
                                values));
    EXPECT_EQ(values.dialButton, "Dial");
    EXPECT_EQ(values.hangUpButton, "Hang up");
    EXPECT_EQ(values.settingsButton, "Settings");
    EXPECT_EQ(values.hiddenTag, "HT-4");
    EXPECT_FALSE(VyReadIndexPage("<input type=\"text\" name=\"dial\" value=\"x\">", values));

    EXPECT_TRUE(VyReadTracePage("<form><input type=\"submit\" name=\"reloadtrace\" value=\"Reload\">"
                                "<input type=\"submit\" name=\"clearTrace\" value=\"Clear\"></form>",
                                values));
    EXPECT_EQ(values.reloadTrace, "Reload");
    EXPECT_EQ(values.clearTrace, "Clear");

    // The first hidden tag after the incoming URL ends the search.
    EXPECT_TRUE(VyReadActionPage("<input type=\"hidden\" name=\"hidden_tag\" value=\"HT-5\">"
                                 "<input type=\"text\" name=\"action_incoming_url\" value=\"\">"
                                 "<input type=\"hidden\" name=\"hidden_tag\" value=\"HT-6\">"
                                 "<input type=\"hidden\" name=\"hidden_tag\" value=\"HT-7\">",
                                 values));
    EXPECT_EQ(values.hiddenTag, "HT-6");
    EXPECT_FALSE(VyReadActionPage("<input type=\"hidden\" name=\"hidden_tag\" value=\"HT-8\">", values));
    EXPECT_EQ(values.hiddenTag, "HT-8");
}

// A page written without quotes, or with a script holding "a < b" after its form, gives the
// values of the plain page.
TEST(PageReaders, UnquotedAndScriptedPagesReadLikeThePlainOne) {
    const std::string plain =
        "<form><input type=\"hidden\" name=\"hidden_tag\" value=\"HT-9\">"
        "<input type=\"submit\" name=\"dial\" value=\"Dial\"></form>";
    const std::string unquoted =
        "<form><input type=hidden name=hidden_tag value=HT-9><input type=submit name=dial value=Dial></form>";
    const std::string scripted = "<html><body>" + plain + "<script>if (a < b) go();</script></body></html>";
    for (const std::string& page : {plain, unquoted, scripted}) {
        CVyPhonePageValues values;
        EXPECT_TRUE(VyReadIndexPage(page, values)) << page;
        EXPECT_EQ(values.hiddenTag, "HT-9") << page;
        EXPECT_EQ(values.dialButton, "Dial") << page;
    }
}

}  // namespace
