/*
 * Checks a table that pairs names with 32-bit values and keeps one current value, its name and a
 * default. Most tests start from the same three-entry table, select an entry by text or by number,
 * and read back the value, the name and the result code. A failed selection by text still leaves a
 * usable state, because the default takes its place.
 */
#include "foundation/named_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// No default is set here, so the fallback rows rely on value 0, which this table names NONE.
CVyNamedValue MakeColours() {
    CVyNamedValue table;
    table.AddName("NONE", 0);
    table.AddName("red", 1);  // entered in upper case
    table.AddName(" GREEN ", 2);
    return table;
}

struct NameCase {
    const char* text;
    std::uint32_t value;
    const char* name;
    VyResult result;
};

TEST(NamedValue, SetByName) {
    const NameCase cases[] = {
        {"RED", 1, "RED", K_VYRES_OK},
        {" green\t", 2, "GREEN", K_VYRES_OK},
        {"Red", 1, "RED", K_VYRES_OK},
        // Digits only pass as the number, without a name.
        {"12", 12, "", K_VYRES_OK},
        {" 0002 ", 2, "", K_VYRES_OK},
        {"4294967295", 4294967295u, "", K_VYRES_OK},
        // Beyond 32 bits the number saturates instead of wrapping to a small value.
        {"99999999999", 4294967295u, "", K_VYRES_OK},
        // Everything else falls back to the default and its name.
        {"blue", 0, "NONE", K_VYRES_FAIL},
        {"", 0, "NONE", K_VYRES_FAIL},
        {"-1", 0, "NONE", K_VYRES_FAIL},
        {"1 2", 0, "NONE", K_VYRES_FAIL},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh table for each row keeps one row's selection from showing up as the next row's
        // fallback.
        CVyNamedValue table = MakeColours();
        EXPECT_EQ(table.SetByName(c.text), c.result);
        EXPECT_EQ(table.GetResult(), c.result);
        EXPECT_EQ(table.GetValue(), c.value);
        EXPECT_EQ(table.GetName(), c.name);
    }
}

TEST(NamedValue, SetByValue) {
    CVyNamedValue table = MakeColours();
    EXPECT_EQ(table.SetByValue(2), K_VYRES_OK);
    EXPECT_EQ(table.GetName(), "GREEN");
    // An unlisted number is accepted here and its decimal text becomes the name, whereas
    // SetByName("12") leaves the name empty.
    EXPECT_EQ(table.SetByValue(42), K_VYRES_OK);
    EXPECT_EQ(table.GetValue(), 42u);
    EXPECT_EQ(table.GetName(), "42");
}

TEST(NamedValue, SetDefault) {
    CVyNamedValue table = MakeColours();
    table.SetByValue(1);
    EXPECT_EQ(table.SetDefault(2), K_VYRES_OK);
    // Changing the default also drops the current name, which was RED after SetByValue(1).
    EXPECT_EQ(table.GetName(), "");
    EXPECT_EQ(table.GetDefault(), 2u);
    // A value without a name cannot be the default.
    EXPECT_EQ(table.SetDefault(9), K_VYRES_FAIL);
    EXPECT_EQ(table.GetDefault(), 2u);

    // The fallback now lands on the new default, 2 and GREEN, instead of 0 and NONE.
    EXPECT_EQ(table.SetByName("purple"), K_VYRES_FAIL);
    EXPECT_EQ(table.GetValue(), 2u);
    EXPECT_EQ(table.GetName(), "GREEN");
}

TEST(NamedValue, EmptyTableFallsBackToTheDecimalText) {
    CVyNamedValue table;
    EXPECT_EQ(table.SetByName("x"), K_VYRES_FAIL);
    EXPECT_EQ(table.GetValue(), 0u);
    EXPECT_EQ(table.GetName(), "0");
}

TEST(NamedValue, DecimalDigits) {
    EXPECT_TRUE(VyIsDecimalDigits("0123456789"));
    EXPECT_FALSE(VyIsDecimalDigits(""));
    EXPECT_FALSE(VyIsDecimalDigits(" 1"));
    EXPECT_FALSE(VyIsDecimalDigits("+1"));
    EXPECT_FALSE(VyIsDecimalDigits("1a"));
}

}  // namespace
