// The parser: the dialect's edge cases, nesting, bounds, and write-parse round trips.
#include <gtest/gtest.h>

#include "tree_dump.h"
#include "xml/document.h"

namespace {

struct ParseCase {
    const char* input;
    const char* tree;     // DumpTree of the root
    VyResult result;
    const char* written;  // BuildText of the root; null: the input itself
    const char* error = nullptr;  // the error text: where and why the parse failed; null: none
};

// Each case is parsed, compared with the expected tree, written, and the written text is
// parsed and written again: it must come back unchanged. The parse without the tag index
// (every tag and end tag read by scanning) must give the same tree, result and error.
void CheckCase(const ParseCase& c) {
    SCOPED_TRACE(c.input);
    CVyXMLDocument doc;
    EXPECT_EQ(doc.Parse(c.input), c.result);
    EXPECT_EQ(doc.GetResult(), c.result);
    EXPECT_EQ(doc.GetErrorText(), c.error ? c.error : "");
    ASSERT_NE(doc.GetRoot(), nullptr);
    EXPECT_EQ(DumpTree(doc.GetRoot()), c.tree);
    const std::string written = WriteText(doc.GetRoot());
    EXPECT_EQ(written, c.written ? c.written : c.input);

    CVyXMLDocument scanned;
    scanned.SetTagIndexLimit(0);
    EXPECT_EQ(scanned.Parse(c.input), c.result);
    EXPECT_EQ(scanned.GetErrorText(), doc.GetErrorText());
    EXPECT_EQ(DumpTree(scanned.GetRoot()), DumpTree(doc.GetRoot()));
    EXPECT_EQ(scanned.GetNodes().size(), doc.GetNodes().size());

    CVyXMLDocument again;
    EXPECT_EQ(again.Parse(written), K_VYRES_OK);
    EXPECT_EQ(WriteText(again.GetRoot()), written);
}

TEST(ParserTest, DialectEdgeCases) {
    const ParseCase cases[] = {
        {"hello", "root(text \"hello\")", K_VYRES_OK, nullptr},
        {"", "root(text \"\")", K_VYRES_OK, nullptr},
        {"<a>x</a>", "root(elem a=\"x\")", K_VYRES_OK, nullptr},
        {"<a><b>y</b></a>", "root(node a(elem b=\"y\"))", K_VYRES_OK, nullptr},
        {"<a  />", "root(elem a=\"\")", K_VYRES_OK, "<a />"},
        {"<a></a>", "root(elem a=\"\")", K_VYRES_OK, "<a />"},
        {"<a\t/>", "root(elem a=\"\")", K_VYRES_OK, "<a />"},
        // "<a/>" is a start tag named "a/" without an end tag: no tag is accepted.
        {"<a/>", "root(text \"<a/>\")", K_VYRES_OK, nullptr},
        {"<a/>x</a/>", "root(elem a/=\"x\")", K_VYRES_OK, nullptr},
        {"<a k=\"v\" flag></a>", "root(elem a{k=\"v\"}=\"\")", K_VYRES_OK, "<a k=\"v\" />"},
        {"<a k='v'></a>", "root(elem a=\"\")", K_VYRES_OK, "<a />"},
        {"<a k=\"1\" j='2' l=\"3\"></a>", "root(elem a{k=\"1\"}=\"\")", K_VYRES_OK, "<a k=\"1\" />"},
        {"<a flag k=\"v\"></a>", "root(elem a=\"\")", K_VYRES_OK, "<a />"},
        {"<a k = \"v\"\n j=\"w\" >1</a>", "root(elem a{k=\"v\" j=\"w\"}=\"1\")", K_VYRES_OK,
         "<a k=\"v\" j=\"w\">1</a>"},
        {"<a k=\"v\"/>", "root(elem a{k=\"v\"}=\"\")", K_VYRES_OK, "<a k=\"v\" />"},
        {"<?xml version=\"1.0\"?><r />", "root(pi xml{version=\"1.0\"}, elem r=\"\")", K_VYRES_OK, nullptr},
        // An instruction must end in "?>", also without attributes.
        {"<?xml version=\"1.0\"><r />", "root(text \"<?xml version=\"1.0\"><r />\")", K_VYRES_OK, nullptr},
        {"<?xml?><r />", "root(pi xml, elem r=\"\")", K_VYRES_OK, nullptr},
        {"<?xml><r />", "root(text \"<?xml><r />\")", K_VYRES_OK, nullptr},
        {"<-- note -->", "root(comment \" note \")", K_VYRES_OK, nullptr},
        // The writer puts no blank after "<--", so a comment's text is all between the marks.
        {"<--x y-->", "root(comment \"x y\")", K_VYRES_OK, nullptr},
        {"<---->", "root(comment \"\")", K_VYRES_OK, nullptr},
        {"<-- a > b -->", "root(comment \" a > b \")", K_VYRES_OK, nullptr},
        {"<!-- note -->", "root(text \"<!-- note -->\")", K_VYRES_OK, nullptr},
        // Text between items is kept as it stands, whitespace included.
        {"<a>\n  <b>1</b>\n</a>\n", "root(node a(text \"\n  \", elem b=\"1\", text \"\n\"), text \"\n\")", K_VYRES_OK,
         nullptr},
        {"x<a>1</a>y", "root(text \"x\", elem a=\"1\", text \"y\")", K_VYRES_OK, nullptr},
        {"<a> </a>", "root(elem a=\" \")", K_VYRES_OK, nullptr},
        // Values are stored as they stand; entities are decoded only on request.
        {"<a>&lt;M&uuml;ller&gt; &amp;</a>", "root(elem a=\"&lt;M&uuml;ller&gt; &amp;\")", K_VYRES_OK, nullptr},
        // Elements of the same name nest.
        {"<a><a>1</a></a>", "root(node a(elem a=\"1\"))", K_VYRES_OK, nullptr},
        {"<a><a><a /></a><a>2</a></a>", "root(node a(node a(elem a=\"\"), elem a=\"2\"))", K_VYRES_OK, nullptr},
        {"<a></a ><a></a\n>", "root(elem a=\"\", elem a=\"\")", K_VYRES_OK, "<a /><a />"},
        // A ">" or an end tag inside a quoted value or a comment ends nothing.
        {"<a k=\"x>y\">1</a>", "root(elem a{k=\"x>y\"}=\"1\")", K_VYRES_OK, nullptr},
        {"<r><a b=\"</r>\">1</a></r>", "root(node r(elem a{b=\"</r>\"}=\"1\"))", K_VYRES_OK, nullptr},
        {"<r><--</r>--></r>", "root(node r(comment \"</r>\"))", K_VYRES_OK, nullptr},
        {"<r><ab>1</ab></r>", "root(node r(elem ab=\"1\"))", K_VYRES_OK, nullptr},
        // A quote in a name shifts the quotes after it, so a later name may hold a ">": the
        // writer refuses both rather than write a tag that ends early.
        {"<a p\"=\"1\" q>r=\"2\" \">x</a>", "root(elem a{p\"=\"1\" q>r=\"2\"}=\"x\")", K_VYRES_OK, "<a>x</a>"},
        // Odd names follow the end-tag rule exactly: a line break may end the name in an
        // end tag, and "</x>" opens an element named "/x" where no "x" is open.
        {"<a\nb>1</a\nb>", "root(elem a\nb=\"1\")", K_VYRES_OK, nullptr},
        {"<a><a\nb>1</a\nb></a>", "root()", K_VYRES_FAIL, "", "line 1, column 4: element has no end tag"},
        {"<r></x>1<//x></r>", "root(node r(elem /x=\"1\"))", K_VYRES_OK, nullptr},
        {"<r><a>1</a></b></r>", "root()", K_VYRES_FAIL, "", "line 1, column 12: end tag closes nothing"},
        {"<r>\n <a>1</a>\n  </b>\n</r>", "root()", K_VYRES_FAIL, "", "line 3, column 3: end tag closes nothing"},
        // An end tag ends at its first ">" outside double quotes, as every other tag does, so an
        // end tag read as one and the same text read as a tag of its own end alike.
        {"<b><a></a x=\"></b>\"></b>", "root(node b(elem a=\"\"))", K_VYRES_OK, "<b><a /></b>"},
        // A syntax error after the first tag keeps the items accepted before it.
        {"<a>1</a><b>", "root(elem a=\"1\")", K_VYRES_FAIL, "<a>1</a>", "line 1, column 9: element has no end tag"},
        {"<a>1</a>x<b>2</c>", "root(elem a=\"1\")", K_VYRES_FAIL, "<a>1</a>",
         "line 1, column 10: element has no end tag"},
        {"<x>0</x><a><b>1</a>", "root(elem x=\"0\")", K_VYRES_FAIL, "<x>0</x>",
         "line 1, column 12: element has no end tag"},
        {"<a>1 < 2</a>", "root()", K_VYRES_FAIL, "", "line 1, column 6: tag has no name"},
        {"<r><a k=\"x>1</a></r>", "root()", K_VYRES_FAIL, "", "line 1, column 4: no \">\" ends the tag"},
        {"<r><-- x</r>", "root()", K_VYRES_FAIL, "", "line 1, column 4: comment does not end in \"-->\""},
        {"<r><?pi x></r>", "root()", K_VYRES_FAIL, "", "line 1, column 4: instruction does not end in \"?>\""},
        {"<r>\r\n<a>\r\n</r>", "root()", K_VYRES_FAIL, "", "line 2, column 1: element has no end tag"},
    };
    for (const ParseCase& c : cases) CheckCase(c);
}

// The form a device handler writes: a record list inside a record of the same name.
TEST(ParserTest, NestedDataDeviceSurvives) {
    const char* text =
        "<DATADEVICE datatype=\"12\"><DATADEVICE identifier=\"d1\"><name>Telefon</name></DATADEVICE>"
        "<DATADEVICE identifier=\"d2\"><name>Fax</name></DATADEVICE></DATADEVICE>";
    CheckCase({text,
               "root(node DATADEVICE{datatype=\"12\"}(node DATADEVICE{identifier=\"d1\"}(elem name=\"Telefon\"), "
               "node DATADEVICE{identifier=\"d2\"}(elem name=\"Fax\")))",
               K_VYRES_OK, nullptr});
    CheckCase({"<DATADEVICE a=\"1\"><DATADEVICE a=\"2\"><x>1</x></DATADEVICE></DATADEVICE>",
               "root(node DATADEVICE{a=\"1\"}(node DATADEVICE{a=\"2\"}(elem x=\"1\")))", K_VYRES_OK, nullptr});
}

std::string Nested(int levels, const char* inner) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<d>";
    text += inner;
    for (int i = 0; i < levels; ++i) text += "</d>";
    return text;
}

