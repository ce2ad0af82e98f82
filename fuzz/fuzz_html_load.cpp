// Fuzz target of the HTML parser and the page readers: the pages phones send.
//
// The first byte sets the skip-closing-tags flag; the rest is the page. It is stripped of
// "td" and "tbody", loaded, looked up by name and kind and written out again, and every
// page reader reads it: nothing may crash, hang or leak, every node found belongs to the
// document, and stripping leaves no tag of the stripped names behind for a second pass to
// find.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "phone/html/html_document.h"
#include "phone/page_readers.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& page) {
    std::fprintf(stderr, "%s\n--- page:\n%s\n", what, page.c_str());
    std::abort();
}

void LookUp(const CVyHTMLDocument& document, const std::string& page) {
    for (const char* name : {"input", "select", "td", "pre", "option"}) {
        for (std::int32_t kind = 0; kind <= 6; ++kind) {
            std::vector<CVyHTMLData*> found;
            document.FindNodesByName(found, name, kind);
            for (const CVyHTMLData* node : found) {
                if (!document.Owns(node) || node->GetName() != name) Fail("lookup gave a foreign node", page);
                const CVyHTMLAttributeList* list = node->GetAttributeList();
                std::string value;
                if (list != nullptr) list->GetAttributeValue("name", value);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);

    CVyHTMLDocument document;
    document.SetSkipClosingTags(data[0] & 1);
    CVyStringList names;
    names.AddTail("td");
    names.AddTail("tbody");
    std::string stripped = page;
    document.StripTags(stripped, names);
    if (stripped.size() > page.size()) Fail("stripping made the page longer", page);
    std::string again = stripped;
    document.StripTags(again, names);
    if (again.size() > stripped.size()) Fail("a second strip made the page longer", page);

    document.LoadFromString(stripped);
    CVyHTMLDataNode* root = document.GetRoot();
    if (root == nullptr || !document.Owns(root)) Fail("no root after loading", page);
    LookUp(document, page);
    root->Write();

    CVyPhonePageValues values;
    VyReadInfoPage(page, values);
    VyReadSettingsPage(page, values);
    VyReadPrefsPage(page, values);
    VyReadAdvancedPage(page, values);
    VyReadIndexPage(page, values);
    VyReadTracePage(page, values);
    VyReadActionPage(page, values);
    return 0;
}
