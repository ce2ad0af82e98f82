// The owner-drawn check box bound from a description: its geometry, its check state by
// message, click and Space, its background, caption font and tooltip switch.
#include "ui/controls/ui_check_box_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// A check box that counts the BN_CLICKED its parent got (reflected back to it).
class CCountingCheckBox : public CVyUICheckBox {
public:
    int m_clicks = 0;

protected:
    // Counts first and then hands the message on, so the base class still handles it and the check
    // box behaves as it would without the counter.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++m_clicks;
        return CVyUICheckBox::OnChildNotify(message, wParam, lParam, result);
    }
};

// A description of one check box "c" at (10, 20) of width x height with the properties.
VyTestUIObject CheckBox(int width, int height, Properties properties = {}) {
    // Numbers are passed as text, as in a description. The fixed properties go after the test's
    // own, so a test adds only what it is about.
    properties.insert(properties.end(), {{"width", std::to_string(width)},
                                         {"height", std::to_string(height)},
                                         {"positionx", "10"},
                                         {"positiony", "20"},
                                         {"uiid", "300"}});
    return VyTestUIObject{"UIOBJECTCHECKBOX", "c", properties};
}

struct CCheckBoxScene {
    // The catalog is held by reference and the control keeps a pointer to it, so it has to outlive
    // the scene; the tests declare it first.
    explicit CCheckBoxScene(CVyTestUICatalog& catalog) : dialog(240, 100) {
        dialog.OnSetUp([&](CVyTestDialog& d) {
            // Catalog and identifier must be set before CreateFromObject, which looks up the
            // description through them. BindingFailures shows the errors when either is missing.
            control.SetCatalog(&catalog.Get());
            control.SetIdentifier("c");
            result = control.CreateFromObject(d.GetSafeHwnd(), true);
            ::ShowWindow(control.GetSafeHwnd(), SW_SHOW);
        });
        shown = dialog.Show();
        Capture();
    }
    void Capture() {
        // The picture is a snapshot, so At shows a new state only after another call of Capture.
        dialog.Repaint();
        image = dialog.Capture();
        area = dialog.RectInCapture(control.GetSafeHwnd());
    }
    COLORREF At(int x, int y) const { return image.At(area.left + x, area.top + y); }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::SendMessageA(control.GetSafeHwnd(), message, wParam, lParam);
    }

    CVyTestDialog dialog;
    CCountingCheckBox control;
    // Keeps this value if the set-up handler does not run, so a missing creation can be told from
    // one that returned a result.
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
    CVyImage image;
    RECT area{};
};

