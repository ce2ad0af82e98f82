// The owner-drawn group box bound from a description: rectangle, frame, caption gap.
#include "ui/controls/ui_group_box_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// Pixels are compared with this exact colour. It differs from the blue caption text, so solid
// caption pixels are not counted as frame.
constexpr COLORREF kPen = RGB(0, 200, 0);

// One corner value sets both round edges, and the entries in "more" come last so that they
// override the defaults.
VyTestUIObject GroupBox(int width, int height, const std::string& text, int corner, Properties more = {}) {
    Properties all = {{"width", std::to_string(width)},   {"height", std::to_string(height)},
                      {"positionx", "10"},                {"positiony", "20"},
                      {"roundedgex", std::to_string(corner)}, {"roundedgey", std::to_string(corner)},
                      {"pencolor", VyTestColourText(kPen)}, {"textcolor", "0000FF"},
                      {"text", text}};
    all.insert(all.end(), more.begin(), more.end());
    return VyTestUIObject{"UIOBJECTSTATICGROUPBOX", "g", all};
}

// Shows the box in a dialog and captures it once. The tests then read pixels from that picture, so
// changes made to the box afterwards are not visible to IsPen or TopLine.
struct CGroupScene {
    explicit CGroupScene(CVyTestUICatalog& catalog) : dialog(240, 150) {
        dialog.OnSetUp([&](CVyTestDialog& d) {
            control.SetCatalog(&catalog.Get());
            control.SetIdentifier("g");
            // The description built by GroupBox names no window style, so the box is shown
            // explicitly afterwards.
            result = control.CreateFromObject(d.GetSafeHwnd(), true);
            ::ShowWindow(control.GetSafeHwnd(), SW_SHOW);
        });
        shown = dialog.Show();
        image = dialog.Capture();
        area = dialog.RectInCapture(control.GetSafeHwnd());
    }
    // The coordinates count from the box's own top left corner, not from that of the captured
    // picture.
    bool IsPen(int x, int y) const { return image.At(area.left + x, area.top + y) == kPen; }
    // The first row of the box that holds pen pixels.
    int TopLine() const {
        for (int y = 0; y < area.bottom - area.top; ++y) {
            for (int x = 0; x < area.right - area.left; ++x) {
                if (IsPen(x, y)) return y;
            }
        }
        // No row has this number, so a frame that is missing altogether fails every comparison
        // with an expected row.
        return -1;
    }

    CVyTestDialog dialog;
    CVyUIStaticGroupBox control;
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
    CVyImage image;
    RECT area{};
};

// The test font at the height a magnification of 1.2 gives (-11 x 1.2, truncated: -13).
LONG MagnifiedTestFontHeight() { return static_cast<LONG>(static_cast<float>(K_VYTEST_FONT_HEIGHT) * 1.2f); }

// Measures with the dialog's own test font and changes nothing but the height, so the width can be
// compared with the caption the box lays out.
int ExtentAtHeight(const CVyTestDialog& dialog, LONG height, const std::string& text) {
    LOGFONTA description{};
    ::GetObjectA(dialog.GetTestFont(), sizeof(description), &description);
    description.lfHeight = height;
    CVyFont font;
    font.CreateIndirect(description);
    return VyTextExtent(font, text).cx;
}

TEST(UIGroupBox, DescriptionGivesTheControlRectangle) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({GroupBox(200, 100, "Box", 8, {{"uiid", "77"}})}), K_VYRES_OK);
    CGroupScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.result, K_VYRES_OK);
    // Right and bottom are position plus size minus one: 10 + 200 - 1 = 209 and 20 + 100 - 1 =
    // 119. Used as a window rectangle this gives 199 x 99, one less than described in each
    // direction.
    EXPECT_EQ(VyRectText(scene.control.GetControlRect()), "(10,20,209,119)");
    EXPECT_EQ(scene.area.right - scene.area.left, 199);
    EXPECT_EQ(scene.area.bottom - scene.area.top, 99);
    EXPECT_EQ(::GetDlgCtrlID(scene.control.GetSafeHwnd()), 77);
    // The box is a disabled window, so it takes no mouse or keyboard input.
    EXPECT_FALSE(::IsWindowEnabled(scene.control.GetSafeHwnd()));
    EXPECT_EQ(scene.control.GetWindowText(), "Box");
}

TEST(UIGroupBox, TopLineRunsThroughTheCaptionAndLeavesItOut) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({GroupBox(200, 100, "Caption", 8, {{"textmagnify", "1.2"}})}), K_VYRES_OK);
    CGroupScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    // The rows and heights below are written for a font height of 13. This stops the test if the
    // test font changes, instead of letting later checks fail for an unclear reason.
    ASSERT_EQ(MagnifiedTestFontHeight(), -13);
    EXPECT_EQ(scene.TopLine(), 6);  // 13 / 2
    const int extent = ExtentAtHeight(scene.dialog, -13, "Caption");
    // The caption begins at the round edge's value, 8.
    const int cx = 8;
    EXPECT_TRUE(scene.IsPen(cx - 1, 6));
    EXPECT_TRUE(scene.IsPen(cx + 4 + extent, 6));
    // With a text 40 pixels wide the gap runs from x = 8 to 51, and the line is present at 7 and
    // again from 52. The caption rectangle ends at 50, so the gap extends two pixels past it.
    for (int x = cx; x <= cx + 3 + extent; ++x) EXPECT_FALSE(scene.IsPen(x, 6)) << x;
    EXPECT_EQ(VyRectText(scene.control.GetCaptionRectangle()),
              VyRectText(RECT{cx, 0, cx + 2 + extent, 13}));
}

