/*
 * Drives the preferences record through its whole life: fresh defaults, writing to XML, reading
 * back, comparing, cloning and resetting. WriteText turns a record into text through a throwaway
 * tree, ReadText parses text and feeds its node to ReadFromXML, and FieldOf picks one element out
 * of written text. The fixture puts a fake telephony location in place, and a read ends by taking
 * country and city codes from it while it reports success. Checks on those two codes therefore
 * depend on the fixture as much as on the text that was read.
 */
#include "data/preferences.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "tests/foundation/telephony_fakes.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// The flag accessors hand out a mutable reference, so setting a value through it changes the
// record itself.
void SetBool(CVyBoolString& flag, int value) { flag.SetValue(value); }

// Preferences with every kind of setting away from its default, values that need entity
// encoding among them.
void FillPreferences(CVyDataPreferences& p) {
    p.SetScreenName("J\xF6rg <Zentrale>");
    p.SetFirstName("J\xF6rg");
    p.SetLastName("M\xFCller & S\xF6hne");
    // The space ends the hex escape. With the 7 directly behind it, the compiler would read \xA77
    // as one escape.
    p.SetCompany("ACME \xA7 7");
    p.SetPhoneNumberCtiSource("201");
    p.SetPhoneNumberOut("0301234");
    p.SetPhoneNumberOutPrefix("0");
    p.SetPhoneNumberOutSuffix("#");
    p.SetPhoneNumberExternPrefix("*");
    p.SetPhoneNumberExternSuffix("#");
    p.SetPhoneNumberInternPrefix("0");
    p.SetPhoneNumberInternSuffix("9");
    p.SetPhoneNumberIn("201");
    // Not a pure number, so the round trip proves that the text itself is kept; a numeric id could
    // not carry it.
    p.SetIdImageText("12a");
    p.SetFlagAnonymous("TRUE");
    p.SetFlagChangeDataAutomatically("true");
    p.SetFlagStartMinimized("TRUE");
    p.SetStartGroup("Team");
    p.SetStartState(K_VYSTARTSTATE_ONLINE);
    p.SetSoundNotifBuddy("ding.wav");
    // The second argument is the number base, which decides whether the kept text follows the
    // value; TimeOutIsClamped shows base 16 and base 8.
    p.SetTimeoutDisconnected(2500, 10);
    p.SetTheme("Blue");
    SetBool(p.FlagCtiTargetAutomaticLine(), 1);
    SetBool(p.FlagSecondCallSwapInternExtern(), 1);
    p.SetNumberInternDigitsCount(3);
    p.SetCallDataMonthCount(6);
    p.SetHotkeyDialVirtualKeyCode(0x44);
    p.SetHotkeyDialModifiers(3);
    p.SetTspPort(21022);
    SetBool(p.FlagCallNoDialog(), 1);
    p.SetFastCallStyle("compact");
    // The blanks belong to the value and must survive the round trip, whereas blanks around a
    // phone number or country code are trimmed on reading.
    p.SetPreselectionCity(" 010 ");
    p.SetPreselectionInnerCountry("01033");
    p.ServerEndpoint().Set("pbx", 0x0A000001, 5060);
    p.SetClientPortsText("28000-28028");
    SetBool(p.FlagServerUse(), 1);
    // Larger than a signed 32-bit number can hold (2147483647), so the seconds have to stay
    // unsigned all the way through.
    p.DateTimeLastCallIn().Set(3900000000u, 42);
    p.SetTapiProvider("QuellTAPIvox");
    // This flag and FlagCallInExternMarkedExtern start as TRUE, so 0 is the value that departs
    // from the default.
    SetBool(p.FlagTapiUse(), 0);
    // Each Create points entry at the new list entry, so data for one entry has to be set before
    // the next Create.
    CVyCString* entry = nullptr;
    p.Devices().Create(entry, std::string("snom 370"));
    entry->SetData("10.0.0.7");
    p.DialHistory().Create(entry, std::string("0301234"));
    p.ColumnWidths().Create(entry, std::string("name"));
    entry->SetData("120");
    p.SetMainDlgPosX(40);
    p.SetMainDlgPosY(60);
    SetBool(p.FlagCallInExternMarkedExtern(), 0);
    SetBool(p.FlagNotifyEnable(), 1);
}

