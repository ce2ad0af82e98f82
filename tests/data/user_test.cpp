#include "data/user.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/record_factory.h"
#include "message_fake.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// The names and stored values of node's leaf elements, in order.
std::vector<std::pair<std::string, std::string>> Fields(const CVyXMLData* node) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (!node || !node->GetChildList()) return fields;
    for (const CVyXMLData* child : *node->GetChildList()) fields.emplace_back(child->GetName(), child->GetContent());
    return fields;
}

void FillUser(CVyDataUser& user) {
    user.SetScreenName("anna");
    user.SetFirstName("J\xF6rg");
    user.SetLastName("M\xFCller <&>");
    user.SetPhoneNumberOut("201");
    user.SetPhoneNumberOutPrefix("*");
    user.SetPhoneNumberOutSuffix("#");
    user.SetPhoneNumberIn("*201#");
    user.SetIdImage(42);
    user.SetTimeoutDisconnected(1500, 10);
    user.SetChangeDataAutomatically(1);
    user.SetUseBuddyPrefixSuffix(1);
}

std::string WriteText(CVyDataUser& user) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(user.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

TEST(DataUser, IdentifierIsTheScreenNameWithTheOutgoingNumber) {
    CVyDataUser user;
    user.SetScreenName(" anna ");
    EXPECT_EQ(user.GetIdentifier(), "anna");
    user.SetPhoneNumberOut("201");
    EXPECT_EQ(user.GetIdentifier(), "anna;201");

    CVyDataUser same;
    same.SetScreenName("anna");
    same.SetPhoneNumberOut("201");
    EXPECT_EQ(user.IsSameIdentifier(&same), 1);
    same.SetPhoneNumberOut("202");
    EXPECT_EQ(user.IsSameIdentifier(&same), 0);
    EXPECT_EQ(user.IsSameIdentifier(nullptr), 0);
}

TEST(DataUser, PrefixAndSuffixAreDerivedOnlyWhenTheyRebuildTheIncomingNumber) {
    struct Case {
        const char* in;
        const char* out;
        const char* prefix;
        const char* suffix;
    };
    const Case cases[] = {
        {"*201#", "201", "*", "#"},
        {"**201", "201", "**", ""},
        // A prefix holds no digits, and 201 alone is not 0201.
        {"0201", "201", "", ""},
        {"+49201", "201", "", ""},
        {"*2x1#", "201", "", ""},
        // Without a digit both runs are the whole text, which cannot rebuild it.
        {"abc", "201", "", ""},
    };
    for (const Case& c : cases) {
        CVyDataUser user;
        user.SetPhoneNumberOutPrefix("old");
        user.SetPhoneNumberOutSuffix("old");
        user.SetPhoneNumberIn(c.in);
        user.SetPhoneNumberOut(c.out);
        user.DerivePrefixSuffix();
        EXPECT_EQ(user.GetPhoneNumberOutPrefix(), c.prefix) << c.in;
        EXPECT_EQ(user.GetPhoneNumberOutSuffix(), c.suffix) << c.in;
    }

    CVyDataUser equal;
    equal.SetPhoneNumberOutPrefix("*");
    equal.SetPhoneNumberIn("201");
    equal.SetPhoneNumberOut("201");
    equal.DerivePrefixSuffix();
    EXPECT_EQ(equal.GetPhoneNumberOutPrefix(), "*");
}

TEST(DataUser, TextSettersTrimClampAndKeepUnreadableTexts) {
    struct TimeoutCase {
        const char* text;
        std::int32_t value;
        const char* stored;
    };
    for (const TimeoutCase& c : {TimeoutCase{"100", 500, "500"}, TimeoutCase{"5000", 2000, "2000"},
                                 TimeoutCase{"abc", 500, "500"}, TimeoutCase{" 1500 ", 1500, "1500"},
                                 TimeoutCase{"-7", 500, "500"}, TimeoutCase{"99999999999", 2000, "2000"}}) {
        CVyDataUser user;
        user.SetTimeoutDisconnectedText(c.text);
        EXPECT_EQ(user.GetTimeoutDisconnected(), c.value) << c.text;
        EXPECT_EQ(user.GetTimeoutDisconnectedText(), c.stored) << c.text;
    }
    CVyDataUser user;
    user.SetTimeoutDisconnected(1000, 16);
    EXPECT_EQ(user.GetTimeoutDisconnectedText(), "000003e8");
    user.SetTimeoutDisconnected(700, 8);  // another base keeps the text
    EXPECT_EQ(user.GetTimeoutDisconnected(), 700);
    EXPECT_EQ(user.GetTimeoutDisconnectedText(), "000003e8");

    struct ImageCase {
        const char* text;
        std::uint32_t number;
        const char* stored;
    };
    for (const ImageCase& c : {ImageCase{" 42 ", 42, "42"}, ImageCase{"4a", 0, "4a"}, ImageCase{"", 0, "0"},
                               ImageCase{"007", 7, "7"}, ImageCase{"-3", 0, "-3"}}) {
        user.SetIdImageText(c.text);
        EXPECT_EQ(user.GetIdImage(), c.number) << c.text;
        EXPECT_EQ(user.GetIdImageText(), c.stored) << c.text;
    }

    struct SwitchCase {
        const char* text;
        std::int32_t flag;
    };
    for (const SwitchCase& c : {SwitchCase{"TRUE", 1}, SwitchCase{"true", 0}, SwitchCase{" TRUE", 0},
                                SwitchCase{"FALSE", 0}, SwitchCase{"", 0}}) {
        user.SetChangeDataAutomaticallyText(c.text);
        EXPECT_EQ(user.GetChangeDataAutomatically(), c.flag) << c.text;
        EXPECT_EQ(user.GetChangeDataAutomaticallyText(), c.text);
        user.SetUseBuddyPrefixSuffixText(c.text);
        EXPECT_EQ(user.GetUseBuddyPrefixSuffix(), c.flag) << c.text;
    }
    user.SetUseBuddyPrefixSuffix(1);
    EXPECT_EQ(user.GetUseBuddyPrefixSuffixText(), "TRUE");
}

TEST(DataUser, BackspacesRemoveTheCharacterBeforeThem) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"ab\bc", "ac"}, Case{"\bx", "x"}, Case{"a\b\b\bb", "b"}, Case{"", ""}}) {
        CVyDataUser user;
        user.SetInputText(c.in);
        user.ApplyBackspaces();
        EXPECT_EQ(user.GetInputText(), c.out);
    }
}

