/*
 * Checks the DOM form of the application record with a real MSXML document. The record is written
 * below a root element, and the serialized text is parsed again to look at the one element that
 * came out. The same record object then reads an unrelated element, so the values set before the
 * write show whether the read changed it.
 */
#include <string>

#include <gtest/gtest.h>

#include "data/application.h"
#include "data/dom_win32.h"
#include "dom_fixture_win32.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

using ApplicationDom = DomFixture;

// The DOM form carries only the element and its id number; read back with the own parser,
// as MSXML indents under wine.
TEST_F(ApplicationDom, WritesTheSharedElementAndReadsNothing) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    ASSERT_TRUE(root);
    CVyDataApplication application;
    application.SetIdNumber(12);
    application.SetName("not written in this form");
    application.SetApplicationSpecific("<a>1</a>");
    ASSERT_EQ(application.WriteToDOM(Document(), root.Get()), K_VYRES_OK);

    const std::string text = Xml();
    CVyXMLDocument tree;
    ASSERT_EQ(tree.Parse(text), K_VYRES_OK) << text;
    CVyXMLData* element = nullptr;
    ASSERT_EQ(tree.FindNodeByName(element, "DATAAPPLICATION", K_VYXML_ANY), K_VYRES_OK) << text;
    ASSERT_EQ(element->GetAttributeList()->size(), 1u) << text;
    // The id is written as decimal text.
    EXPECT_EQ(element->GetAttributeList()->front()->GetContent(), "12");
    const CVyXMLDataList* children = element->GetChildList();
    EXPECT_TRUE(!children || children->empty()) << text;

    ASSERT_TRUE(Load("<DATAAPPLICATION id=\"7\"><name>other</name></DATAAPPLICATION>"));
    CVyComPtr<IXMLDOMElement> read = DocumentElement();
    EXPECT_EQ(application.ReadFromDOM(read.Get()), K_VYRES_OK);
    // The element does hold a name child, so success here does not mean that a field was taken
    // over.
    EXPECT_EQ(application.GetName(), "not written in this form");
    EXPECT_EQ(application.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

}  // namespace
