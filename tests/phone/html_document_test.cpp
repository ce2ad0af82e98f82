/*
 * Checks the node store below the HTML parser: decoding of entities, creation and lookup of nodes,
 * the root, the linking of children, and the text each kind of node writes. A document creates the
 * nodes and finds them again by name and kind whether or not they were linked into its tree. Write
 * builds a node's text, and GetText hands it out afterwards, so a change to a node shows only
 * after the next Write.
 */
#include "phone/html/html_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected bytes are single ANSI characters, such as 0xFC for "ü". A hex escape in a C++
// literal takes in every hex digit after it, so "\xFC" may be followed by "l" but not directly by
// a letter from a to f. In "&&amp;lt;" the first "&" starts no entity, "&amp;" becomes "&", and
// the "lt;" behind it is not read again.
TEST(HtmlEntities, DecodeAtAnyLengthAndOnlyBytesOneTo255) {
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"&amp;", "&"},              // short texts are decoded as well
        {"&lt;", "<"},
        {"a&gt;b", "a>b"},
        {"a&amp;b", "a&b"},
        {"M&uuml;ller", "M\xFCller"},
        {"&Auml;&ouml;&szlig;&sect;", "\xC4\xF6\xDF\xA7"},
        {"&nbsp;&nbsp;", "  "},      // an ordinary blank, not 0xA0
        {"&#65;&#066;", "AB"},
        {"&#255;", "\xFF"},
        {"x&quot;y", "x&quot;y"},    // not in the table
        {"a&#1234;b", "a&#1234;b"},  // more than three digits
        {"&#300;", "&#300;"},        // above 255: stays as written
        {"&#0;", "&#0;"},
        {"ab&#;cd", "ab&#;cd"},
        {"&#x41;", "&#x41;"},
        {"&# 65;", "&# 65;"},
        {"&#65", "&#65"},            // no ";"
        {"&&amp;lt;", "&&lt;"},      // decoded once
        {"&", "&"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The row is const, so the call gets a copy, and the text as written stays available for
        // the failure message.
        std::string text = c.in;
        EXPECT_EQ(CVyHTMLData::DecodeEntities(text), c.out) << c.in;
    }
}

TEST(HtmlDocument, LookupsByNameAndKind) {
    CVyHTMLDocument document;
    // Starts as a pointer that is not null and is no node, so that success proves it was
    // overwritten. It must not be followed before CreateNode has set it.
    CVyHTMLData* upper = reinterpret_cast<CVyHTMLData*>(&document);
    ASSERT_EQ(document.CreateNode(K_VYHTML_ELEMENT, upper), K_VYRES_OK);
    upper->SetName("A");
    CVyHTMLData* node = nullptr;
    ASSERT_EQ(document.CreateNode(K_VYHTML_NODE, node), K_VYRES_OK);
    node->SetName("A");

    // The list starts with one entry to show that a search replaces its content: appending would
    // give three entries. Matches come in the order of creation.
    std::vector<CVyHTMLData*> found{upper};
    EXPECT_EQ(document.FindNodesByName(found, "A", K_VYHTML_NONE), K_VYRES_OK);
    EXPECT_EQ(found, (std::vector<CVyHTMLData*>{upper, node}));
    EXPECT_EQ(document.FindNodesByName(found, "a", K_VYHTML_NONE), K_VYRES_OK);  // byte for byte
    EXPECT_TRUE(found.empty());
    found = {upper};
    // The document holds no processing instruction, and the answer is a failure, whereas the
    // unmatched name above still counted as success. The list is emptied either way.
    EXPECT_EQ(document.FindNodesByName(found, "A", K_VYHTML_PROCINSTR), K_VYRES_FAIL);
    EXPECT_TRUE(found.empty());

    CVyHTMLData* one = upper;
    EXPECT_EQ(document.FindNodeByName(one, "A", K_VYHTML_PROCINSTR), K_VYRES_NOTFOUND);
    EXPECT_EQ(one, nullptr);
    // The element of the same name was created first, so only the kind can lead to the second
    // node.
    EXPECT_EQ(document.FindNodeByName(one, "A", K_VYHTML_NODE), K_VYRES_OK);
    EXPECT_EQ(one, node);
}