TEST(DataUser, FreshUserWritesEveryFieldInOrderWithoutIdentifier) {
    CVyDataUser user;
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(user.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), "DATAUSER");
    EXPECT_TRUE(!node->GetAttributeList() || node->GetAttributeList()->empty());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"screenname", ""},
        {"firstname", ""},
        {"lastname", ""},
        {"phonenumberout", ""},
        {"phonenumberoutprefix", ""},
        {"phonenumberoutsuffix", ""},
        {"phonenumberin", ""},
        {"idimage", "0"},
        {"timeoutdisconnected_ms", "1000"},
        {"flagchangedataautomaticaly", "FALSE"},
        {"flagusebuddyprefixsuffix", "FALSE"},
    };
    EXPECT_EQ(Fields(node), expected);
}

TEST(DataUser, RoundTripThroughTextCarriesEveryFieldDecoded) {
    CVyDataUser sent;
    FillUser(sent);
    const std::string text = WriteText(sent);

    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    CVyDataUser received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetIdentifier(), "anna;201");
    // Written encoded, read decoded: the letters and brackets come back as themselves.
    EXPECT_EQ(received.GetFirstName(), "J\xF6rg");
    EXPECT_EQ(received.GetLastName(), "M\xFCller <&>");
    EXPECT_EQ(received.GetPhoneNumberOutPrefix(), "*");
    EXPECT_EQ(received.GetPhoneNumberOutSuffix(), "#");
    EXPECT_EQ(received.GetPhoneNumberIn(), "*201#");
    EXPECT_EQ(received.GetIdImage(), 42u);
    EXPECT_EQ(received.GetTimeoutDisconnected(), 1500);
    EXPECT_EQ(received.GetTimeoutDisconnectedText(), "1500");
    EXPECT_EQ(received.GetChangeDataAutomatically(), 1);
    EXPECT_EQ(received.GetUseBuddyPrefixSuffix(), 1);
}

