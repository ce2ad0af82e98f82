// The catalog: loading a description, the kinds' capacities and replacements, look-ups,
// localised texts and anchor chains.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/objects/catalog.h"
#include "ui/objects/field_objects.h"
#include "ui/objects/static_objects.h"
#include "xml/document.h"

namespace {

// One object element with the identifier and property children.
std::string Object(const char* element, const std::string& identifier, const std::string& properties) {
    // The parts are joined as they stand, with no escaping, so the identifier and the properties
    // must already be valid markup. That is what lets a test pass a character reference such as
    // &#252; through to the loader.
    return std::string("<") + element + " identifier=\"" + identifier + "\">" + properties + "</" + element + ">";
}

// The section element is the object's element name behind "catalog_": for UIOBJECTEDIT the objects
// land inside catalog_UIOBJECTEDIT. Objects of a different element name can be put in as well,
// since nothing here compares the two.
std::string Section(const char* element, const std::string& objects) {
    return std::string("<catalog_") + element + ">" + objects + "</catalog_" + element + ">";
}

// A description with the sections, and one button-group line so that the last kind is found.
std::string Description(const std::string& sections, bool withLastKind = true) {
    // Without this section a load ends with K_VYRES_NOTFOUND, as ResultsOfTheLoad shows, so tests
    // that expect K_VYRES_OK keep the default. Tests that bring their own button-group lines pass
    // false, which keeps "line" out of their counts.
    const std::string last =
        withLastKind ? Section("UIOBJECTBUTTONGROUPLINE", Object("UIOBJECTBUTTONGROUPLINE", "line", "<width>1</width>"))
                     : "";
    // The given sections sit one level deeper, inside group, while the last kind's section is a
    // direct child of gui. A load that succeeds has therefore found sections at two different
    // depths.
    return "<?xml version=\"1.0\"?><gui><group>" + sections + "</group>" + last + "</gui>";
}

// Writes the text to a file named after the running test and loads it.
VyResult LoadText(CVyUIObjectCatalog& catalog, const std::string& text) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name keeps the files of different tests apart when they run at the same time in
    // one directory. Loads within one test share the path, so they have to follow one another.
    const std::string path = std::string("catalog_") + test->name() + ".xml";
    {
        // The inner block closes the stream before the catalog opens the file; without it the text
        // could still sit in the stream's buffer. Binary mode keeps the bytes from being changed
        // on the way to disk.
        std::ofstream file(path, std::ios::binary);
        file << text;
    }
    const VyResult result = catalog.LoadCatalog(path);
    // The file goes away whatever the load returned, so a failing expectation in the calling test
    // leaves nothing behind for the next run.
    std::remove(path.c_str());
    return result;
}

CVyUIObject* Find(CVyUIObjectCatalog& catalog, std::int32_t kind, const std::string& identifier) {
    CVyUIObject* found = nullptr;
    // The return value decides, not the pointer. FindObject leaves its output alone for a kind
    // outside the table, so the pointer by itself would not tell a miss from a hit.
    return catalog.FindObject(found, kind, identifier) ? found : nullptr;
}

TEST(UICatalog, LoadsEveryKindsSection) {
    CVyUIObjectCatalog catalog;
    ASSERT_EQ(LoadText(catalog, Description(Section("UIOBJECTSTATIC", Object("UIOBJECTSTATIC", "s1", "<width>5</width>")) +
                                            Section("UIOBJECTSTRING", Object("UIOBJECTSTRING", "str", "<text>Hallo</text>")))),
              K_VYRES_OK);
    CVyUIObject* text = Find(catalog, K_VYUIOBJ_STATIC, "s1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetWidth(), 5);
    EXPECT_EQ(text->GetCatalog(), &catalog);
    EXPECT_NE(Find(catalog, K_VYUIOBJ_BUTTONGROUPLINE, "line"), nullptr);
    // Three objects: the static, the string and the button-group line that Description adds by
    // default.
    EXPECT_EQ(catalog.GetObjectMap().size(), 3u);
}

TEST(UICatalog, LaterObjectOfAnIdentifierReplacesTheEarlier) {
    CVyUIObjectCatalog catalog;
    LoadText(catalog, Description(Section("UIOBJECTEDIT", Object("UIOBJECTEDIT", "e", "<width>1</width>") +
                                                              Object("UIOBJECTEDIT", "e", "<width>2</width>"))));
    CVyUIObject* edit = Find(catalog, K_VYUIOBJ_EDIT, "e");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWidth(), 2);
    CVyUIObjectTypeHandler* handler = nullptr;
    ASSERT_EQ(catalog.GetTypeHandler(handler, K_VYUIOBJ_EDIT), K_VYRES_OK);
    // Both places that know the object must agree. The handler counts one edit, and the map holds
    // that edit plus the default button-group line, which makes two.
    EXPECT_EQ(handler->GetCount(), 1u);
    EXPECT_EQ(catalog.GetObjectMap().size(), 2u);  // the replaced object left the map too
}

