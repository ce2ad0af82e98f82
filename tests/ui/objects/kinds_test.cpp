// The object kinds: their written form read back, the DOM forms, and what CopyFrom and Reset
// do to each property, checked against the lists of the kinds' descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/objects/fake_dom.h"
#include "tests/ui/objects/object_samples.h"
#include "ui/objects/button_objects.h"
#include "ui/objects/catalog.h"
#include "ui/objects/dialog_object.h"
#include "ui/objects/field_objects.h"
#include "ui/objects/list_objects.h"
#include "ui/objects/static_objects.h"
#include "xml/document.h"

namespace {

// Tests that loop over this list use the result of VyCreateUIObject without a null check, so only
// kinds that can be created belong here.
const std::int32_t kAllKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::string KindName(std::int32_t kind) { return "kind " + std::to_string(kind); }

// Writes the object into a description file of its own section and loads the file into a
// catalog: the object found there by kind and identifier.
CVyUIObject* WriteAndLoad(CVyUIObject& object, CVyUIObjectCatalog& catalog, const std::string& file) {
    // The tree is built from the top down, description, section, then object, since each
    // AppendChild or write needs its parent in place. The returned object belongs to the catalog,
    // so the caller has to keep the catalog alive while using it.
    CVyXMLDocument document;
    CVyXMLData* description = nullptr;
    CVyXMLData* section = nullptr;
    if (document.CreateNode(description, K_VYXML_NODE) != K_VYRES_OK) return nullptr;
    description->SetName("guidescription");
    document.AppendChild(document.GetOrCreateRoot(), description);
    document.CreateNode(section, K_VYXML_NODE);
    // The loader finds objects through their section, so the name must be "catalog_" followed by
    // the kind's element name, for example catalog_UIOBJECTEDIT. An object in a section of another
    // name would be written but not found again.
    section->SetName(std::string("catalog_") + object.GetKindTable().elementName);
    document.AppendChild(description, section);
    CVyXMLData* element = nullptr;
    if (object.WriteToXMLElement(document, element, section) != K_VYRES_OK || element == nullptr) return nullptr;
    if (document.SaveToFile(file) != K_VYRES_OK) return nullptr;
    catalog.RemoveAllObjects();
    // The result is ignored on purpose. Apart from the last kind's own file, the description lacks
    // that kind's section, so the load reports K_VYRES_NOTFOUND and still keeps what it read. The
    // look-up below decides whether the object arrived.
    catalog.LoadCatalog(file);
    std::remove(file.c_str());
    CVyUIObject* loaded = nullptr;
    catalog.FindObject(loaded, object.GetKind(), object.GetIdentifier());
    return loaded;
}

TEST(UIObjectKinds, WrittenObjectsLoadBackWithEveryProperty) {
    for (std::int32_t kind : kAllKinds) {
        if (kind == K_VYUIOBJ_TREECTRL) continue;  // its section is never read
        SCOPED_TRACE(KindName(kind));
        const std::unique_ptr<CVyUIObject> object = VyCreateUIObject(kind);
        FillObject(*object, SampleSet::A);
        // The ampersand makes the identifier depend on escaping: it must be written as valid
        // markup and come back as the same character, or the look-up by identifier finds nothing.
        object->SetIdentifier("UIObj_" + std::to_string(kind) + "_&x");
        CVyUIObjectCatalog catalog;
        CVyUIObject* loaded = WriteAndLoad(*object, catalog, "kind_round_trip_" + std::to_string(kind) + ".xml");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetKind(), kind);
        EXPECT_EQ(loaded->GetStatus(), K_VYRES_OK);
        for (const VyUIProperty& row : object->GetKindTable().properties) {
            // Rows without the write flag are left out of the file, so the loaded object would
            // show its default there and not the sample value.
            if ((row.carriers & K_VYUI_OWN_WRITE) == 0) continue;
            std::string written;
            std::string read;
            object->GetPropertyText(row.name, written);
            loaded->GetPropertyText(row.name, read);
            EXPECT_EQ(read, written) << row.name;
        }
    }
}

