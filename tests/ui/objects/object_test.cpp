// The base's common pattern: reading an object element, the child identifier set, cloning
// and copying between kinds.
#include <gtest/gtest.h>

#include <string>

#include "ui/objects/button_objects.h"
#include "ui/objects/catalog.h"
#include "ui/objects/field_objects.h"
#include "ui/objects/static_objects.h"
#include "xml/document.h"
#include "tests/ui/objects/object_samples.h"

namespace {

// The first element named name of a parsed text.
CVyXMLData* ElementOf(CVyXMLDocument& document, const std::string& text, const char* name) {
    if (document.Parse(text) != K_VYRES_OK) return nullptr;
    CVyXMLData* element = nullptr;
    document.FindNodeByName(element, name, K_VYXML_NODE);
    return element;
}

TEST(UIObject, LastStatusPropertyDecidesTheResult) {
    CVyXMLDocument document;
    const CVyXMLData* element = ElementOf(
        document, R"(<UIOBJECTSTATIC identifier="s"><width>x</width><height>10</height></UIOBJECTSTATIC>)",
        "UIOBJECTSTATIC");
    ASSERT_NE(element, nullptr);
    CVyUIObjectStatic object;
    EXPECT_EQ(object.ReadFromXMLElement(element), K_VYRES_OK);
    EXPECT_EQ(object.GetWidth(), 0);
    EXPECT_EQ(object.GetHeight(), 10);
    EXPECT_EQ(object.GetIdentifier(), "s");
}

TEST(UIObject, ElementWithoutIdentifierKeepsTheDefaults) {
    CVyXMLDocument document;
    const CVyXMLData* element = ElementOf(
        document, R"(<UIOBJECTSTATIC name="s"><width>7</width><text>t</text></UIOBJECTSTATIC>)", "UIOBJECTSTATIC");
    ASSERT_NE(element, nullptr);
    CVyUIObjectStatic object;
    const auto defaults = PropertyTexts(object);
    EXPECT_EQ(object.ReadFromXMLElement(element), K_VYRES_NOTFOUND);
    EXPECT_EQ(PropertyTexts(object), defaults);
    EXPECT_EQ(object.GetIdentifier(), "");
    EXPECT_EQ(object.ReadFromXMLElement(nullptr), K_VYRES_POINTER);
}

TEST(UIObject, UnknownNamesAndOtherNodesArePassed) {
    CVyXMLDocument document;
    const CVyXMLData* element = ElementOf(document,
                                          R"(<UIOBJECTSTATIC identifier="s"><nosuch>1</nosuch><--c-->)"
                                          R"(<group><width>9</width></group><width>3</width><width>4</width>)"
                                          R"(</UIOBJECTSTATIC>)",
                                          "UIOBJECTSTATIC");
    ASSERT_NE(element, nullptr);
    CVyUIObjectStatic object;
    EXPECT_EQ(object.ReadFromXMLElement(element), K_VYRES_OK);
    EXPECT_EQ(object.GetWidth(), 4);  // nested elements are no properties; the last value counts
}

TEST(UIObject, ChildIdentifierSet) {
    struct Case {
        std::string list;
        std::string set;
        std::size_t count;
    } const cases[] = {
        {"a, b,a", "a,b", 2},
        {"a,b,", "a,b,", 3},  // the trailing comma gives the empty identifier
        {"", "", 0},
        {",,", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        CVyUIObjectStatic object;
        object.ExpandChildIdentifierList(c.list);
        std::string text = "untouched";
        object.GetChildIdentifierListText(text);
        EXPECT_EQ(text, c.set);
        EXPECT_EQ(object.GetChildIdentifiers().size(), c.count);
    }
    std::string threeHundred;
    for (int i = 0; i < 300; ++i) threeHundred += (i > 0 ? "," : "") + std::to_string(i);
    CVyUIObjectStatic object;
    object.ExpandChildIdentifierList(threeHundred);
    ASSERT_EQ(object.GetChildIdentifiers().size(), 256u);
    EXPECT_EQ(object.GetChildIdentifiers().back(), "255");
}

TEST(UIObject, CloneKeepsKindSequenceAndCatalogNotTheIdentifier) {
    CVyUIObjectCatalog catalog;
    CVyUIObjectStatic source(&catalog, 0, "X");
    source.SetSequenceNumber(0x2A);
    source.SetPropertyText("text", "hello");
    const std::unique_ptr<CVyUIObject> copy = source.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), K_VYUIOBJ_STATIC);
    EXPECT_EQ(copy->GetIdentifier(), "");
    EXPECT_EQ(copy->GetSequenceNumber(), 0x2Au);
    EXPECT_EQ(copy->GetSequenceNumberText(), "2a");
    EXPECT_EQ(copy->GetCatalog(), &catalog);
    EXPECT_EQ(copy->GetText(), "hello");
}

TEST(UIObject, CopyToAnotherKindChangesNothing) {
    CVyUIObjectStatic source;
    FillObject(source, SampleSet::A);
    CVyUIObjectCheckBox target;
    FillObject(target, SampleSet::B);
    const auto before = PropertyTexts(target);
    EXPECT_FALSE(source.CopyTo(&target));
    EXPECT_FALSE(source.CopyTo(nullptr));
    EXPECT_EQ(PropertyTexts(target), before);
    CVyUIObjectStatic sameKind;
    EXPECT_TRUE(source.CopyTo(&sameKind));
    EXPECT_EQ(sameKind.GetText(), source.GetText());
}

}  // namespace
