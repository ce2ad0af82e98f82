#include <string>

#include <gtest/gtest.h>

#include "data/contact.h"
#include "data/dom_win32.h"
#include "dom_fixture_win32.h"

namespace {

using ContactDom = DomFixture;

// The "id" attribute of element, as text.
std::string IdOf(IXMLDOMNode* node) {
    CVyComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())))) return "?";
    CVyBstr name;
    name.FromText("id");
    CVyVariant id;
    if (FAILED(element->getAttribute(name.Get(), id.Out())) || id.Get().vt != VT_BSTR) return "?";
    std::string text;
    VyTextFromBstr(text, id.Get().bstrVal);
    return text;
}

TEST_F(ContactDom, WritesTheSharedElementAndAgesTheCountsOnce) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataContact contact;
    contact.SetIdNumber(12);
    contact.LastCall().SetNow();
    CVyCTIPhoneNumber* number = nullptr;
    ASSERT_EQ(contact.PhoneNumbers().CreateAndAdd(number, std::string("office")), K_VYRES_OK);
    number->SetDialCount(50);
    ASSERT_EQ(contact.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
    ASSERT_EQ(contact.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
    EXPECT_EQ(number->GetDialCount(), 40u);

    CVyComPtr<IXMLDOMNode> record;
    ASSERT_TRUE(SUCCEEDED(root->get_firstChild(record.Out())) && record);
    CVyBstr name;
    ASSERT_TRUE(SUCCEEDED(record->get_nodeName(name.Out())));
    std::string nameText;
    VyTextFromBstr(nameText, name.Get());
    EXPECT_EQ(nameText, "DATACONTACT");
    EXPECT_EQ(IdOf(record.Get()), "12");

    CVyDataContact back;
    back.SetLastName("kept");
    EXPECT_EQ(back.ReadFromDOM(record.Get()), K_VYRES_OK);
    EXPECT_EQ(back.GetLastName(), "kept");
    EXPECT_EQ(contact.WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
    EXPECT_EQ(back.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

}  // namespace
