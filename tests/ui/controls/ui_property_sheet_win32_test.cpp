// The property sheet as a child of a test dialog: its place, its colour answers, its tab
// texts, its tab strip and its buttons; and the GDI objects a sheet of owner-drawn pages takes.
#include "ui/controls/ui_property_sheet_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi_win32.h"
#include "tests/ui/controls/ui_sheet_scene_win32.h"

namespace {

// The text of tab index of the sheet's tab strip.
std::string TabText(const CVyUIPropertySheet& sheet, int index) {
    char text[300] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ::SendMessageA(sheet.GetTabControl(), TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(UIPropertySheet, DescriptionGivesTheChildWindowsPlace) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("page")}), K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.result, K_VYRES_OK);
    EXPECT_EQ(VyRectText(scene.sheet->GetWindowRectangle()), "(10,20,309,219)");
    HWND window = scene.sheet->GetSafeHwnd();
    EXPECT_EQ(::GetParent(window), scene.dialog.GetSafeHwnd());
    const LONG style = ::GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & K_VY_CHILD_SHEET_STYLE, static_cast<LONG>(K_VY_CHILD_SHEET_STYLE));
    EXPECT_NE(style & WS_VISIBLE, 0);
    EXPECT_EQ(style & WS_CAPTION, 0);
    RECT place{};
    ::GetWindowRect(window, &place);
    ::MapWindowPoints(nullptr, scene.dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(VyRectText(place), "(10,20,309,219)");  // 299 x 199 pixels at (10, 20)
}

TEST(UIPropertySheet, ColourMessagesAnswerWithTheBackgroundBrush) {
    struct Case {
        const char* colour;
        bool stock;     // the NULL_BRUSH
        COLORREF fill;  // else: the brush's colour
    };
    // "7F00FF00" keeps its top byte in the description: the brush is of the low 24 bits.
    const Case cases[] = {{"00FF00", false, RGB(0, 255, 0)}, {"7F00FF00", false, RGB(0, 255, 0)},
                          {"FF000000", true, 0}, {"FFFFFFFF", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet", {{"backgroundcolor", c.colour}}), VyTestPageObject("page")}),
                  K_VYRES_OK);
        CVySheetScene scene(catalog, "sheet", {"page"});
        ASSERT_TRUE(scene.shown);
        CVyMemoryDC dc;
        ASSERT_TRUE(dc.CreateCompatible(nullptr));
        ::SetTextColor(dc, RGB(1, 2, 3));
        const auto brush = reinterpret_cast<HBRUSH>(
            ::SendMessageA(scene.sheet->GetSafeHwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()),
                           reinterpret_cast<LPARAM>(scene.pages[0]->GetSafeHwnd())));
        EXPECT_EQ(::GetTextColor(dc), 0x00460000u);
        if (c.stock) {
            EXPECT_EQ(brush, ::GetStockObject(NULL_BRUSH));
            continue;
        }
        LOGBRUSH described{};
        ASSERT_EQ(::GetObjectA(brush, sizeof(described), &described), static_cast<int>(sizeof(described)));
        EXPECT_EQ(described.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(described.lbColor, c.fill);
        EXPECT_EQ(::GetBkColor(dc), c.fill);
    }
}

TEST(UIPropertySheet, TabStripTakesTheDescribedColoursOnce) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet", {{"backgroundcolor", "102030"},
                                                        {"textbackgroundcolor", "A0B0C0"}}),
                            VyTestPageObject("page")}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    CVyTestSheet& sheet = *scene.sheet;
    HWND tab = sheet.GetTabControl();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(sheet.GetTab().GetSafeHwnd(), tab);
    EXPECT_NE(::GetWindowLongA(tab, GWL_STYLE) & TCS_OWNERDRAWFIXED, 0);
    EXPECT_EQ(sheet.GetTab().GetBackgroundColor(), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(sheet.GetTab().GetItemColor(), RGB(0xA0, 0xB0, 0xC0));
    const LONG_PTR procedure = ::GetWindowLongPtrA(tab, GWLP_WNDPROC);

    // Initialised again: the tab strip is not taken over a second time.
    sheet.InitialiseAgain();
    EXPECT_EQ(sheet.GetTab().GetSafeHwnd(), tab);
    EXPECT_EQ(::GetWindowLongPtrA(tab, GWLP_WNDPROC), procedure);
    scene.dialog.Repaint();
    scene.Capture();
}

TEST(UIPropertySheet, SetTabTextNamesThePagesTab) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("net", {{"text", "Network"}}),
                            VyTestPageObject("beh", {{"text", "Behaviour"}})}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"net", "beh"});
    ASSERT_TRUE(scene.shown);
    CVyTestSheet& sheet = *scene.sheet;
    ASSERT_EQ(sheet.SetTabText(0, nullptr), K_VYRES_OK);  // the page's own text
    ASSERT_EQ(sheet.SetTabText(1, "Options"), K_VYRES_OK);
    EXPECT_EQ(TabText(sheet, 0), "Network");
    EXPECT_EQ(TabText(sheet, 1), "Options");
    EXPECT_EQ(scene.pages[1]->GetText(), "Options");

    // Outside the pages: a failure and nothing else changed.
    for (int index : {2, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sheet.SetTabText(index, "Other"), K_VYRES_FAIL);
        EXPECT_EQ(sheet.GetStatus(), K_VYRES_FAIL);
        EXPECT_EQ(TabText(sheet, 0), "Network");
        EXPECT_EQ(TabText(sheet, 1), "Options");
        EXPECT_EQ(scene.pages[0]->GetText(), "Network");
        EXPECT_EQ(scene.pages[1]->GetText(), "Options");
    }

    // A long text: the tab shows its first 128 characters.
    const std::string longText = std::string(100, 'a') + std::string(30, 'b');
    ASSERT_EQ(sheet.SetTabText(0, longText.c_str()), K_VYRES_OK);
    EXPECT_EQ(TabText(sheet, 0), longText.substr(0, 128));
    scene.dialog.Repaint();
    scene.Capture();
}

