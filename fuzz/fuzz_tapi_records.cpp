// Fuzz target of the call and line records that arrive as XML text from other threads and
// processes: a VYTAPICALL call, a VYTAPICALLSMANAGER list of calls and a
// VYTAPILINEDATAMANAGER list of lines.
//
// Any text parses and is read without harm. A call or a calls manager that was read is
// written, read into a fresh record and written again: from that second text on, writing
// and reading are a fixed point. A line list (which nothing here writes) must hold at most
// 32 lines, none without identifier.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tsp/tapi_calls_manager.h"
#include "tsp/tapi_line_data.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

template <typename Record>
std::string Write(const Record& record) {
    CVyXMLDocument tree;
    CVyXMLData* root = tree.GetOrCreateRoot();
    record.WriteToXML(&tree, root);
    root->BuildText();
    return root->GetText();
}

// Reads the first node of the name in text into record: true when it read without error.
template <typename Record>
bool Read(Record& record, const std::string& text, const char* name) {
    CVyXMLDocument tree;
    if (tree.Parse(text) != K_VYRES_OK) return false;
    CVyXMLData* node = nullptr;
    if (tree.FindNodeByName(node, name, K_VYXML_NODE) != K_VYRES_OK || node == nullptr) return false;
    return record.ReadFromXML(node) == K_VYRES_OK;
}

template <typename Record>
void CheckFixedPoint(const std::string& input, const char* name) {
    Record first;
    if (!Read(first, input, name)) return;
    const std::string firstText = Write(first);
    Record second;
    if (!Read(second, firstText, name)) return;
    const std::string secondText = Write(second);
    Record third;
    if (!Read(third, secondText, name)) Fail("second text does not read back", firstText, secondText);
    const std::string thirdText = Write(third);
    if (thirdText != secondText) Fail("writing and reading are no fixed point", secondText, thirdText);
}

void CheckLineList(const std::string& input) {
    CVyTAPILineDataManager lines;
    lines.ReadFromText(input);
    if (lines.GetCount() > K_VYTAPILINEDATAMANAGER_MAX_LINES) Fail("more than 32 lines", input, "");
    CVyTAPILineDataManager::Position position = lines.GetFirstPosition();
    while (const CVyTAPILineData* line = lines.GetNextLine(position)) {
        if (line->identifier.empty()) Fail("a line without identifier", input, "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckFixedPoint<CVyTAPICall>(input, K_VYTAPICALL_ELEMENT);
    CheckFixedPoint<CVyTAPICallsManager>(input, K_VYTAPICALLSMANAGER_ELEMENT);
    CheckLineList(input);
    return 0;
}