TEST(UIObjectKinds, DomFormsCarryTheirSubsetAndLeaveTheRest) {
    for (std::int32_t kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        const std::unique_ptr<CVyUIObject> source = VyCreateUIObject(kind);
        // Source and reader get different samples, so the text of a property after the read tells
        // whether it came from the DOM or stayed the reader's own. With equal samples a property
        // that was never read would pass unnoticed.
        FillObject(*source, SampleSet::A);
        source->SetIdentifier("written");
        FakeDomDocument document;
        auto parent = std::make_shared<FakeDomData>();
        FakeDomNode parentNode(parent);
        ASSERT_EQ(source->WriteToDOMDocument(document, parentNode), K_VYRES_OK);
        ASSERT_EQ(parent->children.size(), 1u);
        const std::shared_ptr<FakeDomData> element = parent->children[0];
        EXPECT_EQ(element->name, source->GetKindTable().elementName);
        EXPECT_EQ(element->attributes["identifier"], "written");

        const std::unique_ptr<CVyUIObject> reader = VyCreateUIObject(kind);
        FillObject(*reader, SampleSet::B);
        reader->SetIdentifier("reader");
        // The reader's texts are taken before the read, because they are the expected values for
        // the properties that the DOM form doesn't carry.
        const auto own = PropertyTexts(*reader);
        FakeDomNode elementNode(element);
        EXPECT_EQ(reader->ReadFromDOMNode(elementNode), K_VYRES_OK);
        // The writer puts the identifier into an attribute, but reading a node leaves the reader's
        // identifier alone. Code that wants the written name has to take it from the attribute
        // itself.
        EXPECT_EQ(reader->GetIdentifier(), "reader");
        for (const VyUIProperty& row : source->GetKindTable().properties) {
            std::string expected;
            // The carrier flag decides both halves of the check. A carried property must have a
            // child element and the source's value; any other must have no child element and the
            // reader's earlier value. A wrong flag in a kind's table therefore fails here in
            // either direction.
            if ((row.carriers & K_VYUI_DOM_WRITE) != 0) {
                source->GetPropertyText(row.name, expected);
                EXPECT_NE(element->Child(row.name), nullptr) << row.name;
            } else {
                expected = own.at(row.name);
                EXPECT_EQ(element->Child(row.name), nullptr) << row.name;
            }
            std::string read;
            reader->GetPropertyText(row.name, read);
            EXPECT_EQ(read, expected) << row.name;
        }
    }
}

std::vector<std::string> ChildNames(const FakeDomData& element, std::size_t count) {
    std::vector<std::string> names;
    // The count is only an upper limit, so a large number such as 100 asks for the whole list and
    // an element with fewer children doesn't run past its end.
    for (std::size_t i = 0; i < count && i < element.children.size(); ++i) names.push_back(element.children[i]->name);
    return names;
}

TEST(UIObjectKinds, DomWriterOrder) {
    FakeDomDocument document;
    auto parent = std::make_shared<FakeDomData>();
    FakeDomNode parentNode(parent);
    CVyUIObjectStaticGroupBox box;
    ASSERT_EQ(box.WriteToDOMDocument(document, parentNode), K_VYRES_OK);
    // The colours come right after the position.
    EXPECT_EQ(ChildNames(*parent->children[0], 9),
              (std::vector<std::string>{"width", "height", "positionx", "positiony", "backgroundcolor", "textcolor",
                                        "transparentcolor", "pencolor", "roundedgex"}));
    CVyUIObjectEdit edit;
    ASSERT_EQ(edit.WriteToDOMDocument(document, parentNode), K_VYRES_OK);
    std::vector<std::string> names = ChildNames(*parent->children[1], 100);
    const auto editStyle = std::find(names.begin(), names.end(), "editstyle");
    const auto windowStyle = std::find(names.begin(), names.end(), "windowstyle");
    // The distances from the start are the positions in the written order. If editstyle were
    // absent, its distance would be the length of the list and the comparison would fail as well.
    EXPECT_LT(editStyle - names.begin(), windowStyle - names.begin());
    CVyUIObjectDialog dialog;
    ASSERT_EQ(dialog.WriteToDOMDocument(document, parentNode), K_VYRES_OK);
    // All three objects are written under the same parent, so the dialog is its third child, index
    // 2. Its diverseflags property is one that the DOM form leaves out.
    EXPECT_EQ(parent->children[2]->Child("diverseflags"), nullptr);
}