TEST(ParserTest, DepthLimitRefusesTheTooDeepElementAndKeepsWhatCameBefore) {
    CVyXMLDocument deepest;
    EXPECT_EQ(deepest.Parse(Nested(K_VYXML_MAX_DEPTH, "x")), K_VYRES_OK);
    CVyXMLData* leaf = nullptr;
    EXPECT_EQ(deepest.FindNodeByName(leaf, "d", K_VYXML_ELEMENT), K_VYRES_OK);
    EXPECT_EQ(leaf->GetContent(), "x");

    CVyXMLDocument tooDeep;
    EXPECT_EQ(tooDeep.Parse("<first>1</first>" + Nested(K_VYXML_MAX_DEPTH + 1, "x")), K_VYRES_FAIL);
    EXPECT_EQ(DumpTree(tooDeep.GetRoot()), "root(elem first=\"1\")");
    EXPECT_EQ(tooDeep.GetErrorText(),
              "line 1, column " + std::to_string(16 + 3 * K_VYXML_MAX_DEPTH + 1) + ": element nested deeper than " +
                  std::to_string(K_VYXML_MAX_DEPTH) + " levels");

    // A good parse leaves no error text behind.
    EXPECT_EQ(tooDeep.Parse("<a>1</a>"), K_VYRES_OK);
    EXPECT_EQ(tooDeep.GetErrorText(), "");
}

