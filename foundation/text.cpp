#include "foundation/text.h"

#include <cstring>

bool VyIsWhitespace(char c) {
    return c != '\0' && std::strchr(K_VY_WHITESPACE, c) != nullptr;
}

std::string& VyTrim(std::string& text) {
    const std::size_t first = text.find_first_not_of(K_VY_WHITESPACE);
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    const std::size_t last = text.find_last_not_of(K_VY_WHITESPACE);
    text.erase(last + 1);
    text.erase(0, first);
    return text;
}

std::string VyTrimCopy(const std::string& text) {
    std::string copy(text);
    return VyTrim(copy);
}

std::string& VyToUpper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string& VyToLower(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string VyToUpperCopy(const std::string& text) {
    std::string copy(text);
    return VyToUpper(copy);
}

std::string VyToLowerCopy(const std::string& text) {
    std::string copy(text);
    return VyToLower(copy);
}

std::vector<std::string> VySplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t mark = text.find(separator, start);
        fields.push_back(text.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
        if (mark == std::string::npos) return fields;
        start = mark + 1;
    }
}
