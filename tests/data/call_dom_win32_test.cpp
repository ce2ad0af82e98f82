/*
 * Tests the DOM form of the call record and the DOM helper functions against MSXML. A call is
 * written below a root element and the serialized text is parsed again, which shows an element
 * with an id attribute and nothing else. Reading such an element walks its children without
 * storing them. The helpers are tested separately: text elements are appended and visited again,
 * and COM results are translated into the program's result codes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/dom_win32.h"
#include "dom_fixture_win32.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

using CallDom = DomFixture;
using DomHelpers = DomFixture;

// MSXML indents its xml text under wine: the written document is compared by reading it
// back with the own parser.
TEST_F(CallDom, WritesTheElementWithItsIdNumber) {
    struct Case {
        std::uint32_t idNumber;
        const char* idText;
    };
    // The id is written as unsigned decimal text: 0xFFFFFFFF must give 4294967295, not -1. Zero is
    // written as well and does not drop the attribute.
    for (const Case c : {Case{7, "7"}, Case{0, "0"}, Case{0xFFFFFFFFu, "4294967295"}}) {
        ASSERT_TRUE(Load("<ROOT />"));
        CVyComPtr<IXMLDOMElement> root = DocumentElement();
        ASSERT_TRUE(root);
        CVyDataCall call;
        call.SetIdNumber(c.idNumber);
        call.SetLastName("not written in this form");
        ASSERT_EQ(call.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
        EXPECT_EQ(call.GetResult(), K_VYRES_OK);

        const std::string text = Xml();
        CVyXMLDocument tree;
        ASSERT_EQ(tree.Parse(text), K_VYRES_OK) << text;
        CVyXMLData* element = nullptr;
        ASSERT_EQ(tree.FindNodeByName(element, "DATACALL", K_VYXML_ANY), K_VYRES_OK) << text;
        ASSERT_NE(element->GetAttributeList(), nullptr);
        ASSERT_EQ(element->GetAttributeList()->size(), 1u) << text;
        CVyXMLData* id = element->GetAttributeList()->front();
        EXPECT_EQ(id->GetName(), "id");
        EXPECT_EQ(id->GetContent(), c.idText);
        const CVyXMLDataList* children = element->GetChildList();
        EXPECT_TRUE(!children || children->empty()) << text;
        CVyXMLData* parent = nullptr;
        ASSERT_EQ(tree.FindNodeByName(parent, "ROOT", K_VYXML_ANY), K_VYRES_OK);
        ASSERT_NE(parent->GetChildList(), nullptr);
        int elements = 0;  // the indentation comes back as text children
        // Counting only nodes and elements leaves the indentation text out, so exactly one written
        // record is expected whatever the layout.
        for (const CVyXMLData* child : *parent->GetChildList()) {
            if (child->GetKind() == K_VYXML_NODE || child->GetKind() == K_VYXML_ELEMENT) ++elements;
        }
        EXPECT_EQ(elements, 1) << text;
    }
}

TEST_F(CallDom, NullDocumentOrParentIsRefused) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataCall call;
    EXPECT_EQ(call.WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
    EXPECT_EQ(call.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
    // A refused call also stores its code in the record, so GetResult() does not keep the result
    // of an earlier success.
    EXPECT_EQ(call.GetResult(), K_VYRES_POINTER);
    EXPECT_EQ(call.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

TEST_F(CallDom, SharedReaderWalksTheChildrenAndStoresNothing) {
    ASSERT_TRUE(Load("<DATACALL id=\"7\"><lastname>M&#252;ller</lastname><comment>x_y</comment></DATACALL>"));
    CVyComPtr<IXMLDOMElement> element = DocumentElement();
    ASSERT_TRUE(element);
    CVyDataCall call;
    call.SetLastName("kept");
    // A new call already has an identifier made from its start time, so the value is remembered
    // here instead of being compared with an empty string.
    const std::string identifier = call.GetIdentifier();
    EXPECT_EQ(call.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(call.GetLastName(), "kept");
    EXPECT_EQ(call.GetComment(), "");
    EXPECT_EQ(call.GetIdentifier(), identifier);
    EXPECT_EQ(call.GetIdNumber(), 0u);
}

TEST_F(DomHelpers, TextElementsRoundTripInWindows1252) {
    ASSERT_TRUE(Load("<R />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    // The literal is split after the sharp s because a hex escape takes in every hex digit that
    // follows, and the letter e is one.
    const std::string texts[] = {"Gr\xFC\xDF" "e \xA7 <&> [1]", "", "plain"};
    for (const std::string& text : texts) {
        ASSERT_EQ(VyDOMAppendTextElement(Document(), root.Get(), "field", text), K_VYRES_OK);
    }
    std::vector<std::string> seen;
    ASSERT_EQ(VyDOMForEachChild(root.Get(), [&](const std::string& name, std::string& text) {
                  seen.push_back(name + "=" + text);
              }),
              K_VYRES_OK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::string("field=Gr\xFC\xDF" "e \xA7 <&> [1]"));
    // An empty text still produces an element that is visited. The XML form of a call differs here
    // and leaves empty texts out.
    EXPECT_EQ(seen[1], "field=");
    EXPECT_EQ(seen[2], "field=plain");

    EXPECT_EQ(VyDOMForEachChild(nullptr, nullptr), K_VYRES_POINTER);
    // Without a document or without a parent the helper refuses with the pointer code.
    EXPECT_EQ(VyDOMAppendTextElement(nullptr, root.Get(), "x", "y"), K_VYRES_POINTER);
    EXPECT_EQ(VyDOMAppendTextElement(Document(), nullptr, "x", "y"), K_VYRES_POINTER);
}

TEST(DomResults, ComFailuresBecomeResultCodes) {
    struct Case {
        HRESULT hr;
        VyResult result;
    };
    // S_FALSE is a COM success code and maps to OK. E_INVALIDARG shares the pointer result with
    // E_POINTER, and E_NOTIMPL falls under the general failure, so the original HRESULT cannot be
    // recovered from the result.
    for (const Case c : {Case{S_OK, K_VYRES_OK}, Case{S_FALSE, K_VYRES_OK}, Case{E_OUTOFMEMORY, K_VYRES_NOMEMORY},
                         Case{E_POINTER, K_VYRES_POINTER}, Case{E_INVALIDARG, K_VYRES_POINTER},
                         Case{E_FAIL, K_VYRES_FAIL}, Case{E_NOTIMPL, K_VYRES_FAIL}}) {
        EXPECT_EQ(VyResultFromHResult(c.hr), c.result) << std::hex << c.hr;
    }
}

}  // namespace
