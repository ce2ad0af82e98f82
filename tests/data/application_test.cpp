/*
 * Exercises the application record through its XML form, through copies and clones, and through
 * the list of messages it owns. Most tests start from the same filled record, write it into a
 * tree, turn the tree into text, parse that text and read it into a second record, so writer,
 * parser and reader are checked together. The message tests use a fake set of message operations
 * that counts releases, which makes the ownership of originals and clones visible. Those
 * operations must be registered before a record accepts a message.
 */
#include "data/application.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/record_xml.h"
#include "message_fake.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// Mixes attributes, an entity and loose text after the last element. It is spelled just as the
// reader renders it, because the tests compare the text read back with this string character by
// character.
constexpr const char* K_SPECIFIC = "<window x=\"10\" y=\"20\" /><title>CRM &amp; more</title>tail";

void FillApplication(CVyDataApplication& application) {
    application.SetName("M\xFCller <CRM>");
    application.SetModuleName("crm.exe");
    application.SetFlagUse(1);
    application.SetApplicationSpecific(K_SPECIFIC);
    // The bits add up to 515 and are written as three skill names separated by commas.
    application.Skills().SetStyleValue(1 | 2 | 512);
    application.SetJobValue(9);
    application.SetIdNumber(0x33);
}

// The checks are non-fatal, so the text is returned even when the write reports a failure. The
// node must exist in that case too: a refused application-specific text costs the record that one
// field, not its element.
std::string WriteText(CVyDataApplication& application, VyResult expected = K_VYRES_OK) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(application.WriteToXML(node, &tree, tree.GetOrCreateRoot()), expected);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

TEST(DataApplication, RoundTripCarriesTheWrittenFields) {
    CVyDataApplication sent;
    FillApplication(sent);
    const std::string text = WriteText(sent);
    // The name is escaped on writing, with the umlaut as a named entity, while the
    // application-specific text is inserted as it stands. An identifier attribute and a modulename
    // child both carry the module name.
    EXPECT_EQ(text,
              "<DATAAPPLICATION identifier=\"crm.exe\"><name>M&uuml;ller &lt;CRM&gt;</name>"
              "<modulename>crm.exe</modulename><flaguse>TRUE</flaguse><xmlapplicationspecific>" +
                  std::string(K_SPECIFIC) +
                  "</xmlapplicationspecific><skills>OUTGOING_CALLS,INCOMING_CALLS,INCOMING_CALLS_UPDATE</skills>"
                  "</DATAAPPLICATION>");

    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    CVyDataApplication received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(received.GetName(), "M\xFCller <CRM>");
    EXPECT_EQ(received.GetIdentifier(), "crm.exe");
    EXPECT_EQ(received.GetFlagUse(), 1);
    EXPECT_EQ(received.GetApplicationSpecific(), K_SPECIFIC);
    EXPECT_EQ(received.Skills().GetStyleValue(), 1u | 2u | 512u);
    // Not part of the form.
    EXPECT_EQ(received.GetJobValue(), 0);
    EXPECT_EQ(received.GetIdNumber(), 0u);
    // The reader renders the element's content without renaming the source node.
    CVyXMLData* specific = nullptr;
    ASSERT_EQ(static_cast<CVyXMLDataNode*>(node)->FindChildElement(specific, "xmlapplicationspecific"), K_VYRES_OK);
}

TEST(DataApplication, ModuleNameChildOverridesTheIdentifierAndFlagUseIsExact) {
    struct Case {
        const char* flag;
        std::int32_t use;
    };
    // Blanks around the flag are ignored but its case is not: TRUE between blanks gives 1, True
    // gives 0.
    const Case cases[] = {{" TRUE ", 1}, {"TRUE", 1}, {"True", 0}, {"true", 0}, {"1", 0}};
    for (const Case& c : cases) {
        CVyXMLDocument tree;
        CVyXMLData* node = ParseFirst(tree, std::string("<DATAAPPLICATION identifier=\"old\"><modulename> new </modulename>"
                                                        "<flaguse>") + c.flag + "</flaguse><unknown>x</unknown>"
                                                        "<xmlapplicationspecific>plain</xmlapplicationspecific>"
                                                        "<skills>DIAL_CALLS, FUTURE_SKILL</skills></DATAAPPLICATION>");
        ASSERT_NE(node, nullptr);
        CVyDataApplication application;
        EXPECT_EQ(application.ReadFromXML(node), K_VYRES_OK) << c.flag;
        // The child replaces the value old from the attribute and keeps its blanks, unlike the
        // flag text.
        EXPECT_EQ(application.GetIdentifier(), " new ");
        EXPECT_EQ(application.GetFlagUse(), c.use) << c.flag;
        EXPECT_EQ(application.GetApplicationSpecific(), "plain");
        // DIAL_CALLS alone stands for 32. The blank after the comma and the unknown name do not
        // make the read fail.
        EXPECT_EQ(application.Skills().GetStyleValue(), 32u);  // the unknown skill is dropped
    }
}

