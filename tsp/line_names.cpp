/*
 * Cuts a line's own number and its phone key out of the line's texts by plain string searches.
 */
#include "tsp/line_names.h"

#include <cctype>

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        // Only text is folded, so prefix must be given in lower case.
        if (i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string VyLineAddressPart(const std::string& addressText) {
    // "SIP:200@host" is first cut to "SIP:200", then loses its scheme: "200".
    std::string text = addressText.substr(0, addressText.find('@'));
    for (const char* scheme : {"sips:", "sip:"}) {
        if (StartsWithNoCase(text, scheme)) {
            return text.substr(std::char_traits<char>::length(scheme));
        }
    }
    return text;
}

std::string VyLinePhoneKey(const std::string& lineName) {
    const std::size_t colon = lineName.find(':');
    return colon == std::string::npos ? std::string() : lineName.substr(0, colon);
}
