/*
 * Exercises the phone profile record and its handler through their XML form, their copies and the
 * lookup of a VoIP profile by URI. Most tests fill a profile or write XML text by hand, pass it
 * through the write and read helpers below, and compare members, result codes and counts. The
 * helpers build a tree for the one call, so only text and the record itself survive it. Profiles
 * are handed to a handler by unique_ptr, and the pointers that Lookup and the walk give back still
 * belong to the handler. A login passes through a secret protector on writing, and two tests swap
 * that protector for one that fails.
 */
#include "data/phone_profile.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/record_factory.h"
#include "data/secret_store.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// Two phones as a settings file holds them: the second one with Reset values but for its
// endpoint and a legacy clear-text login.
const char* const kTwoPhones =
    "<SNOM_PHONE_PROFILE_HANDLER identifier=\"phones\">"
    "<SNOM_PHONE_PROFILE identifier=\"office\">"
    "<hostport>60001</hostport><macaddress>00:04:13:2A:0B:FF</macaddress>"
    "<flagnumberforcecityprefix>FALSE</flagnumberforcecityprefix>"
    "<flaguseactionurldata>TRUE</flaguseactionurldata>"
    "<flagusecallstateconnect>FALSE</flagusecallstateconnect>"
    "<flagusehostnameinactionurls>TRUE</flagusehostnameinactionurls>"
    "<flagsuppressautoconfig>TRUE</flagsuppressautoconfig>"
    "<flagoutgoingnumberssuppressmodification>TRUE</flagoutgoingnumberssuppressmodification>"
    "<flagenablephonenotify>FALSE</flagenablephonenotify><phonenotifytimeout>12</phonenotifytimeout>"
    "<adminpassword>root&lt;pw</adminpassword><userlogin>anna</userlogin><userpassword>s3cret</userpassword>"
    "<numberinterndigitscount>3</numberinterndigitscount>"
    "<COMPUTER_IDENT identifier=\"\"><name>snom-office</name><ipaddr>192.168.1.20</ipaddr><port>8080</port>"
    "</COMPUTER_IDENT>"
    "</SNOM_PHONE_PROFILE>"
    "<SNOM_PHONE_PROFILE identifier=\"lobby\">"
    "<COMPUTER_IDENT identifier=\"\"><ipaddr>192.168.1.21</ipaddr></COMPUTER_IDENT>"
    "</SNOM_PHONE_PROFILE>"
    "</SNOM_PHONE_PROFILE_HANDLER>";

// Every member away from its Reset value; logins that need entity encoding.
void FillProfile(CVySnomPhoneProfile& profile, const std::string& identifier) {
    // The VoIP profiles, the extra texts and the endpoint's own identifier are not touched here; a
    // test that needs them sets them itself.
    profile.SetIdentifier(identifier);
    profile.PhoneEndpoint().Set("snom-" + identifier, 0xC0A80114u, 8080);
    // Six bytes with the first pair on top, so this value is written as 00:04:13:2A:0B:FF.
    profile.MACAddress().SetValue(0x0004132A0BFFull);
    profile.SetHostPort(60001);
    profile.SetForceCityPrefix(0);
    profile.SetUseActionUrlData(0);
    profile.SetUseCallStateConnect(0);
    profile.SetUseHostNameInActionUrls(1);
    profile.SetSuppressAutoConfig(1);
    profile.SetOutgoingNumbersSuppressModification(1);
    profile.SetEnablePhoneNotify(0);
    profile.SetPhoneNotifyTimeout(30);
    // The text holds each character that XML reserves, and one byte above 0x7F, so a round trip
    // only succeeds if encoding and decoding undo each other exactly.
    profile.SetAdminPassword("a&b<c>\xFC\"'");
    profile.SetUserLogin("M\xFCller & Co <x>");
    // Here the plain password itself contains the letters of an entity. Decoding once too often
    // would turn it into p&w<.
    profile.SetUserPassword("p&amp;w<");
    profile.SetNumberInternDigitsCount(3);
}

// Compares member by member with EXPECT, so one run reports every member that differs. VoIP
// profiles and extra texts are not compared, so two profiles can pass here and still differ in
// those; the copy tests check them separately. A new member belongs both here and in FillProfile,
// or the round-trip tests will not notice when it gets lost.
void ExpectSameMembers(const CVySnomPhoneProfile& a, const CVySnomPhoneProfile& b) {
    EXPECT_EQ(a.GetIdentifier(), b.GetIdentifier());
    EXPECT_TRUE(a.PhoneEndpoint().IsEqual(b.PhoneEndpoint()));
    EXPECT_EQ(a.MACAddress().GetValue(), b.MACAddress().GetValue());
    EXPECT_EQ(a.MACAddress().GetText(), b.MACAddress().GetText());
    EXPECT_EQ(a.GetHostPort(), b.GetHostPort());
    EXPECT_EQ(a.GetForceCityPrefix(), b.GetForceCityPrefix());
    EXPECT_EQ(a.GetUseActionUrlData(), b.GetUseActionUrlData());
    EXPECT_EQ(a.GetUseCallStateConnect(), b.GetUseCallStateConnect());
    EXPECT_EQ(a.GetUseHostNameInActionUrls(), b.GetUseHostNameInActionUrls());
    EXPECT_EQ(a.GetSuppressAutoConfig(), b.GetSuppressAutoConfig());
    EXPECT_EQ(a.GetOutgoingNumbersSuppressModification(), b.GetOutgoingNumbersSuppressModification());
    EXPECT_EQ(a.GetEnablePhoneNotify(), b.GetEnablePhoneNotify());
    EXPECT_EQ(a.GetPhoneNotifyTimeout(), b.GetPhoneNotifyTimeout());
    EXPECT_EQ(a.GetAdminPassword(), b.GetAdminPassword());
    EXPECT_EQ(a.GetUserLogin(), b.GetUserLogin());
    EXPECT_EQ(a.GetUserPassword(), b.GetUserPassword());
    EXPECT_EQ(a.GetNumberInternDigitsCount(), b.GetNumberInternDigitsCount());
}