// The record is filled before the read, so a field taken over ahead of the identifier check would
// show up as a changed name.
TEST(DataApplication, MissingIdentifierReadsNothing) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, "<DATAAPPLICATION><name>x</name></DATAAPPLICATION>");
    ASSERT_NE(node, nullptr);
    CVyDataApplication application;
    FillApplication(application);
    EXPECT_EQ(application.ReadFromXML(node), K_VYRES_NOTFOUND);
    EXPECT_EQ(application.GetName(), "M\xFCller <CRM>");
    EXPECT_EQ(application.GetIdentifier(), "crm.exe");
    EXPECT_EQ(application.ReadFromXML(nullptr), K_VYRES_POINTER);
}

// Application-specific text reaches the document raw; text that is not complete markup of
// its own would end the element early or add records and fields to the document.
TEST(DataApplication, ApplicationSpecificTextCannotBreakOrRewriteTheDocument) {
    // The first two entries would fit in neatly once placed between the element's own tags, and
    // the document would still parse. The text therefore has to be judged by itself, before it is
    // inserted.
    const char* hostile[] = {
        "</xmlapplicationspecific><name>evil</name><xmlapplicationspecific>",
        "</xmlapplicationspecific></DATAAPPLICATION><DATAAPPLICATION identifier=\"evil\"><xmlapplicationspecific>",
        "<open>",
        "x < y",
        "</DATAAPPLICATION>",
        "<!-- hidden -->",
        // Parses, but would come back as "<a>x</a>".
        "<a k='v'>x</a>",
    };
    for (const char* text : hostile) {
        EXPECT_FALSE(CVyDataApplication::IsWritableApplicationSpecific(text)) << text;
        CVyDataApplication application;
        FillApplication(application);
        application.SetApplicationSpecific(text);
        // The write reports the failure but still leaves a complete record in the tree, which is
        // what the checks below read back.
        const std::string written = WriteText(application, K_VYRES_FAIL);

        CVyXMLDocument tree;
        ASSERT_EQ(tree.Parse(written), K_VYRES_OK) << written;
        // A single child under the root shows that no second record came out of the text, which
        // the second entry would otherwise cause.
        ASSERT_EQ(tree.GetRoot()->Children().size(), 1u) << written;
        CVyDataApplication received;
        ASSERT_EQ(received.ReadFromXML(tree.GetRoot()->Children().front()), K_VYRES_OK) << written;
        EXPECT_EQ(received.GetName(), "M\xFCller <CRM>") << text;
        EXPECT_EQ(received.GetIdentifier(), "crm.exe") << text;
        EXPECT_EQ(received.GetApplicationSpecific(), "") << text;
    }
    // Empty text, a bare ampersand and a bare greater-than sign are accepted. The last entry lacks
    // the exclamation mark that would make it a comment.
    for (const char* text : {"", "plain", "a & b > c", "<a><a>nested</a></a>", "<-- note -->"}) {
        EXPECT_TRUE(CVyDataApplication::IsWritableApplicationSpecific(text)) << text;
    }
}

// Text nested deeper than the limit is left out: it parses on its own, but a record holding
// it, written a few levels down into a message or file, would take the whole document past
// the parser's depth limit and nothing in it could be read.
TEST(DataApplication, ApplicationSpecificTextNestedTooDeepIsNotWritten) {
    // Wraps from the inside out: nested(2) is the letter x inside two n elements, so the depth
    // counts elements and not the text.
    auto nested = [](int depth) {
        std::string text = "x";
        for (int i = 0; i < depth; ++i) text = "<n>" + text + "</n>";
        return text;
    };
    EXPECT_TRUE(CVyDataApplication::IsWritableApplicationSpecific(nested(K_VYDATAAPPLICATION_MAX_SPECIFIC_DEPTH)));
    // The first depth is the nearest one past the limit. The second would still fit the parser by
    // itself, but MESSAGE, BODY, the record and its xmlapplicationspecific element add four
    // levels, which makes K_VYXML_MAX_DEPTH + 2 in all.
    for (int depth : {K_VYDATAAPPLICATION_MAX_SPECIFIC_DEPTH + 1, K_VYXML_MAX_DEPTH - 2}) {
        EXPECT_FALSE(CVyDataApplication::IsWritableApplicationSpecific(nested(depth))) << depth;
        CVyXMLDocument tree;
        CVyXMLData* outer = nullptr;
        ASSERT_EQ(VyDataCreateRecordNode(outer, &tree, tree.GetOrCreateRoot(), "MESSAGE", nullptr), K_VYRES_OK);
        CVyXMLData* inner = nullptr;
        ASSERT_EQ(VyDataCreateRecordNode(inner, &tree, outer, "BODY", nullptr), K_VYRES_OK);
        CVyDataApplication application;
        FillApplication(application);
        application.SetApplicationSpecific(nested(depth));
        CVyXMLData* node = nullptr;
        EXPECT_EQ(application.WriteToXML(node, &tree, inner), K_VYRES_FAIL) << depth;
        const std::string written = TreeText(tree);

        CVyXMLDocument received;
        ASSERT_EQ(received.Parse(written), K_VYRES_OK) << depth;
        CVyXMLData* record = nullptr;
        ASSERT_EQ(received.FindNodeByName(record, K_VYDATAAPPLICATION_ELEMENT, K_VYXML_NODE), K_VYRES_OK) << depth;
        CVyDataApplication copy;
        ASSERT_EQ(copy.ReadFromXML(record), K_VYRES_OK);
        EXPECT_EQ(copy.GetName(), "M\xFCller <CRM>");
        EXPECT_EQ(copy.GetApplicationSpecific(), "");
    }
}

