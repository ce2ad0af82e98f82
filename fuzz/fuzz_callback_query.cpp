// Fuzz target of the reading of a phone's callback target (the action-URL request's path and
// query) and of the form encoder.
//
// The target is split and decoded; writing the path and every pair again with the form
// encoder and reading that gives the same path and pairs; the number taken from the remote
// URI is never longer than the URI.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "phone/action_urls.h"
#include "phone/phone_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string target(reinterpret_cast<const char*>(data), size);
    CVyActionCallback callback;
    VyReadActionCallback(target, callback);

    std::string again = VyFormEncode(callback.path);
    if (!callback.query.empty() || target.find('?') != std::string::npos) again += "?" + VyFormBody(callback.query);
    CVyActionCallback reread;
    VyReadActionCallback(again, reread);
    if (reread.path != callback.path || reread.query != callback.query) std::abort();
    if (VyPercentDecode(VyFormEncode(target)) != target) std::abort();

    for (const bool outgoing : {false, true}) {
        if (VyCallbackNumber(callback.remoteUri, outgoing).size() > callback.remoteUri.size()) std::abort();
    }
    return 0;
}