TEST(HtmlDocument, CreateRefusesUnknownKinds) {
    CVyHTMLDocument document;
    // A refused kind has to set the pointer to null, which is why it starts with another value,
    // and must leave nothing behind in the node count.
    for (std::int32_t kind : {0, 7, -1}) {
        CVyHTMLData* node = reinterpret_cast<CVyHTMLData*>(&document);
        EXPECT_EQ(document.CreateNode(kind, node), K_VYRES_NOMEMORY) << kind;
        EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(document.GetNodeCount(), 0u);
}

TEST(HtmlDocument, RootIsMadeOnceAndOnlyANodeCanReplaceIt) {
    CVyHTMLDocument document;
    // The first call makes the root, and later calls return the same one. Its empty name and its
    // mark of 1 set it apart from nodes made by CreateNode and named afterwards.
    CVyHTMLDataNode* root = document.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), K_VYHTML_NODE);
    EXPECT_EQ(root->GetName(), "");
    EXPECT_EQ(root->GetRootMark(), 1);
    EXPECT_EQ(document.GetRoot(), root);

    CVyHTMLData* element = nullptr;
    ASSERT_EQ(document.CreateNode(K_VYHTML_ELEMENT, element), K_VYRES_OK);
    // A refused root leaves the present one in place, and a null pointer has a result code of its
    // own.
    EXPECT_EQ(document.SetRoot(element), K_VYRES_FAIL);
    EXPECT_EQ(document.SetRoot(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(document.GetRoot(), root);

    CVyHTMLData* other = nullptr;
    ASSERT_EQ(document.CreateNode(K_VYHTML_NODE, other), K_VYRES_OK);
    EXPECT_EQ(document.SetRoot(other), K_VYRES_OK);
    // The replaced root is still read here, so the document has to keep it alive; only its mark
    // goes back to 0.
    EXPECT_EQ(root->GetRootMark(), 0);
    EXPECT_EQ(document.GetRoot(), other);
}

TEST(HtmlDocument, AppendChildRefusesDoublesForeignNodesAndLeafParents) {
    CVyHTMLDocument document;
    CVyHTMLDocument foreign;
    CVyHTMLData* parent = nullptr;
    CVyHTMLData* text = nullptr;
    CVyHTMLData* attribute = nullptr;
    CVyHTMLData* instruction = nullptr;
    CVyHTMLData* stranger = nullptr;
    ASSERT_EQ(document.CreateNode(K_VYHTML_NODE, parent), K_VYRES_OK);
    ASSERT_EQ(document.CreateNode(K_VYHTML_TEXT, text), K_VYRES_OK);
    ASSERT_EQ(document.CreateNode(K_VYHTML_ATTRIBUTE, attribute), K_VYRES_OK);
    ASSERT_EQ(document.CreateNode(K_VYHTML_PROCINSTR, instruction), K_VYRES_OK);
    ASSERT_EQ(foreign.CreateNode(K_VYHTML_TEXT, stranger), K_VYRES_OK);

    // Each refusal has its own reason: the child is linked already, a text takes no children, the
    // child belongs to another document, or the parent is null.
    EXPECT_EQ(document.AppendChild(parent, text), K_VYRES_OK);
    EXPECT_EQ(document.AppendChild(parent, text), K_VYRES_FAIL);
    EXPECT_EQ(document.AppendChild(text, parent), K_VYRES_FAIL);
    EXPECT_EQ(document.AppendChild(parent, stranger), K_VYRES_FAIL);
    EXPECT_EQ(document.AppendChild(nullptr, text), K_VYRES_POINTER);
    // A processing instruction takes attributes, each one once, but no text.
    EXPECT_EQ(document.AppendChild(instruction, attribute), K_VYRES_OK);
    EXPECT_EQ(document.AppendChild(instruction, attribute), K_VYRES_FAIL);
    EXPECT_EQ(document.AppendChild(instruction, text), K_VYRES_FAIL);
    // Counts what the refused calls left behind: only the first text is linked.
    EXPECT_EQ(static_cast<CVyHTMLDataNode*>(parent)->GetChildren().size(), 1u);
}

TEST(HtmlAttribute, NumbersAreStoredInDecimalWithoutQuotes) {
    // The result is true only if the stored text equals the input. "12px" is stored as "12" and
    // gives false. "-1" is taken as an unsigned 32-bit number, 2^32 - 1 = 4294967295, and "abc"
    // gives 0.
    struct {
        std::string in;
        std::string stored;
        bool same;
    } cases[] = {{"abc", "0", false}, {"12px", "12", false}, {"-1", "4294967295", false}, {"10", "10", true}};
    for (const auto& c : cases) {
        CVyHTMLDataAttribute attribute;
        EXPECT_EQ(attribute.SetNumber(c.in), c.same) << c.in;
        EXPECT_EQ(attribute.GetValue(), c.stored) << c.in;
        EXPECT_EQ(attribute.GetQuoted(), 0);
    }
}

TEST(HtmlWrite, EveryKindWritesItsForm) {
    CVyHTMLDocument document;
    CVyHTMLData* input = nullptr;
    CVyHTMLData* type = nullptr;
    CVyHTMLData* size = nullptr;
    ASSERT_EQ(document.CreateNode(K_VYHTML_ELEMENT, input), K_VYRES_OK);
    ASSERT_EQ(document.CreateNode(K_VYHTML_ATTRIBUTE, type), K_VYRES_OK);
    ASSERT_EQ(document.CreateNode(K_VYHTML_ATTRIBUTE, size), K_VYRES_OK);
    input->SetName("input");
    type->SetName("type");
    static_cast<CVyHTMLDataAttribute*>(type)->SetValue("hidden");
    size->SetName("size");
    static_cast<CVyHTMLDataAttribute*>(size)->SetNumber("3");
    auto* element = static_cast<CVyHTMLDataElement*>(input);
    // The attributes are written in the order they are appended. SetValue leads to quotes in the
    // output, SetNumber to none.
    element->AppendAttribute(static_cast<CVyHTMLDataAttribute*>(type));
    element->AppendAttribute(static_cast<CVyHTMLDataAttribute*>(size));
    EXPECT_EQ(input->Write(), K_VYRES_OK);
    EXPECT_EQ(input->GetText(), "<input type=\"hidden\" size=3 />");

    element->SetInnerText("a&b");
    // Inner text replaces the short " />" end by a closing tag. Write builds the text anew and
    // does not add to the earlier one.
    input->Write();
    EXPECT_EQ(input->GetText(), "<input type=\"hidden\" size=3>a&b</input>");

    CVyHTMLDataComment comment;
    comment.SetComment(" c ");
    comment.Write();
    EXPECT_EQ(comment.GetText(), "<-- c -->");

    CVyHTMLDocument page;
    // The unquoted class has to come back without quotes. The root has no name, so it writes its
    // children without a tag of its own around them.
    page.LoadFromString("<?xml version=\"1.0\"?><div class=x><p>a</p>tail</div>");
    CVyHTMLDataNode* root = page.GetRoot();
    EXPECT_EQ(root->Write(), K_VYRES_OK);
    EXPECT_EQ(root->GetText(), "<?xml version=\"1.0\"?><div class=x><p>a</p>tail</div>");
}

}  // namespace
