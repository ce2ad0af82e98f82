#include <string>

#include <gtest/gtest.h>

#include "data/contact_group.h"
#include "data/dom_win32.h"
#include "dom_fixture_win32.h"

namespace {

using ContactGroupDom = DomFixture;

TEST_F(ContactGroupDom, WritesOnlyTheContactElementWithItsId) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataContactGroup group;
    group.SetIdNumber(56);
    group.SetName("not written in this form");
    ASSERT_EQ(group.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
    CVyComPtr<IXMLDOMNode> record;
    ASSERT_TRUE(SUCCEEDED(root->get_firstChild(record.Out())) && record);
    CVyBstr name;
    ASSERT_TRUE(SUCCEEDED(record->get_nodeName(name.Out())));
    std::string nameText;
    VyTextFromBstr(nameText, name.Get());
    EXPECT_EQ(nameText, "DATACONTACT");
    VARIANT_BOOL hasChildren = VARIANT_TRUE;
    ASSERT_TRUE(SUCCEEDED(record->hasChildNodes(&hasChildren)));
    EXPECT_EQ(hasChildren, VARIANT_FALSE);
    CVyDataContactGroup back;
    back.SetName("kept");
    EXPECT_EQ(back.ReadFromDOM(record.Get()), K_VYRES_OK);
    EXPECT_EQ(back.GetName(), "kept");
    EXPECT_EQ(group.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
}

}  // namespace
