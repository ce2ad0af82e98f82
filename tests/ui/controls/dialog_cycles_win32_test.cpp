// A dialog with the owner-drawn controls, created, painted and destroyed again and again,
// gives back every GDI object it took.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/common_controls_win32.h"
#include "platform/gdi_win32.h"
#include "tests/testbed/canvas_win32.h"
#include "tests/testbed/test_dialog_win32.h"
#include "ui/controls/static_win32.h"
#include "ui/controls/tab_win32.h"

namespace {

constexpr WORD kStaticId = 10;
constexpr WORD kTabId = 20;

void CreatePaintDestroy() {
    CVyTestDialog dialog(300, 120);
    CVyStatic label;
    CVyTab tabs;
    dialog.AddControl("STATIC", kStaticId, "A caption too long for its place", SS_LEFT, RECT{10, 10, 120, 30});
    dialog.AddControl(WC_TABCONTROLA, kTabId, "", TCS_OWNERDRAWFIXED, RECT{10, 40, 290, 110});
    dialog.OnSetUp([&](CVyTestDialog& d) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>("Network");
        ::SendMessageA(d.Item(kTabId), TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        item.pszText = const_cast<char*>("Behaviour");
        ::SendMessageA(d.Item(kTabId), TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
        label.SubclassDlgItem(kStaticId, d.GetSafeHwnd());
        label.m_magnify = 1.3f;  // a font of its own on every paint
        label.m_weight = 600;
        tabs.SubclassDlgItem(kTabId, d.GetSafeHwnd());
        tabs.SetBackgroundColor(RGB(10, 20, 30));
        tabs.SetItemColor(RGB(240, 240, 200));
    });
    ASSERT_TRUE(dialog.Show());
    dialog.Repaint();
}

TEST(DialogCycles, HundredCyclesGiveBackEveryGdiObject) {
    VyInitCommonControls();
    VyExpectCyclesGiveBackGdi(&CreatePaintDestroy);
    // The dialog left its picture in the build tree.
    std::ifstream picture(VyCaptureFolder() + "/" + VyCaptureName() + ".bmp", std::ios::binary);
    ASSERT_TRUE(picture.good());
    char magic[2] = {};
    picture.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
}

}  // namespace
