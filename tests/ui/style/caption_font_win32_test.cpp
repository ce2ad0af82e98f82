#include "ui/style/caption_font_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

CVyFont ParentFont(bool italic) {
    LOGFONTA description{};
    description.lfHeight = -11;
    description.lfWeight = FW_NORMAL;
    description.lfItalic = italic ? TRUE : FALSE;
    std::strcpy(description.lfFaceName, "Tahoma");
    CVyFont font;
    font.CreateIndirect(description);
    return font;
}

LOGFONTA DescriptionOf(HFONT font) {
    LOGFONTA description{};
    ::GetObjectA(font, sizeof(description), &description);
    return description;
}

TEST(CaptionFont, ParentFontWithTheCaptionsChanges) {
    const CVyFont parent = ParentFont(false);
    VyCaptionFontSpec spec;
    spec.weight = 700;
    spec.magnify = 1.3f;
    spec.fontStyle = 0x1 | 0x4;
    spec.escapement = 900;
    CVyFont font;
    LOGFONTA told{};
    ASSERT_EQ(VyCreateCaptionFont(parent, spec, font, &told), K_VYRES_OK);
    const LOGFONTA made = DescriptionOf(font);
    EXPECT_EQ(made.lfHeight, -14);
    EXPECT_EQ(made.lfWeight, 700);
    EXPECT_EQ(made.lfItalic, TRUE);
    EXPECT_EQ(made.lfUnderline, FALSE);
    EXPECT_EQ(made.lfStrikeOut, TRUE);
    EXPECT_EQ(made.lfEscapement, 900);
    EXPECT_STREQ(made.lfFaceName, "Tahoma");
    EXPECT_EQ(std::memcmp(&told, &made, sizeof(made)), 0);
}

TEST(CaptionFont, UnsetStyleBitsKeepTheParents) {
    const CVyFont parent = ParentFont(true);
    VyCaptionFontSpec spec;
    spec.magnify = std::numeric_limits<double>::infinity();  // keeps the height
    CVyFont font;
    ASSERT_EQ(VyCreateCaptionFont(parent, spec, font), K_VYRES_OK);
    const LOGFONTA made = DescriptionOf(font);
    EXPECT_EQ(made.lfHeight, -11);
    EXPECT_EQ(made.lfItalic, TRUE);
    EXPECT_EQ(made.lfWeight, 400);
}

TEST(CaptionFont, NoParentFontMakesNone) {
    CVyFont font = ParentFont(false);
    const HFONT before = font.Get();
    EXPECT_EQ(VyCreateCaptionFont(nullptr, VyCaptionFontSpec(), font), K_VYRES_FAIL);
    EXPECT_EQ(font.Get(), before);
}

}  // namespace