TEST(DataUser, ReaderFiltersNamesAndNumberOutButNotPrefixSuffixOrNumberIn) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree,
                                  "<DATAUSER><screenname>an_na</screenname><lastname>[x]</lastname>"
                                  "<phonenumberout>2_01</phonenumberout><phonenumberoutprefix>_*</phonenumberoutprefix>"
                                  "<phonenumberin>{201}</phonenumberin><idimage>4_2</idimage>"
                                  "<unknown>1</unknown></DATAUSER>");
    ASSERT_NE(node, nullptr);
    CVyDataUser user;
    user.SetFirstName("kept");
    ASSERT_EQ(user.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(user.GetScreenName(), "anna");
    EXPECT_EQ(user.GetLastName(), "x");
    EXPECT_EQ(user.GetPhoneNumberOut(), "201");
    EXPECT_EQ(user.GetPhoneNumberOutPrefix(), "_*");
    EXPECT_EQ(user.GetPhoneNumberIn(), "{201}");
    EXPECT_EQ(user.GetIdImage(), 42u);
    // Fields without an element keep their values.
    EXPECT_EQ(user.GetFirstName(), "kept");
    EXPECT_EQ(user.GetTimeoutDisconnected(), 1000);

    EXPECT_EQ(user.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(user.GetResult(), K_VYRES_POINTER);
    CVyXMLData* out = nullptr;
    EXPECT_EQ(user.WriteToXML(out, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(out, nullptr);
}

TEST(DataUser, EmptyUserNodeComesBackAsLeafAndReadsNothing) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, "<DATAUSER></DATAUSER>");
    ASSERT_NE(node, nullptr);
    CVyDataUser user;
    user.SetScreenName("anna");
    EXPECT_EQ(user.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(user.GetScreenName(), "anna");
}

TEST(DataUser, CopiesCarryFieldsAndJobStateButNotTheSessionState) {
    FakeMessageOps ops;
    CVyDataUser source(reinterpret_cast<void*>(0x1234), 0);
    FillUser(source);
    source.SetIdNumber(0x2a);
    source.SetWord(9);
    source.AddKey("k1");
    source.AddKey("k2");
    source.SetStateValue(1, 11);
    source.SetJobValue(5, 55);
    source.SetLastValue(77);
    source.SetSessionValue(0, 3);
    source.SetInputText("typed");
    source.CopiedTimer().SetTimeout(0, 1234);
    FakeMessage* pending = new FakeMessage{1, true};
    ASSERT_EQ(source.PendingMessage().Reset(AsMessage(pending)), K_VYRES_OK);

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(source.Clone(clone), 1);
    CVyDataUser* copy = dynamic_cast<CVyDataUser*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDataType(), K_VYDT_TP_DTHDLR_DATAUSER);
    EXPECT_EQ(copy->GetIdentifier(), "anna;201");
    EXPECT_EQ(copy->GetIdNumberText(), "2a");
    EXPECT_EQ(copy->GetOwner(), reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(copy->GetWord(), 9);
    EXPECT_EQ(copy->GetLastName(), "M\xFCller <&>");
    EXPECT_EQ(copy->GetPhoneNumberOutSuffix(), "#");
    EXPECT_EQ(copy->GetTimeoutDisconnectedText(), "1500");
    EXPECT_EQ(copy->GetUseBuddyPrefixSuffixText(), "TRUE");
    EXPECT_EQ(copy->GetKeys(), source.GetKeys());
    EXPECT_EQ(copy->GetStateValue(1), 11);
    EXPECT_EQ(copy->GetJobValue(5), 55);
    EXPECT_EQ(copy->GetLastValue(), 77);
    EXPECT_EQ(copy->CopiedTimer().GetTimeout(), 1234u);
    EXPECT_EQ(copy->GetSessionValue(0), 0);
    EXPECT_EQ(copy->GetInputText(), "");
    EXPECT_FALSE(copy->PendingMessage());
    // The pending message stays with the source alone.
    clone.reset();
    EXPECT_EQ(ops.released, 0);

    CVyDataUser target;
    target.SetInputText("own");
    EXPECT_EQ(source.CopyTo(&target), 1);
    EXPECT_EQ(target.GetIdentifier(), "anna;201");
    EXPECT_EQ(target.GetInputText(), "own");
    EXPECT_EQ(source.CopyTo(&source), 1);
    EXPECT_EQ(source.CopyTo(nullptr), 0);
    CVyDataCall call;
    EXPECT_EQ(source.CopyTo(&call), 0);
    EXPECT_EQ(source.IsEqual(&target), 0);
}

TEST(DataUser, ResetAndDestructionFreeThePendingMessage) {
    FakeMessageOps ops;
    {
        CVyDataUser user;
        user.SetScreenName("anna");
        user.AddKey("k");
        user.SetInputText("typed");
        user.SetStateValue(0, 4);
        ASSERT_EQ(user.PendingMessage().Reset(AsMessage(new FakeMessage{1, true})), K_VYRES_OK);
        user.Reset();
        EXPECT_EQ(ops.released, 1);
        EXPECT_FALSE(user.PendingMessage());
        EXPECT_EQ(user.GetScreenName(), "");
        EXPECT_EQ(user.GetStateValue(0), 0);
        EXPECT_EQ(user.GetTimeoutDisconnectedText(), "1000");
        EXPECT_EQ(user.CopiedTimer().GetTimeout(), 2000u);
        // The input text and the key set are the job's and outlive a Reset.
        EXPECT_EQ(user.GetInputText(), "typed");
        EXPECT_EQ(user.HasKey("k"), 1);
        ASSERT_EQ(user.PendingMessage().Reset(AsMessage(new FakeMessage{2, true})), K_VYRES_OK);
    }
    EXPECT_EQ(ops.released, 2);
}

TEST(DataUser, FactoryCreatesUsersByTypeNumber) {
    VyRegisterDataRecords();
    std::unique_ptr<CVyData> record;
    ASSERT_EQ(VyCreateRecord(record, K_VYDT_TP_DTHDLR_DATAUSER, nullptr, 5), K_VYRES_OK);
    ASSERT_NE(dynamic_cast<CVyDataUser*>(record.get()), nullptr);
    EXPECT_EQ(record->GetIdNumberText(), "5");
}

}  // namespace