// The checks are EXPECT because the ASSERT macros return without a value and cannot be used in a
// function that returns a string.
std::string WriteText(CVyDataPreferences& p) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(p.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

// The tree lives only for this call, so the record must not hold on to node pointers once
// ReadFromXML has returned.
VyResult ReadText(CVyDataPreferences& p, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    return p.ReadFromXML(node);
}

// The value of the named child element of the record's node.
std::string FieldOf(const std::string& text, const char* name) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    // The marker keeps a missing element apart from one that is present but empty, which gives "".
    if (!node || !node->GetChildList()) return "<none>";
    for (const CVyXMLData* child : *node->GetChildList()) {
        if (child->GetName() == name) return child->GetContent();
    }
    return "<none>";
}

// The element carries no attributes, just as the writer leaves it, so a test spells out only the
// fields it is about.
std::string Wrap(const std::string& fields) { return "<DATAPREFERENCES>" + fields + "</DATAPREFERENCES>"; }

// GoogleTest builds a new fixture for each test, so a result code or call count changed in one
// test does not reach the next.
class Preferences : public ::testing::Test {
protected:
    // Must stay declared before m_telephony, which receives its address: members are built in this
    // order and destroyed in reverse, so the source outlives its user.
    CVyFakeLocationSource m_location{"49", "30"};
    CVyScopedTelephony m_telephony{&m_location};
};