TEST(UIObjectKinds, DomWithoutInterfacesEndsWithEPointer) {
    CVyUIObjectStatic object;
    FakeDomDocument failing;
    failing.failCreate = true;
    auto parent = std::make_shared<FakeDomData>();
    FakeDomNode parentNode(parent);
    // The element can't be created, so the write ends before anything is appended. The object also
    // keeps the error as its status, which lets a caller ask for it later.
    EXPECT_EQ(object.WriteToDOMDocument(failing, parentNode), K_VYRES_E_POINTER);
    EXPECT_EQ(object.GetStatus(), K_VYRES_E_POINTER);
    EXPECT_TRUE(parent->children.empty());

    auto node = std::make_shared<FakeDomData>();
    node->failChildren = true;
    FakeDomNode noList(node);
    // This node answers every call except the one for its children, so the error comes from the
    // missing child list alone.
    EXPECT_EQ(object.ReadFromDOMNode(noList), K_VYRES_E_POINTER);
    auto broken = std::make_shared<FakeDomData>();
    auto child = std::make_shared<FakeDomData>();
    child->name = "width";
    child->failAll = true;
    broken->children.push_back(child);
    FakeDomNode brokenChild(broken);
    // Here the list itself is delivered, but its one child fails on each call. An error further
    // down must reach the caller as well and not be passed over as an unknown property.
    EXPECT_EQ(object.ReadFromDOMNode(brokenChild), K_VYRES_E_POINTER);
}

// What CopyFrom carries and what Reset sets back, per kind, as the kinds' descriptions list
// them. The four background image flags and the eleven values of the image-and-text group
// are written as groups.
const std::vector<std::string> kImageFlags = {"flagbackgroundwallpaper", "flagbackgroundimagehastransparent",
                                              "flagbackgroundimageispacked", "flagsizefollowbackgroundimage"};
// These names can't be shortened to a common prefix, as three of them are about the button's edges
// and its static look. The static, the group box and the check box reset the whole group, but of
// the three only the check box copies it.
const std::vector<std::string> kImageTextGroup = {"flagroundedgeleft", "flagroundedgeright", "flagbuttonasstatic",
                                                  "imagewidth",        "imageheight",        "imagepositionx",
                                                  "imagepositiony",    "flagborder",         "flagimageborder",
                                                  "imageroundedgex",   "imageroundedgey"};

std::set<std::string> Names(std::initializer_list<std::vector<std::string>> groups) {
    // The set merges the groups, so a name that appears both on its own and in a shared group does
    // no harm, and the order of the lists has no meaning.
    std::set<std::string> names;
    for (const auto& group : groups) names.insert(group.begin(), group.end());
    return names;
}

// Each flag turns its list from "these" into "all but these", which keeps the rules short for
// kinds that copy or reset nearly everything. Both default to false, so a row without flags lists
// exactly what changes. In a row the reset flag comes before the copy flag, although the copied
// list comes before the reset list.
struct KindRules {
    std::int32_t kind;
    std::set<std::string> copied;  // every other property keeps the target's value
    std::set<std::string> reset;   // every other property keeps its value
    bool resetAllBut = false;      // reset lists the properties Reset leaves
    bool copyAllBut = false;       // copied lists the properties CopyFrom leaves
};

