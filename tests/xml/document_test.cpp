// The document: creation, linking, the root and the name searches.
#include <gtest/gtest.h>

#include "tree_dump.h"
#include "xml/document.h"

namespace {

CVyXMLData* Make(CVyXMLDocument& doc, teXMLDataType kind, const char* name = nullptr) {
    CVyXMLData* node = nullptr;
    EXPECT_EQ(doc.CreateNode(node, kind), K_VYRES_OK);
    if (node) node->SetTagName(name);
    return node;
}

TEST(DocumentTest, SequenceNumbersCountFromOneAndRestartAfterClear) {
    CVyXMLDocument doc;
    EXPECT_EQ(Make(doc, K_VYXML_ELEMENT)->GetSequenceNumber(), 1u);
    EXPECT_EQ(Make(doc, K_VYXML_TEXT)->GetSequenceNumber(), 2u);
    EXPECT_EQ(Make(doc, K_VYXML_NODE)->GetSequenceNumber(), 3u);
    EXPECT_EQ(doc.GetNodes().size(), 3u);
    EXPECT_EQ(doc.Clear(), K_VYRES_OK);
    EXPECT_TRUE(doc.GetNodes().empty());
    EXPECT_EQ(Make(doc, K_VYXML_COMMENT)->GetSequenceNumber(), 1u);
}

TEST(DocumentTest, CreateNodeOfEveryKindAndRefusesOthers) {
    CVyXMLDocument doc;
    for (teXMLDataType kind : {K_VYXML_NODE, K_VYXML_ELEMENT, K_VYXML_ATTRIBUTE, K_VYXML_PROCINSTR, K_VYXML_TEXT,
                               K_VYXML_COMMENT}) {
        CVyXMLData* node = Make(doc, kind);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetKind(), kind);
        EXPECT_TRUE(doc.IsListed(node));
        EXPECT_FALSE(node->IsRoot());
    }
    for (unsigned kind : {0u, 7u}) {
        CVyXMLData* node = reinterpret_cast<CVyXMLData*>(&doc);
        EXPECT_EQ(doc.CreateNode(node, static_cast<teXMLDataType>(kind)), K_VYRES_NOMEMORY);
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(doc.GetResult(), K_VYRES_NOMEMORY);
    }
    EXPECT_EQ(doc.GetNodes().size(), 6u);
}