TEST_F(Preferences, FreshRecordWritesItsDefaults) {
    CVyDataPreferences p;
    EXPECT_EQ(p.GetDataType(), K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    EXPECT_EQ(p.GetIdentifier(), "PREFERENCES");
    const std::string text = WriteText(p);
    const std::pair<const char*, const char*> defaults[] = {
        {"timeoutdisconnected_ms", "1500"}, {"tspport", "21021"},  {"numberinterndigitscount", "2"},
        {"calldatamonthcount", "2"},        {"flagtapiuse", "TRUE"}, {"flagcallinexternmarkedextern", "TRUE"},
        {"idimage", "0"},                   {"startstate", "OFFLINE"}, {"clientports", "24024-24124"},
        {"flaganonymous", "FALSE"},         {"flagserveruse", "FALSE"}, {"datetimelastcallin", "0.000"},
        {"maindlgposx", "0"},               {"screenname", ""},
    };
    for (const auto& d : defaults) EXPECT_EQ(FieldOf(text, d.first), d.second) << d.first;
    // No identifier attribute; the nested endpoint and the three lists follow the settings.
    EXPECT_EQ(text.find("identifier=\"PREFERENCES\""), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The bracket right after the name rules out attributes of any kind.
    EXPECT_EQ(text.rfind("<DATAPREFERENCES>", 0), 0u) << text;
    // The blank at the end of each name requires something to follow it inside the tag: unlike the
    // record's own element, these carry attributes.
    for (const char* nested : {"<COMPUTER_IDENT ", "<DEVICES ", "<DIALHISTORY ", "<TABLESCOLUMNSWIDTH "}) {
        EXPECT_NE(text.find(nested), std::string::npos) << nested << " in " << text;
    }
}

// Codes 41 and 44 go into the text while the fixture reports 49 and 30, so the values read back
// show which source won.
TEST_F(Preferences, OwnTreeRoundTripKeepsEverySettingAndTakesTheLocation) {
    CVyDataPreferences p;
    FillPreferences(p);
    p.SetCountryCode("41");
    p.SetCityAreaCode("44");
    const std::string text = WriteText(p);
    // The writer leaves "&" as it is (peers pass "&amp;" through); the rest is encoded.
    EXPECT_NE(text.find("M&uuml;ller & S&ouml;hne"), std::string::npos) << text;

    CVyDataPreferences back;
    EXPECT_EQ(ReadText(back, text), K_VYRES_OK);
    EXPECT_EQ(m_location.calls, 1);
    // Country and city follow the telephony location, not the file.
    EXPECT_EQ(back.GetCountryCode(), "49");
    EXPECT_EQ(back.GetCityAreaCode(), "30");
    // The two codes are the only difference here. Once p is given the location's codes, the
    // records must compare equal in both directions, which covers the remaining compared settings
    // at once.
    EXPECT_EQ(back.IsEqual(&p), 0);
    p.SetCountryCode("49");
    p.SetCityAreaCode("30");
    EXPECT_EQ(back.IsEqual(&p), 1);
    EXPECT_EQ(p.IsEqual(&back), 1);
    EXPECT_EQ(back.GetLastName(), "M\xFCller & S\xF6hne");
    EXPECT_EQ(back.GetPreselectionCity(), " 010 ");
    EXPECT_EQ(back.GetIdImageText(), "12a");
    EXPECT_EQ(back.GetFlagChangeDataAutomatically().text, "true");
    EXPECT_EQ(back.ServerEndpoint().GetPort(), 5060u);
    EXPECT_EQ(back.Devices().GetCount(), 1u);
    EXPECT_EQ(back.GetMainDlgPosY(), 60u);
    // Comparing the texts adds what IsEqual skips, such as the original spelling of a flag whose
    // value is the same.
    EXPECT_EQ(WriteText(back), WriteText(p));
}

// A failing location does not fail the read: the result stays OK and the codes from the text
// remain, with surrounding blanks removed.
TEST_F(Preferences, FailedLocationKeepsTheCodesRead) {
    m_location.result = K_VYRES_FAIL;
    CVyDataPreferences p;
    EXPECT_EQ(ReadText(p, Wrap("<countrycode> 41 </countrycode><cityareacode>44</cityareacode>")), K_VYRES_OK);
    EXPECT_EQ(p.GetCountryCode(), "41");
    EXPECT_EQ(p.GetCityAreaCode(), "44");
    // A later read under a working location takes its codes.
    m_location.result = K_VYRES_OK;
    // The text holds no city code, yet the city becomes 30 as well, because the location replaces
    // both codes together.
    EXPECT_EQ(ReadText(p, Wrap("<countrycode>41</countrycode>")), K_VYRES_OK);
    EXPECT_EQ(p.GetCountryCode(), "49");
    EXPECT_EQ(p.GetCityAreaCode(), "30");
}

TEST_F(Preferences, TimeOutIsClamped) {
    struct Case {
        const char* text;
        std::uint32_t value;
    };
    // The limits are 500 and 10000. "abc" counts as 0 and is raised to 500; "-5" ends at the upper
    // limit, as a negative number does once it is taken as unsigned; the eleven-digit number
    // exceeds 32 bits and also ends there.
    for (const Case c : {Case{"100", 500}, Case{"20000", 10000}, Case{"-5", 10000}, Case{"abc", 500},
                         Case{" 2500 ", 2500}, Case{"99999999999", 10000}}) {
        CVyDataPreferences p;
        ReadText(p, Wrap(std::string("<timeoutdisconnected_ms>") + c.text + "</timeoutdisconnected_ms>"));
        EXPECT_EQ(p.GetTimeoutDisconnected(), c.value) << c.text;
        // The clamped number is written, not the text that was read, so "100" comes back as 500.
        EXPECT_EQ(FieldOf(WriteText(p), "timeoutdisconnected_ms"), std::to_string(c.value)) << c.text;
    }
    CVyDataPreferences p;
    // In base 16 the kept text is the value as eight lower-case hex digits: 1000 is 0x3e8, hence
    // "000003e8".
    p.SetTimeoutDisconnected(1000, 16);
    EXPECT_EQ(p.GetTimeoutDisconnectedText(), "000003e8");
    // Base 8 changes the number but leaves the text from the previous call, so number and text can
    // disagree after this.
    p.SetTimeoutDisconnected(2000, 8);
    EXPECT_EQ(p.GetTimeoutDisconnected(), 2000u);
    EXPECT_EQ(p.GetTimeoutDisconnectedText(), "000003e8");
}

// Two kinds of flag behave differently. Those with kept text are on only for exactly "TRUE", so
// "true" and " TRUE" both give 0. The switches trim blanks first, so " TRUE " is on, but they are
// just as strict about case.
TEST_F(Preferences, FlagsWithKeptTextAndSwitches) {
    CVyDataPreferences p;
    EXPECT_EQ(ReadText(p, Wrap("<flaganonymous>true</flaganonymous><flagunknowndenyall> TRUE</flagunknowndenyall>"
                               "<flagstartminimized>TRUE</flagstartminimized><flagtapiuse> TRUE </flagtapiuse>"
                               "<flagserveruse>true</flagserveruse>")),
              K_VYRES_OK);
    EXPECT_EQ(p.GetFlagAnonymous().value, 0u);
    EXPECT_EQ(p.GetFlagUnknownDenyAll().value, 0u);
    EXPECT_EQ(p.GetFlagStartMinimized().value, 1u);
    EXPECT_EQ(p.FlagTapiUse().GetValue(), 1);
    EXPECT_EQ(p.FlagServerUse().GetValue(), 0);
    const std::string text = WriteText(p);
    // Kept-text flags are written back as they were read, even when the value is 0, while switches
    // are written as plain TRUE or FALSE: "true" for flagserveruse comes back as "FALSE".
    EXPECT_EQ(FieldOf(text, "flaganonymous"), "true");
    EXPECT_EQ(FieldOf(text, "flagunknowndenyall"), " TRUE");
    EXPECT_EQ(FieldOf(text, "flagtapiuse"), "TRUE");
    EXPECT_EQ(FieldOf(text, "flagserveruse"), "FALSE");
}

TEST_F(Preferences, StartStateAndImageId) {
    CVyDataPreferences p;
    EXPECT_EQ(ReadText(p, Wrap("<startstate> PAUSED </startstate>")), K_VYRES_OK);
    EXPECT_EQ(p.GetStartState(), K_VYSTARTSTATE_PAUSED);
    // Blanks are trimmed but case matters. The record held PAUSED from the read before, so OFFLINE
    // below shows that an unknown name resets the state instead of keeping the old one.
    EXPECT_EQ(ReadText(p, Wrap("<startstate>paused</startstate>")), K_VYRES_FAIL);
    EXPECT_EQ(p.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(p.GetStartState(), K_VYSTARTSTATE_OFFLINE);
    EXPECT_EQ(p.GetStartStateText(), "OFFLINE");
    // A later nested read that succeeds leaves the failed start state reported.
    EXPECT_EQ(ReadText(p, Wrap("<startstate>x</startstate><DEVICES identifier=\"\"></DEVICES>")), K_VYRES_FAIL);
    p.SetStartState(7);
    EXPECT_EQ(p.GetStartStateText(), "OFFLINE");

    struct Case {
        const char* text;
        std::uint32_t value;
        const char* stored;
    };
    // Starting from 5 shows that each 0 comes from the read. A clean number is stored in normal
    // form ("0042" becomes "42"), an empty text becomes "0", and "12a" keeps its text with value 0
    // instead of using its leading digits.
    for (const Case c : {Case{"12a", 0, "12a"}, Case{"0042", 42, "42"}, Case{"", 0, "0"}, Case{" 7 ", 7, "7"}}) {
        CVyDataPreferences q;
        q.SetIdImage(5);
        ReadText(q, Wrap(std::string("<idimage>") + c.text + "</idimage>"));
        EXPECT_EQ(q.GetIdImage(), c.value) << c.text;
        EXPECT_EQ(q.GetIdImageText(), c.stored) << c.text;
    }
}

TEST_F(Preferences, FirstFailureStandsThoughLaterPartsRead) {
    // A list without "identifier", or a bad start state, followed by a list that reads well.
    const struct {
        const char* first;
        VyResult expected;
    } cases[] = {
        {"<DEVICES></DEVICES>", K_VYRES_NOTFOUND},
        {"<startstate>paused</startstate>", K_VYRES_FAIL},
    };
    for (const auto& c : cases) {
        CVyDataPreferences p;
        // The second list has its identifier and reads well. If each part simply overwrote the
        // result, OK would come out here; reading goes on, but the first failure is what is
        // returned and kept.
        EXPECT_EQ(ReadText(p, Wrap(std::string(c.first) + "<DIALHISTORY identifier=\"h\"></DIALHISTORY>")), c.expected) << c.first;
        EXPECT_EQ(p.GetResult(), c.expected) << c.first;
    }
}

// An incoming number that is not given takes the outgoing one after trimming. Where both are set,
// as in FillPreferences, each keeps its own value.
TEST_F(Preferences, PhoneNumberInFallsBackToOut) {
    CVyDataPreferences p;
    EXPECT_EQ(ReadText(p, Wrap("<phonenumberout> 123 </phonenumberout>")), K_VYRES_OK);
    EXPECT_EQ(p.GetPhoneNumberOut(), "123");
    EXPECT_EQ(p.GetPhoneNumberIn(), "123");
    // A null node still runs the fallback and the location step.
    CVyDataPreferences q;
    q.SetPhoneNumberOut("55");
    q.SetCountryCode("1");
    // The failure code does not mean an untouched record: the incoming number and the country code
    // have both changed.
    EXPECT_EQ(q.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(q.GetPhoneNumberIn(), "55");
    EXPECT_EQ(q.GetCountryCode(), "49");
}

TEST_F(Preferences, NumbersReadTheirLeadingDigits) {
    CVyDataPreferences p;
    ReadText(p, Wrap("<tspport>21030x</tspport><hotkeydialmodifiers>abc</hotkeydialmodifiers>"
                     "<maindlgposx>-1</maindlgposx><unknown>1</unknown><TSPPORT>1</TSPPORT>"));
    // Parsing stops at the first character that is no digit, so "21030x" gives 21030 and "abc"
    // gives 0. Names are case-sensitive, so the later TSPPORT element does not replace the value.
    EXPECT_EQ(p.GetTspPort(), 21030u);
    EXPECT_EQ(p.GetHotkeyDialModifiers(), 0u);
    // A minus sign is accepted and wraps in 32 bits: -1 becomes the largest unsigned value.
    EXPECT_EQ(p.GetMainDlgPosX(), 0xFFFFFFFFu);
}

TEST_F(Preferences, IsEqualComparesValues) {
    CVyDataPreferences a, b;
    EXPECT_EQ(a.IsEqual(&a), 1);
    EXPECT_EQ(a.IsEqual(&b), 1);
    EXPECT_EQ(a.IsEqual(nullptr), 0);
    CVyDataCall call;
    // A record of another type compares as unequal, just like null, without reporting an error.
    EXPECT_EQ(a.IsEqual(&call), 0);
    b.SetMainDlgPosX(1);
    EXPECT_EQ(a.IsEqual(&b), 0);
    b.SetMainDlgPosX(0);
    // Only the kept texts differ, both values 0.
    a.SetFlagAnonymous("true");
    b.SetFlagAnonymous("FALSE");
    EXPECT_EQ(a.IsEqual(&b), 1);
    // The source name takes part in the comparison although it is not a setting, so it has to be
    // cleared before the next check.
    b.SetSourceName("pipe");
    EXPECT_EQ(a.IsEqual(&b), 0);
    b.SetSourceName("");
    // Neither the identifier number is compared.
    b.SetIdNumber(9);
    EXPECT_EQ(a.IsEqual(&b), 1);
    CVyCString* entry = nullptr;
    b.DialHistory().Create(entry, std::string("1"));
    EXPECT_EQ(a.IsEqual(&b), 0);
}

TEST_F(Preferences, CloneAndCopyTo) {
    CVyDataPreferences p;
    FillPreferences(p);
    p.SetIdNumber(0x2a);
    p.SetSourceName("pipe");
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(p.Clone(clone), 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetDataType(), K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    // Checked on its own because IsEqual ignores the identifier number and would not notice its
    // loss.
    EXPECT_EQ(clone->GetIdNumber(), 0x2au);
    EXPECT_EQ(clone->IsEqual(&p), 1);

    CVyDataPreferences target;
    EXPECT_EQ(p.CopyTo(&target), 1);
    EXPECT_EQ(target.IsEqual(&p), 1);
    EXPECT_EQ(target.GetSourceName(), "pipe");
    EXPECT_EQ(WriteText(target), WriteText(p));

    CVyDataCall call;
    call.SetLastName("unchanged");
    // A target of another type or null gives 0, and the target's fields must stay as they were.
    EXPECT_EQ(p.CopyTo(&call), 0);
    EXPECT_EQ(p.CopyTo(nullptr), 0);
    EXPECT_EQ(call.GetLastName(), "unchanged");
}

TEST_F(Preferences, ResetRestoresDefaultsAndListNames) {
    CVyDataPreferences p;
    FillPreferences(p);
    p.SetIdNumber(3);
    p.Reset();
    EXPECT_EQ(p.GetIdNumber(), 0u);
    // The temporary record lives until the end of the full expression, so the pointer stays valid
    // throughout the comparison.
    EXPECT_EQ(p.IsEqual(&*std::make_unique<CVyDataPreferences>()), 1);
    // The element names are set up per list and give the tags their names on writing, so Reset
    // must empty the lists without losing them.
    EXPECT_EQ(p.Devices().GetElementName(), "DEVICES");
    EXPECT_EQ(p.DialHistory().GetElementName(), "DIALHISTORY");
    EXPECT_EQ(p.ColumnWidths().GetElementName(), "TABLESCOLUMNSWIDTH");
    EXPECT_EQ(p.Devices().GetCount(), 0u);
    // Identifiers read with the endpoint and the lists go as well.
    ReadText(p, Wrap("<COMPUTER_IDENT identifier=\"srv\"><port>1</port></COMPUTER_IDENT>"
                     "<DEVICES identifier=\"dev\"></DEVICES>"));
    EXPECT_EQ(p.ServerEndpoint().GetIdentifier(), "srv");
    p.Reset();
    EXPECT_EQ(p.ServerEndpoint().GetIdentifier(), "");
    EXPECT_EQ(p.Devices().GetIdentifier(), "");
    EXPECT_EQ(p.ServerEndpoint().GetPort(), 0u);
}

TEST_F(Preferences, NullParentIsRefused) {
    CVyDataPreferences p;
    CVyXMLDocument tree;
    // A junk pointer that is never dereferenced. It shows that the output is cleared on failure
    // and not merely left alone.
    CVyXMLData* node = reinterpret_cast<CVyXMLData*>(1);
    EXPECT_EQ(p.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(p.GetResult(), K_VYRES_POINTER);
}

}  // namespace
