#include "phone/page_values.h"

#include <gtest/gtest.h>

namespace {

// A form posted back from the values carries its fields in the page's order.
TEST(PageValues, KeepTheOrderInWhichNamesFirstCame) {
    CVyPageValues values;
    values.Set("hidden_tag", "HT-1");
    values.Set("admin_mode", "on");
    values.Set("Settings", "Save");
    values.Set("admin_mode", "off");
    ASSERT_EQ(values.GetCount(), 3u);
    const auto& entries = values.GetEntries();
    EXPECT_EQ(entries[0], (CVyPageValues::Entry{"hidden_tag", "HT-1"}));
    EXPECT_EQ(entries[1], (CVyPageValues::Entry{"admin_mode", "off"}));
    EXPECT_EQ(entries[2], (CVyPageValues::Entry{"Settings", "Save"}));

    std::string value = "untouched";
    EXPECT_FALSE(values.Lookup("settings", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(values.Lookup("admin_mode", value));
    EXPECT_EQ(value, "off");

    values.RemoveAll();
    EXPECT_EQ(values.GetCount(), 0u);
    EXPECT_FALSE(values.Has("hidden_tag"));
}

}  // namespace
