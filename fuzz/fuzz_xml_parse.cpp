// Fuzz target of the XML parser: any text parses without harm, and from the first written
// text onward writing and parsing are a fixed point.
//
// Writing the first tree need not give the input back (the writer normalises "<a></a>" to
// "<a />", drops ignored attribute text and tags it could not read), and it may refuse an
// attribute whose name holds a double quote (left out, failure reported). But the text it
// writes must parse to a tree that writes exactly that text again, with no refusal; and when
// nothing was refused, that tree is the first tree itself.
//
// The parser takes tags and end tags from the index its first walk builds, and reads and scans
// for the rest itself; parsing without the index must give the same tree, result and error.
// Encoding and decoding must give back any text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "xml/document.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

std::string Write(CVyXMLData* node, VyResult& result) {
    result = node->BuildText();
    std::string text = node->GetText();
    node->ClearText();
    return text;
}

// Same kinds, names, contents and attributes, child by child. Empty text nodes are skipped:
// an empty document comes back as a root holding one empty text.
bool SameTree(const CVyXMLData* a, const CVyXMLData* b) {
    if (a->GetKind() != b->GetKind() || a->GetName() != b->GetName() || a->GetContent() != b->GetContent()) {
        return false;
    }
    if (a->GetKind() == K_VYXML_TEXT && a->GetText() != b->GetText()) return false;
    const CVyXMLDataList* attributesA = a->GetAttributeList();
    const CVyXMLDataList* attributesB = b->GetAttributeList();
    if (attributesA && attributesA->size() != attributesB->size()) return false;
    for (std::size_t i = 0; attributesA && i < attributesA->size(); ++i) {
        if (!SameTree((*attributesA)[i], (*attributesB)[i])) return false;
    }
    const CVyXMLDataList* childrenA = a->GetChildList();
    const CVyXMLDataList* childrenB = b->GetChildList();
    if (!childrenA) return true;
    std::size_t i = 0;
    std::size_t j = 0;
    auto skipEmpty = [](const CVyXMLDataList& list, std::size_t& k) {
        while (k < list.size() && list[k]->GetKind() == K_VYXML_TEXT && list[k]->GetText().empty()) ++k;
    };
    for (;;) {
        skipEmpty(*childrenA, i);
        skipEmpty(*childrenB, j);
        if (i == childrenA->size() || j == childrenB->size()) return i == childrenA->size() && j == childrenB->size();
        if (!SameTree((*childrenA)[i++], (*childrenB)[j++])) return false;
    }
}

void CheckEntities(const std::string& input) {
    std::string roundTrip = VyXMLEncodeEntities(input);
    if (VyXMLDecodeEntities(roundTrip) != input) Fail("decode(encode(text)) differs", input, roundTrip);
}

// Same tree, node for node, including empty texts.
bool IdenticalTree(const CVyXMLData* a, const CVyXMLData* b) {
    if (!a || !b) return a == b;
    if (a->GetKind() != b->GetKind() || a->GetName() != b->GetName() || a->GetContent() != b->GetContent() ||
        a->GetText() != b->GetText()) {
        return false;
    }
    for (auto lists : {std::make_pair(a->GetAttributeList(), b->GetAttributeList()),
                       std::make_pair(a->GetChildList(), b->GetChildList())}) {
        if (!lists.first) continue;
        if (lists.first->size() != lists.second->size()) return false;
        for (std::size_t i = 0; i < lists.first->size(); ++i) {
            if (!IdenticalTree((*lists.first)[i], (*lists.second)[i])) return false;
        }
    }
    return true;
}

void CheckIndexAgreesWithScanning(const std::string& input, CVyXMLDocument& indexed, VyResult indexedResult) {
    CVyXMLDocument scanned;
    scanned.SetTagIndexLimit(0);
    const VyResult scannedResult = scanned.Parse(input);
    if (scannedResult != indexedResult) Fail("the parse without the tag index gives another result", input, "");
    if (scanned.GetErrorText() != indexed.GetErrorText()) {
        Fail("the parse without the tag index gives another error", indexed.GetErrorText(), scanned.GetErrorText());
    }
    if (scanned.GetNodes().size() != indexed.GetNodes().size() ||
        !IdenticalTree(scanned.GetRoot(), indexed.GetRoot())) {
        Fail("the parse without the tag index gives another tree", input, "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckEntities(input);

    CVyXMLDocument first;
    const VyResult parsed = first.Parse(input);
    if (!first.GetRoot()) Fail("no root after parsing", input, "");
    CheckIndexAgreesWithScanning(input, first, parsed);
    VyResult firstResult = K_VYRES_OK;
    const std::string written = Write(first.GetRoot(), firstResult);

    CVyXMLDocument second;
    if (VyFailed(second.Parse(written))) Fail("the written text does not parse", input, written);
    VyResult secondResult = K_VYRES_OK;
    const std::string rewritten = Write(second.GetRoot(), secondResult);
    if (VyFailed(secondResult)) Fail("the re-parsed tree cannot be written", written, rewritten);
    if (rewritten != written) Fail("write-parse-write is not a fixed point", written, rewritten);
    if (VySucceeded(firstResult) && !SameTree(first.GetRoot(), second.GetRoot())) {
        Fail("the written text parses to another tree", input, written);
    }
    return 0;
}
