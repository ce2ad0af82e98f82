/*
 * Splits HTTP request heads and form bodies into names and values, and encodes bytes or text for
 * output. A caller first finds where the head ends, then parses it into a Request, whose
 * lower-cased field names the lookups compare exactly. Form bodies are cut at their separators
 * first and decoded afterwards. The functions keep no state between calls.
 */
#include "sim_text.h"

namespace simphone {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Works in one pass without rescanning its output, so "a%2Bb" gives "a+b" and the decoded plus
// does not become a blank. In "%4G" the percent sign is copied and the rest follows as plain text.
std::string DecodeFormText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Walks line by line, so both line endings can mix. In "A\r\n\r\nB" the second line starts at 3
// and its line feed is at 4, so the result is 5, the index of B.
std::size_t FindHeadEnd(const std::string& data) {
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t end = data.find('\n', lineStart);
        if (end == std::string::npos) return std::string::npos;
        const bool empty = end == lineStart || (end == lineStart + 1 && data[lineStart] == '\r');
        // An empty line before the start line is no end of a head.
        if (empty && lineStart > 0) return end + 1;
        lineStart = end + 1;
    }
}

void ParseHead(const std::string& head, Request& request) {
    std::size_t pos = 0;
    bool first = true;
    while (pos < head.size()) {
        std::size_t end = head.find('\n', pos);
        if (end == std::string::npos) end = head.size();
        const std::string line = Trim(head.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) {
            if (first) continue;
            break;
        }
        if (first) {
            first = false;
            const std::size_t blank = line.find(' ');
            // Without a blank, substr takes the whole line as the method and the target is left as
            // it was.
            request.method = line.substr(0, blank);
            if (blank != std::string::npos) {
                const std::size_t second = line.find(' ', blank + 1);
                request.target = line.substr(blank + 1, second == std::string::npos ? std::string::npos
                                                                                     : second - blank - 1);
            }
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Only the first colon splits the line, so a value such as "host:5060" keeps its own.
        request.fields.emplace_back(ToLower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    }
}

std::string FieldValue(const Request& request, const std::string& name) {
    for (const auto& field : request.fields) {
        if (field.first == name) return field.second;
    }
    return std::string();
}

bool ContentLength(const Request& request, long long& length) {
    bool found = false;
    for (const auto& field : request.fields) {
        if (field.first != "content-length") continue;
        found = true;
        length = 0;
        // Twelve digits give at most 999999999999, which fits a long long, so the sum below cannot
        // overflow.
        if (field.second.empty() || field.second.size() > 12) {
            length = -1;
            return true;
        }
        for (char c : field.second) {
            if (c < '0' || c > '9') {
                length = -1;
                return true;
            }
            length = length * 10 + (c - '0');
        }
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> DecodeForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t pos = 0;
    // At pos == size the last piece is empty and is skipped, then pos passes the size and the loop
    // ends. "a=1&&b" gives a with "1" and b with an empty value.
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(pos, end - pos);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            // Decoding after the split keeps an escaped "%26" or "%3D" as text instead of a
            // separator.
            fields.emplace_back(DecodeFormText(pair.substr(0, equals)),
                                equals == std::string::npos ? std::string() : DecodeFormText(pair.substr(equals + 1)));
        }
        pos = end + 1;
    }
    return fields;
}

std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep bytes from 0x80 up from sign-extending into the other
        // bits.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, padded with zero bits. "Ma" gives 0x4D6100, whose six-bit
        // groups 19, 22 and 4 are "TWE", then "="; "M" alone gives "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out += kDigits[(static_cast<unsigned char>(c) >> 4) & 15];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// Each source character is replaced once, so text already holding "&lt;" comes out as "&amp;lt;".
// Quotes are left as they are.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

// Changes ASCII letters only, whatever the locale, and keeps the length.
std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    // All-blank text must return here, as there is no first or last character to measure between.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace simphone