// Writes the profile below the root of a new tree and returns the text of that tree. The element
// must exist even when a failure is expected: a login that could not be protected makes the result
// K_VYRES_FAIL but does not stop the writing.
std::string WriteProfile(CVySnomPhoneProfile& profile, VyResult expected = K_VYRES_OK) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(profile.WriteToXML(node, &tree, tree.GetOrCreateRoot()), expected);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

// Accepts only K_VYRES_OK, so the test with a failing protector calls WriteToXML on the handler
// directly instead.
std::string WriteHandler(CVySnomPhoneProfileHandler& handler) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(handler.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

// Reads into the handler as it stands, without emptying it first, so calling it twice adds to what
// is held. Text that gives no node returns K_VYRES_POINTER, the same code that ReadFromXML gives
// for a null node, so a typing error in a test's XML shows up as a failed result.
VyResult ReadHandler(CVySnomPhoneProfileHandler& handler, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    if (!node) return K_VYRES_POINTER;
    return handler.ReadFromXML(node);
}

// Works like ReadHandler for a single profile: members that the text does not mention keep the
// values the caller set before.
VyResult ReadProfile(CVySnomPhoneProfile& profile, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    if (!node) return K_VYRES_POINTER;
    return profile.ReadFromXML(node);
}

// A protector that refuses, to show that a login never falls back to clear text.
class RefusingProtector : public IVySecretProtector {
public:
    // The blob is emptied as well, so the caller has nothing it could store by mistake if it
    // overlooked the result.
    VyResult Protect(const std::string&, std::string& blob) override {
        blob.clear();
        return K_VYRES_FAIL;
    }
    VyResult Unprotect(const std::string&, std::string& plain) override {
        plain.clear();
        return K_VYRES_FAIL;
    }
};

// Installs a protector for the length of a block, and takes it out again even when an ASSERT
// leaves the test early. The protector must be declared before the scope: locals are destroyed in
// reverse order, so it then outlives its registration. The destructor sets null and not the
// protector that was there before, so scopes cannot be nested.
class ProtectorScope {
public:
    explicit ProtectorScope(IVySecretProtector* protector) { VySetSecretProtector(protector); }
    ~ProtectorScope() { VySetSecretProtector(nullptr); }
};

// Pins the values of a new profile. Other tests lean on them: 59995, port 80 and the zero MAC
// address are what they expect wherever an element is missing or refused.
TEST(SnomPhoneProfile, ResetValues) {
    CVySnomPhoneProfile profile;
    EXPECT_EQ(profile.GetResult(), K_VYRES_OK);
    EXPECT_EQ(profile.GetIdentifier(), "");
    EXPECT_EQ(profile.PhoneEndpoint().GetPort(), 80u);
    EXPECT_EQ(profile.PhoneEndpoint().GetAddressText(), "0.0.0.0");
    EXPECT_EQ(profile.PhoneEndpoint().GetElementName(), "COMPUTER_IDENT");
    EXPECT_EQ(profile.MACAddress().GetText(), "00:00:00:00:00:00");
    EXPECT_EQ(profile.GetHostPort(), 59995u);
    EXPECT_EQ(profile.GetForceCityPrefix(), 1);
    EXPECT_EQ(profile.GetUseActionUrlData(), 1);
    EXPECT_EQ(profile.GetUseCallStateConnect(), 1);
    EXPECT_EQ(profile.GetUseHostNameInActionUrls(), 0);
    EXPECT_EQ(profile.GetSuppressAutoConfig(), 0);
    EXPECT_EQ(profile.GetOutgoingNumbersSuppressModification(), 0);
    EXPECT_EQ(profile.GetEnablePhoneNotify(), 1);
    EXPECT_EQ(profile.GetPhoneNotifyTimeout(), 7u);
    EXPECT_EQ(profile.GetNumberInternDigitsCount(), 4u);
    EXPECT_EQ(profile.VoIPProfiles().GetCount(), 0u);
    EXPECT_EQ(profile.VoIPProfiles().GetDataType(), K_VYDT_TP_DTHDLR_DATAVOIPPROFILE);
    // The VoIP list is bounded at 16 records and looks them up by identifier, which the copy tests
    // use to find a record by its name.
    EXPECT_EQ(profile.VoIPProfiles().GetMaxCount(), 16);
    EXPECT_EQ(profile.VoIPProfiles().IsKeyedByIdentifier(), 1);
    // HasExtraTexts does two things: it tells whether there are texts, and it sets the position
    // from which GetNextExtraText goes on.
    CVySnomPhoneProfile::ExtraTextPosition position;
    EXPECT_EQ(profile.HasExtraTexts(position), 0);
}

// Covers a full profile and a sparse one in the same read, so values of the first phone that
// leaked into the second would show.
TEST(SnomPhoneProfileHandler, TwoPhonesFromTextAreLookedUpByIdentifier) {
    CVySnomPhoneProfileHandler handler;
    ASSERT_EQ(ReadHandler(handler, kTwoPhones), K_VYRES_OK);
    EXPECT_EQ(handler.GetIdentifier(), "phones");
    EXPECT_EQ(handler.GetName(), "SNOM_PHONE_PROFILE_HANDLER");
    ASSERT_EQ(handler.GetCount(), 2u);

    CVySnomPhoneProfile* office = nullptr;
    // Lookup returns 1 or 0 and not a VyResult, so it must not be compared with K_VYRES_OK.
    ASSERT_EQ(handler.Lookup("office", office), 1);
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(office->PhoneEndpoint().GetName(), "snom-office");
    EXPECT_EQ(office->PhoneEndpoint().GetAddress(), 0xC0A80114u);
    EXPECT_EQ(office->PhoneEndpoint().GetPort(), 8080u);
    EXPECT_EQ(office->MACAddress().GetValue(), 0x0004132A0BFFull);
    EXPECT_EQ(office->GetHostPort(), 60001u);
    EXPECT_EQ(office->GetForceCityPrefix(), 0);
    EXPECT_EQ(office->GetUseActionUrlData(), 1);
    EXPECT_EQ(office->GetUseCallStateConnect(), 0);
    EXPECT_EQ(office->GetUseHostNameInActionUrls(), 1);
    EXPECT_EQ(office->GetSuppressAutoConfig(), 1);
    EXPECT_EQ(office->GetOutgoingNumbersSuppressModification(), 1);
    EXPECT_EQ(office->GetEnablePhoneNotify(), 0);
    EXPECT_EQ(office->GetPhoneNotifyTimeout(), 12u);
    EXPECT_EQ(office->GetNumberInternDigitsCount(), 3u);
    // Values without the protection marker are legacy clear text, entity-decoded.
    EXPECT_EQ(office->GetAdminPassword(), "root<pw");
    EXPECT_EQ(office->GetUserLogin(), "anna");
    EXPECT_EQ(office->GetUserPassword(), "s3cret");

    CVySnomPhoneProfile* lobby = nullptr;
    ASSERT_EQ(handler.Lookup("lobby", lobby), 1);
    EXPECT_EQ(lobby->PhoneEndpoint().GetAddressText(), "192.168.1.21");
    // The endpoint's port element is missing: the Reset port stays.
    EXPECT_EQ(lobby->PhoneEndpoint().GetPort(), 80u);
    EXPECT_EQ(lobby->MACAddress().GetText(), "00:00:00:00:00:00");
    EXPECT_EQ(lobby->GetHostPort(), 59995u);
    EXPECT_EQ(lobby->GetUserLogin(), "");

    // Starts from a valid pointer on purpose: only then does the null check below prove that a
    // failed lookup clears its output.
    CVySnomPhoneProfile* none = office;
    EXPECT_EQ(handler.Lookup("kitchen", none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(SnomPhoneProfile, WriteAndReadBackGivesAnEqualProfile) {
    CVySnomPhoneProfile sent;
    FillProfile(sent, "B\xFCro <2>");
    // FillProfile leaves this identifier empty, so it is set here and checked by itself after the
    // comparison.
    sent.PhoneEndpoint().SetIdentifier("ep");
    const std::string text = WriteProfile(sent);

    CVySnomPhoneProfile received;
    ASSERT_EQ(ReadProfile(received, text), K_VYRES_OK) << text;
    ExpectSameMembers(sent, received);
    EXPECT_EQ(received.PhoneEndpoint().GetIdentifier(), "ep");
}

// The identifier is the lookup key, so a change in encoding would lose the phone and not merely
// garble its label. For example, a&lt;b has to be written with its ampersand encoded; decoded
// exactly once it is a&lt;b again, while a second decoding would make it the different key a<b.
TEST(SnomPhoneProfile, IdentifierKeepsItsKeyThroughTheHandlerText) {
    // The identifier is decoded on reading and encoded on writing; text that looks like an
    // entity reference is a key of its own and must come back as typed.
    for (const char* identifier : {"a<b", "B\xFCro & <2>", "\xA7 1", "a&lt;b", "&#65;", "&amp;"}) {
        CVySnomPhoneProfileHandler sent;
        std::unique_ptr<CVySnomPhoneProfile> profile;
        ASSERT_EQ(sent.CreateProfile(profile), K_VYRES_OK);
        // The identifier is set before the profile is added, because AddProfile checks it against
        // the profiles already held.
        profile->SetIdentifier(identifier);
        ASSERT_EQ(sent.AddProfile(std::move(profile)), K_VYRES_OK);
        const std::string text = WriteHandler(sent);

        CVySnomPhoneProfileHandler received;
        ASSERT_EQ(ReadHandler(received, text), K_VYRES_OK) << text;
        CVySnomPhoneProfile* found = nullptr;
        EXPECT_EQ(received.Lookup(identifier, found), 1) << identifier << " from " << text;
    }
}

// Looks at the stored form from two sides: the written text must not contain the logins, and each
// login element must carry the protection marker. The same node is then read back to show that the
// values are still recoverable.
TEST(SnomPhoneProfile, LoginsAreStoredProtectedAndNeverInClear) {
    CVySnomPhoneProfile sent;
    sent.SetIdentifier("office");
    sent.SetAdminPassword("adm&in<1");
    sent.SetUserLogin("operator-login");
    sent.SetUserPassword("pass&word<2");
    const std::string text = WriteProfile(sent);

    // The last piece covers a login that was merely entity-encoded. adm&in<1 would then stand in
    // the text as adm&amp;in&lt;1, which the first piece does not match but &lt; does.
    for (const char* clear : {"adm&in", "operator-login", "pass&word", "&lt;"}) {
        EXPECT_EQ(text.find(clear), std::string::npos) << clear << " in " << text;
    }
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    for (const char* name : {"adminpassword", "userlogin", "userpassword"}) {
        CVyXMLData* element = nullptr;
        ASSERT_EQ(tree.FindNodeByName(element, name, K_VYXML_ELEMENT), K_VYRES_OK) << name;
        // Checks the content of each element by itself, so a single unprotected login is reported
        // with its value.
        EXPECT_EQ(VyIsProtectedSecret(element->GetContent()), 1) << element->GetContent();
    }
    CVySnomPhoneProfile received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(received.GetAdminPassword(), "adm&in<1");
    EXPECT_EQ(received.GetUserLogin(), "operator-login");
    EXPECT_EQ(received.GetUserPassword(), "pass&word<2");
}

// An empty login keeps its element but gets neither marker nor blob, so an empty value stays
// recognisable as empty in the file.
TEST(SnomPhoneProfile, EmptyLoginsAreWrittenEmpty) {
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("x");
    const std::string text = WriteProfile(profile);
    CVyXMLDocument tree;
    ASSERT_NE(ParseFirst(tree, text), nullptr);
    CVyXMLData* element = nullptr;
    ASSERT_EQ(tree.FindNodeByName(element, "userpassword", K_VYXML_ELEMENT), K_VYRES_OK) << text;
    EXPECT_EQ(element->GetContent(), "");
}

TEST(SnomPhoneProfile, LoginThatCannotBeProtectedIsLeftOut) {
    RefusingProtector refusing;
    // From here to the end of the test each attempt to protect a login fails, for the single
    // profile as well as for the handler further down.
    ProtectorScope scope(&refusing);
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("office");
    profile.SetUserLogin("anna");
    profile.SetUserPassword("s3cret");
    // The failure is reported, yet the text is still complete enough to examine, because the
    // writer goes on after a login it has to leave out.
    const std::string text = WriteProfile(profile, K_VYRES_FAIL);
    // The record also remembers the result of its last operation, so a caller can ask for it
    // later.
    EXPECT_EQ(profile.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(text.find("anna"), std::string::npos) << text;
    // The element is missing altogether and not just empty. A reader leaves a member alone when
    // its element is missing, so the gap does not pass for an empty password.
    EXPECT_EQ(text.find("userpassword"), std::string::npos) << text;
    // Everything else is still written.
    EXPECT_NE(text.find("<hostport>59995</hostport>"), std::string::npos) << text;
    EXPECT_NE(text.find("COMPUTER_IDENT"), std::string::npos) << text;
    // An empty login needs no protection.
    EXPECT_NE(text.find("adminpassword"), std::string::npos) << text;

    // The handler reports its profiles' failures: a settings file without the logins must
    // not be saved as if all was well.
    CVySnomPhoneProfileHandler handler;
    std::unique_ptr<CVySnomPhoneProfile> held(new CVySnomPhoneProfile);
    held->SetIdentifier("office");
    held->SetUserPassword("s3cret");
    ASSERT_EQ(handler.AddProfile(std::move(held)), K_VYRES_OK);
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(handler.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_FAIL);
    // A non-null node is therefore no sign of success; callers have to look at the result before
    // they save the tree.
    EXPECT_NE(node, nullptr);
    EXPECT_EQ(handler.GetResult(), K_VYRES_FAIL);
}

// Failing to reveal a login is treated more mildly than a missing identifier: the read reports
// K_VYRES_FAIL, but the phone stays in the handler with empty logins and can be looked up.
TEST(SnomPhoneProfileHandler, PhoneWithAnUnreadableLoginStaysConfigured) {
    // A file taken from another computer: its protected values cannot be revealed here.
    std::string text;
    {
        CVySnomPhoneProfileHandler handler;
        std::unique_ptr<CVySnomPhoneProfile> profile(new CVySnomPhoneProfile);
        profile->SetIdentifier("office");
        profile->SetUserLogin("anna");
        profile->SetUserPassword("s3cret");
        ASSERT_EQ(handler.AddProfile(std::move(profile)), K_VYRES_OK);
        // The text has to be made before the refusing protector is installed, otherwise it would
        // contain no protected logins to stumble over.
        text = WriteHandler(handler);
    }
    RefusingProtector refusing;
    ProtectorScope scope(&refusing);
    CVySnomPhoneProfileHandler handler;
    // The result covers the whole read, so a caller that discards the handler on failure would
    // throw away phones that were read.
    EXPECT_EQ(ReadHandler(handler, text), K_VYRES_FAIL);
    CVySnomPhoneProfile* office = nullptr;
    ASSERT_EQ(handler.Lookup("office", office), 1);
    EXPECT_EQ(office->GetUserLogin(), "");
    EXPECT_EQ(office->GetUserPassword(), "");
}

// Each value carries the marker but no valid data after it: nothing at all, characters outside the
// base64 alphabet, five characters where groups of four are needed, and padding in the middle.
// None of them may be taken for legacy clear text, which is what a value without the marker would
// be.
TEST(SnomPhoneProfile, DamagedProtectedValueIsRefused) {
    CVySnomPhoneProfile profile;
    profile.SetUserPassword("kept");
    for (const char* stored : {"DPAPI:", "DPAPI:not base64!", "DPAPI:QUJD=", "DPAPI:QQ==QQ=="}) {
        const std::string text = std::string("<SNOM_PHONE_PROFILE identifier=\"p\"><userpassword>") + stored +
                                 "</userpassword><hostport>1</hostport></SNOM_PHONE_PROFILE>";
        EXPECT_EQ(ReadProfile(profile, text), K_VYRES_FAIL) << stored;
        // A refused value leaves the member as it was; it is not emptied.
        EXPECT_EQ(profile.GetUserPassword(), "kept") << stored;
        // hostport follows the damaged element, so the value 1 shows that reading went on past the
        // failure.
        EXPECT_EQ(profile.GetHostPort(), 1u) << stored;
    }
}

// A MAC address of zero means that none is set. Leaving its element out loses nothing, since a new
// profile starts with zero and keeps it.
TEST(SnomPhoneProfile, ZeroMacIsNotWrittenAndAbsentMacKeepsZero) {
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("p");
    const std::string text = WriteProfile(profile);
    EXPECT_EQ(text.find("macaddress"), std::string::npos) << text;
    CVySnomPhoneProfile received;
    ASSERT_EQ(ReadProfile(received, text), K_VYRES_OK);
    EXPECT_EQ(received.MACAddress().GetText(), "00:00:00:00:00:00");
}

// The order of the elements is part of the file format that this test fixes. A new element needs
// its place in the list below.
TEST(SnomPhoneProfile, WritesElementsInOrder) {
    CVySnomPhoneProfile profile;
    FillProfile(profile, "p");
    const std::string text = WriteProfile(profile);
    // The three login pieces end at the marker because what follows is up to the protector.
    // Several others end at the opening bracket of the closing tag, which is enough to pin the
    // whole value.
    const char* const order[] = {"<SNOM_PHONE_PROFILE identifier=\"p\">",
                                 "<hostport>60001</hostport>",
                                 "<macaddress>00:04:13:2A:0B:FF</macaddress>",
                                 "<flagnumberforcecityprefix>FALSE<",
                                 "<flaguseactionurldata>FALSE<",
                                 "<flagusecallstateconnect>FALSE<",
                                 "<flagusehostnameinactionurls>TRUE<",
                                 "<flagsuppressautoconfig>TRUE<",
                                 "<flagoutgoingnumberssuppressmodification>TRUE<",
                                 "<flagenablephonenotify>FALSE<",
                                 "<phonenotifytimeout>30<",
                                 "<adminpassword>DPAPI:",
                                 "<userlogin>DPAPI:",
                                 "<userpassword>DPAPI:",
                                 "<numberinterndigitscount>3<",
                                 "<COMPUTER_IDENT identifier=\"\">"};
    std::size_t at = 0;
    for (const char* piece : order) {
        // Each search starts at the previous hit, so a piece that stands earlier in the text is
        // not found and the test fails, naming the piece and the position.
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in " << text;
        at = found;
    }
}

// Reading is a merge: it starts from a filled profile and changes just those members whose
// elements are present under their exact names.
TEST(SnomPhoneProfile, ReadKeepsMembersWithoutElementsAndMatchesNamesExactly) {
    CVySnomPhoneProfile profile;
    FillProfile(profile, "p");
    // Switches: only "TRUE" is true. Names are case-sensitive; unknown names are ignored.
    const std::string text =
        "<SNOM_PHONE_PROFILE identifier=\"q\"><flagenablephonenotify>true</flagenablephonenotify>"
        "<flagsuppressautoconfig>TRUE</flagsuppressautoconfig><HostPort>1</HostPort><unknown>1</unknown>"
        "<numberinterndigitscount>abc</numberinterndigitscount></SNOM_PHONE_PROFILE>";
    ASSERT_EQ(ReadProfile(profile, text), K_VYRES_OK);
    EXPECT_EQ(profile.GetIdentifier(), "q");
    EXPECT_EQ(profile.GetEnablePhoneNotify(), 0);
    EXPECT_EQ(profile.GetSuppressAutoConfig(), 1);
    // HostPort with capitals counts as an unknown name, so the port of FillProfile remains.
    EXPECT_EQ(profile.GetHostPort(), 60001u);
    // A number element without digits is not an error: abc replaces the earlier 3 with 0 and the
    // read still returns K_VYRES_OK.
    EXPECT_EQ(profile.GetNumberInternDigitsCount(), 0u);
    EXPECT_EQ(profile.GetUserLogin(), "M\xFCller & Co <x>");
    EXPECT_EQ(profile.PhoneEndpoint().GetPort(), 8080u);
}

// Three cases with three results: a node of another name is passed over with K_VYRES_OK, a missing
// identifier gives K_VYRES_NOTFOUND, and a null node gives K_VYRES_POINTER. K_VYRES_OK alone
// therefore does not prove that anything was read.
TEST(SnomPhoneProfile, OtherNodeNameOrMissingIdentifierReadsNothing) {
    CVySnomPhoneProfile profile;
    FillProfile(profile, "p");
    EXPECT_EQ(ReadProfile(profile, "<SNOM_PHONE identifier=\"q\"><hostport>1</hostport></SNOM_PHONE>"), K_VYRES_OK);
    EXPECT_EQ(profile.GetIdentifier(), "p");
    EXPECT_EQ(profile.GetHostPort(), 60001u);
    EXPECT_EQ(ReadProfile(profile, "<SNOM_PHONE_PROFILE><hostport>1</hostport></SNOM_PHONE_PROFILE>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(profile.GetIdentifier(), "p");
    // The identifier is checked before the children are taken over, so a profile without one
    // changes no member, not even the port.
    EXPECT_EQ(profile.GetHostPort(), 60001u);
    EXPECT_EQ(profile.ReadFromXML(nullptr), K_VYRES_POINTER);
}

// 65536 is the first value that does not fit into 16 bits; cut down to them it would become port
// 0. It is refused instead, and the old port 59995 stays. The notify timeout behind it is still
// read, and 65535 is accepted as the highest port.
TEST(SnomPhoneProfile, HostPortAbove16BitsIsRefused) {
    CVySnomPhoneProfile profile;
    EXPECT_EQ(ReadProfile(profile, "<SNOM_PHONE_PROFILE identifier=\"p\"><hostport>65536</hostport>"
                                   "<phonenotifytimeout>9</phonenotifytimeout></SNOM_PHONE_PROFILE>"),
              K_VYRES_FAIL);
    EXPECT_EQ(profile.GetHostPort(), 59995u);
    EXPECT_EQ(profile.GetPhoneNotifyTimeout(), 9u);
    EXPECT_EQ(ReadProfile(profile, "<SNOM_PHONE_PROFILE identifier=\"p\"><hostport>65535</hostport></SNOM_PHONE_PROFILE>"),
              K_VYRES_OK);
    EXPECT_EQ(profile.GetHostPort(), 65535u);
}

TEST(SnomPhoneProfile, NullParentIsRefused) {
    CVySnomPhoneProfile profile;
    CVyXMLDocument tree;
    // Any non-null value will do here. The pointer is never followed and only makes visible that
    // the refused call sets its output to null.
    CVyXMLData* node = reinterpret_cast<CVyXMLData*>(&tree);
    EXPECT_EQ(profile.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(profile.WriteToXML(node, nullptr, tree.GetOrCreateRoot()), K_VYRES_POINTER);
}

// The element name decides what becomes a phone: COMMENT_NODE is skipped although it has an
// identifier and children. Skipping is no error, so the result stays K_VYRES_OK.
TEST(SnomPhoneProfileHandler, OtherNamedChildrenAreNoPhantomPhones) {
    CVySnomPhoneProfileHandler handler;
    const std::string text =
        "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\">"
        "<COMMENT_NODE identifier=\"x\"><a>1</a></COMMENT_NODE>"
        "<OTHER><b>2</b></OTHER>"
        "<SNOM_PHONE_PROFILE identifier=\"office\"><hostport>1</hostport></SNOM_PHONE_PROFILE>"
        "<leaf>3</leaf>"
        "</SNOM_PHONE_PROFILE_HANDLER>";
    ASSERT_EQ(ReadHandler(handler, text), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 1u);
    CVySnomPhoneProfile* phantom = nullptr;
    // A skipped child that had still been added as an empty profile would be found under the empty
    // identifier.
    EXPECT_EQ(handler.Lookup("", phantom), 0);
}

// The first profile of an identifier wins, both within one text and against profiles already held.
// The read drops the later one without reporting it, unlike AddProfile, which returns
// K_VYRES_DUPLICATE.
TEST(SnomPhoneProfileHandler, DuplicateIdentifiersKeepTheFirst) {
    CVySnomPhoneProfileHandler handler;
    const std::string text =
        "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\">"
        "<SNOM_PHONE_PROFILE identifier=\"office\"><hostport>1</hostport></SNOM_PHONE_PROFILE>"
        "<SNOM_PHONE_PROFILE identifier=\"office\"><hostport>2</hostport></SNOM_PHONE_PROFILE>"
        "<SNOM_PHONE_PROFILE identifier=\"lobby\"><hostport>3</hostport></SNOM_PHONE_PROFILE>"
        "</SNOM_PHONE_PROFILE_HANDLER>";
    ASSERT_EQ(ReadHandler(handler, text), K_VYRES_OK);
    ASSERT_EQ(handler.GetCount(), 2u);
    CVySnomPhoneProfile* office = nullptr;
    ASSERT_EQ(handler.Lookup("office", office), 1);
    EXPECT_EQ(office->GetHostPort(), 1u);

    // Profiles already held stay, a read one of the same identifier is dropped.
    ASSERT_EQ(ReadHandler(handler, "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\"><SNOM_PHONE_PROFILE "
                                   "identifier=\"lobby\"><hostport>9</hostport></SNOM_PHONE_PROFILE>"
                                   "<SNOM_PHONE_PROFILE identifier=\"hall\" /></SNOM_PHONE_PROFILE_HANDLER>"),
              K_VYRES_OK);
    // Two were held, lobby is dropped as a duplicate and hall is new: 2 + 1 = 3.
    EXPECT_EQ(handler.GetCount(), 3u);
    CVySnomPhoneProfile* lobby = nullptr;
    ASSERT_EQ(handler.Lookup("lobby", lobby), 1);
    EXPECT_EQ(lobby->GetHostPort(), 3u);
    CVySnomPhoneProfile* hall = nullptr;
    EXPECT_EQ(handler.Lookup("hall", hall), 1);
}

// The profile that has no identifier comes first, so finding lobby counted shows that the loop
// goes on after the error and returns it at the end.
TEST(SnomPhoneProfileHandler, ProfileWithoutIdentifierIsDroppedAndReported) {
    CVySnomPhoneProfileHandler handler;
    const std::string text =
        "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\">"
        "<SNOM_PHONE_PROFILE><hostport>1</hostport></SNOM_PHONE_PROFILE>"
        "<SNOM_PHONE_PROFILE identifier=\"lobby\"><hostport>3</hostport></SNOM_PHONE_PROFILE>"
        "</SNOM_PHONE_PROFILE_HANDLER>";
    EXPECT_EQ(ReadHandler(handler, text), K_VYRES_NOTFOUND);
    EXPECT_EQ(handler.GetCount(), 1u);
}

// The handler node follows the same rules as a single profile node. An identifier attribute that
// is present but empty is enough, as other tests here show; when it is missing altogether, the
// children are not read either.
TEST(SnomPhoneProfileHandler, OtherNodeNameOrMissingIdentifier) {
    CVySnomPhoneProfileHandler handler;
    EXPECT_EQ(ReadHandler(handler, "<PHONES identifier=\"\"><SNOM_PHONE_PROFILE identifier=\"a\">"
                                   "<hostport>1</hostport></SNOM_PHONE_PROFILE></PHONES>"),
              K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 0u);
    EXPECT_EQ(ReadHandler(handler, "<SNOM_PHONE_PROFILE_HANDLER><SNOM_PHONE_PROFILE identifier=\"a\">"
                                   "<hostport>1</hostport></SNOM_PHONE_PROFILE></SNOM_PHONE_PROFILE_HANDLER>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(handler.GetCount(), 0u);
    EXPECT_EQ(handler.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST(SnomPhoneProfileHandler, WriteAndReadBackGivesEqualProfiles) {
    CVySnomPhoneProfileHandler sent;
    sent.SetIdentifier("all");
    for (const char* identifier : {"office", "lobby", "B\xFCro"}) {
        std::unique_ptr<CVySnomPhoneProfile> profile;
        ASSERT_EQ(sent.CreateProfile(profile), K_VYRES_OK);
        FillProfile(*profile, identifier);
        ASSERT_EQ(sent.AddProfile(std::move(profile)), K_VYRES_OK);
        // Taking over the profile empties the caller's pointer, so the next pass starts with
        // nothing left to free.
        EXPECT_EQ(profile, nullptr);
    }
    const std::string text = WriteHandler(sent);
    CVySnomPhoneProfileHandler received;
    ASSERT_EQ(ReadHandler(received, text), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetIdentifier(), "all");
    ASSERT_EQ(received.GetCount(), 3u);
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* profile = nullptr;
    int walked = 0;
    // GetFirst and GetNext return 1 as long as they deliver a profile, and the place in the walk
    // is kept in the caller's position. The copies are found by identifier, so the comparison does
    // not depend on both handlers walking in the same order.
    for (int more = sent.GetFirst(position, profile); more; more = sent.GetNext(position, profile)) {
        CVySnomPhoneProfile* copy = nullptr;
        ASSERT_EQ(received.Lookup(profile->GetIdentifier(), copy), 1) << profile->GetIdentifier();
        ExpectSameMembers(*profile, *copy);
        ++walked;
    }
    EXPECT_EQ(walked, 3);
    // The step past the end returns 0 and also sets the pointer to null, so no stale profile is
    // left after the loop.
    EXPECT_EQ(profile, nullptr);
}

// Adding has to refuse without side effects: the count stays at 1 and ownership does not move.
TEST(SnomPhoneProfileHandler, AddProfileRefusesNullAndDuplicates) {
    CVySnomPhoneProfileHandler handler;
    EXPECT_EQ(handler.AddProfile(nullptr), K_VYRES_POINTER);
    std::unique_ptr<CVySnomPhoneProfile> first(new CVySnomPhoneProfile);
    first->SetIdentifier("a");
    ASSERT_EQ(handler.AddProfile(std::move(first)), K_VYRES_OK);
    std::unique_ptr<CVySnomPhoneProfile> second(new CVySnomPhoneProfile);
    second->SetIdentifier("a");
    // AddProfile takes over the pointer only on success. The caller can therefore change the
    // identifier and try again, or let the profile go.
    EXPECT_EQ(handler.AddProfile(std::move(second)), K_VYRES_DUPLICATE);
    // The caller still owns the refused profile.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handler.GetCount(), 1u);
    handler.RemoveAll();
    EXPECT_EQ(handler.GetCount(), 0u);
    CVySnomPhoneProfileHandler::Position position;
    CVySnomPhoneProfile* none = nullptr;
    // On an empty handler the first step already returns 0 with a null pointer, so a walk needs no
    // check of the count beforehand.
    EXPECT_EQ(handler.GetFirst(position, none), 0);
    EXPECT_EQ(none, nullptr);
}

// Used for the tests that put VoIP records into a profile. SetUp runs once per test within the
// same process, so the registration has to bear being repeated.
class SnomPhoneProfileCopy : public ::testing::Test {
protected:
    void SetUp() override { VyRegisterDataRecords(); }
};

// A VoIP profile with a SIP user and the server's address text.
void AddVoIP(CVySnomPhoneProfile& profile, const std::string& name, const std::string& voipId,
             const std::string& server) {
    // The list takes records by their base type, so the unique_ptr is one to CVyData and the cast
    // pointer is used for filling. Once Add has succeeded, the list owns the record.
    std::unique_ptr<CVyData> record(new CVyDataVoIPprofile);
    auto* voip = static_cast<CVyDataVoIPprofile*>(record.get());
    // The display name is also the key: LookupByIdentifier later finds this record under it.
    voip->SetDisplayName(name);
    voip->SetVoIPId(voipId);
    voip->SIPServer().SetAddressText(server);
    voip->SetAuthenticatePassword("sip&pw<");
    // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_EQ(profile.VoIPProfiles().Add(std::move(record)), K_VYRES_OK);
}

// A copy has to be deep for the parts that ExpectSameMembers does not see, so the VoIP list and
// the extra texts are checked one by one.
TEST_F(SnomPhoneProfileCopy, CloneAndCopyFromTakeEveryMember) {
    CVySnomPhoneProfile source;
    FillProfile(source, "office");
    source.PhoneEndpoint().SetIdentifier("ep");
    AddVoIP(source, "line1", "201@pbx", "10.0.0.1");
    AddVoIP(source, "line2", "202", "10.0.0.2");
    source.SetExtraText(7, "name7", "value7");
    source.SetExtraText(3, "name3", "value3");
    // Key 7 is set a second time and replaces its text. Of three calls two entries remain, and the
    // walk delivers them by ascending key: 3, then 7 with name7b.
    source.SetExtraText(7, "name7b", "value7b");

    std::unique_ptr<CVySnomPhoneProfile> clone;
    ASSERT_EQ(source.Clone(clone), K_VYRES_OK);
    ASSERT_NE(clone, nullptr);
    ExpectSameMembers(source, *clone);
    EXPECT_EQ(clone->PhoneEndpoint().GetIdentifier(), "ep");
    ASSERT_EQ(clone->VoIPProfiles().GetCount(), 2u);
    CVyData* record = nullptr;
    // The record comes back by its base type and stays the property of the clone, hence the cast
    // and no delete.
    ASSERT_EQ(clone->VoIPProfiles().LookupByIdentifier(record, "line1"), 1);
    auto* line1 = static_cast<CVyDataVoIPprofile*>(record);
    EXPECT_EQ(line1->GetVoIPId(), "201@pbx");
    EXPECT_EQ(line1->GetAuthenticatePassword(), "sip&pw<");
    EXPECT_EQ(line1->SIPServer().GetAddressText(), "10.0.0.1");

    CVySnomPhoneProfile::ExtraTextPosition position;
    ASSERT_EQ(clone->HasExtraTexts(position), 1);
    std::uint32_t key = 0;
    std::string name, value;
    ASSERT_EQ(clone->GetNextExtraText(key, name, value, position), 1);
    EXPECT_EQ(key, 3u);
    EXPECT_EQ(name, "name3");
    EXPECT_EQ(value, "value3");
    ASSERT_EQ(clone->GetNextExtraText(key, name, value, position), 1);
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(name, "name7b");
    EXPECT_EQ(value, "value7b");
    // After the last entry the walk returns 0, which shows that the replaced text of key 7 is not
    // kept as a third one.
    EXPECT_EQ(clone->GetNextExtraText(key, name, value, position), 0);

    // CopyFrom replaces what the target held.
    CVySnomPhoneProfile target;
    AddVoIP(target, "old", "999", "10.9.9.9");
    target.SetExtraText(1, "old", "old");
    target.CopyFrom(source);
    ExpectSameMembers(source, target);
    EXPECT_EQ(target.VoIPProfiles().GetCount(), 2u);
    // The count of 2 alone would not show which records are there; this lookup shows that the old
    // one is gone and not merged in.
    EXPECT_EQ(target.VoIPProfiles().LookupByIdentifier(record, "old"), 0);
    ASSERT_EQ(target.HasExtraTexts(position), 1);
    ASSERT_EQ(target.GetNextExtraText(key, name, value, position), 1);
    EXPECT_EQ(key, 3u);

    // Reset empties both.
    target.Reset();
    EXPECT_EQ(target.VoIPProfiles().GetCount(), 0u);
    EXPECT_EQ(target.HasExtraTexts(position), 0);
}

// The handler's own identifier belongs to the target and survives the copy, whereas its earlier
// profiles are replaced as a whole.
TEST_F(SnomPhoneProfileCopy, HandlerCopyClonesEveryProfileButNotTheIdentifier) {
    CVySnomPhoneProfileHandler source;
    source.SetIdentifier("src");
    ASSERT_EQ(ReadHandler(source, kTwoPhones), K_VYRES_OK);
    CVySnomPhoneProfile* office = nullptr;
    ASSERT_EQ(source.Lookup("office", office), 1);
    // The pointer from Lookup reaches the held profile itself, so this line changes the source
    // before it is copied.
    AddVoIP(*office, "line1", "201", "10.0.0.1");

    CVySnomPhoneProfileHandler target;
    target.SetIdentifier("dst");
    std::unique_ptr<CVySnomPhoneProfile> stale(new CVySnomPhoneProfile);
    stale->SetIdentifier("stale");
    ASSERT_EQ(target.AddProfile(std::move(stale)), K_VYRES_OK);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetIdentifier(), "dst");
    ASSERT_EQ(target.GetCount(), 2u);
    CVySnomPhoneProfile* copy = nullptr;
    EXPECT_EQ(target.Lookup("stale", copy), 0);
    ASSERT_EQ(target.Lookup("office", copy), 1);
    // Different addresses prove that the target has a profile of its own and does not share the
    // one of the source.
    EXPECT_NE(copy, office);
    ExpectSameMembers(*office, *copy);
    EXPECT_EQ(copy->VoIPProfiles().GetCount(), 1u);
}

TEST_F(SnomPhoneProfileCopy, FindVoIPProfileByUri) {
    CVySnomPhoneProfile profile;
    AddVoIP(profile, "a-host", "anna", "192.168.1.5");
    AddVoIP(profile, "b-any-host", "bert@elsewhere.net", "10.0.0.2");
    AddVoIP(profile, "c-case", "Carl", "10.0.0.3");

    struct Case {
        const char* uri;
        const char* found;  // display name, or null
    };
    const Case cases[] = {
        // Mixed-case user, "@" and a host: the user in lower case at its SIP server.
        {"Anna@192.168.1.5", "a-host"},
        // The lower-case user alone finds the voipid "user@host" whatever the host.
        {"bert", "b-any-host"},
        {"BERT@ELSEWHERE.NET", "b-any-host"},
        // A host that is neither the SIP server nor the voipid's: the user part still counts.
        {"anna@other.host", "a-host"},
        // The profile's user is compared as it stands, the URI lower-cased.
        {"carl", nullptr},
        {"Carl", nullptr},
        {"carl@10.0.0.3", "c-case"},
        // "@" first: the whole URI is the user part.
        {"@anna", nullptr},
        {"nobody", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Points at unrelated memory that is never used, so a search that forgot to clear its
        // output would be caught in the cases without a match.
        CVyDataVoIPprofile* out = reinterpret_cast<CVyDataVoIPprofile*>(&profile);
        const VyResult result = profile.FindVoIPProfileByUri(c.uri, out);
        // The returned result and the one kept in the profile must agree, on success and on
        // failure alike.
        EXPECT_EQ(profile.GetResult(), result);
        if (c.found) {
            EXPECT_EQ(result, K_VYRES_OK) << c.uri;
            ASSERT_NE(out, nullptr) << c.uri;
            EXPECT_EQ(out->GetDisplayName(), c.found) << c.uri;
        } else {
            // No match is reported as K_VYRES_FAIL, the same for an empty URI as for an unknown
            // user.
            EXPECT_EQ(result, K_VYRES_FAIL) << c.uri;
            EXPECT_EQ(out, nullptr) << c.uri;
        }
    }
}

}  // namespace
