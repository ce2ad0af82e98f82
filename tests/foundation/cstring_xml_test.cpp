// XML forms of the named string and its handler, through the text form and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/cstring.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

std::string TextOf(CVyXMLDocument& tree) {
    CVyXMLDataNode* root = tree.GetRoot();
    EXPECT_NE(root, nullptr);
    if (!root) return std::string();
    EXPECT_EQ(root->BuildText(), K_VYRES_OK);
    std::string text = root->GetText();
    root->ClearText();
    return text;
}

// Parses text into tree and returns its first element of the name (node or leaf).
CVyXMLData* ParseAndFind(CVyXMLDocument& tree, const std::string& text, const char* name) {
    EXPECT_EQ(tree.Parse(text), K_VYRES_OK) << text;
    CVyXMLData* found = nullptr;
    tree.FindNodeByName(found, name, K_VYXML_ANY);
    EXPECT_NE(found, nullptr) << text;
    return found;
}

const char* const K_AWKWARD_DATA[] = {"Gr\xFC\xDF" "e <an> & \xA7 \"q\"", "<", "&", "&amp;", ""};

TEST(CVyCStringXML, RoundTripsThroughTextWithEncodedFields) {
    for (const char* data : K_AWKWARD_DATA) {
        CVyCString written;
        written.Set("id \xFC<&>", data);
        CVyXMLDocument out;
        ASSERT_EQ(written.WriteToXML(&out, out.GetOrCreateRoot()), K_VYRES_OK);
        const std::string text = TextOf(out);

        CVyXMLDocument in;
        CVyXMLData* node = ParseAndFind(in, text, "VYSTRING");
        ASSERT_NE(node, nullptr);
        CVyCString read;
        EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
        EXPECT_EQ(read.GetIdentifier(), written.GetIdentifier()) << text;
        EXPECT_EQ(read.GetData(), written.GetData()) << text;
    }
}

