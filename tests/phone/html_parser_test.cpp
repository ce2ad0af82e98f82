/*
 * Checks the HTML parser on whole pages and on its single steps: finding a tag, finding its
 * closing tag and removing tags by name. A page is loaded into a document, and the resulting tree
 * is turned into one short line that can be compared with a literal. Other tests look nodes up
 * through the document, which also works after a failed load. Limits on nesting depth and on the
 * work of one load are part of what is expected.
 */
#include "phone/html/html_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree below a node in a short form: name(kind)[children], texts as "'text'".
std::string Shape(const CVyHTMLData* node) {
    // Ends the recursion: a text has no children, and the quotes make its blanks visible.
    if (node->GetKind() == K_VYHTML_TEXT) return "'" + node->GetText() + "'";
    std::string shape = node->GetName() + "(" + std::to_string(node->GetKind()) + ")";
    if (node->GetKind() == K_VYHTML_ELEMENT) {
        const std::string& inner = static_cast<const CVyHTMLDataElement*>(node)->GetInnerText();
        if (!inner.empty()) shape += "{" + inner + "}";
    }
    if (node->GetKind() == K_VYHTML_COMMENT) shape += "{" + static_cast<const CVyHTMLDataComment*>(node)->GetComment() + "}";
    if (node->GetKind() == K_VYHTML_NODE) {
        shape += "[";
        const auto& children = static_cast<const CVyHTMLDataNode*>(node)->GetChildren();
        // Recurses once per child with one blank between them, so the order of children is part of
        // the comparison.
        for (std::size_t i = 0; i < children.size(); ++i) shape += (i > 0 ? " " : "") + Shape(children[i]);
        shape += "]";
    }
    return shape;
}

struct LoadCase {
    const char* why;
    std::string page;
    VyResult result;
    std::string shape;
};

// GoogleTest finds this by argument-dependent lookup and shows the short reason; without it a
// failure would print the bytes of the object.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.why; }

class HtmlLoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(HtmlLoadTable, BuildsTheTree) {
    CVyHTMLDocument document;
    // Only a page that starts with a closing tag asks for such tags to be passed over, which is
    // the last row; the others run with the setting at 0.
    document.SetSkipClosingTags(GetParam().page.find("</") == 0 ? 1 : 0);
    EXPECT_EQ(document.LoadFromString(GetParam().page), GetParam().result);
    EXPECT_EQ(Shape(document.GetRoot()), GetParam().shape);
}

// A tag holding only text becomes an element, kind 2, with inner text, while one holding further
// tags becomes a node, kind 1: in "<a><b>x</b></a>" b is 2 and a is 1. The name ends at a blank or
// ">", so "<hr/>" is named "hr/", matches no void tag and stays text. In "a<b" nothing was built
// before the "<", and the level stays one text with success. After "<p>a</p>" the bad "<" makes
// the load fail, and the p built so far remains.
INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlLoadTable,
    ::testing::Values(
        LoadCase{"nesting", "<a><b>x</b></a>", K_VYRES_OK, "(1)[a(1)[b(2){x}]]"},
        LoadCase{"unclosed tag stays text", "<p>Hello", K_VYRES_OK, "(1)['<p>Hello']"},
        LoadCase{"text around an element", "x<p>y</p>z", K_VYRES_OK, "(1)['x' p(2){y} 'z']"},
        LoadCase{"void and self-closing tags; <hr/> is no void tag", "<br><br /><hr/>x", K_VYRES_OK, "(1)[br(2) br(2) '<hr/>x']"},
        LoadCase{"closing tags ignore case, names keep it", "<A HREF=\"x\">y</a>", K_VYRES_OK, "(1)[A(2){y}]"},
        LoadCase{"both comment forms", "<!-- c --><-- d -->", K_VYRES_OK, "(1)[(6){ c } (6){ d }]"},
        LoadCase{"doctype is a closed element", "<!DOCTYPE html><p>a</p>", K_VYRES_OK, "(1)[!DOCTYPE(2) p(2){a}]"},
        LoadCase{"processing instruction", "<?xml version=\"1\"?>", K_VYRES_OK, "(1)[xml(4)]"},
        LoadCase{"text ending inside a closing tag does not hang", "<b>x</b", K_VYRES_OK, "(1)['<b>x</b']"},
        LoadCase{"a < in running text fails the level", "<p>a</p> if (a < b) <p>b</p>", K_VYRES_FAIL,
                 "(1)[p(2){a}]"},
        LoadCase{"first < already fails", "a<b", K_VYRES_OK, "(1)['a<b']"},
        LoadCase{"many stray closing tags are passed over in a loop",
                 [] {
                     // These are 100000 tags, 400000 bytes, so handling each by a nested call
                     // would risk exhausting the stack.
                     std::string page;
                     for (int i = 0; i < 100000; ++i) page += "</x>";
                     return page;
                 }(),
                 K_VYRES_OK, "(1)['" + [] {
                     // The expected text is the whole page again: closing tags that are passed
                     // over remain in the text.
                     std::string page;
                     for (int i = 0; i < 100000; ++i) page += "</x>";
                     return page;
                 }() + "']"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return "case" + std::to_string(info.index); });

