// Node operations and the writer (BuildText of every kind).
#include <gtest/gtest.h>

#include "tree_dump.h"
#include "xml/document.h"

namespace {

class NodeTest : public ::testing::Test {
protected:
    CVyXMLData* Make(teXMLDataType kind, const char* name = nullptr, const char* content = nullptr) {
        CVyXMLData* node = nullptr;
        EXPECT_EQ(doc.CreateNode(node, kind), K_VYRES_OK);
        node->SetNameAndContent(name, content);
        return node;
    }
    CVyXMLData* Attribute(CVyXMLData* parent, const char* name, const char* value) {
        CVyXMLData* attribute = Make(K_VYXML_ATTRIBUTE, name, value);
        parent->GetAttributeList()->push_back(attribute);  // elements get attributes only this way
        return attribute;
    }

    CVyXMLDocument doc;
};

TEST_F(NodeTest, BuildTextOfEveryKind) {
    CVyXMLData* attribute = Make(K_VYXML_ATTRIBUTE, "k", "v");
    EXPECT_EQ(WriteText(attribute), "k=\"v\"");

    CVyXMLData* element = Make(K_VYXML_ELEMENT, "e", "x");
    Attribute(element, "k", "v");
    Attribute(element, "j", "w");
    EXPECT_EQ(WriteText(element), "<e k=\"v\" j=\"w\">x</e>");
    element->SetContent("");
    EXPECT_EQ(WriteText(element), "<e k=\"v\" j=\"w\" />");

    CVyXMLData* instruction = Make(K_VYXML_PROCINSTR, "xml");
    ASSERT_EQ(doc.AppendChild(instruction, Make(K_VYXML_ATTRIBUTE, "version", "1.0")), K_VYRES_OK);
    EXPECT_EQ(WriteText(instruction), "<?xml version=\"1.0\"?>");

    CVyXMLData* text = Make(K_VYXML_TEXT);
    text->SetValue("\n\t a&b ");
    EXPECT_EQ(WriteText(text), "\n\t a&b ");

    EXPECT_EQ(WriteText(Make(K_VYXML_COMMENT, nullptr, " note ")), "<-- note -->");

    CVyXMLData* empty = Make(K_VYXML_NODE, "n");
    EXPECT_EQ(WriteText(empty), "<n />");
}

TEST_F(NodeTest, NodeWritesChildrenInOrderAndEmptiesTheirTextForms) {
    CVyXMLData* node = Make(K_VYXML_NODE, "DATACALL");
    CVyXMLData* identifier = Make(K_VYXML_ATTRIBUTE, "identifier", "7");
    CVyXMLData* element = Make(K_VYXML_ELEMENT, "comment", "x");
    CVyXMLData* text = Make(K_VYXML_TEXT);
    text->SetValue("\n");
    ASSERT_EQ(doc.AppendChild(node, identifier), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(node, element), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(node, text), K_VYRES_OK);

    EXPECT_EQ(node->BuildText(), K_VYRES_OK);
    EXPECT_EQ(node->GetText(), "<DATACALL identifier=\"7\"><comment>x</comment>\n</DATACALL>");
    EXPECT_EQ(identifier->GetText(), "");
    EXPECT_EQ(element->GetText(), "");
    EXPECT_EQ(text->GetText(), "\n");  // a text node's text form is its content
}

TEST_F(NodeTest, RootWritesOnlyItsChildren) {
    CVyXMLDataNode* root = doc.GetOrCreateRoot();
    CVyXMLData* element = nullptr;
    ASSERT_EQ(doc.AddChildElement(element, root, "a", "1", false), K_VYRES_OK);
    EXPECT_EQ(WriteText(root), "<a>1</a>");
}

// A double quote in an attribute (or a ">" in its name) cannot be written without breaking
// the document: the attribute is refused and every enclosing BuildText reports it, while the rest is written.
TEST_F(NodeTest, AttributeHoldingADoubleQuoteIsRefused) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"k", "a\"b"}, {"k", "\""}, {"k\"", "v"}, {"k>", "v"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        CVyXMLData* attribute = Make(K_VYXML_ATTRIBUTE, c.name, c.value);
        EXPECT_EQ(attribute->BuildText(), K_VYRES_FAIL);
        EXPECT_EQ(attribute->GetText(), "");
    }

    CVyXMLData* node = Make(K_VYXML_NODE, "n");
    CVyXMLData* element = Make(K_VYXML_ELEMENT, "e", "x");
    Attribute(element, "bad", "say \"hi\"");
    Attribute(element, "good", "1");
    ASSERT_EQ(doc.AppendChild(node, element), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(node, Make(K_VYXML_ELEMENT, "f", "y")), K_VYRES_OK);
    VyResult result = K_VYRES_OK;
    EXPECT_EQ(WriteText(node, &result), "<n><e good=\"1\">x</e><f>y</f></n>");
    EXPECT_EQ(result, K_VYRES_FAIL);

    CVyXMLData* instruction = Make(K_VYXML_PROCINSTR, "xml");
    ASSERT_EQ(doc.AppendChild(instruction, Make(K_VYXML_ATTRIBUTE, "version", "\"")), K_VYRES_OK);
    EXPECT_EQ(WriteText(instruction, &result), "<?xml?>");
    EXPECT_EQ(result, K_VYRES_FAIL);
}