TEST(CVyCStringXML, ReadFailures) {
    CVyCString s;
    s.Set("keep", "kept");
    EXPECT_EQ(s.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(s.WriteToXML(nullptr, nullptr), K_VYRES_POINTER);

    struct Case {
        const char* text;
        const char* element;
        VyResult result;
        const char* identifier;
        const char* data;
    };
    const Case cases[] = {
        // Another element is not a string: nothing changes.
        {"<OTHER identifier=\"x\"><data>y</data></OTHER>", "OTHER", K_VYRES_OK, "keep", "kept"},
        {"<VYSTRING><data>y</data></VYSTRING>", "VYSTRING", K_VYRES_NOTFOUND, "keep", "kept"},
        // The last "data" wins, other children are ignored.
        {"<VYSTRING identifier=\"i\"><data>1</data><x>2</x><data>3</data></VYSTRING>", "VYSTRING", K_VYRES_OK,
         "i", "3"},
        // No children at all: a leaf element; the data stays as it was.
        {"<VYSTRING identifier=\"leaf\"></VYSTRING>", "VYSTRING", K_VYRES_OK, "leaf", "kept"},
    };
    for (const Case& c : cases) {
        CVyCString read(s);
        CVyXMLDocument in;
        CVyXMLData* node = ParseAndFind(in, c.text, c.element);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(read.ReadFromXML(node), c.result) << c.text;
        EXPECT_EQ(read.GetIdentifier(), c.identifier) << c.text;
        EXPECT_EQ(read.GetData(), c.data) << c.text;
    }
}

TEST(CVyCStringHandlerXML, RoundTripsThroughText) {
    CVyCStringHandler written;
    written.SetIdentifier("commands");
    int n = 0;
    for (const char* data : K_AWKWARD_DATA) {
        CVyCString* created = nullptr;
        ASSERT_EQ(written.Create(created, "cmd" + std::to_string(n++)), K_VYRES_OK);
        created->SetData(data);
    }
    CVyXMLDocument out;
    ASSERT_EQ(written.WriteToXML(&out, out.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TextOf(out);

    CVyXMLDocument in;
    CVyXMLData* node = ParseAndFind(in, text, "VYSTRING_LIST");
    ASSERT_NE(node, nullptr);
    CVyCStringHandler read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), "commands");
    EXPECT_EQ(read.GetCount(), written.GetCount());
    EXPECT_EQ(read.IsEqual(written), 1) << text;
}

TEST(CVyCStringHandlerXML, EmptyHandlerComesBackAsALeafAndKeepsItsIdentifier) {
    CVyCStringHandler written;
    written.SetIdentifier("empty");
    CVyXMLDocument out;
    ASSERT_EQ(written.WriteToXML(&out, out.GetOrCreateRoot()), K_VYRES_OK);
    CVyXMLDocument in;
    CVyXMLData* node = ParseAndFind(in, TextOf(out), "VYSTRING_LIST");
    ASSERT_NE(node, nullptr);
    CVyCStringHandler read;
    EXPECT_EQ(read.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(read.GetIdentifier(), "empty");
    EXPECT_EQ(read.GetCount(), 0u);
}

TEST(CVyCStringHandlerXML, BadChildrenAreDroppedAndTheRestIsRead) {
    struct Case {
        const char* what;
        const char* text;
        VyResult result;
        std::size_t count;
    };
    const Case cases[] = {
        {"children of another name are skipped",
         "<VYSTRING_LIST identifier=\"h\"><X><data>1</data></X><Y><data>2</data></Y>"
         "<VYSTRING identifier=\"a\"><data>1</data></VYSTRING></VYSTRING_LIST>",
         K_VYRES_OK, 1},
        {"a duplicate is refused, the walk goes on",
         "<VYSTRING_LIST identifier=\"h\"><VYSTRING identifier=\"a\"><data>1</data></VYSTRING>"
         "<VYSTRING identifier=\"a\"><data>2</data></VYSTRING>"
         "<VYSTRING identifier=\"b\"><data>3</data></VYSTRING></VYSTRING_LIST>",
         K_VYRES_DUPLICATE, 2},
        {"a string without identifier is refused",
         "<VYSTRING_LIST identifier=\"h\"><VYSTRING><data>1</data></VYSTRING>"
         "<VYSTRING identifier=\"b\"><data>3</data></VYSTRING></VYSTRING_LIST>",
         K_VYRES_NOTFOUND, 1},
        {"the handler needs its identifier",
         "<VYSTRING_LIST><VYSTRING identifier=\"b\"><data>3</data></VYSTRING></VYSTRING_LIST>", K_VYRES_NOTFOUND, 0},
    };
    for (const Case& c : cases) {
        CVyXMLDocument in;
        CVyXMLData* node = ParseAndFind(in, c.text, "VYSTRING_LIST");
        ASSERT_NE(node, nullptr) << c.what;
        CVyCStringHandler read;
        EXPECT_EQ(read.ReadFromXML(node), c.result) << c.what;
        EXPECT_EQ(read.GetResult(), c.result) << c.what;
        EXPECT_EQ(read.GetCount(), c.count) << c.what;
    }
}

TEST(CVyCStringHandlerXML, ReadingAddsToTheEntriesAlreadyHeld) {
    CVyCStringHandler handler;
    CVyCString* created = nullptr;
    handler.Create(created, "old");
    CVyXMLDocument in;
    CVyXMLData* node = ParseAndFind(
        in, "<VYSTRING_LIST identifier=\"h\"><VYSTRING identifier=\"new\"><data>x</data></VYSTRING></VYSTRING_LIST>",
        "VYSTRING_LIST");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(handler.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 2u);

    CVyXMLDocument other;
    CVyXMLData* foreign = ParseAndFind(other, "<LIST identifier=\"z\"></LIST>", "LIST");
    EXPECT_EQ(handler.ReadFromXML(foreign), K_VYRES_OK);
    EXPECT_EQ(handler.GetIdentifier(), "h");
    EXPECT_EQ(handler.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(handler.WriteToXML(&other, nullptr), K_VYRES_POINTER);
}

// An identifier read with blanks around it is found by the look-up, which trims, and keeps
// its text as read; entries that differ only in those blanks are one entry.
TEST(CVyCStringHandlerXML, IdentifierWithBlanksIsFoundUnderItsTrimmedText) {
    CVyXMLDocument in;
    CVyXMLData* node = ParseAndFind(in,
                                    "<VYSTRING_LIST identifier=\"h\">"
                                    "<VYSTRING identifier=\" x \"><data>d</data></VYSTRING>"
                                    "<VYSTRING identifier=\"x\"><data>e</data></VYSTRING>"
                                    "</VYSTRING_LIST>",
                                    "VYSTRING_LIST");
    ASSERT_NE(node, nullptr);
    CVyCStringHandler handler;
    EXPECT_EQ(handler.ReadFromXML(node), K_VYRES_DUPLICATE);
    ASSERT_EQ(handler.GetCount(), 1u);
    for (const char* identifier : {"x", " x ", "\tx"}) {
        CVyCString* found = reinterpret_cast<CVyCString*>(&handler);  // poisoned
        EXPECT_EQ(handler.Lookup(found, std::string(identifier)), K_VYRES_OK) << identifier;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetIdentifier(), " x ");
        EXPECT_EQ(found->GetData(), "d");
    }
    EXPECT_EQ(handler.IsEqual(handler), 1);
    const CVyCStringHandler copy(handler);
    EXPECT_EQ(copy.IsEqual(handler), 1);
    EXPECT_EQ(handler.IsEqual(copy), 1);

    CVyCString* created = reinterpret_cast<CVyCString*>(&handler);  // poisoned
    EXPECT_EQ(handler.Create(created, std::string("x")), K_VYRES_DUPLICATE);
    EXPECT_EQ(created, nullptr);
}

}  // namespace
