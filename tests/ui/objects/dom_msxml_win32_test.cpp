// The DOM forms on a real MSXML document.
#include "ui/objects/dom_msxml_win32.h"

#include <gtest/gtest.h>

#include "data/dom_win32.h"
#include "tests/ui/objects/object_samples.h"
#include "ui/objects/field_objects.h"

namespace {

TEST(UIObjectMsxml, EditWrittenAndReadBackThroughMsxml) {
    // The apartment is declared before the COM pointers so that it is destroyed after them: the
    // pointers must release their interfaces while COM is still initialised on this thread.
    CVyComApartment apartment(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(apartment.IsEntered());
    CVyComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(::CoCreateInstance(K_VYCLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                 reinterpret_cast<void**>(document.Out())),
              S_OK);
    CVyComPtr<IXMLDOMElement> root;
    ASSERT_EQ(VyDOMCreateElement(root, document.Get(), "gui"), K_VYRES_OK);
    // The element becomes the document's root before the edit is written, so the edit's element is
    // added to a tree that already belongs to the document.
    ASSERT_EQ(VyDOMAppendChild(document.Get(), root.Get()), K_VYRES_OK);

    CVyUIObjectEdit source;
    FillObject(source, SampleSet::A);
    source.SetIdentifier("UIObjEdit_Host");
    CVyUIDomDocumentMsxml domDocument(document.Get());
    CVyUIDomNodeMsxml rootNode(root.Get());
    ASSERT_EQ(source.WriteToDOMDocument(domDocument, rootNode), K_VYRES_OK);

    std::vector<std::unique_ptr<IVyUIDomNode>> objects;
    ASSERT_EQ(rootNode.GetChildren(objects), K_VYRES_OK);
    ASSERT_EQ(objects.size(), 1u);
    std::string name;
    ASSERT_EQ(objects[0]->GetName(name), K_VYRES_OK);
    EXPECT_EQ(name, "UIOBJECTEDIT");

    CVyUIObjectEdit reader;
    ASSERT_EQ(reader.ReadFromDOMNode(*objects[0]), K_VYRES_OK);
    for (const VyUIProperty& row : source.GetKindTable().properties) {
        // Only properties the DOM writer carries are compared. The others never reach the
        // document, so the reader keeps its own values for them and a difference there would mean
        // nothing.
        if ((row.carriers & K_VYUI_DOM_WRITE) == 0) continue;
        std::string written;
        std::string read;
        source.GetPropertyText(row.name, written);
        reader.GetPropertyText(row.name, read);
        EXPECT_EQ(read, written) << row.name;
    }
    // A null node yields no interface.
    CVyUIDomNodeMsxml none(nullptr);
    EXPECT_EQ(reader.ReadFromDOMNode(none), K_VYRES_E_POINTER);
}

}  // namespace
