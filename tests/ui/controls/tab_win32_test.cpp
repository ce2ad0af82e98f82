/*
 * Checks by pixel how a CVyTab draws its tabs and the strip beside them. CTabScene creates an
 * owner-drawn tab control in a test dialog, inserts the tabs, attaches a CVyTab, applies the
 * test's settings and captures the dialog. Tab rectangles come from the control itself and are
 * moved into the picture's coordinates, so the tests do not depend on fixed tab sizes. After a
 * change, Recapture has to run before the picture is read again.
 */
#include "ui/controls/tab_win32.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/common_controls_win32.h"
#include "tests/testbed/canvas_win32.h"
#include "tests/testbed/test_dialog_win32.h"

namespace {

constexpr WORD kTabId = 20;
// TabInk treats every other colour as text, so it suits only scenes that keep this item colour.
constexpr COLORREF kItem = RGB(255, 255, 255);

// A test dialog with one CVyTab holding the texts, shown.
struct CTabScene {
    CTabScene(const std::vector<std::string>& texts, const std::function<void(CVyTab&)>& configure = nullptr) {
        // The tab window class has to be registered before the dialog creates the control.
        VyInitCommonControls();
        // With TCS_OWNERDRAWFIXED the control leaves the drawing of each tab to its parent's
        // WM_DRAWITEM, which is how the drawing can reach CVyTab.
        dialog.AddControl(WC_TABCONTROLA, kTabId, "", TCS_OWNERDRAWFIXED, RECT{5, 5, 595, 75});
        dialog.OnSetUp([this, texts, configure](CVyTestDialog& d) {
            HWND window = d.Item(kTabId);
            for (size_t i = 0; i < texts.size(); ++i) {
                TCITEMA item{};
                item.mask = TCIF_TEXT;
                // The structure serves reading as well as writing and so wants a plain char
                // pointer; inserting a tab only reads the text.
                item.pszText = const_cast<char*>(texts[i].c_str());
                ::SendMessageA(window, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
            }
            // The tabs are inserted through the plain window first, so the class is attached to a
            // control that already has its tabs.
            control.SubclassWindow(window);
            if (configure) configure(control);
        });
        shown = dialog.Show() && control.GetSafeHwnd() != nullptr;
        Recapture("");
    }

    void Recapture(const std::string& suffix) {
        // Repainting comes first so that the picture shows the current state. The area is
        // refreshed together with it, because all tab rectangles are measured from it.
        dialog.Repaint();
        image = dialog.Capture(suffix);
        area = dialog.RectInCapture(control.GetSafeHwnd());
    }
    // A tab's rectangle in the picture, shrunk by margin on each side.
    RECT TabRect(int index, int margin) const {
        RECT rect{};
        // The rectangle arrives relative to the tab control, so the control's corner in the
        // picture is added before the margin is taken off.
        control.SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        ::OffsetRect(&rect, area.left, area.top);
        ::InflateRect(&rect, -margin, -margin);
        return rect;
    }

    CVyTestDialog dialog{600, 80};
    CVyTab control;
    bool shown = false;
    CVyImage image;
    RECT area{};
};

// Ink of a tab: what differs from the item colour inside it.
RECT TabInk(const CTabScene& scene, int index) { return scene.image.InkBox(scene.TabRect(index, 4), kItem); }

// Ink width of text drawn in the test font.
LONG ReferenceInkWidth(const std::string& text) {
    // Declared first, so the font it owns outlives the guard that selects it into the canvas.
    CVyTestDialog fontSource(10, 10);
    CVyTestCanvas canvas(800, 40);
    CVySelectGuard selected(canvas.Dc(), fontSource.GetTestFont());
    RECT area{0, 0, 800, 40};
    ::DrawTextA(canvas.Dc(), text.c_str(), -1, &area, DT_SINGLELINE);
    // Only the width is returned, so the comparison does not depend on where a tab places its
    // text.
    const RECT ink = canvas.Image().InkBox(RECT{0, 0, 800, 40}, RGB(255, 255, 255));
    return ink.right - ink.left;
}

TEST(Tab, OnlyTheCurrentTabsTextTakesTheTextColour) {
    CTabScene scene({"First", "Second"}, [](CVyTab& t) { t.m_textColor = RGB(200, 0, 0); });
    ASSERT_TRUE(scene.shown);
    const COLORREF textColour = RGB(200, 0, 0);
    for (int current : {0, 1}) {
        SCOPED_TRACE("current tab " + std::to_string(current));
        // Selecting by message sends the parent no selection notice, so the change of colour has
        // to come from the drawing alone.
        scene.control.SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(current));
        scene.Recapture("_current" + std::to_string(current));
        for (int tab : {0, 1}) {
            const RECT inside = scene.TabRect(tab, 4);
            // An empty rectangle would count no coloured pixels and so pass unnoticed for the tab
            // that is not current.
            EXPECT_FALSE(::IsRectEmpty(&inside));
            const RECT ink = TabInk(scene, tab);
            EXPECT_FALSE(::IsRectEmpty(&ink)) << "tab " << tab << " has its text";
            EXPECT_EQ(scene.image.Count(inside, textColour) > 0, tab == current) << "tab " << tab;
        }
    }
}

TEST(Tab, TabTextShowsItsFirst63Characters) {
    std::string text;
    for (int i = 0; i < 7; ++i) text += "0123456789";  // 70 characters
    const CTabScene scene({text});
    ASSERT_TRUE(scene.shown);
    const RECT ink = TabInk(scene, 0);
    // Of the 70 characters the last 7 must be missing, so the ink is as wide as that of the first
    // 63.
    EXPECT_EQ(ink.right - ink.left, ReferenceInkWidth(text.substr(0, 63))) << VyRectText(ink);
    // Confirms that the full text would be wider, so the match above shows a real cut.
    EXPECT_LT(ink.right - ink.left, ReferenceInkWidth(text));
}

TEST(Tab, BackgroundWithoutColourLeavesTheStripUnpainted) {
    const COLORREF green = RGB(0, 200, 0);
    const CTabScene painted({"One", "Two"}, [green](CVyTab& t) { t.SetBackgroundColor(green); });
    // 0xFF000000 stands for no colour. The painted scene beside it proves that the probed point
    // belongs to the strip, since it turns green there.
    const CTabScene unpainted({"One", "Two"}, [](CVyTab& t) { t.SetBackgroundColor(0xFF000000); });
    ASSERT_TRUE(painted.shown);
    ASSERT_TRUE(unpainted.shown);
    // Right of the last tab, in the row of the tabs.
    const RECT last = painted.TabRect(1, 0);
    // Forty pixels past the last tab and halfway down the row, clear of the tabs' borders.
    const POINT strip{last.right + 40, (last.top + last.bottom) / 2};
    EXPECT_EQ(painted.image.At(strip.x, strip.y), green);
    EXPECT_NE(unpainted.image.At(strip.x, strip.y), green);
    // What shows there is the dialog's own background.
    const RECT client = unpainted.dialog.RectInCapture(nullptr);
    EXPECT_EQ(unpainted.image.At(strip.x, strip.y), unpainted.image.At(client.left + 1, client.top + 1));
}

TEST(Tab, ItemColourFillsEveryTab) {
    const COLORREF yellow = RGB(250, 240, 10);
    const CTabScene scene({"One", "Two"}, [yellow](CVyTab& t) { t.SetItemColor(yellow); });
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.control.GetItemColor(), yellow);
    for (int tab : {0, 1}) {
        const RECT inside = scene.TabRect(tab, 4);
        // The threshold is half of the area, so the test needs neither the exact size of a tab nor
        // the shape of its letters.
        const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
        // Mostly the fill; the rest is the text.
        EXPECT_GT(scene.image.Count(inside, yellow), area / 2) << "tab " << tab;
    }
}

}  // namespace