// Far deeper than the limit must neither overflow the stack nor take long.
TEST(ParserTest, HostileNestingIsRefusedQuickly) {
    CVyXMLDocument doc;
    EXPECT_EQ(doc.Parse(Nested(200000, "x")), K_VYRES_FAIL);
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root()");
    EXPECT_EQ(doc.Parse(std::string(200000, '<')), K_VYRES_OK);  // no tag at all: plain text
    EXPECT_EQ(doc.Parse("<a>" + std::string(200000, '<') + "</a>"), K_VYRES_FAIL);
    EXPECT_EQ(doc.Parse("<a>" + std::string(100000, '<') + std::string(100000, '>') + "</a>"), K_VYRES_FAIL);
}

// An element the first walk cannot pair the usual way (a line break in a name, an end tag read
// as a start tag, an end tag that is one element's end and another's start) must not make the
// parse scan every level of what follows again: its work stays a small multiple of the text.
TEST(ParserTest, WorkStaysLinearPastUnusualElements) {
    const char* const unusual[] = {"", "<a\nb>1</a\nb>", "<r></x>1<//x></r>", "</x><x></x><//x>"};
    for (const char* element : unusual) {
        SCOPED_TRACE(element);
        std::string body;
        for (int i = 0; i < 40; ++i) body += Nested(K_VYXML_MAX_DEPTH - 10, "x");
        const std::string text = "<top><mid>" + std::string(element) + body + "</mid></top>";
        CVyXMLDocument doc;
        doc.Parse(text);
        EXPECT_LE(doc.GetParseWork(), 6 * text.size());
        // Without the index every level is scanned again.
        CVyXMLDocument scanned;
        scanned.SetTagIndexLimit(0);
        scanned.Parse(text);
        EXPECT_GT(scanned.GetParseWork(), 20 * text.size());
        EXPECT_EQ(DumpTree(scanned.GetRoot()), DumpTree(doc.GetRoot()));
    }
}

