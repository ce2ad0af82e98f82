// The XP-style button bound to its description: ring colours by state, disabled look, window
// shape, caption placement and shortening, tooltip relay, failed binding and the click.
#include "ui/controls/ui_xp_button_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/ui/controls/button_fixture_win32.h"
#include "ui/controls/xp_button_frame_win32.h"
#include "ui/style/draw_math.h"

using namespace vy_button_test;

namespace {

constexpr UINT kUiid = 1001;
// 101 x 25 in the description: a window of 100 x 24, last pixel at 99, 23.
constexpr int kRight = 99;
constexpr int kBottom = 23;
const char* const kId = "UIObjXPButton_Test_OK";

std::string Description(const std::string& extra, const std::string& text = "") {
    return Object("UIOBJECTXPBUTTON", kId,
                  Property("width", "101") + Property("height", "25") + Property("positionx", "10") +
                      Property("positiony", "10") + Property("uiid", std::to_string(kUiid)) + Property("text", text) +
                      Property("textstyle", "DT_CENTER,DT_VCENTER,DT_SINGLELINE") + Property("textmagnify", "1.0") +
                      Property("tooltiptext", "Save the settings") + Property("tooltipwidth", "200") + extra);
}

// A button that counts what it hands to its tooltip.
class CCountingXPButton : public CVyUIXPButton {
public:
    using CVyUIXPButton::CVyUIXPButton;
    int m_relayed = 0;

protected:
    void RelayToTooltip(WPARAM flags, LPARAM point) override {
        ++m_relayed;
        CVyUIXPButton::RelayToTooltip(flags, point);
    }
};

// A dialog with one bound button, shown.
struct CScene {
    explicit CScene(const std::string& objects, const std::string& strings = "", const char* identifier = kId)
        : catalog("UIOBJECTXPBUTTON", objects, strings), button(catalog.Get(), identifier), dialog(160, 60) {
        dialog.OnSetUp([this](CVyTestDialog& d) {
            created = button.CreateFromObject(d.GetSafeHwnd(), true);
            button.ShowButton(TRUE);
        });
        shown = dialog.Show() && button.GetSafeHwnd() != nullptr;
    }
    CControlPicture Picture(const std::string& suffix) {
        dialog.Repaint();
        return CControlPicture(dialog, button.GetSafeHwnd(), suffix);
    }
    CTestCatalog catalog;
    CCountingXPButton button;
    CCommandDialog dialog;
    VyResult created = 0xFFFFFFFF;
    bool shown = false;
};

// Every ring side's middle pixel has the ring's colour.
void ExpectRings(const CControlPicture& picture, VyXPButtonLook look, const std::string& state) {
    for (int ring : {0, 2, 3, 4}) {
        const VyXPRingColors c = VyXPButtonRing(ring, look);
        SCOPED_TRACE(state + ", ring " + std::to_string(ring));
        EXPECT_EQ(picture.At(kRight / 2, ring), c.top);
        EXPECT_EQ(picture.At(kRight / 2, kBottom - ring), c.bottom);
        EXPECT_EQ(picture.At(ring, kBottom / 2), c.left);
        EXPECT_EQ(picture.At(kRight - ring, kBottom / 2), c.right);
    }
    EXPECT_EQ(picture.At(kRight / 2, 1), K_VYXP_OUTLINE) << state;
    EXPECT_EQ(picture.At(kRight / 2, kBottom / 2), K_VYXP_FACE) << state;
}

TEST(UIXPButton, RingsShowTheColoursOfEachState) {
    struct Case {
        const char* name;
        const char* extra;
        std::function<void(CScene&)> reach;
        VyXPButtonLook look;
        COLORREF ring2Top;  // the table's value, written out once per state
    };
    const Case cases[] = {
        {"normal", "", [](CScene&) { ::SetFocus(nullptr); }, VyXPButtonLook::Normal, 0x00FFFFFF},
        {"focus", "", [](CScene& s) { ::SetFocus(s.button.GetSafeHwnd()); }, VyXPButtonLook::Focus, 0x00FFE7CE},
        {"hover", "", [](CScene& s) { s.button.SendMessage(WM_MOUSEHOVER); }, VyXPButtonLook::Hover, 0x00CFF0FF},
        {"hover beats focus", "",
         [](CScene& s) {
             ::SetFocus(s.button.GetSafeHwnd());
             s.button.SendMessage(WM_MOUSEHOVER);
         },
         VyXPButtonLook::Hover, 0x00CFF0FF},
        {"as static beats hover", "<flagbuttonasstatic>TRUE</flagbuttonasstatic>",
         [](CScene& s) { s.button.SendMessage(WM_MOUSEHOVER); }, VyXPButtonLook::AsStatic, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        CScene scene(Description(c.extra));
        ASSERT_TRUE(scene.shown) << c.name;
        c.reach(scene);
        const CControlPicture picture = scene.Picture(c.name);
        ExpectRings(picture, c.look, c.name);
        EXPECT_EQ(picture.At(kRight / 2, 2), c.ring2Top) << c.name;
    }
}

TEST(UIXPButton, DisabledDrawsNoRingsPaleFaceAndGreyCaption) {
    CScene scene(Description("", "OK"));
    ASSERT_TRUE(scene.shown);
    ::EnableWindow(scene.button.GetSafeHwnd(), FALSE);
    const CControlPicture picture = scene.Picture("disabled");
    EXPECT_EQ(picture.At(kRight / 2, 1), K_VYXP_OUTLINE_DISABLED);
    // The face covers rings 2 to 4 (its rounded rectangle ends above ring 2's bottom).
    for (int ring : {2, 3, 4}) {
        EXPECT_EQ(picture.At(ring, kBottom / 2), K_VYXP_FACE_DISABLED) << "ring " << ring;
        EXPECT_EQ(picture.At(kRight / 2, ring), K_VYXP_FACE_DISABLED) << "ring " << ring;
    }
    EXPECT_NE(picture.At(kRight / 2, 0), VyXPButtonRing(0, VyXPButtonLook::Normal).top);
    const RECT grey = picture.Ink(K_VYXP_TEXT_DISABLED);
    EXPECT_FALSE(::IsRectEmpty(&grey));
    const RECT black = picture.Ink(RGB(0, 0, 0));
    EXPECT_TRUE(::IsRectEmpty(&black));
}

// Whether the window's shape holds the point.
bool ShapeHolds(HWND window, int x, int y) {
    CVyRegion shape;
    shape.CreateRect(0, 0, 0, 0);
    if (::GetWindowRgn(window, shape) == ERROR) return false;
    return ::PtInRegion(shape, x, y) != FALSE;
}

TEST(UIXPButton, ShapeFollowsTheRoundingFlags) {
    struct Case {
        const char* extra;
        bool leftCorner;
        bool rightCorner;
    };
    const Case cases[] = {
        {"", true, true},
        {"<flagroundedgeleft>TRUE</flagroundedgeleft>", false, true},
        {"<flagroundedgeright>TRUE</flagroundedgeright>", true, false},
        // top is ignored while left is set
        {"<flagroundedgeleft>TRUE</flagroundedgeleft><flagroundedgetop>TRUE</flagroundedgetop>", false, true},
        {"<flagroundedgeright>TRUE</flagroundedgeright><flagroundedgebottom>TRUE</flagroundedgebottom>", true, false},
        {"<flagroundedgetop>TRUE</flagroundedgetop>", false, false},
    };
    for (const Case& c : cases) {
        CScene scene(Description(c.extra));
        ASSERT_TRUE(scene.shown) << c.extra;
        HWND window = scene.button.GetSafeHwnd();
        EXPECT_EQ(ShapeHolds(window, 0, 0), c.leftCorner) << c.extra;
        EXPECT_EQ(ShapeHolds(window, kRight, 0), c.rightCorner) << c.extra;
        EXPECT_TRUE(ShapeHolds(window, kRight / 2, kBottom / 2)) << c.extra;
    }
    // Without a flag the shape is the plain client rectangle.
    CScene plain(Description(""));
    CVyRegion shape;
    shape.CreateRect(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(plain.button.GetSafeHwnd(), shape), ERROR);
    RECT box{};
    EXPECT_EQ(::GetRgnBox(shape, &box), SIMPLEREGION);
    EXPECT_EQ(VyRectText(box), VyRectText(RECT{0, 0, kRight + 1, kBottom + 1}));
}

TEST(UIXPButton, RoundLeftEndKeepsTheRightHalfSquare) {
    CScene scene(Description("<flagroundedgeleft>TRUE</flagroundedgeleft>"));
    ASSERT_TRUE(scene.shown);
    HWND window = scene.button.GetSafeHwnd();
    EXPECT_FALSE(ShapeHolds(window, 0, kBottom));
    EXPECT_TRUE(ShapeHolds(window, kRight, kBottom));
    EXPECT_TRUE(ShapeHolds(window, kRight / 2 + 1, 0));
}

TEST(UIXPButton, CaptionWithoutWidthIsCentredInTheClientArea) {
    CScene scene(Description("<textwidth>0</textwidth><textheight>0</textheight>", "OK"));
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(VyRectText(scene.button.GetCaptionRect()), VyRectText(scene.button.GetClientRectangle()));
    const RECT ink = scene.Picture("centred").Ink(&IsDark, 5);
    ASSERT_FALSE(::IsRectEmpty(&ink));
    const int centre = (ink.left + ink.right) / 2;
    EXPECT_NEAR(centre, kRight / 2, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, kBottom / 2, 2);
}

TEST(UIXPButton, TooWideCaptionEndsInDotsAndFits) {
    const std::string text = "Apply the configuration of every phone line now";
    CScene scene(Description("", text));
    ASSERT_TRUE(scene.shown);
    const RECT ink = scene.Picture("shortened").Ink(&IsDark, 5);
    ASSERT_FALSE(::IsRectEmpty(&ink));
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, kRight + 1);
    const RECT captionRect = scene.button.GetCaptionRect();
    // The caption is drawn in the parent's font.
    const auto parentFont = reinterpret_cast<HFONT>(scene.dialog.SendMessage(WM_GETFONT));
    const auto measure = [&](const std::string& candidate) { return VyTextExtent(parentFont, candidate).cx; };
    const std::string fitted = VyFitWithDots(text, captionRect.right - captionRect.left, measure);
    ASSERT_EQ(fitted.substr(fitted.size() - 2), "..");
    const RECT reference = ReferenceInk(parentFont, fitted);
    // Antialiased edges against another background may differ by a pixel.
    EXPECT_NEAR(ink.right - ink.left, reference.right - reference.left, 2);
}

TEST(UIXPButton, TooltipGetsMouseMessagesOnlyWithTextAndWidth) {
    struct Case {
        const char* tooltip;
        const char* width;
        int relayed;
    };
    const Case cases[] = {{"Save the settings", "200", 1}, {"", "200", 0}, {"Save the settings", "0", 0}};
    for (const Case& c : cases) {
        const std::string object = Object(
            "UIOBJECTXPBUTTON", kId,
            Property("width", "101") + Property("height", "25") + Property("uiid", "7") +
                Property("tooltiptext", c.tooltip) + Property("tooltipwidth", c.width));
        CScene scene(object);
        ASSERT_TRUE(scene.shown);
        scene.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(scene.button.m_relayed, c.relayed) << c.tooltip << " / " << c.width;
        EXPECT_EQ(scene.button.IsToolTipActive(), c.relayed == 1);
    }
}

TEST(UIXPButton, TooltipWidthIsStoredOnlyWhenTheReplyIsZero) {
    CScene scene(Description(""));
    ASSERT_TRUE(scene.shown);
    // The first reply is the tooltip's default, not 0: the width stays as bound.
    EXPECT_NE(scene.button.SetTooltipWidth(0), 0);
    EXPECT_TRUE(scene.button.IsToolTipActive());
}

TEST(UIXPButton, FailedBindingStillCreatesAnEmptyButtonAtTheOrigin) {
    CScene scene(Description(""), "", "UIObjXPButton_Test_Missing");
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.created, K_VYRES_FAIL);
    RECT window{};
    ::GetWindowRect(scene.button.GetSafeHwnd(), &window);
    ::MapWindowPoints(nullptr, scene.dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&window), 2);
    EXPECT_EQ(VyRectText(window), VyRectText(RECT{0, 0, 0, 0}));
}