TEST(DataApplication, CopyToAnotherTypeChangesNothing) {
    CVyDataApplication application;
    FillApplication(application);
    CVyDataCall call;
    call.SetLastName("kept");
    // CopyTo() answers 1 for a copy made and 0 for none, so its result must not be compared with
    // the K_VYRES codes.
    EXPECT_EQ(application.CopyTo(&call), 0);
    EXPECT_EQ(call.GetLastName(), "kept");
    EXPECT_EQ(application.CopyTo(nullptr), 0);
    EXPECT_EQ(call.CopyTo(&application), 0);
    EXPECT_EQ(application.GetName(), "M\xFCller <CRM>");
}

// Follows who owns which message. A record releases the messages it holds when it is overwritten,
// reset or destroyed, and a copy receives clones, so source and target can be emptied
// independently of each other.
TEST(DataApplication, CopyAndCloneCarryFieldsAndCloneEveryMessage) {
    FakeMessageOps fake;
    FakeMessage first{1};
    FakeMessage second{2};
    FakeMessage old{3};
    CVyDataApplication source;
    FillApplication(source);
    source.GetTimer().SetTimeout(5, 0);
    ASSERT_EQ(source.AddMessage(AsMessage(&first)), K_VYRES_OK);
    ASSERT_EQ(source.AddMessage(AsMessage(&second)), K_VYRES_OK);
    EXPECT_EQ(source.AddMessage(nullptr), K_VYRES_POINTER);

    CVyDataApplication target;
    ASSERT_EQ(target.AddMessage(AsMessage(&old)), K_VYRES_OK);
    ASSERT_EQ(source.CopyTo(&target), 1);
    EXPECT_EQ(fake.released, 1);  // the target's own message went
    EXPECT_EQ(fake.lastReleased, &old);
    EXPECT_EQ(target.GetName(), source.GetName());
    EXPECT_EQ(target.GetIdentifier(), "crm.exe");
    EXPECT_EQ(target.GetFlagUse(), 1);
    EXPECT_EQ(target.GetApplicationSpecific(), K_SPECIFIC);
    EXPECT_EQ(target.Skills().GetStyleValue(), source.Skills().GetStyleValue());
    EXPECT_EQ(target.GetJobValue(), 9);
    // The text form is hexadecimal: 0x33 reads 33, not 51.
    EXPECT_EQ(target.GetIdNumberText(), "33");
    // The first argument of SetTimeout() counts a thousandfold in the result: 5 and 0 give 5000.
    EXPECT_EQ(target.GetTimer().GetTimeout(), 5000u);
    ASSERT_EQ(target.GetMessageCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const FakeMessage* clone = FromMessage(target.GetMessageAt(i));
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->heap) << "a clone, not the source's message";
        // The clones keep the order of the source: index 0 holds id 1, index 1 holds id 2.
        EXPECT_EQ(clone->id, static_cast<int>(i + 1));
    }
    // An index equal to the count is answered with null.
    EXPECT_EQ(target.GetMessageAt(2), nullptr);

    std::unique_ptr<CVyData> cloned;
    ASSERT_EQ(source.Clone(cloned), 1);
    auto* copy = dynamic_cast<CVyDataApplication*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMessageCount(), 2u);
    EXPECT_EQ(copy->GetName(), source.GetName());

    // A message whose clone fails is skipped.
    fake.failClone = true;
    CVyDataApplication partial;
    // CopyTo() still reports 1 when no message could be cloned, so a caller who needs the messages
    // has to compare the counts.
    ASSERT_EQ(source.CopyTo(&partial), 1);
    EXPECT_EQ(partial.GetMessageCount(), 0u);
    fake.failClone = false;

    // Reset frees the clones; the source's own messages are the test's, freed on release
    // without being deleted.
    const int before = fake.released;
    target.Reset();
    EXPECT_EQ(fake.released, before + 2);
    EXPECT_EQ(target.GetMessageCount(), 0u);
    EXPECT_EQ(target.GetName(), "");
    EXPECT_EQ(target.GetDataType(), K_VYDT_TP_DTHDLR_DATAAPPLICATION);
    cloned.reset();
    EXPECT_EQ(fake.released, before + 4);
    source.RemoveAllMessages();
}

TEST(DataApplication, NoMessageIsTakenBeforeTheOperationsAreRegistered) {
    // Dropping the registration explicitly keeps the outcome independent of tests that ran
    // earlier. The pointer passed below is valid, so the refusal comes from the missing operations
    // alone.
    FakeMessageOps::Unregister();
    FakeMessage message;
    CVyDataApplication application;
    EXPECT_EQ(application.AddMessage(AsMessage(&message)), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(application.GetMessageCount(), 0u);
}

}  // namespace
