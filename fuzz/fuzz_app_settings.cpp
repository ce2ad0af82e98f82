// Fuzz target of the provider's settings text and of the application record read from
// outside text.
//
// Any text is read without harm. The settings a record read are formatted, parsed into a
// fresh record and formatted again: from the second formatted text on, formatting and
// parsing are a fixed point (the first may still carry what the input held in a form the
// members keep only as read, such as an endpoint's unreadable port). An application record's application-specific markup that was
// read must always be writable again (it came out of a parsed tree), and its written text
// is a fixed point in the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/app_defaults.h"
#include "data/application.h"
#include "data/record_factory.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The settings read from text formatted again; false when they cannot be formatted.
bool Reformat(const std::string& text, std::string& formatted, VyResult& parsed) {
    CVyAPPsnomDefault record;
    parsed = record.ParseDefaults(text);
    return record.FormatDefaults(formatted) == K_VYRES_OK;
}

void CheckSettings(const std::string& input) {
    std::string first;
    VyResult parsed = K_VYRES_OK;
    if (!Reformat(input, first, parsed)) return;
    std::string second;
    std::string third;
    if (!Reformat(first, second, parsed)) Fail("settings read back cannot be formatted", input, first);
    if (parsed != K_VYRES_OK && parsed != K_VYRES_FAIL) Fail("formatted settings do not parse", input, first);
    if (!Reformat(second, third, parsed) || parsed != K_VYRES_OK) Fail("settings do not read back", second, third);
    if (third != second) Fail("settings text is not a fixed point", second, third);
}

// The record's text, or false when it cannot be written completely.
bool WriteApplication(CVyDataApplication& application, std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    if (application.WriteToXML(node, &tree, tree.GetOrCreateRoot()) != K_VYRES_OK) return false;
    CVyXMLDataNode* root = tree.GetRoot();
    if (root->BuildText() != K_VYRES_OK) return false;
    text = root->GetText();
    return true;
}

// The first application record of text read into a fresh record: false when there is none
// or it cannot be read.
bool ReadApplication(const std::string& text, CVyDataApplication& application) {
    CVyXMLDocument tree;
    if (tree.Parse(text) != K_VYRES_OK) return false;
    CVyXMLData* node = nullptr;
    if (tree.FindNodeByName(node, K_VYDATAAPPLICATION_ELEMENT, K_VYXML_NODE) != K_VYRES_OK || !node) return false;
    return application.ReadFromXML(node) == K_VYRES_OK;
}

// The identifier attribute is taken as it stands while the elements are entity-decoded, so
// the first written text may still change once (an entity in the attribute); from the
// second on it may not.
void CheckApplication(const std::string& input) {
    CVyDataApplication first;
    if (!ReadApplication(input, first)) return;
    if (!CVyDataApplication::IsWritableApplicationSpecific(first.GetApplicationSpecific())) {
        Fail("application-specific text read cannot be written", input, first.GetApplicationSpecific());
    }
    std::string text;
    if (!WriteApplication(first, text)) return;  // e.g. a module name that cannot be an attribute
    CVyDataApplication second;
    if (!ReadApplication(text, second)) Fail("written application cannot be read", input, text);
    std::string secondText;
    if (!WriteApplication(second, secondText)) return;
    CVyDataApplication third;
    if (!ReadApplication(secondText, third)) Fail("written application cannot be read", text, secondText);
    std::string thirdText;
    if (!WriteApplication(third, thirdText) || thirdText != secondText) {
        Fail("application text is not a fixed point", secondText, thirdText);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (VyRegisterDataRecords(), true);
    (void)registered;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckSettings(input);
    CheckApplication(input);
    return 0;
}