TEST(UICheckBox, BoxAndCaptionPlaces) {
    struct Case {
        int width, height;
        const char* box;
        const char* caption;
    };
    // The box is a square one pixel inside the height: 16 gives 1 to 15 and 24 gives 1 to 23. The
    // caption starts at 20 in both rows, while its right edge moves from 100 to 92.
    const Case cases[] = {{100, 16, "(1,1,15,15)", "(20,0,100,16)"}, {100, 24, "(1,1,23,23)", "(20,0,92,24)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CVyTestUICatalog catalog;
        // The description's size is one pixel more than the window's.
        ASSERT_EQ(catalog.Load({CheckBox(c.width + 1, c.height + 1, {{"text", "Option"}, {"backgroundcolor", "00FF00"}})}),
                  K_VYRES_OK);
        CCheckBoxScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        EXPECT_EQ(scene.result, K_VYRES_OK);
        // A described width of 101 gives a window 100 wide, so the right edge is 10 + 100 = 110.
        EXPECT_EQ(VyRectText(scene.control.GetCreateRect()),
                  VyRectText(RECT{10, 20, 10 + c.width, 20 + c.height}));
        EXPECT_EQ(VyRectText(scene.control.GetBoxRect()), c.box);
        EXPECT_EQ(VyRectText(scene.control.GetTextRect()), c.caption);
        // Half of the height serves as both x and y, because the box is square and starts at the
        // left: for height 16 the point (8, 8) lies inside it.
        const int middle = c.height / 2;
        EXPECT_EQ(scene.At(1, middle), ::GetSysColor(COLOR_ACTIVECAPTION));  // the box's left side
        EXPECT_EQ(scene.At(middle, middle), RGB(255, 255, 255));             // inside the box, unchecked
        EXPECT_EQ(scene.At(c.width - 2, 1), RGB(0, 255, 0));                 // the background
        // Looks for pure black in the caption's part only, so the box's border and background
        // cannot be taken for text.
        const RECT ink = scene.image.InkBox(
            RECT{scene.area.left + 20, scene.area.top, scene.area.right, scene.area.bottom},
            [](COLORREF colour) { return colour == RGB(0, 0, 0); });
        EXPECT_FALSE(::IsRectEmpty(&ink));  // the caption, in black
    }
}

TEST(UICheckBox, CheckMessagesSetAndReadTheState) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({CheckBox(101, 17)}), K_VYRES_OK);
    CCheckBoxScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    struct Case {
        WPARAM state;
        LRESULT read;
    };
    // The indeterminate state reads back as 1, and an unknown value such as 7 as 0. The order
    // matters: 7 follows a checked state, so the 0 shows that the value really cleared it.
    for (const Case& c : {Case{BST_INDETERMINATE, 1}, Case{BST_UNCHECKED, 0}, Case{BST_CHECKED, 1}, Case{7, 0}}) {
        SCOPED_TRACE(c.state);
        scene.Send(BM_SETCHECK, c.state, 0);
        EXPECT_EQ(scene.Send(BM_GETCHECK, 0, 0), c.read);
        EXPECT_EQ(scene.control.IsChecked(), c.read);
        // The mark is checked in the picture as well as by message, since the state could change
        // without the control being repainted.
        scene.Capture();
        // The mark's left side, inside the box (1, 1, 15, 15) shrunk by 3.
        EXPECT_EQ(scene.At(4, 8), c.read != 0 ? ::GetSysColor(COLOR_INACTIVECAPTION) : RGB(255, 255, 255));
    }
}

TEST(UICheckBox, ClicksThatBeganInsideToggleOnce) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({CheckBox(101, 17, {{"text", "Option"}})}), K_VYRES_OK);
    CCheckBoxScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    const LPARAM inside = MAKELPARAM(5, 5);
    // The window is 100 pixels wide, so x = 150 lies to the right of it.
    const LPARAM outside = MAKELPARAM(150, 5);
    struct Step {
        const char* what;
        std::vector<std::pair<UINT, LPARAM>> messages;
        int checked;
        int clicks;
    };
    // All steps act on one control, so checked and clicks are running totals. The two steps in the
    // middle must leave them at 1 and 1, and the last click takes them to 0 and 2.
    const Step steps[] = {
        {"click", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}}, 1, 1},
        {"release without a press", {{WM_LBUTTONUP, inside}}, 1, 1},
        {"press inside, release outside", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, outside}}, 1, 1},
        {"click again", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}}, 0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& message : step.messages) scene.Send(message.first, MK_LBUTTON, message.second);
        EXPECT_EQ(scene.control.IsChecked(), step.checked);
        EXPECT_EQ(scene.control.m_clicks, step.clicks);
    }

    // Space: once per press, however long the key repeats.
    scene.Send(WM_KEYDOWN, VK_SPACE, 1);
    // Bit 30 of lParam says that the key was already down, which marks this message as a repeat;
    // the first press has the bit clear.
    scene.Send(WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));
    scene.Send(WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));
    scene.Send(WM_KEYUP, VK_SPACE, 1 | (1 << 30) | (1u << 31));
    // The mouse steps ended unchecked with two clicks, so a single toggle gives 1 and 3. Had each
    // repeat counted, there would be five clicks.
    EXPECT_EQ(scene.control.IsChecked(), 1);
    EXPECT_EQ(scene.control.m_clicks, 3);
}