TEST(HtmlParser, InputAttributesInOrderQuotedOrNot) {
    CVyHTMLDocument document;
    // Covers double quotes, single quotes, no quotes, a name without "=" and a "=" without a
    // value.
    document.LoadFromString(
        "<input type=\"hidden\" name=\"hidden_tag\" value=\"12\"><input size=10 checked>"
        "<td class=normalText>x</td><input type=hidden name='a b' value=>");
    std::vector<CVyHTMLData*> inputs;
    ASSERT_EQ(document.FindNodesByName(inputs, "input", K_VYHTML_ELEMENT), K_VYRES_OK);
    ASSERT_EQ(inputs.size(), 3u);
    const auto attributes = [](const CVyHTMLData* node) {
        std::string text;
        // The mark after each value shows its quoted flag, which keeps the two kinds of empty
        // value apart below.
        for (const CVyHTMLDataAttribute* a : node->GetAttributeList()->GetAttributes()) {
            text += a->GetName() + "=" + a->GetValue() + (a->GetQuoted() != 0 ? "(q) " : "(u) ");
        }
        return text;
    };
    EXPECT_EQ(attributes(inputs[0]), "type=hidden(q) name=hidden_tag(q) value=12(q) ");
    // An attribute without "=" counts as quoted and empty, whereas "value=" is unquoted and empty.
    EXPECT_EQ(attributes(inputs[1]), "size=10(u) checked=(q) ");
    // An unquoted value is kept as written, not read as a number.
    EXPECT_EQ(attributes(inputs[2]), "type=hidden(u) name=a b(q) value=(u) ");
    CVyHTMLData* cell = nullptr;
    ASSERT_EQ(document.FindNodeByName(cell, "td", K_VYHTML_ELEMENT), K_VYRES_OK);
    EXPECT_EQ(attributes(cell), "class=normalText(u) ");

    // The attribute's text is built by Write, so it has to come before GetText.
    cell->GetAttributeList()->GetAttributes()[0]->Write();
    EXPECT_EQ(cell->GetAttributeList()->GetAttributes()[0]->GetText(), "class=normalText");
}

TEST(HtmlParser, FailedLevelKeepsItsNodesFindable) {
    CVyHTMLDocument document;
    // The "<" before " y" breaks the level inside the div. The input named "b" was made before
    // that point and must still be found, along with the one in the form around it.
    EXPECT_EQ(document.LoadFromString("<form><input name=\"a\"><div><input name=\"b\"> x < y </div></form>"),
              K_VYRES_FAIL);
    std::vector<CVyHTMLData*> inputs;
    document.FindNodesByName(inputs, "input", K_VYHTML_ELEMENT);
    ASSERT_EQ(inputs.size(), 2u);
    std::string name;
    EXPECT_TRUE(inputs[1]->GetAttributeList()->GetAttributeValue("name", name));
    EXPECT_EQ(name, "b");
    EXPECT_NE(document.GetReport().find("[HTML] Err: Tag("), std::string::npos);
}

TEST(HtmlParser, FiftyNestedLevelsLoadFiftyOneFail) {
    // The two depths stand on either side of the limit, and the text in the innermost div adds no
    // level.
    for (int depth : {50, 51}) {
        std::string page;
        for (int i = 0; i < depth; ++i) page += "<div>";
        page += "text";
        for (int i = 0; i < depth; ++i) page += "</div>";
        CVyHTMLDocument document;
        EXPECT_EQ(document.LoadFromString(page), depth == 50 ? K_VYRES_OK : K_VYRES_FAIL) << depth;
    }
}

