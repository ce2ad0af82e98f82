// Fuzz target of the trace page cut: the page a phone serves as "/trace.htm".
//
// The input is the page. It is cut into the session buffer; reading the same page again
// stores nothing; the purges leave a consistent buffer; every stored message has a Call-ID
// and lies within the size limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/clock.h"
#include "phone/sip/sip_session_buffer.h"

namespace {

// Any rising mapping of dates to days will do: the run does not depend on the machine's time
// zone.
class CFixedLocalTime : public IVySIPLocalTime {
public:
    VyResult LocalMidnight(std::uint32_t& secondsOut, int year, int month, int day) const override {
        secondsOut = static_cast<std::uint32_t>((year * 372 + month * 31 + day) * 86400LL);
        return K_VYRES_OK;
    }
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    static const CFixedLocalTime utc;
    CVyManualClock clock(1000);
    CVySIPSessionBufferMngr buffer(&clock);
    VyParseTracePage(page, buffer, utc);
    if (VyParseTracePage(page, buffer, utc) != 0) Fail("a page read twice stored a message twice");

    auto position = buffer.GetStartPosition();
    std::string callId;
    CVySIPMessageList* list = nullptr;
    bool odd = false;
    while (buffer.GetNextDialog(position, callId, list) != 0) {
        if (callId.empty() || list->empty()) Fail("a dialog without Call-ID or messages");
        for (auto& message : *list) {
            if (message->GetCallId() != callId) Fail("a message filed under another Call-ID");
            if (message->GetBody().size() > K_VYSIP_MAX_MESSAGE_BYTES) Fail("a body above the limit");
            if (odd) message->SetProcessed(1);
            odd = !odd;
        }
    }
    buffer.PurgeProcessed();
    clock.Advance(K_VYSIP_MESSAGE_MAX_AGE_MS + 1);
    buffer.PurgeOlderThan(K_VYSIP_MESSAGE_MAX_AGE_MS);
    if (buffer.GetDialogCount() != 0) Fail("the age purge left messages");
    return 0;
}
