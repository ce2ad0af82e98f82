#include "data/advertising.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/record_factory.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// The record's node written under a fresh root, with its leaf elements in order.
FieldList WrittenFields(CVyData& record, std::string* identifier = nullptr) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(record.WriteToXML(node, &tree, tree.GetOrCreateRoot()), K_VYRES_OK);
    FieldList fields;
    if (!node) return fields;
    if (identifier) {
        const CVyXMLDataList* attributes = node->GetAttributeList();
        EXPECT_TRUE(attributes && attributes->size() == 1u);
        if (attributes && !attributes->empty()) {
            EXPECT_EQ(attributes->front()->GetName(), "identifier");
            *identifier = attributes->front()->GetContent();
        }
    }
    if (node->GetChildList()) {
        for (const CVyXMLData* child : *node->GetChildList()) fields.emplace_back(child->GetName(), child->GetContent());
    }
    return fields;
}

// Writes sent as text and reads the text into received.
void RoundTrip(CVyData& sent, CVyData& received) {
    CVyXMLDocument out;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(sent.WriteToXML(node, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TreeText(out);
    CVyXMLDocument tree;
    CVyXMLData* read = ParseFirst(tree, text);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(received.ReadFromXML(read), K_VYRES_OK) << text;
}

TEST(DataAdvertizing, FreshRecordsWriteTheirDefaultsInOrder) {
    CVyDataAdvertizeEntry entry;
    std::string identifier = "unset";
    const FieldList entryFields = {
        {"advertizetimepercentage", "0"}, {"urlsource", ""},           {"timetoshowminimal", ""},
        {"flagshowonce", "FALSE"},        {"flagallowunhide", "FALSE"}, {"timetoshowmaximal", ""},
        {"flagrandomizetime", "FALSE"},   {"groupid", "0"},
    };
    EXPECT_EQ(WrittenFields(entry, &identifier), entryFields);
    EXPECT_EQ(identifier, "");

    CVyDataAdvertizePreferences preferences;
    const FieldList preferenceFields = {
        {"advertizetimepercentage", "0"}, {"urlsource", ""},
        {"presentationtype", ""},         {"timetoshowminimal", ""},
        {"flagrandomizesequence", "FALSE"},
    };
    EXPECT_EQ(WrittenFields(preferences, &identifier), preferenceFields);
}

TEST(DataAdvertizing, EntryRoundTripKeepsEverySettingAndTheIdentifier) {
    CVyDataAdvertizeEntry sent;
    sent.SetIdentifier("ad-7");
    sent.SetTimePercentage(25);
    sent.SetUrlSource(" http://ads.local/a?x=1&y=<2> ");
    sent.SetTimeToShowMinimal("5");
    sent.SetTimeToShowMaximal("30");
    sent.SetShowOnce(1);
    sent.SetAllowUnhide(0);
    sent.SetRandomizeTime(1);
    sent.SetGroupId(4000000000u);
    CVyDataAdvertizeEntry received;
    RoundTrip(sent, received);
    EXPECT_EQ(received.GetIdentifier(), "ad-7");
    EXPECT_EQ(received.GetTimePercentage(), 25u);
    EXPECT_EQ(received.GetUrlSource(), " http://ads.local/a?x=1&y=<2> ");  // texts are not trimmed
    EXPECT_EQ(received.GetTimeToShowMinimal(), "5");
    EXPECT_EQ(received.GetTimeToShowMaximal(), "30");
    EXPECT_EQ(received.GetShowOnce(), 1);
    EXPECT_EQ(received.GetAllowUnhide(), 0);
    EXPECT_EQ(received.GetRandomizeTime(), 1);
    EXPECT_EQ(received.GetGroupId(), 4000000000u);
    EXPECT_EQ(received.IsSameIdentifier(&sent), 1);
    EXPECT_EQ(sent.IsEqual(&sent), 0);
}

TEST(DataAdvertizing, IdentifierIsNotRequiredAndSwitchesReadOnlyTrimmedTrue) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree,
                                  "<ADVERTIZENTRY><flagshowonce> TRUE </flagshowonce>"
                                  "<flagallowunhide>true</flagallowunhide><groupid>12x</groupid>"
                                  "<unknown>1</unknown><nested><groupid>9</groupid></nested></ADVERTIZENTRY>");
    ASSERT_NE(node, nullptr);
    CVyDataAdvertizeEntry entry;
    entry.SetIdentifier("kept");
    entry.SetUrlSource("kept");
    entry.SetAllowUnhide(1);
    ASSERT_EQ(entry.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(entry.GetIdentifier(), "kept");
    EXPECT_EQ(entry.GetUrlSource(), "kept");
    EXPECT_EQ(entry.GetShowOnce(), 1);
    EXPECT_EQ(entry.GetAllowUnhide(), 0);
    EXPECT_EQ(entry.GetGroupId(), 12u);

    EXPECT_EQ(entry.ReadFromXML(nullptr), K_VYRES_POINTER);
    CVyXMLData* out = nullptr;
    EXPECT_EQ(entry.WriteToXML(out, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(out, nullptr);
}

TEST(DataAdvertizing, PresentationTypeReadsNamesAndNumbersAndWritesWhatReadsBack) {
    struct Case {
        const char* text;
        std::uint32_t value;
        const char* written;
    };
    const Case cases[] = {
        {"shuffle", 2, "SHUFFLE"},
        {" Block ", 1, "BLOCK"},
        // A number has no name; its digits are written so that it reads back as itself.
        {"2", 2, "2"},
        {"7", 7, "7"},
        {"none", 0, "UNSPECIFIED"},
        {"", 0, "UNSPECIFIED"},
    };
    for (const Case& c : cases) {
        CVyXMLDocument tree;
        CVyXMLData* node = ParseFirst(tree, std::string("<ADVERTIZEPREFERENCES identifier=\"p\"><presentationtype>") +
                                                c.text + "</presentationtype></ADVERTIZEPREFERENCES>");
        ASSERT_NE(node, nullptr);
        CVyDataAdvertizePreferences preferences;
        // A text the type does not take is not reported.
        ASSERT_EQ(preferences.ReadFromXML(node), K_VYRES_OK) << c.text;
        EXPECT_EQ(preferences.PresentationType().GetValue(), c.value) << c.text;
        EXPECT_EQ(preferences.PresentationType().ToText(), c.written) << c.text;

        CVyDataAdvertizePreferences received;
        RoundTrip(preferences, received);
        EXPECT_EQ(received.PresentationType().GetValue(), c.value) << c.text;
        EXPECT_EQ(received.GetIdentifier(), "p");
    }
}

TEST(DataAdvertizing, PreferencesRoundTripAndCopiesCarryThePresentationType) {
    CVyDataAdvertizePreferences sent(nullptr, 0x41);
    sent.SetIdentifier("prefs");
    sent.SetTimePercentage(10);
    sent.SetUrlSource("http://ads.local/\xE4");
    sent.SetTimeToShowMinimal("3");
    sent.SetRandomizeSequence(1);
    sent.PresentationType().SetByName("BLOCK");
    CVyDataAdvertizePreferences received;
    RoundTrip(sent, received);
    EXPECT_EQ(received.GetIdentifier(), "prefs");
    EXPECT_EQ(received.GetTimePercentage(), 10u);
    EXPECT_EQ(received.GetUrlSource(), "http://ads.local/\xE4");
    EXPECT_EQ(received.GetTimeToShowMinimal(), "3");
    EXPECT_EQ(received.GetRandomizeSequence(), 1);
    EXPECT_EQ(received.PresentationType().GetName(), "BLOCK");

    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(sent.Clone(clone), 1);
    auto* copy = dynamic_cast<CVyDataAdvertizePreferences*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetIdNumberText(), "41");
    EXPECT_EQ(copy->GetIdentifier(), "prefs");
    EXPECT_EQ(copy->PresentationType().GetValue(), 1u);
    EXPECT_EQ(copy->GetRandomizeSequence(), 1);

    // Reset leaves the presentation type.
    sent.Reset();
    EXPECT_EQ(sent.GetIdentifier(), "");
    EXPECT_EQ(sent.GetUrlSource(), "");
    EXPECT_EQ(sent.GetIdNumber(), 0u);
    EXPECT_EQ(sent.PresentationType().GetValue(), 1u);

    CVyDataAdvertizeEntry entry;
    EXPECT_EQ(received.CopyTo(&entry), 0);
    EXPECT_EQ(received.CopyTo(nullptr), 0);
}

TEST(DataAdvertizing, EntryCopiesAndTypeNumbers) {
    VyRegisterDataRecords();
    std::unique_ptr<CVyData> record;
    ASSERT_EQ(VyCreateRecord(record, K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY, nullptr, 0), K_VYRES_OK);
    auto* entry = dynamic_cast<CVyDataAdvertizeEntry*>(record.get());
    ASSERT_NE(entry, nullptr);
    std::unique_ptr<CVyData> preferences;
    ASSERT_EQ(VyCreateRecord(preferences, K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES, nullptr, 0), K_VYRES_OK);
    EXPECT_NE(dynamic_cast<CVyDataAdvertizePreferences*>(preferences.get()), nullptr);

    entry->SetIdentifier("ad");
    entry->SetGroupId(3);
    entry->SetShowOnce(1);
    CVyDataAdvertizeEntry target;
    ASSERT_EQ(entry->CopyTo(&target), 1);
    EXPECT_EQ(target.GetIdentifier(), "ad");
    EXPECT_EQ(target.GetGroupId(), 3u);
    EXPECT_EQ(target.GetShowOnce(), 1);
    CVyDataCall call;
    EXPECT_EQ(entry->CopyTo(&call), 0);
    EXPECT_EQ(entry->CopyTo(preferences.get()), 0);
}

}  // namespace
