// Fuzz target of the entity decoder: the texts of phone pages and SIP traces.
//
// Decoding never lengthens a text and leaves one without "&" as it is. The input is also
// written with entities (named ones where the decoder knows one, numeric ones for other
// bytes, chosen by the input itself) and decoded again: that gives the input back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "phone/html/html_data.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

const char* Named(char c) {
    switch (c) {
        case '\xFC': return "&uuml;";
        case '\xDC': return "&Uuml;";
        case '\xE4': return "&auml;";
        case '\xC4': return "&Auml;";
        case '\xF6': return "&ouml;";
        case '\xD6': return "&Ouml;";
        case '\xDF': return "&szlig;";
        case '\xA7': return "&sect;";
        case '>': return "&gt;";
        case '<': return "&lt;";
        case ' ': return "&nbsp;";
        case '&': return "&amp;";
        default: return nullptr;
    }
}

std::string Encode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const char* named = Named(c);
        if (byte != 0 && (c == '&' || (byte % 3 == 0 && named == nullptr))) {
            out += "&#" + std::to_string(byte) + ";";
        } else if (named != nullptr && byte % 2 == 0) {
            out += named;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string decoded = input;
    CVyHTMLData::DecodeEntities(decoded);
    if (decoded.size() > input.size()) Fail("decoding lengthened the text", input, decoded);
    if (input.find('&') == std::string::npos && decoded != input) Fail("a text without & changed", input, decoded);

    const std::string encoded = Encode(input);
    std::string back = encoded;
    CVyHTMLData::DecodeEntities(back);
    if (back != input) Fail("encoded text does not decode to itself", input, back);
    return 0;
}