std::vector<KindRules> Rules() {
    // An empty list has two opposite meanings. The edit has an empty reset list with resetAllBut
    // set, so Reset sets back every property; the property sheet has an empty list without it, so
    // Reset leaves every property. A kind without a row here is not covered by the two tests that
    // loop over the rules, so a new kind needs its own row.
    return {
        {K_VYUIOBJ_DIALOG,
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor",
                 "backgroundcolorrangestart", "style", "borderimageridorfile", "text", "windowstyle", "backgroundcolor",
                 "dialogstyle", "windowstyleex", "diverseflags"},
                kImageFlags}),
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor",
                 "backgroundcolorrangestart", "backgroundcolor", "borderimageridorfile", "windowstyle", "dialogstyle",
                 "diverseflags"},
                kImageFlags})},
        {K_VYUIOBJ_XPBUTTON, Names({{"backgroundcolor", "childidentifierlist"}}),
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor", "flagroundedgeleft",
                 "flagroundedgeright", "flagbuttonasstatic", "text", "text2", "flagroundedgetop",
                 "flagroundedgebottom", "textwidth", "textheight", "textpositionx", "textpositiony", "tooltiptext",
                 "tooltipwidth", "anchoridentifier"},
                kImageFlags}),
         false, true},
        {K_VYUIOBJ_IMAGEBUTTON, Names({{"backgroundcolor", "childidentifierlist"}}),
         Names({{"backgroundcolor", "childidentifierlist"}}), true, true},
        {K_VYUIOBJ_STATICGROUPBOX,
         Names({{"width", "height", "positionx", "positiony", "anchoridentifier", "text", "textmagnify", "textcolor",
                 "uiid", "roundedgex", "roundedgey", "pencolor"}}),
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor", "anchoridentifier",
                 "pencolor"},
                kImageFlags, kImageTextGroup})},
        {K_VYUIOBJ_STATIC,
         Names({{"width", "height", "positionx", "positiony", "roundedgex", "roundedgey", "backgroundimageridorfile",
                 "textcolor", "backgroundcolor", "backgroundcolorrangestart", "transparentcolor", "text",
                 "windowstyle", "style", "uiid", "textmagnify", "fontweight", "fontstyle", "fontescapement",
                 "textstyle", "anchoridentifier"},
                kImageFlags}),
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor",
                 "backgroundcolorrangestart", "textstyle", "anchoridentifier"},
                kImageFlags, kImageTextGroup})},
        {K_VYUIOBJ_EDIT,
         Names({{"width", "height", "positionx", "positiony", "backgroundcolor", "textcolor", "textbackgroundcolor",
                 "childidentifierlist", "anchoridentifier", "text", "textmagnify", "uiid", "windowstyle",
                 "windowstyleex", "fontweight", "fontstyle", "fontescapement", "textstyle", "flagrestricted",
                 "flagonlyia5chars", "tooltiptext", "tooltipwidth"}}),
         {}, true},
        {K_VYUIOBJ_CHECKBOX,
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor",
                 "backgroundcolorrangestart", "tooltiptext", "tooltipwidth", "anchoridentifier", "text",
                 "windowstyle", "uiid", "textmagnify", "fontweight", "fontstyle", "fontescapement", "textstyle"},
                kImageFlags, kImageTextGroup}),
         Names({{"roundedgex", "roundedgey", "backgroundimageridorfile", "transparentcolor",
                 "backgroundcolorrangestart", "tooltiptext", "tooltipwidth", "anchoridentifier"},
                kImageFlags, kImageTextGroup})},
        {K_VYUIOBJ_PROPERTYSHEET,
         Names({{"width", "height", "positionx", "positiony", "backgroundcolor", "textcolor", "textbackgroundcolor",
                 "uiid"}}),
         {}},
        {K_VYUIOBJ_COMBOBOXEX, {}, {}, false, true},
        {K_VYUIOBJ_STRING, {}, {}, false, true},
    };
}

bool Listed(const std::set<std::string>& names, const std::string& name, bool allBut) {
    // The flag inverts the membership. With allBut false a listed name gives true; with allBut
    // true the same name gives false and an unlisted one gives true. For the XP button's copy rule
    // that makes "backgroundcolor" false, so it is kept, and "text" true, so it is copied.
    return (names.count(name) != 0) != allBut;
}

