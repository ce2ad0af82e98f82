// The characters an IA5-only edit field lets through.
#include "ui/controls/edit_filter.h"

#include <gtest/gtest.h>

namespace {

TEST(UIEditFilter, Ia5CharactersPassOthersAreSwallowed) {
    struct Case {
        // The code is kept as a 32-bit number, so the row 0x100 stays 0x100 instead of shrinking
        // to 0 in a byte.
        std::uint32_t code;
        bool passes;
    };
    // Several rows sit on both sides of an edge: 'z' passes and '{' right after it does not, 0xE4
    // passes and 0xE9 does not, 0x08 passes and '\t' does not.
    const Case cases[] = {
        {'a', true},  {'Z', true},  {'5', true},  {'@', true},   {' ', true},   {0xE4, true},  // a-umlaut
        {0x08, true},                                                                          // backspace
        {0xC4, true}, {0xD6, true}, {0xDC, true}, {0xDF, true},  {0xF6, true},  {0xFC, true}, {0xBB, true},
        {'`', true},  {'!', true},  {'z', true},
        {'[', false}, {'\\', false}, {']', false}, {'^', false}, {'_', false}, {'{', false}, {'|', false},
        {'}', false}, {'~', false}, {0x7F, false}, {0xE9, false},  // e-acute
        {'\r', false}, {'\t', false}, {0x16, false}, {0x03, false}, {0x1F, false}, {0x80, false}, {0x100, false},
    };
    for (const Case& c : cases) EXPECT_EQ(VyIsIa5EditChar(c.code), c.passes) << std::hex << c.code;
}

}  // namespace