TEST(UICatalog, CapacityDropsTheObjectBeyondItEvenAsAReplacement) {
    // The button-group line holds 16 objects.
    for (const char* seventeenth : {"line16", "line0"}) {
        SCOPED_TRACE(seventeenth);
        std::string objects;
        for (int i = 0; i < 16; ++i) {
            objects += Object("UIOBJECTBUTTONGROUPLINE", "line" + std::to_string(i), "<width>" + std::to_string(i) + "</width>");
        }
        objects += Object("UIOBJECTBUTTONGROUPLINE", seventeenth, "<width>99</width>");
        CVyXMLDocument document;
        // The document is parsed and filled in directly because LoadCatalog would hide the result:
        // after K_VYRES_FULL it goes on to the built-in description and returns K_VYRES_FILEOPEN.
        ASSERT_EQ(document.Parse(Description(Section("UIOBJECTBUTTONGROUPLINE", objects), false)), K_VYRES_OK);
        CVyUIObjectCatalog catalog;
        // FillFromDocument is called on a fresh catalog here, so the kinds are registered by hand
        // first. The tests that go through LoadCatalog need no such call.
        catalog.RegisterObjectKinds();
        EXPECT_EQ(catalog.FillFromDocument(document), K_VYRES_FULL);
        CVyUIObjectTypeHandler* handler = nullptr;
        catalog.GetTypeHandler(handler, K_VYUIOBJ_BUTTONGROUPLINE);
        EXPECT_EQ(handler->GetCount(), 16u);
        EXPECT_EQ(Find(catalog, K_VYUIOBJ_BUTTONGROUPLINE, "line0")->GetWidth(), 0);
    }
}

TEST(UICatalog, MisplacedAndEmptyObjectsAreNotLoaded) {
    CVyUIObjectCatalog catalog;
    LoadText(catalog,
             Description(Section("UIOBJECTEDIT", Object("UIOBJECTSTATIC", "inEdit", "<width>1</width>") +
                                                     "<UIOBJECTEDIT identifier=\"bare\"/>" +
                                                     Object("UIOBJECTEDIT", "noprops", "") + "<--comment-->")) +
                 Section("UIOBJECTTREECTRL", Object("UIOBJECTTREECTRL", "tree", "<width>1</width>")));
    EXPECT_EQ(Find(catalog, K_VYUIOBJ_STATIC, "inEdit"), nullptr);
    EXPECT_EQ(Find(catalog, K_VYUIOBJ_EDIT, "inEdit"), nullptr);
    EXPECT_EQ(Find(catalog, K_VYUIOBJ_EDIT, "bare"), nullptr);
    EXPECT_EQ(Find(catalog, K_VYUIOBJ_EDIT, "noprops"), nullptr);
    EXPECT_EQ(Find(catalog, K_VYUIOBJ_TREECTRL, "tree"), nullptr);  // its section is never read
    CVyUIObject* any = nullptr;
    EXPECT_FALSE(catalog.FindObjectByIdentifier(any, "tree"));
}

// The cases show which results end a load and which lead to a second try. K_VYRES_NOTFOUND comes
// back as it is, while a file that can't be opened, a parse error and a full handler all move on
// to the built-in description and end as K_VYRES_FILEOPEN. A caller can't tell from that code
// whether objects were loaded.
TEST(UICatalog, ResultsOfTheLoad) {
    CVyUIObjectCatalog catalog;
    // Without the last kind's section the load says "not found" and keeps what it read.
    EXPECT_EQ(LoadText(catalog, Description(Section("UIOBJECTSTRING", Object("UIOBJECTSTRING", "t", "<text>x</text>")),
                                            false)),
              K_VYRES_NOTFOUND);
    EXPECT_NE(Find(catalog, K_VYUIOBJ_STRING, "t"), nullptr);
    // A missing file: the built-in description is tried, and there is none.
    CVyUIObjectCatalog missing;
    EXPECT_EQ(missing.LoadCatalog("no_such_description.xml"), K_VYRES_FILEOPEN);
    EXPECT_TRUE(missing.GetObjectMap().empty());
    CVyUIObjectCatalog none;
    EXPECT_EQ(none.LoadCatalog(""), K_VYRES_FILEOPEN);
    // A file whose last object was dropped for the capacity makes the load try the built-in
    // description too; what the file gave stays.
    std::string lines;
    for (int i = 0; i < 17; ++i) lines += Object("UIOBJECTBUTTONGROUPLINE", "l" + std::to_string(i), "<width>1</width>");
    CVyUIObjectCatalog full;
    EXPECT_EQ(LoadText(full, Description(Section("UIOBJECTBUTTONGROUPLINE", lines), false)), K_VYRES_FILEOPEN);
    // Of the 17 lines l0 to l16 the first 16 fit and stay in the map, even though the load as a
    // whole reports a failure.
    EXPECT_EQ(full.GetObjectMap().size(), 16u);
    // The last object of the last kind decides: one without an identifier.
    CVyUIObjectCatalog bad;
    EXPECT_EQ(LoadText(bad, Description(Section("UIOBJECTBUTTONGROUPLINE",
                                                "<UIOBJECTBUTTONGROUPLINE><width>1</width></UIOBJECTBUTTONGROUPLINE>"),
                                        false)),
              K_VYRES_NOTFOUND);
    CVyUIObjectCatalog broken;
    EXPECT_EQ(LoadText(broken, "<gui><a>1</b></gui>"), K_VYRES_FILEOPEN);  // parse failed, then no resource
}