TEST(UIObjectKinds, CopyFromCarriesWhatTheKindCopies) {
    for (const KindRules& rules : Rules()) {
        SCOPED_TRACE(KindName(rules.kind));
        const std::unique_ptr<CVyUIObject> source = VyCreateUIObject(rules.kind);
        FillObject(*source, SampleSet::A);
        source->SetIdentifier("source");
        // The sequence number is carried by the copy while the identifier is not. The value 77 has
        // to be set by hand, since these objects are never loaded into a catalog.
        source->SetSequenceNumber(77);
        const std::unique_ptr<CVyUIObject> target = VyCreateUIObject(rules.kind);
        FillObject(*target, SampleSet::B);
        target->SetIdentifier("target");
        // Both snapshots are taken before the copy. Afterwards the target's own values are gone,
        // and the check needs them to prove that the remaining properties were kept.
        const auto sourceTexts = PropertyTexts(*source);
        const auto targetTexts = PropertyTexts(*target);
        ASSERT_TRUE(source->CopyTo(target.get()));
        EXPECT_EQ(target->GetIdentifier(), "target");
        EXPECT_EQ(target->GetSequenceNumber(), 77u);
        // The check walks over all of the target's properties and not just the listed ones, so a
        // property that is copied without being in the rules fails too. A new property of a kind
        // has to be entered here according to what CopyFrom does with it.
        for (const auto& entry : PropertyTexts(*target)) {
            const bool copied = Listed(rules.copied, entry.first, rules.copyAllBut);
            EXPECT_EQ(entry.second, copied ? sourceTexts.at(entry.first) : targetTexts.at(entry.first))
                << entry.first << (copied ? " is copied" : " is kept");
        }
    }
}

TEST(UIObjectKinds, ResetSetsBackWhatTheKindResets) {
    for (const KindRules& rules : Rules()) {
        SCOPED_TRACE(KindName(rules.kind));
        const std::unique_ptr<CVyUIObject> fresh = VyCreateUIObject(rules.kind);
        // The defaults are read from an untouched object of the same kind and not spelled out, so
        // a changed default needs no change here. What the test proves is that Reset and the
        // constructor agree.
        const auto defaults = PropertyTexts(*fresh);
        const std::unique_ptr<CVyUIObject> object = VyCreateUIObject(rules.kind);
        FillObject(*object, SampleSet::A);
        const auto filled = PropertyTexts(*object);
        object->SetSequenceNumber(9);
        object->Reset();
        EXPECT_EQ(object->GetSequenceNumber(), 0u);
        // The number is also held or given as text, and both forms must go back to zero together.
        EXPECT_EQ(object->GetSequenceNumberText(), "0");
        for (const auto& entry : PropertyTexts(*object)) {
            const bool reset = Listed(rules.reset, entry.first, rules.resetAllBut);
            EXPECT_EQ(entry.second, reset ? defaults.at(entry.first) : filled.at(entry.first))
                << entry.first << (reset ? " is reset" : " is kept");
        }
    }
}

TEST(UIObjectKinds, ResourceIdsStatusAndIdentityInCopiesAndResets) {
    // The XP button copies the image text, not its resource id; the image button both.
    CVyUIObjectXPButton xpSource;
    xpSource.SetPropertyText("backgroundimageridorfile", "131");
    CVyUIObjectXPButton xpTarget;
    xpTarget.CopyFrom(xpSource);
    EXPECT_EQ(xpTarget.GetBackgroundImage().text, "131");
    // Only the text arrives: the copy shows "131" but its id is 0, although setting the same text
    // through SetPropertyText gives an id. Code that picks the image by id gets a different answer
    // from an XP button's copy than from an image button's, where the id is 131.
    EXPECT_EQ(xpTarget.GetBackgroundImage().id, 0u);
    CVyUIObjectImageButton imageSource;
    imageSource.SetPropertyText("backgroundimageridorfile", "131");
    CVyUIObjectImageButton imageTarget;
    imageTarget.CopyFrom(imageSource);
    EXPECT_EQ(imageTarget.GetBackgroundImage().id, 131u);

    // The edit carries its status into the copy; a static does not.
    CVyUIObjectEdit editSource;
    // "bad" is not a number, so the property fails and the edit's status becomes K_VYRES_FAIL. The
    // copy then starts out with a failure that it did not cause itself, which a later check of its
    // status has to allow for.
    editSource.SetPropertyText("width", "bad");
    CVyUIObjectEdit editTarget;
    editTarget.CopyFrom(editSource);
    EXPECT_EQ(editTarget.GetStatus(), K_VYRES_FAIL);
    CVyUIObjectStatic staticSource;
    staticSource.SetPropertyText("width", "bad");
    CVyUIObjectStatic staticTarget;
    staticTarget.CopyFrom(staticSource);
    EXPECT_EQ(staticTarget.GetStatus(), K_VYRES_OK);

    // The edit's Reset forgets identifier, catalog and status, and takes no child identifiers.
    CVyUIObjectCatalog catalog;
    CVyUIObjectEdit edit(&catalog, 5, "edit");
    edit.SetPropertyText("width", "bad");
    edit.Reset();
    EXPECT_EQ(edit.GetIdentifier(), "");
    EXPECT_EQ(edit.GetCatalog(), nullptr);
    EXPECT_EQ(edit.GetStatus(), K_VYRES_OK);
    // With its catalog forgotten, the edit ends up with an empty list of child identifiers when it
    // is asked to expand "a,b". The static below goes through the same Reset and keeps both
    // identifier and catalog.
    edit.ExpandChildIdentifierList("a,b");
    EXPECT_TRUE(edit.GetChildIdentifiers().empty());
    CVyUIObjectStatic other(&catalog, 5, "static");
    other.Reset();
    EXPECT_EQ(other.GetIdentifier(), "static");
    EXPECT_EQ(other.GetCatalog(), &catalog);
}