TEST(UICheckBox, CaptionFontTakesWeightAndMagnification) {
    struct Case {
        const char* magnify;
        const char* weight;
        LONG height;
        LONG lfWeight;
    };
    // The test dialog's font is K_VYTEST_FONT_HEIGHT (-11) high; -16.5 truncates toward zero.
    const Case cases[] = {{"1.0", "FW_NORMAL", K_VYTEST_FONT_HEIGHT, 400}, {"1.5", "FW_BOLD", -16, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnify);
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({CheckBox(101, 21, {{"text", "Option"}, {"textmagnify", c.magnify}, {"fontweight", c.weight}})}),
                  K_VYRES_OK);
        CCheckBoxScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        // A negative height asks for a character height without the internal leading, so
        // magnifying has to keep the sign: -11 x 1.5 must not become positive.
        EXPECT_EQ(scene.control.GetFontDescription().lfHeight, c.height);
        EXPECT_EQ(scene.control.GetFontDescription().lfWeight, c.lfWeight);
    }
}

TEST(UICheckBox, TooltipNeedsTextAndWidth) {
    struct Case {
        const char* text;
        const char* width;
        bool tooltip;
    };
    // Each of the last two rows takes away one of the two conditions, so neither a text nor a
    // width is enough alone.
    const Case cases[] = {{"Switches it on", "200", true}, {"", "200", false}, {"Switches it on", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "/" + c.width);
        CVyTestUICatalog catalog;
        // A width and text are given as properties, so the switch is tested through the binding
        // and not by setting members.
        ASSERT_EQ(catalog.Load({CheckBox(101, 17, {{"tooltiptext", c.text}, {"tooltipwidth", c.width}})}), K_VYRES_OK);
        CCheckBoxScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        EXPECT_EQ(scene.control.HasTooltip(), c.tooltip);
    }
}

TEST(UICheckBox, BackgroundWithoutColourShowsTheParent) {
    CVyTestUICatalog catalog;
    // FF000000 means that no background is painted, unlike 00000000, which would be black.
    ASSERT_EQ(catalog.Load({CheckBox(101, 17, {{"backgroundcolor", "FF000000"}})}), K_VYRES_OK);
    CCheckBoxScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    // Taken from the dialog just right of the control, so the expected colour follows the system's
    // settings instead of being fixed here.
    const COLORREF parent = scene.image.At(scene.area.right + 5, scene.area.top + 5);
    // This point is right of the box, and the description has no caption that could cover it.
    EXPECT_EQ(scene.At(60, 8), parent);
    EXPECT_EQ(scene.At(8, 8), RGB(255, 255, 255));  // the box is white all the same
}

TEST(UICheckBox, BindingFailures) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({CheckBox(101, 17)}), K_VYRES_OK);
    CVyUICheckBox noCatalog;
    noCatalog.SetIdentifier("c");
    // Has an identifier but no catalog, which gives a pointer error. With a catalog, an unknown or
    // an empty identifier gives K_VYRES_FAIL instead.
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CVyUICheckBox unknown;
    unknown.SetCatalog(&catalog.Get());
    unknown.SetIdentifier("missing");
    EXPECT_EQ(unknown.BindToObject(), K_VYRES_FAIL);
    CVyUICheckBox empty;
    empty.SetCatalog(&catalog.Get());
    EXPECT_EQ(empty.BindToObject(), K_VYRES_FAIL);
    CVyUICheckBox noParent;
    noParent.SetCatalog(&catalog.Get());
    noParent.SetIdentifier("c");
    // The description itself is valid here, so the error comes from the null parent, and the
    // control must be left without a window.
    EXPECT_EQ(noParent.CreateFromObject(nullptr, true), K_VYRES_POINTER);
    EXPECT_EQ(noParent.GetSafeHwnd(), nullptr);
}

}  // namespace
