// The XP-style button without description: colours by state (the same palette, given here
// as RGB), caption fitting, the first client rectangle kept, every pixel of the client area
// painted, and the fallback font.
#include "ui/controls/xp_button_win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ui/controls/button_fixture_win32.h"
#include "ui/controls/xp_button_frame_win32.h"
#include "ui/style/draw_math.h"

using namespace vy_button_test;

namespace {

constexpr WORD kButtonId = 30;
// A 100 x 24 button: last pixel at 99, 23.
constexpr int kRight = 99;
constexpr int kBottom = 23;

struct CScene {
    explicit CScene(const std::string& text) : dialog(160, 60) {
        dialog.AddControl("BUTTON", kButtonId, text, BS_PUSHBUTTON, RECT{10, 10, 110, 34});
        dialog.OnSetUp([this](CVyTestDialog& d) { button.SubclassDlgItem(kButtonId, d.GetSafeHwnd()); });
        shown = dialog.Show() && button.GetSafeHwnd() != nullptr;
    }
    CControlPicture Picture(const std::string& suffix) {
        dialog.Repaint();
        return CControlPicture(dialog, button.GetSafeHwnd(), suffix);
    }
    CCommandDialog dialog;
    CVyXPButton button;
    bool shown = false;
};

struct RgbRing {
    COLORREF top, left, bottom, right;
};

TEST(XPButton, RingsBorderAndFaceByState) {
    struct Case {
        const char* name;
        std::function<void(CScene&)> reach;
        RgbRing ring2;
        RgbRing ring3;
    };
    const RgbRing normal2{RGB(255, 255, 255), RGB(244, 244, 240), RGB(214, 208, 197), RGB(232, 229, 223)};
    const RgbRing normal3{RGB(254, 254, 254), RGB(244, 244, 240), RGB(226, 223, 214), RGB(238, 237, 231)};
    const RgbRing hover2{RGB(255, 240, 207), RGB(252, 202, 105), RGB(229, 151, 0), RGB(252, 206, 114)};
    const RgbRing hover3{RGB(253, 216, 137), RGB(251, 202, 106), RGB(248, 179, 48), RGB(251, 207, 114)};
    const RgbRing focus2{RGB(206, 231, 255), RGB(160, 190, 236), RGB(105, 130, 238), RGB(165, 194, 238)};
    const RgbRing focus3{RGB(188, 212, 246), RGB(160, 190, 236), RGB(137, 173, 228), RGB(161, 190, 237)};
    const Case cases[] = {
        {"normal", [](CScene&) { ::SetFocus(nullptr); }, normal2, normal3},
        {"focus", [](CScene& s) { ::SetFocus(s.button.GetSafeHwnd()); }, focus2, focus3},
        {"hover", [](CScene& s) { ::SetFocus(nullptr); s.button.SendMessage(WM_MOUSEHOVER); }, hover2, hover3},
        {"hover beats focus",
         [](CScene& s) {
             ::SetFocus(s.button.GetSafeHwnd());
             s.button.SendMessage(WM_MOUSEHOVER);
         },
         hover2, hover3},
    };
    const RgbRing ring0{RGB(224, 220, 201), RGB(226, 222, 203), RGB(250, 250, 246), RGB(240, 238, 224)};
    const RgbRing ring4{RGB(252, 252, 251), RGB(243, 243, 239), RGB(236, 235, 230), RGB(242, 242, 238)};
    for (const Case& c : cases) {
        CScene scene("");
        ASSERT_TRUE(scene.shown) << c.name;
        c.reach(scene);
        const CControlPicture picture = scene.Picture(c.name);
        const std::pair<int, RgbRing> rings[] = {{0, ring0}, {2, c.ring2}, {3, c.ring3}, {4, ring4}};
        for (const auto& [inset, ring] : rings) {
            SCOPED_TRACE(std::string(c.name) + ", ring " + std::to_string(inset));
            EXPECT_EQ(picture.At(kRight / 2, inset), ring.top);
            EXPECT_EQ(picture.At(inset, kBottom / 2), ring.left);
            EXPECT_EQ(picture.At(kRight / 2, kBottom - inset), ring.bottom);
            EXPECT_EQ(picture.At(kRight - inset, kBottom / 2), ring.right);
        }
        EXPECT_EQ(picture.At(kRight / 2, 1), RGB(0, 60, 116)) << c.name;
        EXPECT_EQ(picture.At(kRight / 2, kBottom / 2), RGB(242, 242, 238)) << c.name;
        EXPECT_EQ(scene.button.GetStatus(), K_VYRES_OK) << c.name;
    }
}

TEST(XPButton, DisabledShowsNoRingsPaleBorderFaceAndText) {
    CScene scene("Close");
    ASSERT_TRUE(scene.shown);
    ::EnableWindow(scene.button.GetSafeHwnd(), FALSE);
    const CControlPicture picture = scene.Picture("disabled");
    EXPECT_EQ(picture.At(kRight / 2, 1), RGB(201, 199, 186));
    EXPECT_EQ(picture.At(3, kBottom / 2), RGB(254, 244, 234));
    EXPECT_EQ(picture.At(kRight / 2, 2), RGB(254, 244, 234));
    EXPECT_NE(picture.At(kRight / 2, 0), RGB(224, 220, 201));
    const RECT grey = picture.Ink(RGB(161, 161, 146));
    EXPECT_FALSE(::IsRectEmpty(&grey));
}

TEST(XPButton, CaptionIsWholeWhenItFitsElseItsLongestBeginningWithDots) {
    struct Case {
        const char* text;
        bool shortened;
    };
    const Case cases[] = {{"Close", false}, {"Close this window and every window it opened", true}};
    for (const Case& c : cases) {
        CScene scene(c.text);
        ASSERT_TRUE(scene.shown);
        const RECT ink = scene.Picture(c.shortened ? "long" : "short").Ink(&IsDark, 3);
        ASSERT_FALSE(::IsRectEmpty(&ink)) << c.text;
        const RECT textRect = scene.button.GetTextRectangle();
        HFONT font = scene.dialog.GetTestFont();
        const std::string fitted = VyFitWithDots(c.text, textRect.right - textRect.left,
                                                 [font](const std::string& s) { return VyTextExtent(font, s).cx; });
        EXPECT_EQ(fitted != c.text, c.shortened) << c.text;
        const RECT reference = ReferenceInk(font, fitted);
        EXPECT_NEAR(ink.right - ink.left, reference.right - reference.left, 1) << c.text;
        EXPECT_LE(ink.right, textRect.right) << c.text;
    }
}

TEST(XPButton, EmptyCaptionDrawsNoTextAndLeavesStatusZero) {
    CScene scene("");
    ASSERT_TRUE(scene.shown);
    const RECT ink = scene.Picture("empty").Ink(&IsDark, 3);
    EXPECT_TRUE(::IsRectEmpty(&ink));
    EXPECT_EQ(scene.button.GetStatus(), K_VYRES_OK);
}

TEST(XPButton, LastColumnAndRowArePainted) {
    CScene scene("");
    ASSERT_TRUE(scene.shown);
    const CControlPicture picture = scene.Picture("edges");
    // Ring 0's right and bottom sides lie on the client area's last column and row.
    EXPECT_EQ(picture.At(kRight, kBottom / 2), RGB(240, 238, 224));
    EXPECT_EQ(picture.At(kRight / 2, kBottom), RGB(250, 250, 246));
}

TEST(XPButton, LargerAfterFirstPaintKeepsTheFirstClientRectangle) {
    CScene scene("");
    ASSERT_TRUE(scene.shown);
    ::MoveWindow(scene.button.GetSafeHwnd(), 10, 10, 140, 40, TRUE);
    const CControlPicture picture = scene.Picture("larger");
    EXPECT_EQ(VyRectText(scene.button.GetClientRectangle()), VyRectText(RECT{0, 0, kRight, kBottom}));
    EXPECT_EQ(picture.At(kRight, kBottom / 2), RGB(240, 238, 224));
}

TEST(XPButton, WithoutAFontTheCaptionUsesTheDefaultGuiFont) {
    CScene scene("Close");
    ASSERT_TRUE(scene.shown);
    scene.button.SendMessage(WM_SETFONT, 0, TRUE);
    ASSERT_EQ(scene.button.GetFont(), nullptr);
    const RECT ink = scene.Picture("default font").Ink(&IsDark, 3);
    ASSERT_FALSE(::IsRectEmpty(&ink));
    const RECT reference = ReferenceInk(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), "Close");
    EXPECT_NEAR(ink.right - ink.left, reference.right - reference.left, 1);
}

TEST(XPButton, ShowAndEnableShowsAndEnablesTogether) {
    CScene scene("Close");
    ASSERT_TRUE(scene.shown);
    scene.button.ShowAndEnable(FALSE);
    EXPECT_FALSE(::IsWindowVisible(scene.button.GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowEnabled(scene.button.GetSafeHwnd()));
    scene.button.ShowAndEnable(TRUE);
    EXPECT_TRUE(::IsWindowVisible(scene.button.GetSafeHwnd()));
    EXPECT_TRUE(::IsWindowEnabled(scene.button.GetSafeHwnd()));
}

TEST(XPButton, ClickReachesTheParent) {
    CScene scene("Close");
    ASSERT_TRUE(scene.shown);
    Click(scene.button.GetSafeHwnd());
    ASSERT_EQ(scene.dialog.m_commands.size(), 1u);
    EXPECT_EQ(scene.dialog.m_commands[0], MAKEWPARAM(kButtonId, BN_CLICKED));
}

}  // namespace