TEST(UIXPButton, BindingWithoutCatalogOrIdentifier) {
    CVyUIXPButton noCatalog(nullptr, kId);
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CTestCatalog catalog("UIOBJECTXPBUTTON", Description(""));
    CVyUIXPButton noIdentifier(catalog.Get(), "");
    EXPECT_EQ(noIdentifier.BindToObject(), K_VYRES_FAIL);
    CVyUIXPButton noParent(catalog.Get(), kId);
    EXPECT_EQ(noParent.CreateFromObject(nullptr, true), K_VYRES_POINTER);
}

TEST(UIXPButton, LocalisedTextsReplaceTheDescriptions) {
    const std::string strings = Object("UIOBJECTSTRING", "TXT_OK", Property("text", "Übernehmen")) +
                                Object("UIOBJECTSTRING", "TIP_OK", Property("text", "Speichert"));
    CScene scene(Object("UIOBJECTXPBUTTON", kId,
                        Property("width", "101") + Property("height", "25") + Property("uiid", "7") +
                            Property("text", "TXT_OK") + Property("tooltiptext", "TIP_OK") + Property("text2", "none")),
                 strings);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.button.GetCaption(), "Übernehmen");
    EXPECT_EQ(scene.button.GetWindowText(), "Übernehmen");
    EXPECT_EQ(scene.button.GetToolTipText(), "Speichert");
    EXPECT_EQ(scene.button.GetObject().GetToolTipText(), "Speichert");
    EXPECT_EQ(scene.button.GetObject().GetText(), "Übernehmen");
    EXPECT_EQ(scene.button.GetText2(), "none");
}