// Which parent takes which child, and into which list.
TEST(DocumentTest, AppendChildLinksByKind) {
    enum Target { kChildren, kAttributes, kRefused };
    struct Case {
        teXMLDataType parent;
        teXMLDataType child;
        Target target;
    } cases[] = {
        {K_VYXML_NODE, K_VYXML_NODE, kChildren},          {K_VYXML_NODE, K_VYXML_ELEMENT, kChildren},
        {K_VYXML_NODE, K_VYXML_PROCINSTR, kChildren},     {K_VYXML_NODE, K_VYXML_TEXT, kChildren},
        {K_VYXML_NODE, K_VYXML_COMMENT, kChildren},       {K_VYXML_NODE, K_VYXML_ATTRIBUTE, kAttributes},
        {K_VYXML_PROCINSTR, K_VYXML_ATTRIBUTE, kAttributes}, {K_VYXML_PROCINSTR, K_VYXML_ELEMENT, kRefused},
        {K_VYXML_ELEMENT, K_VYXML_ATTRIBUTE, kRefused},   {K_VYXML_ELEMENT, K_VYXML_TEXT, kRefused},
        {K_VYXML_ATTRIBUTE, K_VYXML_ATTRIBUTE, kRefused}, {K_VYXML_TEXT, K_VYXML_TEXT, kRefused},
        {K_VYXML_COMMENT, K_VYXML_TEXT, kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("parent " + std::to_string(c.parent) + " child " + std::to_string(c.child));
        CVyXMLDocument doc;
        CVyXMLData* parent = Make(doc, c.parent);
        CVyXMLData* child = Make(doc, c.child);
        EXPECT_EQ(doc.AppendChild(parent, child), c.target == kRefused ? K_VYRES_FAIL : K_VYRES_OK);
        const CVyXMLDataList* children = parent->GetChildList();
        const CVyXMLDataList* attributes = parent->GetAttributeList();
        EXPECT_EQ(children ? children->size() : 0u, c.target == kChildren ? 1u : 0u);
        EXPECT_EQ(attributes ? attributes->size() : 0u, c.target == kAttributes ? 1u : 0u);
    }
}

TEST(DocumentTest, AppendChildChecksPointersAgainstTheDocument) {
    CVyXMLDocument doc;
    CVyXMLDocument other;
    CVyXMLData* parent = Make(doc, K_VYXML_NODE);
    CVyXMLData* child = Make(doc, K_VYXML_ELEMENT);
    CVyXMLData* foreign = Make(other, K_VYXML_ELEMENT);
    EXPECT_EQ(doc.AppendChild(nullptr, child), K_VYRES_POINTER);
    EXPECT_EQ(doc.AppendChild(parent, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(doc.AppendChild(parent, foreign), K_VYRES_FAIL);
    EXPECT_EQ(doc.AppendChild(Make(other, K_VYXML_NODE), child), K_VYRES_FAIL);
    // An unknown address is refused without being read.
    alignas(CVyXMLDataNode) unsigned char junk[sizeof(CVyXMLDataNode)] = {};
    EXPECT_EQ(doc.AppendChild(reinterpret_cast<CVyXMLData*>(junk), child), K_VYRES_FAIL);
    EXPECT_TRUE(parent->GetChildList()->empty());
    EXPECT_EQ(doc.GetResult(), K_VYRES_FAIL);
}

// A link that would make a node its own ancestor is refused, so the writer never meets a
// cycle built through the document; a node shared by two parents is no cycle.
TEST(DocumentTest, AppendChildRefusesALinkThatMakesACycle) {
    CVyXMLDocument doc;
    CVyXMLDataNode* root = doc.GetOrCreateRoot();
    CVyXMLData* a = Make(doc, K_VYXML_NODE, "a");
    CVyXMLData* b = Make(doc, K_VYXML_NODE, "b");
    CVyXMLData* c = Make(doc, K_VYXML_NODE, "c");
    ASSERT_EQ(doc.AppendChild(root, a), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(a, b), K_VYRES_OK);
    ASSERT_EQ(doc.AppendChild(b, c), K_VYRES_OK);

    const struct {
        CVyXMLData* parent;
        CVyXMLData* child;
    } cycles[] = {{a, a}, {b, a}, {c, a}, {c, b}, {a, root}, {c, root}};
    for (const auto& link : cycles) {
        SCOPED_TRACE(link.parent->GetName() + " <- " + link.child->GetName());
        EXPECT_EQ(doc.AppendChild(link.parent, link.child), K_VYRES_FAIL);
        EXPECT_EQ(doc.GetResult(), K_VYRES_FAIL);
    }
    EXPECT_EQ(DumpTree(root), "root(node a(node b(node c())))");

    EXPECT_EQ(doc.AppendChild(root, c), K_VYRES_OK);
    EXPECT_EQ(doc.AppendChild(a, c), K_VYRES_OK);
    EXPECT_EQ(WriteText(root), "<a><b><c /></b><c /></a><c />");
}

// Chain of kind-1 nodes named "d", levels deep, the innermost holding a leaf "d" with "x".
CVyXMLData* Chain(CVyXMLDocument& doc, int levels) {
    CVyXMLData* top = Make(doc, K_VYXML_NODE, "d");
    CVyXMLData* inner = top;
    for (int i = 1; i < levels; ++i) {
        CVyXMLData* next = Make(doc, K_VYXML_NODE, "d");
        EXPECT_EQ(doc.AppendChild(inner, next), K_VYRES_OK);
        inner = next;
    }
    CVyXMLData* leaf = nullptr;
    EXPECT_EQ(doc.AddChildElement(leaf, inner, "d", "x", false), K_VYRES_OK);
    return top;
}

// The writer goes no deeper than the parser reads back, so a tree linked into a cycle past the
// document, or nested too deep, is refused instead of overflowing the stack.
TEST(DocumentTest, WriterRefusesATreeDeeperThanTheParserReads) {
    CVyXMLDocument doc;
    CVyXMLData* deepest = Chain(doc, K_VYXML_MAX_DEPTH - 1);  // K_VYXML_MAX_DEPTH elements in all
    VyResult result = K_VYRES_NOTFOUND;
    const std::string written = WriteText(deepest, &result);
    EXPECT_EQ(result, K_VYRES_OK);
    CVyXMLDocument reread;
    EXPECT_EQ(reread.Parse(written), K_VYRES_OK);
    EXPECT_EQ(WriteText(reread.GetRoot()), written);

    CVyXMLData* tooDeep = Chain(doc, K_VYXML_MAX_DEPTH);
    result = K_VYRES_NOTFOUND;
    WriteText(tooDeep, &result);
    EXPECT_EQ(result, K_VYRES_FAIL);

    CVyXMLData* loop = Make(doc, K_VYXML_NODE, "loop");
    loop->GetChildList()->push_back(loop);
    result = K_VYRES_NOTFOUND;
    WriteText(loop, &result);
    EXPECT_EQ(result, K_VYRES_FAIL);
}

TEST(DocumentTest, AddChildElementStoresTheValueConvertedOrAsGiven) {
    CVyXMLDocument doc;
    CVyXMLDataNode* root = doc.GetOrCreateRoot();
    CVyXMLData* plain = nullptr;
    CVyXMLData* converted = nullptr;
    EXPECT_EQ(doc.AddChildElement(plain, root, "plain", "a<\xFC", false), K_VYRES_OK);
    EXPECT_EQ(doc.AddChildElement(converted, root, "converted", "a<\xFC", true), K_VYRES_OK);
    EXPECT_EQ(DumpTree(root), "root(elem plain=\"a<\xFC\", elem converted=\"a&lt;&uuml;\")");
    EXPECT_EQ(plain->GetKind(), K_VYXML_ELEMENT);

    // A missing or foreign parent creates nothing.
    CVyXMLDocument other;
    CVyXMLData* out = root;
    const std::size_t before = doc.GetNodes().size();
    EXPECT_EQ(doc.AddChildElement(out, nullptr, "x", "1", false), K_VYRES_POINTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(doc.AddChildElement(out, other.GetOrCreateRoot(), "x", "1", false), K_VYRES_POINTER);
    EXPECT_EQ(doc.GetNodes().size(), before);
    // An element takes no children through the document.
    EXPECT_EQ(doc.AddChildElement(out, plain, "x", "1", false), K_VYRES_FAIL);
}

TEST(DocumentTest, AddXmlDeclarationGoesUnderTheRootByDefault) {
    CVyXMLDocument doc;
    CVyXMLData* declaration = nullptr;
    EXPECT_EQ(doc.AddXmlDeclaration(declaration, "1.0"), K_VYRES_OK);
    ASSERT_NE(doc.GetRoot(), nullptr);
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root(pi xml{version=\"1.0\"})");
    EXPECT_EQ(WriteText(doc.GetRoot()), "<?xml version=\"1.0\"?>");

    CVyXMLData* record = Make(doc, K_VYXML_NODE, "r");
    EXPECT_EQ(doc.AddXmlDeclaration(declaration, "1.0", record), K_VYRES_OK);
    EXPECT_EQ(DumpTree(record), "node r(pi xml{version=\"1.0\"})");

    const std::size_t before = doc.GetNodes().size();
    EXPECT_EQ(doc.AddXmlDeclaration(declaration, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(declaration, nullptr);
    EXPECT_EQ(doc.GetNodes().size(), before);
}

TEST(DocumentTest, GetOrCreateRootKeepsOneRootUntilClear) {
    CVyXMLDocument doc;
    CVyXMLDataNode* root = doc.GetOrCreateRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsRoot());
    EXPECT_EQ(root->GetName(), "");
    EXPECT_EQ(doc.GetOrCreateRoot(), root);
    EXPECT_EQ(doc.GetNodes().size(), 1u);
    doc.Clear();
    EXPECT_EQ(doc.GetRoot(), nullptr);
    CVyXMLDataNode* fresh = doc.GetOrCreateRoot();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetSequenceNumber(), 1u);
}

TEST(DocumentTest, SetRootElementTakesOnlyAListedNode) {
    CVyXMLDocument doc;
    CVyXMLDocument other;
    CVyXMLDataNode* root = doc.GetOrCreateRoot();
    EXPECT_EQ(doc.SetRootElement(Make(doc, K_VYXML_ELEMENT)), K_VYRES_FAIL);
    EXPECT_EQ(doc.SetRootElement(other.GetOrCreateRoot()), K_VYRES_FAIL);
    EXPECT_EQ(doc.SetRootElement(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(doc.GetRoot(), root);
    EXPECT_TRUE(root->IsRoot());

    CVyXMLData* node = Make(doc, K_VYXML_NODE);
    EXPECT_EQ(doc.SetRootElement(node), K_VYRES_OK);
    EXPECT_EQ(doc.GetRoot(), node);
    EXPECT_TRUE(node->IsRoot());
    EXPECT_FALSE(root->IsRoot());
}

TEST(DocumentTest, FindNodeByNameSearchesAllNodesOrOneKindInCreationOrder) {
    CVyXMLDocument doc;
    CVyXMLData* firstX = Make(doc, K_VYXML_ATTRIBUTE, "x");
    CVyXMLData* elementX = Make(doc, K_VYXML_ELEMENT, "x");
    CVyXMLData* nodeY = Make(doc, K_VYXML_NODE, "y");

    struct Case {
        const char* name;
        teXMLDataType kind;
        VyResult result;
        CVyXMLData* found;
    } cases[] = {
        {"x", K_VYXML_ANY, K_VYRES_OK, firstX},
        {"x", K_VYXML_ELEMENT, K_VYRES_OK, elementX},
        {"y", K_VYXML_NODE, K_VYRES_OK, nodeY},
        {"y", K_VYXML_ELEMENT, K_VYRES_NOTFOUND, nullptr},
        {"x", K_VYXML_COMMENT, K_VYRES_NOTFOUND, nullptr},  // no comment was ever created
        {"X", K_VYXML_ANY, K_VYRES_NOTFOUND, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind));
        CVyXMLData* found = firstX;
        EXPECT_EQ(doc.FindNodeByName(found, c.name, c.kind), c.result);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(doc.GetResult(), c.result);
    }
}

}  // namespace