// ---- cases of single kinds.

TEST(UIObjectKinds, XPButtonTopAndBottomFlagsAreReadTrimmedAndExact) {
    // Two ways of reading a flag stand side by side. The top and bottom flags drop surrounding
    // blanks but want capitals, so " TRUE " is true and "true" is false. The left flag ignores
    // case but keeps blanks, so "true" is true and " TRUE" is false. Sharing one parser between
    // them would change how existing descriptions load.
    struct Case {
        const char* property;
        const char* text;
        const char* value;
    } const cases[] = {
        {"flagroundedgetop", " TRUE ", "TRUE"}, {"flagroundedgetop", "true", "FALSE"},
        {"flagroundedgebottom", "TRUE", "TRUE"}, {"flagroundedgeleft", "true", "TRUE"},
        {"flagroundedgeleft", " TRUE", "FALSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " \"" + c.text + "\"");
        CVyUIObjectXPButton button;
        button.SetPropertyText(c.property, c.text);
        std::string value;
        button.GetPropertyText(c.property, value);
        EXPECT_EQ(value, c.value);
    }
}

TEST(UIObjectKinds, TransparentColourIsNotClearedBeforeItIsRead) {
    CVyUIObjectStaticGroupBox box;
    EXPECT_EQ(box.SetPropertyText("pencolor", "zz"), K_VYRES_FAIL);
    // The pen colour doesn't survive a bad text: it starts as 0x00C8D0D4 and is 0 after "zz". The
    // transparent colour below keeps its 0x00FFFFFF in the same situation. Both calls report
    // K_VYRES_FAIL, so the result alone doesn't tell which value the object now holds.
    EXPECT_EQ(box.GetPenColor(), 0u);
    CVyUIObjectStaticGroupBox fresh;
    // Red is in the lowest byte: 0xD4 is 212, 0xD0 is 208 and 0xC8 is 200, the order of a Windows
    // COLORREF.
    EXPECT_EQ(fresh.GetPenColor(), 0x00C8D0D4u);  // red 212, green 208, blue 200
    EXPECT_EQ(fresh.SetPropertyText("transparentcolor", "zz"), K_VYRES_FAIL);
    EXPECT_EQ(fresh.GetTransparentColor(), 0x00FFFFFFu);
    EXPECT_EQ(fresh.GetStatus(), K_VYRES_FAIL);
    CVyUIObjectDialog dialog;
    EXPECT_EQ(dialog.SetPropertyText("backgroundcolorrangestart", "zz"), K_VYRES_FAIL);
    EXPECT_EQ(dialog.GetBackgroundColorRangeStart(), 0u);
}