TEST(UIPropertySheet, SetTabTextWithoutTabStripFails) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("page", {{"text", "Network"}})}),
              K_VYRES_OK);
    CVyTestPage page;
    page.SetCatalog(&catalog.Get());
    page.SetIdentifier("page");
    ASSERT_EQ(page.BindToObject(), K_VYRES_OK);
    CVyTestSheet sheet(&catalog.Get(), "sheet", 0, nullptr, 0);
    sheet.AddPage(&page);
    EXPECT_EQ(sheet.SetTabText(0, "Other"), K_VYRES_FAIL);  // no window yet
    EXPECT_EQ(page.GetText(), "Network");
}

TEST(UIPropertySheet, CreatingWithoutDescriptionOrParent) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("page")}), K_VYRES_OK);
    // An empty identifier: the window is made all the same, at the rectangle of construction.
    CVySheetScene scene(catalog, "", {"page"});
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.result, K_VYRES_FAIL);
    EXPECT_TRUE(::IsWindow(scene.sheet->GetSafeHwnd()));
    EXPECT_EQ(VyRectText(scene.sheet->GetWindowRectangle()), "(0,0,0,0)");

    CVyTestSheet unknown(&catalog.Get(), "nothing", 0, nullptr, 0);
    EXPECT_EQ(unknown.BindToObject(), K_VYRES_FAIL);
    CVyTestSheet noCatalog(nullptr, "sheet", 0, nullptr, 0);
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CVyTestSheet noParent(&catalog.Get(), "sheet", 0, nullptr, 0);
    EXPECT_EQ(noParent.CreateAsChild(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(noParent.GetSafeHwnd(), nullptr);
}

TEST(UIPropertySheet, NoApplyAndNoHelpButton) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("page")}), K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    constexpr int kApplyButton = 0x3021;
    for (int id : {kApplyButton, IDHELP}) {
        SCOPED_TRACE(id);
        HWND button = ::GetDlgItem(scene.sheet->GetSafeHwnd(), id);
        EXPECT_TRUE(button == nullptr || !::IsWindowVisible(button));
    }
    const PROPSHEETHEADERA& header = scene.sheet->GetHeader();
    EXPECT_NE(header.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(header.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(scene.pages[0]->GetPageRecord().dwFlags & PSP_HASHELP, 0u);
}

// A sheet of two pages with pictures, border rings, rounded corners, a static and a group box.
void SheetCycle(CVyTestUICatalog& catalog) {
    CVySheetScene scene(catalog, "sheet", {"first", "second"});
    ASSERT_TRUE(scene.shown);
    ::SendMessageA(scene.sheet->GetSafeHwnd(), PSM_SETCURSEL, 1, 0);
    scene.dialog.Repaint();
    scene.sheet->SetTabText(0, "One");
}

TEST(UIPropertySheet, SheetsOfPagesGiveBackEveryGdiObject) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Images\\p.bmp", 20, 10, [](int x, int) { return RGB(x * 10, 0, 0); });
    catalog.WriteBitmap("Themes\\s.bmp", 8, 8, [](int, int y) { return RGB(0, y * 20, 0); });
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet", {{"backgroundcolor", "C0D0E0"}}),
                            VyTestPageObject("first", {{"backgroundimageridorfile", "p.bmp"},
                                                       {"borderimageridorfile", "9301"},
                                                       {"roundedgex", "8"},
                                                       {"roundedgey", "8"},
                                                       {"flagbackgroundimagehastransparent", "1"},
                                                       {"childidentifierlist", "s1,g1"}}),
                            VyTestPageObject("second", {{"backgroundimageridorfile", "p.bmp"},
                                                        {"flagbackgroundwallpaper", "1"},
                                                        {"style", "VDS_GRADIENT"},
                                                        {"backgroundcolorrangestart", "FF0000"},
                                                        {"childidentifierlist", "s1"}}),
                            VyTestUIObject{"UIOBJECTSTATIC",
                                           "s1",
                                           {{"width", "60"},
                                            {"height", "20"},
                                            {"text", "Label"},
                                            {"backgroundimageridorfile", "s.bmp"},
                                            {"flagbackgroundwallpaper", "1"}}},
                            VyTestUIObject{"UIOBJECTSTATICGROUPBOX",
                                           "g1",
                                           {{"width", "80"}, {"height", "50"}, {"positiony", "30"}, {"text", "Group"}}}}),
              K_VYRES_OK);
    SheetCycle(catalog);  // first-use allocations of the system out of the way
    const long start = VyGdiLiveHandles();
    for (int i = 0; i < 20; ++i) {
        SheetCycle(catalog);
        ASSERT_EQ(VyGdiLiveHandles(), start) << "cycle " << i;
    }
}

}  // namespace
