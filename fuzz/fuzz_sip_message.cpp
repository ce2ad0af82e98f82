// Fuzz target of the SIP message parser: the messages of a phone's trace page.
//
// The first byte chooses the cuts; the rest is the message. It is fed in one piece, byte by
// byte and in pieces of pseudo-random sizes: every way gives the same outcome (complete
// flag, result, kind, method, status, users, Call-ID, tags, CSeq, lines, body), and feeding
// it again after a reset gives it once more. Every field value is also read as an address.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "phone/sip/sip_header.h"

namespace {

const char* const kNames[] = {"from", "to", "contact", "via", "call-id", "cseq", "content-length"};

std::string Outcome(const CVySIPHeaderAndBody& collector) {
    const CVySIPHeader& h = collector.GetHeader();
    std::string cseq;
    std::string text = "complete=" + std::to_string(collector.IsComplete()) +
                       " result=" + std::to_string(collector.GetResult()) +
                       " header=" + std::to_string(h.IsComplete()) + " kind=" + std::to_string(h.GetKind()) +
                       " method=" + std::to_string(h.GetMethod()) + " status=" + std::to_string(h.GetStatusCode()) +
                       " version=" + h.GetVersion() + " ruser=" + h.GetRequestUser() + " fuser=" + h.GetFromUser() +
                       " callid=" + h.GetCallId() + " totag=" + h.GetToTag() + " fromtag=" + h.GetFromTag() +
                       " cseq=" + h.GetCSeqText(cseq) + "/" + std::to_string(h.GetCSeqMethod()) +
                       " lines=" + std::to_string(h.GetLines().GetCount()) +
                       " expected=" + std::to_string(collector.GetExpectedLength());
    for (const char* name : kNames) {
        // A reset empties the values and keeps the names: an empty value is no field.
        std::string value;
        h.GetField(name, value);
        text += std::string(" ") + name + "=" + value;
    }
    if (h.IsComplete() != 0) text += " body=" + collector.GetBuffer();
    return text;
}

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);

    CVySIPHeaderAndBody collector;
    collector.AddData(message);
    const std::string whole = Outcome(collector);
    if (collector.GetBuffer().size() > K_VYSIP_MAX_MESSAGE_BYTES) Fail("buffer above the limit", whole, "");

    collector.Reset();
    for (char c : message) collector.AddData(std::string(1, c));
    if (Outcome(collector) != whole) Fail("byte by byte differs from one piece", whole, Outcome(collector));

    std::uint32_t seed = control * 2654435761u + 1;
    collector.Reset();
    for (std::size_t pos = 0; pos < message.size();) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = 1 + (seed >> 16) % 23;
        collector.AddData(message.substr(pos, piece));
        pos += piece;
    }
    if (Outcome(collector) != whole) Fail("pieces differ from one piece", whole, Outcome(collector));

    collector.Reset();
    collector.AddData(message);
    if (Outcome(collector) != whole) Fail("reset does not start afresh", whole, Outcome(collector));

    for (const char* name : kNames) {
        std::string value;
        if (collector.GetHeader().GetField(name, value) == 0) continue;
        CVySIPAddress address;
        address.Parse(value);
    }
    return 0;
}