TEST(UIObjectKinds, StaticDecodesOnlyItsTextAndImage) {
    CVyXMLDocument document;
    // The reference &#65; is the letter A, and it stands in every field so that each one shows
    // whether it is decoded. The parser hands the content over undecoded, as the fields that still
    // read "x&#65;y" prove, so decoding is up to the object's reader.
    ASSERT_EQ(document.Parse(R"(<UIOBJECTSTATIC identifier="s&#65;"><text>x&#65;y</text>)"
                             R"(<childidentifierlist>x&#65;y</childidentifierlist>)"
                             R"(<backgroundimageridorfile>a&#66;.bmp</backgroundimageridorfile>)"
                             R"(<anchoridentifier>x&#65;y</anchoridentifier></UIOBJECTSTATIC>)"),
              K_VYRES_OK);
    CVyXMLData* element = nullptr;
    ASSERT_EQ(document.FindNodeByName(element, "UIOBJECTSTATIC", K_VYXML_NODE), K_VYRES_OK);
    CVyUIObjectStatic object;
    ASSERT_EQ(object.ReadFromXMLElement(element), K_VYRES_OK);
    EXPECT_EQ(object.GetText(), "xAy");
    EXPECT_EQ(object.GetChildIdentifierList(), "x&#65;y");
    EXPECT_EQ(object.GetBackgroundImage().text, "aB.bmp");
    EXPECT_EQ(object.GetAnchorIdentifier(), "x&#65;y");
    // The identifier stays undecoded too, so a look-up has to use the text exactly as it is
    // written in the description.
    EXPECT_EQ(object.GetIdentifier(), "s&#65;");
    // The check box decodes every property but the anchor.
    ASSERT_EQ(document.Parse(R"(<UIOBJECTCHECKBOX identifier="c"><childidentifierlist>x&#65;y</childidentifierlist>)"
                             R"(<anchoridentifier>x&#65;y</anchoridentifier></UIOBJECTCHECKBOX>)"),
              K_VYRES_OK);
    // The element has to be looked up again, because the pointer still refers to a node of the
    // first parse and the document has since taken in another text.
    ASSERT_EQ(document.FindNodeByName(element, "UIOBJECTCHECKBOX", K_VYXML_NODE), K_VYRES_OK);
    CVyUIObjectCheckBox box;
    ASSERT_EQ(box.ReadFromXMLElement(element), K_VYRES_OK);
    EXPECT_EQ(box.GetChildIdentifierList(), "xAy");
    EXPECT_EQ(box.GetAnchorIdentifier(), "x&#65;y");
}

TEST(UIObjectKinds, StaticWriterReportsTheFirstFailure) {
    // A parent of another document: the element cannot be linked, the properties find no
    // parent. The first failure is reported, not the last.
    CVyXMLDocument other;
    CVyXMLData* foreignParent = other.GetOrCreateRoot();
    CVyXMLDocument document;
    CVyUIObjectStatic object;
    // The address is a marker that is only compared and must never be followed. It shows that a
    // failed write sets the output to null instead of leaving what the caller had in it.
    CVyXMLData* element = reinterpret_cast<CVyXMLData*>(1);
    EXPECT_EQ(object.WriteToXMLElement(document, element, foreignParent), K_VYRES_FAIL);
    EXPECT_EQ(element, nullptr);
    // A null parent is told apart from a foreign one: it gives K_VYRES_POINTER, while the parent
    // from the other document gives K_VYRES_FAIL.
    EXPECT_EQ(object.WriteToXMLElement(document, element, nullptr), K_VYRES_POINTER);
}