TEST(UIGroupBox, WithoutCaptionTheFrameStartsAtTheTopWithoutGap) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({GroupBox(100, 50, "", 0)}), K_VYRES_OK);
    CGroupScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.TopLine(), 0);
    // A described width of 100 gives a window 99 pixels wide, so 98 is the last column.
    for (int x = 0; x <= 98; ++x) EXPECT_TRUE(scene.IsPen(x, 0)) << x;
    EXPECT_TRUE(::IsRectEmpty(&scene.control.GetCaptionRectangle()));
}

// A parent window of our own class answers WM_GETFONT with no font.
TEST(UIGroupBox, ParentWithoutFontGivesNoCaptionAndNoGap) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({GroupBox(100, 50, "Caption", 0)}), K_VYRES_OK);
    CVyWnd parent;
    // A popup without a border has its client area at the window's corner, so the box's position
    // can be used directly in the captured picture.
    ASSERT_TRUE(parent.Create(nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 120}, nullptr, 0));
    CVyUIStaticGroupBox box;
    box.SetCatalog(&catalog.Get());
    box.SetIdentifier("g");
    // Creation succeeds without a caption font; the lack shows up in the control status instead.
    ASSERT_EQ(box.CreateFromObject(parent.GetSafeHwnd(), true), K_VYRES_OK);
    ::ShowWindow(box.GetSafeHwnd(), SW_SHOW);
    ::UpdateWindow(parent.GetSafeHwnd());
    // Handles the waiting messages before the capture, so that painting still in the queue is
    // included.
    CVyTestDialog::PumpMessages();
    const CVyImage image = VyCaptureWindow(parent.GetSafeHwnd(), VyCaptureName());
    EXPECT_EQ(box.GetControlStatus(), K_VYRES_FAIL);  // no caption font
    EXPECT_TRUE(::IsRectEmpty(&box.GetCaptionRectangle()));
    // The box stands at (10,20), so its unbroken top line covers x = 10 to 108 in row 20.
    for (int x = 0; x <= 98; ++x) EXPECT_EQ(image.At(10 + x, 20), kPen) << x;
}

TEST(UIGroupBox, TooLongCaptionIsShortenedDownToDots) {
    struct Case {
        int width;
        const char* shownPrefix;  // "" when only ".." is left
    };
    // The first width leaves room for part of the caption, the second for hardly a pixel.
    for (const Case c : {Case{60, "Caption"}, Case{12, ""}}) {
        SCOPED_TRACE(c.width);
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({GroupBox(c.width, 40, "Caption that is far too long for the box", 8)}), K_VYRES_OK);
        CGroupScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        const RECT caption = scene.control.GetCaptionRectangle();
        ASSERT_FALSE(::IsRectEmpty(&caption));
        // Window width less the corner and a margin of 2: for 60 this is 59 - 8 - 2 = 49 pixels,
        // for 12 it is 11 - 8 - 2 = 1.
        const int available = (c.width - 1) - 8 - 2;
        const int dots = ExtentAtHeight(scene.dialog, K_VYTEST_FONT_HEIGHT, "..");
        if (c.shownPrefix[0] == '\0') {
            EXPECT_EQ(caption.right - caption.left, 2 + dots);  // ".." although it does not fit
        } else {
            // The rectangle is 2 pixels wider than its text, so these are taken off before
            // comparing.
            EXPECT_LE(caption.right - caption.left - 2, available);
            // Wider than the dots alone, so some of the caption itself is still there.
            EXPECT_GT(caption.right - caption.left - 2, dots);
        }
    }
}

TEST(UIGroupBox, RoundEdgeZeroGivesSquareCorners) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({GroupBox(100, 50, "", 0)}), K_VYRES_OK);
    CGroupScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    // The window is 99 x 49; the frame's right and bottom lines lie one pixel inside.
    for (const POINT p : {POINT{0, 0}, POINT{98, 0}, POINT{0, 48}, POINT{98, 48}}) {
        EXPECT_TRUE(scene.IsPen(p.x, p.y)) << p.x << "," << p.y;
    }
    CVyTestUICatalog rounded;
    ASSERT_EQ(rounded.Load({GroupBox(100, 50, "", 10)}), K_VYRES_OK);
    CGroupScene roundScene(rounded);
    // The round edge leaves the corner pixel free, while the middles of the top and left sides are
    // still drawn.
    EXPECT_FALSE(roundScene.IsPen(0, 0));
    EXPECT_TRUE(roundScene.IsPen(50, 0));
    EXPECT_TRUE(roundScene.IsPen(0, 25));
}

TEST(UIGroupBox, BindingFailures) {
    CVyTestUICatalog catalog;
    // The second object exists but is of another kind, so that looking up "s" tests the kind and
    // not just the identifier.
    ASSERT_EQ(catalog.Load({GroupBox(50, 20, "x", 0), VyTestUIObject{"UIOBJECTSTATIC", "s", {{"width", "9"}}}}),
              K_VYRES_OK);
    // An identifier that is not described, one that belongs to another kind of object, and an
    // empty one all have to fail in the same way.
    for (const char* identifier : {"unknown", "s", ""}) {
        SCOPED_TRACE(identifier);
        CVyUIStaticGroupBox box;
        box.SetCatalog(&catalog.Get());
        box.SetIdentifier(identifier);
        EXPECT_EQ(box.BindToObject(), K_VYRES_FAIL);
    }
    CVyUIStaticGroupBox unbound;
    unbound.SetIdentifier("g");
    // Without a catalog the answer is K_VYRES_POINTER, even though the identifier is one that the
    // description holds.
    EXPECT_EQ(unbound.BindToObject(), K_VYRES_POINTER);
    EXPECT_EQ(unbound.CreateFromObject(nullptr, true), K_VYRES_POINTER);
}

}  // namespace
