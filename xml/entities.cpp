// Entity conversion of the German letters, the section sign and the angle brackets.
// The ampersand is left alone in both directions: peers send "&amp;", "&quot;" and the like
// and expect them back unchanged. Only an ampersand that would begin an entity the decoder
// reads ("&#65;", "&lt;") is written "&#38;", which every reader decodes back to "&".
#include <cstring>

#include "xml/document.h"

namespace {

struct Entity {
    unsigned char byte;
    const char* name;  // the text after "&", up to and including ";"
};

// Windows-1252 bytes.
constexpr Entity kEntities[] = {
    {0xFC, "uuml;"}, {0xF6, "ouml;"}, {0xE4, "auml;"}, {0xDC, "Uuml;"}, {0xD6, "Ouml;"},
    {0xC4, "Auml;"}, {0xDF, "szlig;"}, {0xA7, "sect;"}, {'<', "lt;"}, {'>', "gt;"},
};

const char* EntityOf(unsigned char byte) {
    for (const Entity& entity : kEntities) {
        if (entity.byte == byte) return entity.name;
    }
    return nullptr;
}

// "&#NNN;" with one to three decimal digits and a value 1..255: the byte and the length of
// the entity. Anything else (no ";", other characters, 0 or a larger value) is no entity.
bool DecodeNumeric(const std::string& text, std::size_t amp, unsigned char& byte, std::size_t& length) {
    std::size_t pos = amp + 2;
    unsigned value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
        value = value * 10 + static_cast<unsigned>(text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0 || pos >= text.size() || text[pos] != ';' || value == 0 || value > 255) return false;
    byte = static_cast<unsigned char>(value);
    length = pos + 1 - amp;
    return true;
}

bool DecodeNamed(const std::string& text, std::size_t amp, unsigned char& byte, std::size_t& length) {
    const std::size_t rest = text.size() - amp - 1;
    for (const Entity& entity : kEntities) {
        const std::size_t nameLength = std::strlen(entity.name);
        if (nameLength <= rest && text.compare(amp + 1, nameLength, entity.name) == 0) {
            byte = entity.byte;
            length = nameLength + 1;
            return true;
        }
    }
    return false;
}

// The entity the decoder reads at the "&" at amp, if any: its byte and length.
bool DecodeAt(const std::string& text, std::size_t amp, unsigned char& byte, std::size_t& length) {
    const bool numeric = amp + 1 < text.size() && text[amp + 1] == '#';
    return numeric ? DecodeNumeric(text, amp, byte, length) : DecodeNamed(text, amp, byte, length);
}

bool BeginsEntity(const std::string& text, std::size_t amp) {
    unsigned char byte = 0;
    std::size_t length = 0;
    return DecodeAt(text, amp, byte, length);
}

}  // namespace

std::string VyXMLEncodeEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            // What follows an ampersand is copied as it stands (none of those bytes is encoded),
            // so it begins an entity in the written text exactly when it does here.
            out += BeginsEntity(text, i) ? "&#38;" : "&";
            continue;
        }
        const char* entity = EntityOf(static_cast<unsigned char>(c));
        if (entity) {
            out += '&';
            out += entity;
        } else {
            out += c;
        }
    }
    return out;
}

std::string& VyXMLDecodeEntities(std::string& text) {
    std::size_t amp = text.find('&');
    if (amp == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    while (amp != std::string::npos) {
        out.append(text, copied, amp - copied);
        unsigned char byte = 0;
        std::size_t length = 0;
        if (DecodeAt(text, amp, byte, length)) {
            out += static_cast<char>(byte);
            copied = amp + length;
        } else {
            // Not one of ours: the "&" and what follows stay as they stand.
            out += '&';
            copied = amp + 1;
        }
        amp = text.find('&', copied);
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return text;
}