TEST_F(NodeTest, NullListEntryFailsButTheOthersAreWritten) {
    CVyXMLData* node = Make(K_VYXML_NODE, "n");
    ASSERT_EQ(doc.AppendChild(node, Make(K_VYXML_ELEMENT, "a", "1")), K_VYRES_OK);
    node->GetChildList()->push_back(nullptr);
    ASSERT_EQ(doc.AppendChild(node, Make(K_VYXML_ELEMENT, "b", "2")), K_VYRES_OK);
    VyResult result = K_VYRES_OK;
    EXPECT_EQ(WriteText(node, &result), "<n><a>1</a><b>2</b></n>");
    EXPECT_EQ(result, K_VYRES_FAIL);

    CVyXMLData* instruction = Make(K_VYXML_PROCINSTR, "p");
    instruction->GetAttributeList()->push_back(nullptr);
    EXPECT_EQ(WriteText(instruction, &result), "<?p?>");
    EXPECT_EQ(result, K_VYRES_FAIL);
}

TEST_F(NodeTest, ConvertedTextIsStoredEncodedAndReadBackDecoded) {
    CVyXMLData* element = Make(K_VYXML_ELEMENT, "e");
    element->SetConvertedText("a<b");
    EXPECT_EQ(element->GetContent(), "a&lt;b");
    EXPECT_EQ(WriteText(element), "<e>a&lt;b</e>");
    element->SetConvertedText("A & B");
    EXPECT_EQ(WriteText(element), "<e>A & B</e>");

    CVyXMLData* attribute = Make(K_VYXML_ATTRIBUTE, "name");
    attribute->SetConvertedText("M\xFCller \xA7 3 >");
    EXPECT_EQ(attribute->GetContent(), "M&uuml;ller &sect; 3 &gt;");
    std::string decoded = "stale";
    EXPECT_EQ(&attribute->GetDecodedContent(decoded), &decoded);
    EXPECT_EQ(decoded, "M\xFCller \xA7 3 >");
}

TEST_F(NodeTest, NullCharactersSetEmptyTexts) {
    CVyXMLData* element = Make(K_VYXML_ELEMENT, "e", "x");
    element->SetTagName(nullptr);
    element->SetContent(static_cast<const char*>(nullptr));
    EXPECT_EQ(element->GetName(), "");
    EXPECT_EQ(element->GetContent(), "");
    // Kinds without a content ignore it.
    CVyXMLData* node = Make(K_VYXML_NODE, "n", "ignored");
    EXPECT_EQ(node->GetContent(), "");
}

TEST_F(NodeTest, FindChildElementAndAttributeReturnTheFirstMatch) {
    auto* node = static_cast<CVyXMLDataNode*>(Make(K_VYXML_NODE, "n"));
    CVyXMLData* first = Make(K_VYXML_ELEMENT, "x", "1");
    ASSERT_EQ(doc.AppendChild(node, Make(K_VYXML_ELEMENT, "y", "0")), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(node, first), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(node, Make(K_VYXML_ELEMENT, "x", "2")), K_VYRES_OK);
    CVyXMLData* identifier = Make(K_VYXML_ATTRIBUTE, "identifier", "7");
    ASSERT_EQ(doc.AppendChild(node, identifier), K_VYRES_OK);

    CVyXMLData* found = nullptr;
    EXPECT_EQ(node->FindChildElement(found, "x"), K_VYRES_OK);
    EXPECT_EQ(found, first);
    EXPECT_EQ(node->FindChildElement(found, "X"), K_VYRES_NOTFOUND);  // case-sensitive
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(node->FindAttribute(found, "identifier"), K_VYRES_OK);
    EXPECT_EQ(found, identifier);
    EXPECT_EQ(node->FindAttribute(found, "x"), K_VYRES_NOTFOUND);

    auto* element = static_cast<CVyXMLDataElement*>(Make(K_VYXML_ELEMENT, "e"));
    CVyXMLData* k = Attribute(element, "k", "v");
    EXPECT_EQ(element->FindAttribute(found, "k"), K_VYRES_OK);
    EXPECT_EQ(found, k);
    // The kind-free search serves readers that accept a record as node or as leaf element.
    EXPECT_EQ(VyXMLFindAttribute(found, element, "k"), K_VYRES_OK);
    EXPECT_EQ(found, k);
    EXPECT_EQ(VyXMLFindAttribute(found, node, "identifier"), K_VYRES_OK);
    EXPECT_EQ(found, identifier);
    EXPECT_EQ(VyXMLFindAttribute(found, Make(K_VYXML_TEXT), "k"), K_VYRES_NOTFOUND);
    EXPECT_EQ(VyXMLFindAttribute(found, nullptr, "k"), K_VYRES_POINTER);
    EXPECT_EQ(found, nullptr);
}

TEST_F(NodeTest, NullEntryBeforeTheMatchFailsTheSearch) {
    CVyXMLData* match = Make(K_VYXML_ELEMENT, "x");
    CVyXMLData* found = nullptr;
    EXPECT_EQ(VyXMLFindByName(found, "x", {nullptr, match}), K_VYRES_FAIL);
    EXPECT_EQ(found, match);
    EXPECT_EQ(VyXMLFindByName(found, "x", {match, nullptr}), K_VYRES_OK);
    EXPECT_EQ(found, match);
    EXPECT_EQ(VyXMLFindByName(found, "y", {match}), K_VYRES_NOTFOUND);
    EXPECT_EQ(found, nullptr);
}

}  // namespace