// Each unclosed tag searches the rest of its level for its end; the work of one load is
// bounded, and what was built before the budget ran out stays.
TEST(HtmlParser, WorkOfOneLoadIsBounded) {
    std::string page;
    // The page has 350000 bytes. Without a bound the 50000 unclosed tags would each look through
    // 175000 bytes on average, nearly nine thousand million in all.
    const int pairs = 50000;
    for (int i = 0; i < pairs; ++i) page += "<a><br>";
    CVyHTMLDocument document;
    EXPECT_EQ(document.LoadFromString(page), K_VYRES_FAIL);
    std::vector<CVyHTMLData*> breaks;
    document.FindNodesByName(breaks, "br", K_VYHTML_ELEMENT);
    // How many tags fit into the budget is left open; the load must only have built some of them
    // and not all.
    EXPECT_GT(breaks.size(), 0u);
    EXPECT_LT(breaks.size(), static_cast<std::size_t>(pairs));
}

TEST(HtmlParser, StripTagsRemovesOpeningAndClosingTagsOfTheNames) {
    CVyHTMLDocument document;
    document.SetSkipClosingTags(1);
    CVyStringList names;
    // The names are given in lower case and match tags written in capitals too.
    names.AddTail("td");
    std::string text = "<tr><td class=\"a\">1</td><TD>2</TD></tr>";
    EXPECT_EQ(document.StripTags(text, names), K_VYRES_OK);
    EXPECT_EQ(text, "<tr>12</tr>");

    names.AddTail("tbody");
    // The name must match in full: "td/" and "tdx" are other names, and a tag inside a comment is
    // left alone. The closing td and both tbody tags go.
    text = "<table><tbody><tr><td/>x<tdx>y</tdx></td></tr></tbody><!-- <td> --></table>";
    document.StripTags(text, names);
    EXPECT_EQ(text, "<table><tr><td/>x<tdx>y</tdx></tr><!-- <td> --></table>");
}

TEST(HtmlParser, FindTagReadsNamesEndsAndClosedFlags) {
    // The end is the index of ">", as in "<br/>", where it is 4. The name takes in "/" or "?" when
    // no blank comes before it, so "br/" is not known as void and its closed flag stays 0, while
    // "br" gets 1. A failed search may still have filled fields: "<?xml a=1>" lacks its "?" but
    // reports the name and the end.
    struct {
        std::string text;
        VyResult result;
        std::string name;
        std::int64_t end;
        std::string attributes;
        int closed;
    } cases[] = {
        {"<br/>", K_VYRES_OK, "br/", 4, "", 0},
        {"<br />", K_VYRES_OK, "br", 5, " ", 1},
        {"<input\tname=a>", K_VYRES_OK, "input", 13, "\tname=a", 1},
        {"<?xml a=1?>", K_VYRES_OK, "?xml", 10, " a=1", 1},
        {"<?xml a=1>", K_VYRES_FAIL, "?xml", 9, "", 1},
        {"<!-->", K_VYRES_OK, "!--", 4, "", 1},
        {"<!-- open", K_VYRES_FAIL, "!--", -1, "", 1},
        {"< b>", K_VYRES_FAIL, "", -1, "", 0},
        {"<>", K_VYRES_FAIL, "", -1, "", 0},
        {"<b", K_VYRES_FAIL, "", -1, "", 0},
        {"no tag", K_VYRES_FAIL, "", -1, "", 0},
    };
    for (const auto& c : cases) {
        // A new tag for each row, so that the empty name and the end of -1 cannot be left over
        // from the row before.
        CVyHTMLDocument document;
        CVyHTMLTag tag;
        EXPECT_EQ(document.FindTag(c.text, 0, tag), c.result) << c.text;
        EXPECT_EQ(tag.name, c.name) << c.text;
        EXPECT_EQ(tag.end, c.end) << c.text;
        EXPECT_EQ(tag.attributeText, c.attributes) << c.text;
        EXPECT_EQ(tag.closed, c.closed) << c.text;
    }
}

TEST(HtmlParser, ClosingTagSearchCountsNestedTagsOfTheName) {
    CVyHTMLDocument document;
    std::int64_t start = -1;
    std::int64_t end = -1;
    const std::string lower = "<div>a<div>b</div>c</div >d<divx></div>";
    // The search starts behind the first "<div>". The div at 6 raises the count, "</div>" at 12
    // only lowers it again, and "</div >" from 19 to 25 is the match, blank included.
    ASSERT_EQ(document.FindClosingTag("div", lower, 5, start, end), K_VYRES_OK);
    EXPECT_EQ(start, 19);
    EXPECT_EQ(end, 25);
    EXPECT_EQ(document.FindClosingTag("span", lower, 0, start, end), K_VYRES_FAIL);
}

}  // namespace
