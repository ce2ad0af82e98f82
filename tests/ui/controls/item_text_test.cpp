// The entry text of a list item: shown text and image index.
#include "ui/controls/item_text.h"

#include <gtest/gtest.h>

namespace {

TEST(UIItemText, TextAndImageIndex) {
    struct Case {
        const char* entry;
        const char* text;
        std::int32_t image;
    };
    const Case cases[] = {
        {"Phone#3", "Phone", 3},
        {"Phone", "Phone", -1},
        {"Phone#", "Phone#", -1},  // a closing "#" is part of the text
        {"#2", "", 2},
        {"Fax#ab", "Fax", 0},  // no digits read as image 0
        {"a#12x", "a", 12},
        {"a#+4", "a", 4},
        {"a#-4", "a", -4},
        {"a#1#2", "a", 1},  // the first "#" splits
        {"", "", -1},
        {"a#99999999999999999999", "a", 2147483647},  // clamped, never overflowing
        {"a#-99999999999999999999", "a", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        const VyItemText split = VySplitItemText(c.entry);
        EXPECT_EQ(split.text, c.text) << c.entry;
        EXPECT_EQ(split.image, c.image) << c.entry;
    }
}

}  // namespace
