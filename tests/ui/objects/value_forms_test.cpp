// The value forms, through the properties of a static description (whose setters are those
// of every kind).
#include <gtest/gtest.h>

#include <string>

#include "ui/objects/static_objects.h"

namespace {

struct FormCase {
    const char* property;
    std::string text;
    const char* written;  // the property's text afterwards
    VyResult status;
};

void CheckCases(const FormCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const FormCase& c = cases[i];
        SCOPED_TRACE(std::string(c.property) + " \"" + c.text + "\"");
        CVyUIObjectStatic object;
        EXPECT_EQ(object.SetPropertyText(c.property, c.text), c.status);
        std::string written = "untouched";
        ASSERT_TRUE(object.GetPropertyText(c.property, written));
        EXPECT_EQ(written, c.written);
    }
}

TEST(ValueForms, SignedDecimal) {
    const FormCase cases[] = {
        {"width", " 42 ", "42", K_VYRES_OK},
        {"width", "4 2", "0", K_VYRES_FAIL},
        {"width", "", "0", K_VYRES_FAIL},
        {"width", "0x10", "0", K_VYRES_FAIL},
        {"width", "12px", "0", K_VYRES_FAIL},
        {"width", "-+5", "0", K_VYRES_OK},  // the characters pass; no number follows the sign
        {"width", "1-2", "1", K_VYRES_OK},  // reading stops where the number ends
        {"positionx", "-17", "-17", K_VYRES_OK},
        {"width", "99999999999", "2147483647", K_VYRES_OK},  // clamped to 32 bits
        {"width", "-99999999999", "-2147483648", K_VYRES_OK},
    };
    CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueForms, UnsignedDecimal) {
    const FormCase cases[] = {
        {"uiid", " 1001 ", "1001", K_VYRES_OK},
        {"uiid", "-1", "0", K_VYRES_FAIL},
        {"roundedgex", "+3", "0", K_VYRES_FAIL},
        {"uiid", "99999999999", "4294967295", K_VYRES_OK},
        // Written unsigned, so a large control id reads back as itself.
        {"uiid", "3000000000", "3000000000", K_VYRES_OK},
    };
    CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueForms, Colour) {
    const FormCase cases[] = {
        {"backgroundcolor", "FF0000", "ff0000", K_VYRES_OK},
        {"backgroundcolor", "0xff0000", "ff0000", K_VYRES_OK},
        {"backgroundcolor", "GG", "0", K_VYRES_FAIL},
        {"backgroundcolor", "a", "a", K_VYRES_OK},
        {"backgroundcolor", "808080", "808080", K_VYRES_OK},
        // Above FFFFFF: kept as read, a bad value, and written as kept.
        {"backgroundcolor", "1000000", "1000000", K_VYRES_FAIL},
        {"backgroundcolor", "FF000000", "ff000000", K_VYRES_FAIL},
        {"backgroundcolor", "7F0000FF", "7f0000ff", K_VYRES_FAIL},
    };
    CheckCases(cases, sizeof cases / sizeof cases[0]);
    CVyUIObjectStatic object;
    object.SetPropertyText("backgroundcolor", "FF0000");
    EXPECT_EQ(object.GetBackgroundColor(), 0x000000FFu);  // COLORREF: red in the low byte
    object.SetPropertyText("backgroundcolor", "FF000000");
    EXPECT_EQ(object.GetBackgroundColor(), 0xFF000000u);
    object.SetPropertyText("backgroundcolor", "1000000");
    EXPECT_EQ(object.GetBackgroundColor(), 0x01000000u);
}

TEST(ValueForms, Fraction) {
    const std::string fourHundredDigits(400, '9');
    const FormCase cases[] = {
        {"textmagnify", "1.5", "1.500000", K_VYRES_OK},
        {"textmagnify", "1,5", "1.000000", K_VYRES_FAIL},
        {"textmagnify", "", "1.000000", K_VYRES_FAIL},
        {"textmagnify", fourHundredDigits, "1.000000", K_VYRES_FAIL},  // beyond float range
        {"textmagnify", "1e3", "1.000000", K_VYRES_FAIL},
        {"textmagnify", " -0.25 ", "-0.250000", K_VYRES_OK},
    };
    CheckCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(ValueForms, FlagLeavesTheStatus) {
    struct Case {
        const char* text;
        const char* written;
    } const cases[] = {{"true", "TRUE"}, {"TRUE", "TRUE"}, {"1", "FALSE"}, {"yes", "FALSE"}, {" TRUE", "FALSE"},
                       {"", "FALSE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CVyUIObjectStatic object;
        object.SetPropertyText("width", "bad");  // a status the flag must not touch
        EXPECT_EQ(object.SetPropertyText("flagsizefollowbackgroundimage", c.text), K_VYRES_OK);
        std::string written;
        object.GetPropertyText("flagsizefollowbackgroundimage", written);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(object.GetStatus(), K_VYRES_FAIL);
    }
}

TEST(ValueForms, ResourceOrFile) {
    struct Case {
        const char* text;
        const char* kept;
        std::uint32_t id;
    } const cases[] = {{" 131 ", "131", 131}, {"bg.bmp", "bg.bmp", 0}, {"", "", 0}, {"  ", "", 0}, {"12a", "12a", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CVyUIObjectStatic object;
        object.SetPropertyText("backgroundimageridorfile", "77");
        EXPECT_EQ(object.SetPropertyText("backgroundimageridorfile", c.text), K_VYRES_OK);
        EXPECT_EQ(object.GetBackgroundImage().text, c.kept);
        EXPECT_EQ(object.GetBackgroundImage().id, c.id);
    }
}

TEST(ValueForms, StyleAndWeightLeaveTheStatus) {
    CVyUIObjectStatic object;
    EXPECT_EQ(object.SetPropertyText("style", "VDS_GRADIENT, VDS_GRADIENT_ISVERTICAL"), K_VYRES_OK);
    EXPECT_EQ(object.GetStyle().GetStyleValue(), 3u);
    EXPECT_EQ(object.SetPropertyText("style", "NOTHING_KNOWN"), K_VYRES_OK);
    EXPECT_EQ(object.GetStyle().GetStyleValue(), 0u);
    EXPECT_EQ(object.GetStatus(), K_VYRES_OK);
    EXPECT_EQ(object.SetPropertyText("fontweight", "bold"), K_VYRES_OK);
    std::string weight;
    object.GetPropertyText("fontweight", weight);
    EXPECT_EQ(weight, "FW_NORMAL");
    EXPECT_EQ(object.GetStatus(), K_VYRES_OK);
    EXPECT_EQ(object.SetPropertyText("nosuchproperty", "1"), K_VYRES_NOTFOUND);
}

}  // namespace