TEST(UICatalog, LoadingAgainWithoutEmptyingLeavesNoStaleObjects) {
    CVyUIObjectCatalog catalog;
    const std::string text = Description(Section("UIOBJECTSTATIC", Object("UIOBJECTSTATIC", "s", "<width>5</width>")));
    LoadText(catalog, text);
    LoadText(catalog, text);
    // The kinds registered again replaced their handlers with the objects in them.
    EXPECT_EQ(catalog.GetObjectMap().size(), 2u);
    // Each map entry is looked up again by its own kind and identifier and must lead to the very
    // same object. An entry left from the first load would differ from what the new handler finds.
    for (const auto& entry : catalog.GetObjectMap()) {
        CVyUIObject* found = Find(catalog, entry.second->GetKind(), entry.second->GetIdentifier());
        EXPECT_EQ(found, entry.second);
    }
}

TEST(UICatalog, LocalizedTexts) {
    CVyUIObjectCatalog catalog;
    LoadText(catalog, Description(Section("UIOBJECTSTRING", Object("UIOBJECTSTRING", "UIObjString_Call_In",
                                                                   "<text>is calling &#252;</text>"))));
    // The string is both default and result: the caller puts a fallback text in, and only a hit
    // overwrites it. After a miss, an empty identifier or a catalog with nothing loaded, the
    // fallback is still there to be shown.
    std::string text = "to call";
    EXPECT_TRUE(catalog.GetLocalizedText(text, "UIObjString_Call_In"));
    // The reference &#252; ends up as the single byte 0xFC, which is 252, and not as a two-byte
    // UTF-8 sequence.
    EXPECT_EQ(text, "is calling \xFC");
    text = "kept";
    EXPECT_FALSE(catalog.GetLocalizedText(text, "UIObjString_Missing"));
    EXPECT_FALSE(catalog.GetLocalizedText(text, ""));
    EXPECT_EQ(text, "kept");
    CVyUIObjectCatalog empty;
    EXPECT_FALSE(empty.GetLocalizedText(text, "UIObjString_Call_In"));
    EXPECT_EQ(text, "kept");
}

