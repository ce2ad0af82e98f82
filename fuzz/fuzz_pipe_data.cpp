// Fuzz target of the pipe record's text reader: the whole content of one pipe message, as
// another process sends it.
//
// Any text is read without harm. A record that was read is written, and the written text
// read into a fresh record must give back every field that travels between processes; from
// that written text on, writing and reading are a fixed point.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pipes/pipe_data.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The fields that travel in the text, as one comparable line per field.
std::string Fields(const CVyPIPEData& record) {
    return "pipename=" + record.GetPipeName() + "\nmodule=" + record.GetPipeClientModuleName() +
           "\nid=" + std::to_string(record.GetId()) + "\ntype=" + std::to_string(record.GetMessageType()) +
           "\ndatatype=" + std::to_string(record.GetMessageDataType()) +
           "\nattribute=" + std::to_string(record.GetMessageAttribute()) +
           "\nxmldataset=" + std::to_string(record.IsXMLDataSet()) + "\nxmldata=" + record.GetXMLData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CVyPIPEData first;
    if (first.ReadFromText(input) != K_VYRES_OK) return 0;
    std::string text;
    // A field the writer refuses (an attribute value it cannot quote) leaves nothing to compare.
    if (first.WriteToText(text) != K_VYRES_OK) return 0;

    CVyPIPEData second;
    if (second.ReadFromText(text) != K_VYRES_OK) Fail("written record does not read back", input, text);
    // Only a record that held xmldata writes it; one without reads back without it.
    if (!first.IsXMLDataSet()) first.SetXMLData("");
    if (!second.IsXMLDataSet()) second.SetXMLData("");
    if (Fields(second) != Fields(first)) Fail("record read back differs", Fields(first), Fields(second));

    std::string again;
    if (second.WriteToText(again) != K_VYRES_OK) Fail("record read back cannot be written", text, again);
    if (again != text) Fail("pipe text is not a fixed point", text, again);
    return 0;
}
