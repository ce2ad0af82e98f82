#include "xml/text_place.h"

#include <algorithm>

std::string VyTextPlace(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineBegin = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineBegin = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineBegin + 1);
}