TEST(UICatalog, AbsolutePositionAlongTheAnchors) {
    CVyUIObjectCatalog catalog;
    // The blanks around the anchor are deliberate input: "a" still finds "b" through " b ", so
    // they must not count as part of the name. An empty anchor leaves the element out altogether.
    const auto at = [](const std::string& x, const std::string& anchor) {
        return "<positionx>" + x + "</positionx><positiony>1</positiony>" +
               (anchor.empty() ? "" : "<anchoridentifier> " + anchor + " </anchoridentifier>");
    };
    const std::string big = std::to_string(std::numeric_limits<std::int32_t>::max());
    LoadText(catalog, Description(Section("UIOBJECTSTATIC", Object("UIOBJECTSTATIC", "a", at("10", "b")) +
                                                                Object("UIOBJECTSTATIC", "b", at("5", "c")) +
                                                                Object("UIOBJECTSTATIC", "c", at("100", "")) +
                                                                Object("UIOBJECTSTATIC", "lost", at("7", "nowhere")) +
                                                                Object("UIOBJECTSTATIC", "p", at("1", "q")) +
                                                                Object("UIOBJECTSTATIC", "q", at("2", "p")) +
                                                                Object("UIOBJECTSTATIC", "far", at(big, "far")))));
    struct Case {
        const char* identifier;
        std::int32_t x;
        // For "a" the chain gives x = 10 + 5 + 100 = 115 and y = 1 + 1 + 1 = 3. "p" and "q"
        // alternate for ten positions, five of each, so x = 5 * 1 + 5 * 2 = 15 and y = 10. "far"
        // is its own anchor; its y still reaches 10, so clamping x doesn't cut the walk short.
        std::int32_t y;
    } const cases[] = {
        {"a", 115, 3},
        {"lost", 7, 1},  // an anchor that names nothing ends the chain
        {"p", 15, 10},   // anchored to each other: ten positions summed
        {"far", std::numeric_limits<std::int32_t>::max(), 10},  // clamped, not overflowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        CVyUIObject* object = Find(catalog, K_VYUIOBJ_STATIC, c.identifier);
        ASSERT_NE(object, nullptr);
        // No expected coordinate is -1, so a call that returned without writing its outputs would
        // show.
        std::int32_t x = -1;
        std::int32_t y = -1;
        EXPECT_EQ(catalog.GetAbsolutePosition(x, y, object), K_VYRES_OK);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    std::int32_t x = -1;
    std::int32_t y = -1;
    EXPECT_EQ(catalog.GetAbsolutePosition(x, y, nullptr), K_VYRES_POINTER);
    // The outputs are zeroed even when the object is refused, so a caller that ignores the result
    // gets the origin and not its old values.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(UICatalog, KindsOutsideTheTable) {
    CVyUIObjectCatalog catalog;
    catalog.RegisterObjectKinds();
    CVyUIObject* out = reinterpret_cast<CVyUIObject*>(&catalog);  // must stay untouched
    // The two misses differ. A kind outside the table leaves the output as it was and sets the
    // catalog's status, while a known kind with an unknown identifier sets the output to null.
    // Code that checks only the pointer would take the first case for a hit.
    EXPECT_FALSE(catalog.FindObject(out, 16, "x"));
    EXPECT_EQ(catalog.GetStatus(), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(out, reinterpret_cast<CVyUIObject*>(&catalog));
    EXPECT_FALSE(catalog.FindObject(out, K_VYUIOBJ_STATIC, "x"));
    EXPECT_EQ(out, nullptr);

    CVyUIObjectTypeHandler* handler = nullptr;
    ASSERT_EQ(catalog.GetTypeHandler(handler, K_VYUIOBJ_STATIC), K_VYRES_OK);
    std::unique_ptr<CVyUIObject> made;
    // Kind 0 stands for the handler's own kind, so the static handler makes a static. An unknown
    // kind such as 16 also empties the output, dropping the object made just before.
    EXPECT_EQ(handler->CreateObjectOfKind(made, 0), K_VYRES_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), K_VYUIOBJ_STATIC);
    EXPECT_EQ(handler->CreateObjectOfKind(made, 16), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(catalog.GetTypeHandler(handler, 16), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(handler, nullptr);
}

TEST(UICatalog, AddObjectRefusesWhatDoesNotBelong) {
    CVyUIObjectCatalog catalog;
    catalog.RegisterObjectKinds();
    CVyUIObjectTypeHandler* statics = nullptr;
    catalog.GetTypeHandler(statics, K_VYUIOBJ_STATIC);
    EXPECT_EQ(statics->AddObject(nullptr), K_VYRES_POINTER);
    // A handler takes only objects of its own kind, so an edit can't enter the static handler.
    // Neither refused call leaves a trace in the catalog's map.
    EXPECT_EQ(statics->AddObject(std::make_unique<CVyUIObjectEdit>()), K_VYRES_WRONGTYPE);
    EXPECT_TRUE(catalog.GetObjectMap().empty());
}

TEST(UICatalog, SequenceNumbersRiseAcrossCatalogsOnTwoThreads) {
    std::string objects;
    for (int i = 0; i < 200; ++i) objects += Object("UIOBJECTSTRING", "s" + std::to_string(i), "<text>x</text>");
    const std::string text = Description(Section("UIOBJECTSTRING", objects));
    CVyXMLDocument first;
    CVyXMLDocument second;
    ASSERT_EQ(first.Parse(text), K_VYRES_OK);
    ASSERT_EQ(second.Parse(text), K_VYRES_OK);
    // Each thread works on its own catalog and its own parsed document, so the source of the
    // sequence numbers is what the two fills have in common. LoadText would not do here, as both
    // threads would write the same file.
    CVyUIObjectCatalog one;
    CVyUIObjectCatalog two;
    one.RegisterObjectKinds();
    two.RegisterObjectKinds();
    std::thread a([&] { one.FillFromDocument(first); });
    std::thread b([&] { two.FillFromDocument(second); });
    a.join();
    b.join();
    std::set<std::uint32_t> numbers;
    for (const CVyUIObjectCatalog* catalog : {&one, &two}) {
        // Starting from 0 also requires the first number to be at least 1; 0 is the number an
        // object has after Reset.
        std::uint32_t previous = 0;
        // In each catalog the numbers rise in load order ...
        for (const auto& entry : catalog->GetObjectMap()) {
            EXPECT_GT(entry.first, previous);
            previous = entry.first;
            numbers.insert(entry.first);
        }
    }
    // ... and no number is given twice.
    EXPECT_EQ(numbers.size(), 402u);
}

}  // namespace
