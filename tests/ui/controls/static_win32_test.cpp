/*
 * Checks by pixel what a CVyStatic paints. CStaticScene puts one static control in a test dialog,
 * attaches a CVyStatic to it, lets the test set its members, then shows the dialog and keeps a
 * picture of it. The tests compare that picture with two independent models: text drawn directly
 * in the same font on a canvas, and gradient columns computed from VyGradientBands. The picture is
 * taken in the scene's constructor, so members have to be set through the configure callback; a
 * later change needs a repaint and a new capture.
 */
#include "ui/controls/static_win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/testbed/canvas_win32.h"
#include "tests/testbed/test_dialog_win32.h"
#include "ui/style/draw_math.h"

namespace {

constexpr WORD kStaticId = 10;
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr int kHeight = 24;

// Only pure black counts. A grey pixel from a smoothed letter edge would be taken for background
// and fail the gradient comparison.
bool IsInk(COLORREF pixel) { return pixel == kInk; }

// The test font at another height.
CVyFont TestFontOfHeight(LONG height) {
    // This dialog is not shown; it only lends its font. The description is copied out of that
    // font, so the font created from it does not depend on the dialog, which is gone when the
    // function returns.
    CVyTestDialog fontSource(10, 10);
    LOGFONTA description{};
    ::GetObjectA(fontSource.GetTestFont(), sizeof(description), &description);
    description.lfHeight = height;
    CVyFont font;
    font.CreateIndirect(description);
    return font;
}

// How wide text is in the test font.
std::int32_t TestWidth(const std::string& text) {
    // Makes a new font on every call, which keeps the function free of state, so its address can
    // be handed to VyFitWithDots as the measuring function.
    const CVyFont font = TestFontOfHeight(K_VYTEST_FONT_HEIGHT);
    return VyTextExtent(font, text).cx;
}

// The ink box of text drawn at 0, 0 in black in the test font at the given height.
RECT ReferenceInk(const std::string& text, LONG height) {
    // Locals are destroyed in reverse order, so the guard goes first, while the canvas and the
    // font it refers to still exist.
    const CVyFont font = TestFontOfHeight(height);
    CVyTestCanvas canvas(400, 60);
    CVySelectGuard selected(canvas.Dc(), font);
    ::SetTextColor(canvas.Dc(), kInk);
    ::SetBkMode(canvas.Dc(), TRANSPARENT);
    RECT area{0, 0, 400, 60};
    ::DrawTextA(canvas.Dc(), text.c_str(), -1, &area, DT_SINGLELINE);
    return canvas.Image().InkBox(RECT{0, 0, 400, 60}, &IsInk);
}

// The erased background: white to light blue, left to right.
std::vector<COLORREF> GradientColumns(int width) {
    // One colour for each pixel column. Bands include begin and exclude end, so neighbouring bands
    // do not overlap and an empty band writes nothing.
    std::vector<COLORREF> columns(static_cast<size_t>(width));
    for (const VyGradientBand& band : VyGradientBands(0, width, 0x00FFFFFF, 0x00FFEDED)) {
        for (int x = band.begin; x < band.end; ++x) columns[static_cast<size_t>(x)] = band.colour;
    }
    return columns;
}

// A test dialog with one CVyStatic of a text and width, shown; configure sets its members.
struct CStaticScene {
    CStaticScene(const std::string& text, int width, const std::function<void(CVyStatic&)>& configure = nullptr)
        : width(width) {
        dialog.AddControl("STATIC", kStaticId, text, SS_LEFT, RECT{10, 10, 10 + width, 10 + kHeight});
        dialog.OnSetUp([this, configure](CVyTestDialog& d) {
            control.SubclassDlgItem(kStaticId, d.GetSafeHwnd());
            // Runs after the subclassing, so the control has already read its text by the time a
            // test changes its members.
            if (configure) configure(control);
        });
        // The control gets its window only in the set-up handler, so a null handle here means that
        // subclassing failed. Tests assert shown before they look at any pixel.
        shown = dialog.Show() && control.GetSafeHwnd() != nullptr;
        image = dialog.Capture();
        area = dialog.RectInCapture(control.GetSafeHwnd());
    }