TEST(ParserTest, TooLargeTextIsRefusedBeforeAnythingIsCreated) {
    CVyXMLDocument doc;
    std::string text(K_VYXML_MAX_TEXT_BYTES + 1, ' ');
    text.replace(0, 8, "<a>1</a>");
    EXPECT_EQ(doc.Parse(text), K_VYRES_FAIL);
    EXPECT_TRUE(doc.GetNodes().empty());
    EXPECT_EQ(doc.GetRoot(), nullptr);
}

TEST(ParserTest, NodeBudgetStopsTheParseAndKeepsWhatWasAccepted) {
    CVyXMLDocument doc;
    doc.SetParseNodeLimit(4);  // container, a, its attribute, b
    EXPECT_EQ(doc.Parse("<a k=\"1\">1</a><b>2</b><c>3</c>"), K_VYRES_NOMEMORY);
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem a{k=\"1\"}=\"1\", elem b=\"2\")");
    EXPECT_EQ(doc.GetNodes().size(), 4u);
    EXPECT_EQ(doc.GetErrorText(), "line 1, column 23: more than 4 nodes");

    // The budget holds per parse.
    EXPECT_EQ(doc.Parse("<x>1</x>"), K_VYRES_OK);
    doc.SetParseNodeLimit(K_VYXML_MAX_PARSE_NODES);
    EXPECT_EQ(doc.Parse("<a>1</a><b>2</b><c>3</c>"), K_VYRES_OK);
}

// Parse adds to the document: earlier nodes stay listed, the new container becomes the root.
TEST(ParserTest, ParseDoesNotClearTheDocument) {
    CVyXMLDocument doc;
    ASSERT_EQ(doc.Parse("<a>1</a>"), K_VYRES_OK);
    CVyXMLDataNode* firstRoot = doc.GetRoot();
    ASSERT_EQ(doc.Parse("<b>2</b>"), K_VYRES_OK);
    EXPECT_TRUE(doc.IsListed(firstRoot));
    EXPECT_FALSE(firstRoot->IsRoot());
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem b=\"2\")");
    EXPECT_EQ(doc.GetNodes().size(), 4u);
    // Plain text goes under the existing root.
    ASSERT_EQ(doc.Parse("tail"), K_VYRES_OK);
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem b=\"2\", text \"tail\")");
}

TEST(ParserTest, NodesAreCreatedInDocumentOrder) {
    CVyXMLDocument doc;
    ASSERT_EQ(doc.Parse("<r k=\"v\"><a>1</a></r>"), K_VYRES_OK);
    std::string order;
    for (const CVyXMLData* node : doc.GetNodes()) order += std::to_string(node->GetKind());
    // top container, r's container, a, r's attribute (read after its content)
    EXPECT_EQ(order, "1123");
}

TEST(ParserTest, FindFirstOf) {
    const std::string text = "ab c=d";
    EXPECT_EQ(CVyXMLDocument::FindFirstOf(text, " =", 0), 2);
    EXPECT_EQ(CVyXMLDocument::FindFirstOf(text, " =", 3), 4);
    EXPECT_EQ(CVyXMLDocument::FindFirstOf(text, "x", 0), -1);
    EXPECT_EQ(CVyXMLDocument::FindFirstOf(text, "a", 10), -1);
}

}  // namespace
