// Fuzz target of the CAPI function record that a peer sends as the XML element
// "CAPIFuncData", and of its DataPool decoder.
//
// Any text parses and is read without harm. A record that was read is written, read into a
// fresh record and written again: from that second text on, writing and reading are a fixed
// point. The DataPool decoder also gets the bytes directly under a Type and FlagReturn
// chosen by the first byte; a pool it accepts is encoded, decoded afresh and encoded again
// to the same text, and a message it accepts carries its own length.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capi/capi_func_data.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The record's text; false when the tree refuses to write it (a text field holding a double
// quote, which no attribute can carry).
bool Write(const CVyCAPIFuncData& record, std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* root = tree.GetOrCreateRoot();
    if (record.WriteToXML(&tree, root) != K_VYRES_OK || root->BuildText() != K_VYRES_OK) return false;
    text = root->GetText();
    return true;
}

// The count of a pool as the decoder reads it: up to four hex digits.
std::size_t PoolCount(const std::string& pool) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < 4 && i < pool.size() && std::isxdigit(static_cast<unsigned char>(pool[i])); ++i)
        count = count * 16 + static_cast<std::size_t>(std::stoi(std::string(1, pool[i]), nullptr, 16));
    return count;
}

// Reads the record under the root of text: true when there was one to read.
bool Read(CVyCAPIFuncData& record, const std::string& text) {
    CVyXMLDocument tree;
    if (tree.Parse(text) != K_VYRES_OK || tree.GetRoot() == nullptr) return false;
    return record.ReadFromXML(tree.GetRoot()) != K_VYRES_NOTFOUND;
}

void CheckFixedPoint(const std::string& input) {
    CVyCAPIFuncData first;
    std::string firstText;
    if (!Read(first, input) || !Write(first, firstText)) return;
    CVyCAPIFuncData second;
    std::string secondText;
    if (!Read(second, firstText) || !Write(second, secondText))
        Fail("a written record does not read back", input, firstText);
    CVyCAPIFuncData third;
    std::string thirdText;
    if (!Read(third, secondText) || !Write(third, thirdText) || thirdText != secondText)
        Fail("writing and reading are no fixed point", secondText, thirdText);
}

void CheckPool(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const std::uint32_t type = data[0] % 13;
    const std::uint32_t flagReturn = (data[0] >> 7) & 1;
    const std::string pool(reinterpret_cast<const char*>(data + 1), size - 1);
    CVyCAPIFuncData record;
    record.SetType(type);
    record.SetFlagReturn(flagReturn);
    if (record.DecodeDataPool(pool) != K_VYRES_OK) return;
    const bool carriesMessage = (type == K_CAPIFUNC_PUT_MESSAGE && flagReturn == 0) ||
                                (type == K_CAPIFUNC_GET_MESSAGE && flagReturn == 1 && PoolCount(pool) != 0);
    const std::string encoded = record.EncodeDataPool();
    if (carriesMessage && (static_cast<std::size_t>(record.GetMessageLength()) * 2 != PoolCount(pool) ||
                           encoded.size() != pool.size()))
        Fail("an accepted message does not carry its own length", pool, encoded);
    CVyCAPIFuncData again;
    again.SetType(type);
    again.SetFlagReturn(flagReturn);
    if (again.DecodeDataPool(encoded) != K_VYRES_OK) Fail("an encoded pool does not decode", pool, encoded);
    if (again.EncodeDataPool() != encoded) Fail("the pool is no fixed point", encoded, again.EncodeDataPool());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckFixedPoint(std::string(reinterpret_cast<const char*>(data), size));
    CheckPool(data, size);
    return 0;
}