TEST(UIXPButton, ClickReachesTheParentAsButtonNotification) {
    CScene scene(Description("", "OK"));
    ASSERT_TRUE(scene.shown);
    Click(scene.button.GetSafeHwnd());
    ASSERT_EQ(scene.dialog.m_commands.size(), 1u);
    EXPECT_EQ(LOWORD(scene.dialog.m_commands[0]), kUiid);
    EXPECT_EQ(HIWORD(scene.dialog.m_commands[0]), BN_CLICKED);
    EXPECT_FALSE(scene.button.IsPressed());
}

}  // namespace

namespace {

TEST(UIXPButton, CaptionFontKeepsTheParentHeightWhenTheMagnificationOverflows) {
    struct Case {
        const char* magnify;
        bool sameAsParent;
    };
    const Case cases[] = {{"1.0", true}, {"100000000", true}, {"-100000000", true}, {"1.5", false}};
    for (const Case& c : cases) {
        CScene scene(Object("UIOBJECTXPBUTTON", kId,
                            Property("width", "101") + Property("height", "25") + Property("uiid", "7") +
                                Property("text", "Mm") + Property("textstyle", "DT_CENTER,DT_VCENTER,DT_SINGLELINE") +
                                Property("textmagnify", c.magnify)));
        ASSERT_TRUE(scene.shown) << c.magnify;
        const RECT ink = scene.Picture(c.magnify).Ink(&IsDark, 5);
        ASSERT_FALSE(::IsRectEmpty(&ink)) << c.magnify;
        const auto parentFont = reinterpret_cast<HFONT>(scene.dialog.SendMessage(WM_GETFONT));
        const RECT reference = ReferenceInk(parentFont, "Mm");
        EXPECT_EQ(std::abs((ink.right - ink.left) - (reference.right - reference.left)) <= 1, c.sameAsParent)
            << c.magnify;
    }
}

}  // namespace