    // The ink box, relative to the control.
    RECT Ink() const {
        RECT box = image.InkBox(area, &IsInk);
        // An empty box is left at (0,0,0,0), the value the tests compare with. Shifting it would
        // turn "no ink" into a box with negative corners.
        if (!::IsRectEmpty(&box)) ::OffsetRect(&box, -area.left, -area.top);
        return box;
    }
    // True when every pixel of part (relative to the control) that is not ink has the
    // gradient's colour.
    bool OnlyGradientBesideInk(const RECT& part) const {
        // The vector has one entry per column of the control, and x indexes it directly, so part
        // must lie between 0 and width.
        const std::vector<COLORREF> columns = GradientColumns(width);
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x) {
                const COLORREF pixel = image.At(area.left + x, area.top + y);
                if (!IsInk(pixel) && pixel != columns[static_cast<size_t>(x)]) return false;
            }
        }
        return true;
    }
    int Count(const RECT& part, COLORREF colour) const {
        // Works on a copy, because the caller's rectangle is relative to the control while the
        // picture holds the whole capture.
        RECT inCapture = part;
        ::OffsetRect(&inCapture, area.left, area.top);
        return image.Count(inCapture, colour);
    }

    int width;
    // Declared before control, so that control is destroyed first, while the dialog object still
    // exists.
    CVyTestDialog dialog{240, 44};
    CVyStatic control;
    bool shown = false;
    CVyImage image;
    RECT area{};
};

TEST(Static, EmptyTextPaintsOnlyTheGradient) {
    const CStaticScene scene("", 200);
    ASSERT_TRUE(scene.shown);
    EXPECT_TRUE(scene.OnlyGradientBesideInk(RECT{0, 0, 200, kHeight}));
    EXPECT_EQ(VyRectText(scene.Ink()), "(0,0,0,0)");
    // The last column is no longer white, so the gradient really runs across the control and the
    // comparison above is not between two plain white areas.
    EXPECT_NE(scene.image.At(scene.area.left + 199, scene.area.top), RGB(255, 255, 255));
}

TEST(Static, AttachingReadsTheTextAndTheDrawFlagHidesIt) {
    // The flag is cleared after attaching, so the text has been read and is still not painted.
    const CStaticScene scene("Attached", 200, [](CVyStatic& s) { s.m_drawText = false; });
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.control.GetAttachedText(), "Attached");
    // The control was created with SS_LEFT alone, so this style bit must have been added while
    // attaching.
    EXPECT_NE(::GetWindowLongPtrA(scene.control.GetSafeHwnd(), GWL_STYLE) & SS_EDITCONTROL, 0);
    EXPECT_TRUE(scene.OnlyGradientBesideInk(RECT{0, 0, 200, kHeight}));
    EXPECT_EQ(VyRectText(scene.Ink()), "(0,0,0,0)");
}

TEST(Static, SetTextShowsTheNewText) {
    CStaticScene scene("", 200);
    ASSERT_TRUE(scene.shown);
    // Changes what is painted but not the attached text, which keeps what the window held when it
    // was subclassed: here the empty string.
    scene.control.SetText("Now");
    scene.dialog.Repaint();
    scene.image = scene.dialog.Capture("_after");
    EXPECT_EQ(VyRectText(scene.Ink()), VyRectText(ReferenceInk("Now", K_VYTEST_FONT_HEIGHT)));
    EXPECT_EQ(scene.control.GetAttachedText(), "");
}

TEST(Static, SingleLineTextTwoCharactersTooWideEndsInDots) {
    const std::string text = "Telephony line";
    // The control is exactly as wide as "Telephony li", so the full text cannot fit. The two
    // asserts below confirm that the expected string is shortened and ends in dots before it is
    // used as a reference.
    const int width = TestWidth(text.substr(0, text.size() - 2));
    const std::string expected = VyFitWithDots(text, width, &TestWidth);
    ASSERT_EQ(expected.substr(expected.size() - 2), "..");
    ASSERT_LT(expected.size(), text.size());
    const CStaticScene scene(text, width);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(VyRectText(scene.Ink()), VyRectText(ReferenceInk(expected, K_VYTEST_FONT_HEIGHT)));
}

