#include <gtest/gtest.h>

#include "tsp/call_number_text.h"

namespace {

struct NumberCase {
    const char* dialled;
    const char* expected;
};

TEST(CallNumberText, KeypadSectionsToneMarkAndPlainNumbers) {
    const NumberCase cases[] = {
        {"'222, 33'", "CE"},
        {"T123", "123"},
        {"t0301234", "0301234"},
        {"T", ""},
        {"5", "5"},   // a one-digit number stays
        {"'8'", "T"},  // 8 is TUV, not the S of a formula that counts on from 7
        {"'9'", "W"},
        {"'9999'", "Z"},
        {"'2222'", "C"},  // more presses than the key has letters: its last letter
        {"'7777'", "S"},
        {"12'34", "12'34"},  // a lone apostrophe stays
        {"0'22'1'3'", "0B1D"},
        {"'11, 0, 22, #'", "B"},  // pieces below 2 give nothing
        {"''", ""},
        {"'22,33'", "C"},  // without ", " the section is one piece of key 2
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(VyCallNumberText(c.dialled), c.expected) << c.dialled;
    }
}

TEST(CallNumberText, KeepsAtMostTheFirst128Bytes) {
    const std::string longNumber(200, '5');
    EXPECT_EQ(VyCallNumberText(longNumber), std::string(K_VYCALL_NUMBER_TEXT_MAX, '5'));
}

}  // namespace
