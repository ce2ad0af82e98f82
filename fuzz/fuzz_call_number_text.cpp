// The number text of a dialled number (TAPI applications' text on its way to the phone):
// any bytes give a text no longer than the number's first 128 bytes, and only keypad
// letters are ever added to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tsp/call_number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dialled(reinterpret_cast<const char*>(data), size);
    const std::string text = VyCallNumberText(dialled);
    const std::string kept = dialled.substr(0, K_VYCALL_NUMBER_TEXT_MAX);
    if (text.size() > kept.size()) {
        std::abort();
    }
    for (char c : text) {
        const bool letter = c >= 'A' && c <= 'Z';
        if (!letter && kept.find(c) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
