// Fuzz target of the HTTP message reader: the replies and callback requests phones send.
//
// The first byte chooses the reader's size limit and the cuts; the rest is the message. It
// is fed in one piece, byte by byte and in pieces of pseudo-random sizes: every way gives
// the same outcome (complete flag, drop code, start line, fields, body), and feeding it
// again after a reset gives it once more. A complete message's body is never larger than
// the limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "phone/html/http_header.h"

namespace {

const char* const kNames[] = {"content-length", "transfer-encoding", "content-type", "host", "server", "x-custom"};

std::string Outcome(CVyHTMLGetHeaderAndBody& reader) {
    const CVyHTMLHeader& header = reader.GetHeader();
    std::string text = "complete=" + std::to_string(reader.IsComplete()) +
                       " drop=" + std::to_string(reader.GetDropCode()) +
                       " framing=" + std::to_string(reader.GetFraming()) +
                       " expected=" + std::to_string(reader.GetExpectedLength()) +
                       " readable=" + std::to_string(reader.IsBodyReadable()) + " method=" + header.GetMethod() +
                       " uri=" + header.GetURI() + " raw=" + header.GetRawTarget() + " version=" +
                       header.GetVersion() + " status=" + std::to_string(header.GetStatusCode()) +
                       " reason=" + header.GetReason() + " lines=" + std::to_string(header.GetLines().GetCount()) +
                       " total=" + std::to_string(header.GetTotalLength());
    for (const char* name : kNames) {
        std::string value = "<none>";
        header.GetValue(name, value);
        text += std::string(" ") + name + "=" + value;
    }
    // The body is only settled once the header is.
    if (reader.GetFraming() != K_VYHTTP_FRAMING_NONE) text += " body=" + reader.GetBody();
    return text;
}

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

std::string FeedPieces(CVyHTMLGetHeaderAndBody& reader, const std::string& message, std::uint32_t seed,
                       std::size_t maxPiece) {
    std::size_t pos = 0;
    while (pos < message.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = 1 + (seed >> 16) % maxPiece;
        reader.AddData(message.substr(pos, size));
        pos += size;
    }
    return Outcome(reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t limit = (control & 1) != 0 ? 200 : K_VYHTTP_MAX_REPLY_BYTES;

    CVyHTMLGetHeaderAndBody reader(limit);
    reader.AddData(message);
    const std::string whole = Outcome(reader);
    if (reader.IsComplete() != 0 && reader.GetBody().size() > limit) Fail("body above the limit", whole, "");

    reader.Reset();
    for (char c : message) reader.AddData(std::string(1, c));
    const std::string bytes = Outcome(reader);
    if (bytes != whole) Fail("byte by byte differs from one piece", whole, bytes);

    for (std::size_t maxPiece : {std::size_t{3}, std::size_t{17}, std::size_t{200}}) {
        reader.Reset();
        const std::string pieces = FeedPieces(reader, message, control * 2654435761u, maxPiece);
        if (pieces != whole) Fail("pieces differ from one piece", whole, pieces);
    }

    // The end of the connection settles a page without length and changes nothing else.
    const int wasComplete = reader.IsComplete();
    const VyResult drop = reader.EndOfData();
    if (drop != reader.GetDropCode()) Fail("end of data changed the drop code", whole, Outcome(reader));
    if (wasComplete != 0 && reader.IsComplete() == 0) Fail("end of data undid completion", whole, Outcome(reader));
    return 0;
}