TEST(Static, TextWithoutSingleLineIsDrawnWholeAndCut) {
    const std::string text = "Telephony line";
    const int width = TestWidth(text.substr(0, text.size() - 2));
    // DT_LEFT has the value 0, so this assignment removes every format flag, the single-line one
    // included, and with it the shortening.
    const CStaticScene scene(text, width, [](CVyStatic& s) { s.m_textFormat = DT_LEFT; });
    ASSERT_TRUE(scene.shown);
    // Makes sure that the whole text is wider than the control; otherwise nothing would be cut and
    // the next check would prove little.
    ASSERT_GT(ReferenceInk(text, K_VYTEST_FONT_HEIGHT).right, width);
    // Two pixels of slack, since the edge may fall into the gap between two letters.
    EXPECT_GE(scene.Ink().right, width - 2);  // the text runs to the edge
}

TEST(Static, MagnifiedTextUsesTheMagnifiedHeight) {
    const CStaticScene scene("Hgjy", 200, [](CVyStatic& s) { s.m_magnify = 1.3f; });
    ASSERT_TRUE(scene.shown);
    // -11 x 1.3 = -14.3: the ink of the test font at height -14.
    EXPECT_EQ(VyRectText(scene.Ink()), VyRectText(ReferenceInk("Hgjy", -14)));
    // Shows that the two heights give different ink boxes, so the match above cannot come from
    // unmagnified text.
    EXPECT_NE(VyRectText(scene.Ink()), VyRectText(ReferenceInk("Hgjy", K_VYTEST_FONT_HEIGHT)));
}

TEST(Static, TextBackground) {
    struct Case {
        const char* what;
        std::uint32_t background;
        bool gradientBehindText;
    } const cases[] = {
        {"no colour leaves the gradient", 0xFF000000, true},
        {"white paints white cells", 0x00FFFFFF, false},
    };
    // The size of the text's cells, used to separate the area behind the text from the area beyond
    // it.
    const SIZE cell = VyTextExtent(TestFontOfHeight(K_VYTEST_FONT_HEIGHT), "Background");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CStaticScene scene("Background", 200, [&c](CVyStatic& s) { s.m_textBackgroundColor = c.background; });
        ASSERT_TRUE(scene.shown);
        // Inside the text's cells, away from the gradient's white start.
        const RECT inside{cell.cx / 2, 1, cell.cx - 1, cell.cy - 1};
        // The area starts halfway along the text, where the gradient has already left white. White
        // cells therefore differ from it, and finding white there shows that the cells were
        // painted.
        EXPECT_EQ(scene.OnlyGradientBesideInk(inside), c.gradientBehindText);
        EXPECT_EQ(scene.Count(inside, RGB(255, 255, 255)) > 0, !c.gradientBehindText);
        EXPECT_TRUE(scene.OnlyGradientBesideInk(RECT{cell.cx + 1, 0, 200, kHeight}));  // beyond the text
    }
}

TEST(Static, ReflectedColourMessagePaintsTheBackgroundColour) {
    const CStaticScene scene("x", 100, [](CVyStatic& s) { s.m_backgroundColor = 0x00000000; });
    ASSERT_TRUE(scene.shown);
    // The canvas starts in a colour the gradient is not expected to have at the two probed points,
    // so they show whether the control painted there.
    CVyTestCanvas canvas(100, kHeight, RGB(9, 9, 9));
    // Sent to the dialog, which reflects it to the control; the control then paints into the
    // device context passed in wParam, here that of the canvas.
    const LRESULT brush = scene.dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.Dc()),
                                                   reinterpret_cast<LPARAM>(scene.control.GetSafeHwnd()));
    // A null brush keeps the system from filling over the background the control has just painted.
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(::GetBkMode(canvas.Dc()), TRANSPARENT);
    const CVyImage painted = canvas.Save(VyCaptureName("_reflected"));
    // White towards black over 100 pixels: the first pixel takes the third step (the first two
    // cover no pixel), the last is 1/255 short of black.
    EXPECT_EQ(painted.At(0, 0), RGB(253, 253, 253));
    EXPECT_EQ(painted.At(99, kHeight - 1), RGB(1, 1, 1));
}

}  // namespace
