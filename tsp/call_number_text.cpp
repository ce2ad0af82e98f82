#include "tsp/call_number_text.h"

namespace {

const char* const kKeypad[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};

// The letter of a run of one key, or nothing.
std::string KeypadLetter(const std::string& piece) {
    if (piece.empty() || piece[0] < '2' || piece[0] > '9') {
        return std::string();
    }
    const std::string letters = kKeypad[piece[0] - '2'];
    const std::size_t presses = piece.size() < letters.size() ? piece.size() : letters.size();
    return std::string(1, letters[presses - 1]);
}

// The letters of one section (the text between two apostrophes).
std::string SectionLetters(const std::string& section) {
    static const std::string kSeparator = ", ";
    std::string letters;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = section.find(kSeparator, start);
        letters += KeypadLetter(section.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return letters;
        }
        start = end + kSeparator.size();
    }
}

}  // namespace

std::string VyCallNumberText(const std::string& dialled) {
    std::string text = dialled.substr(0, K_VYCALL_NUMBER_TEXT_MAX);
    if (!text.empty() && (text[0] == 'T' || text[0] == 't')) {
        text.erase(0, 1);
    }
    std::string result;
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = text.find('\'', position);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('\'', open + 1);
        if (close == std::string::npos) {
            return result + text.substr(position);
        }
        result += text.substr(position, open - position);
        result += SectionLetters(text.substr(open + 1, close - open - 1));
        position = close + 1;
    }
}
