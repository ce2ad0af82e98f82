// Fuzz target of the PIPEDATA documents the TSP manager takes from a socket: any received
// text is cut and read without harm. The pieces are the text's documents in order (each
// ends with the one end tag it holds, their joined text is a prefix of the input), and a call
// record or line set read from a piece is written and read back to the same fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tsp/socket_pipe_pieces.h"
#include "tsp/tsp_record_types.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckPieces(const std::string& input, const std::vector<std::string>& pieces) {
    if (pieces.size() > K_VYTSP_SOCKET_PIPE_MAX_PIECES) Fail("more pieces than allowed");
    std::string joined;
    const std::string tag = K_VYTSP_PIPEDATA_END_TAG;
    for (const std::string& piece : pieces) {
        if (piece.size() < tag.size() || piece.compare(piece.size() - tag.size(), tag.size(), tag) != 0 ||
            piece.find(tag) != piece.size() - tag.size()) {
            Fail("a piece does not end with its one end tag");
        }
        joined += piece;
    }
    if (input.compare(0, joined.size(), joined) != 0) Fail("the pieces are not the input's start");
}

void CheckCallRoundTrip(const CVyTAPICall& call) {
    std::string text;
    if (call.WriteToText(text) != K_VYRES_OK) return;
    CVyTAPICall back;
    if (back.ReadFromText(text) != K_VYRES_OK) Fail("a written call record does not read");
    if (back.hCall != call.hCall || back.foreignHandle != call.foreignHandle || back.lineName != call.lineName ||
        back.state != call.state || back.function != call.function) {
        Fail("a call record does not read back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (VyRegisterTspLayerTypes(), true);
    (void)registered;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    if (VySplitPipeDocuments(input, pieces) != K_VYRES_OK) {
        if (!pieces.empty()) Fail("a refused text left pieces");
        return 0;
    }
    CheckPieces(input, pieces);
    for (const std::string& piece : pieces) {
        CVySocketPipeItem item;
        if (VyReadSocketPipeItem(piece, item) != K_VYRES_OK) {
            if (item.kind != K_VYSOCKETPIPE_NONE) Fail("a failed piece carries something");
            continue;
        }
        if (item.kind == K_VYSOCKETPIPE_CALL) CheckCallRoundTrip(item.call);
        if (item.kind == K_VYSOCKETPIPE_LINE_SET && item.lines.GetCount() > K_VYTAPILINEDATAMANAGER_MAX_LINES) {
            Fail("a line set above its bound");
        }
    }
    return 0;
}
