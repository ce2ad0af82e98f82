// Fuzz target of the GUI description reader: a whole description file, as the telephony
// service reads it from the data folder.
//
// Any text is read without harm. The objects read are written back (every object of every
// kind in its section), the written text is read into a second catalog and written again: the
// two texts must be the same, so that every value that was read survives writing and reading.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/objects/catalog.h"
#include "xml/document.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// Every object of the catalog written into one description; false when a write was refused
// (an identifier the writer cannot quote).
bool WriteCatalog(CVyUIObjectCatalog& catalog, std::string& text) {
    CVyXMLDocument document;
    CVyXMLData* description = nullptr;
    if (document.CreateNode(description, K_VYXML_NODE) != K_VYRES_OK) return false;
    description->SetName("gui");
    document.AppendChild(document.GetOrCreateRoot(), description);
    for (std::int32_t kind = K_VYUIOBJ_DIALOG; kind <= K_VYUIOBJ_BUTTONGROUPLINE; ++kind) {
        CVyUIObjectTypeHandler* handler = nullptr;
        if (catalog.GetTypeHandler(handler, kind) != K_VYRES_OK) continue;
        CVyXMLData* section = nullptr;
        document.CreateNode(section, K_VYXML_NODE);
        section->SetName("catalog_" + handler->GetElementName());
        document.AppendChild(description, section);
        for (const auto& entry : catalog.GetObjectMap()) {
            if (entry.second->GetKind() != kind) continue;
            CVyXMLData* element = nullptr;
            if (entry.second->WriteToXMLElement(document, element, section) != K_VYRES_OK) return false;
        }
    }
    CVyXMLData* root = document.GetRoot();
    if (root->BuildText() != K_VYRES_OK) return false;
    text = root->GetText();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CVyXMLDocument document;
    if (document.Parse(input) != K_VYRES_OK) return 0;
    CVyUIObjectCatalog first;
    first.RegisterObjectKinds();
    first.FillFromDocument(document);
    std::string written;
    if (!WriteCatalog(first, written)) return 0;

    CVyXMLDocument again;
    if (again.Parse(written) != K_VYRES_OK) Fail("the written description does not parse", input, written);
    CVyUIObjectCatalog second;
    second.RegisterObjectKinds();
    second.FillFromDocument(again);
    if (second.GetObjectMap().size() != first.GetObjectMap().size()) {
        Fail("the written description holds another number of objects", written, std::to_string(second.GetObjectMap().size()));
    }
    std::string rewritten;
    if (!WriteCatalog(second, rewritten)) Fail("the objects read back cannot be written", written, "");
    if (rewritten != written) Fail("the objects read back are written differently", written, rewritten);
    return 0;
}
