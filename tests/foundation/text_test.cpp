/*
 * Checks trimming and case mapping, each in a form that works on the given string and a form that
 * returns a copy.
 */
#include "foundation/text.h"

#include <gtest/gtest.h>

namespace {

TEST(VyTrim, RemovesEveryWhitespaceCharacterAtBothEnds) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  x  ", "x"},
        {"\ta b\r\n", "a b"},
        {"x", "x"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // no-break space is not white space
    };
    for (const Case& c : cases) {
        std::string text(c.input);
        EXPECT_EQ(VyTrim(text), c.expected) << "input '" << c.input << "'";
        EXPECT_EQ(VyTrimCopy(c.input), c.expected);
    }
}

TEST(VyCaseMapping, TouchesOnlyAsciiLetters) {
    std::string text("aZ1\xFC\xDC_");
    // 0xFC and 0xDC are the two cases of one letter in Latin-1; they keep their values because the
    // mapping covers ASCII alone.
    EXPECT_EQ(VyToUpper(text), "AZ1\xFC\xDC_");
    EXPECT_EQ(VyToLowerCopy("AbC\xDC"), "abc\xDC");
    EXPECT_EQ(VyToUpperCopy("office_voip"), "OFFICE_VOIP");
    std::string lower("QX");
    EXPECT_EQ(VyToLower(lower), "qx");
}

}  // namespace
