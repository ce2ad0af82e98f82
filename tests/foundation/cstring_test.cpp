#include "foundation/cstring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> Tokens(const std::string& text, const std::string& separators, bool trim = false) {
    CVyDelimitedString delimited;
    delimited.SetTextOnly(text);
    delimited.SetSeparators(separators);
    std::vector<std::string> tokens;
    std::string token;
    int position = 0;
    while (delimited.GetNextToken(token, position, trim) == K_VYRES_OK) {
        tokens.push_back(token);
        if (tokens.size() > 100) break;
    }
    EXPECT_TRUE(token.empty());
    return tokens;
}

TEST(CVyDelimitedString, CutsAtEverySeparatorCharacter) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a|b", "|", {"a", "b"}},
        {"a|", "|", {"a", ""}},
        {"", "|", {""}},
        {"a||b", "|", {"a", "", "b"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"|", "|", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text, c.separators), c.expected) << "text '" << c.text << "'";
    }
}

}  // namespace