TEST(UIObjectKinds, EditStyleAndAFreshEditsWrittenForm) {
    CVyUIObjectEdit edit;
    EXPECT_EQ(edit.SetPropertyText("editstyle", "es_password, ES_READONLY"), K_VYRES_OK);
    // ES_PASSWORD is 0x0020 and ES_READONLY is 0x0800, together 0x820. Case and the blank after
    // the comma don't matter in the text that is read.
    EXPECT_EQ(edit.GetEditStyleValue(), 0x820u);
    // ES_LEFT has the value 0, so it is named although no bit stands for it, and the text that
    // comes back is longer than the one put in. An empty style gives an empty text and not
    // "ES_LEFT".
    EXPECT_EQ(edit.GetEditStyle().GetStyleText(), "ES_LEFT,ES_PASSWORD,ES_READONLY");
    edit.SetPropertyText("editstyle", "");
    EXPECT_EQ(edit.GetEditStyleValue(), 0u);
    EXPECT_EQ(edit.GetEditStyle().GetStyleText(), "");

    CVyUIObjectEdit fresh;
    CVyXMLDocument document;
    CVyXMLData* element = nullptr;
    ASSERT_EQ(fresh.WriteToXMLElement(document, element, document.GetOrCreateRoot()), K_VYRES_OK);
    // A new edit writes its defaults out in full: style and weight by name, and the magnification
    // with six decimals. Files already written hold these texts, so a change of format would show
    // here first.
    const std::map<std::string, std::string> expected = {
        {"windowstyle", "WS_CHILD"}, {"fontweight", "FW_NORMAL"}, {"tooltipwidth", "200"}, {"textmagnify", "1.000000"}};
    for (const auto& entry : expected) {
        CVyXMLData* child = nullptr;
        ASSERT_EQ(VyXMLFindByName(child, entry.first, *element->GetChildList()), K_VYRES_OK) << entry.first;
        EXPECT_EQ(child->GetContent(), entry.second) << entry.first;
    }
}

TEST(UIObjectKinds, DialogStyleAndImages) {
    CVyUIObjectDialog dialog;
    dialog.SetPropertyText("style", "VDS_GRADIENT_VERTICAL");
    EXPECT_EQ(dialog.GetStyle().GetStyleValue(), 0x01u);
    dialog.SetPropertyText("borderimageridorfile", " 207 ");
    EXPECT_EQ(dialog.GetBorderImage().text, "207");
    // The blanks are removed before the text is stored, and a text made of digits also gives the
    // resource id. Text and id are set together, so both are checked.
    EXPECT_EQ(dialog.GetBorderImage().id, 207u);
    dialog.SetPropertyText("backgroundcolorrangestart", "0000FF");
    EXPECT_EQ(dialog.GetBackgroundColorRangeStart(), 0x00FF0000u);
    std::string written;
    dialog.GetPropertyText("backgroundcolorrangestart", written);
    // The text "0000FF" is blue in red, green, blue order and is stored as 0x00FF0000 with blue in
    // the third byte. Writing it turns the order back but drops the leading zeros and uses small
    // letters, so the text changes while the colour stays the same.
    EXPECT_EQ(written, "ff");
}

TEST(UIObjectKinds, ComboBoxEntriesKeepTheirOrder) {
    CVyUIObjectComboBoxEx box;
    box.SetPropertyText("textentries", "A;Alpha,B;Beta");
    // Only the comma separates entries. The semicolon belongs to the entry and is left for whoever
    // uses it, so "A;Alpha" stays one string.
    EXPECT_EQ(box.GetTextEntries(), (std::vector<std::string>{"A;Alpha", "B;Beta"}));
    box.SetPropertyText("textentries", "X,,Y,");
    // Empty entries count, also the one after the last comma, so "X,,Y," gives four entries.
    // Dropping them would move the later entries to other positions, and the text written back
    // would no longer equal the text that was read.
    EXPECT_EQ(box.GetTextEntries(), (std::vector<std::string>{"X", "", "Y", ""}));
    std::string written;
    box.GetPropertyText("textentries", written);
    EXPECT_EQ(written, "X,,Y,");
    box.SetPropertyText("comboboxstyle", "CBS_DROPDOWNLIST");
    // CBS_DROPDOWNLIST has the value 3, which shares its bits with CBS_SIMPLE (1) and CBS_DROPDOWN
    // (2). The type of a combo box therefore has to be compared as a whole and not tested bit by
    // bit.
    EXPECT_EQ(box.GetComboBoxStyle().GetStyleValue(), 3u);
    CVyUIObjectComboBoxEx copy;
    EXPECT_TRUE(box.CopyTo(&copy));
    EXPECT_EQ(copy.GetTextEntries(), box.GetTextEntries());
}

}  // namespace
