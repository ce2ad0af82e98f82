// The owner-drawn property page inside a child sheet: background, border rings, region,
// child controls, binding and message forwarding.
#include "ui/controls/ui_property_page_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "threads/message.h"
#include "tests/ui/controls/ui_sheet_scene_win32.h"
#include "ui/controls/ui_group_box_win32.h"
#include "ui/controls/ui_static_win32.h"

namespace {

constexpr COLORREF kFill = RGB(0x30, 0x60, 0x90);

// Colour i of the strips in the test resources.
COLORREF Ring(int i) { return RGB(0x10 + 0x10 * i, 0xF0 - 0x10 * i, 0x40); }

TEST(UIPropertyPage, BorderStripGivesUpToTenRings) {
    struct Case {
        const char* resource;
        int rings;
        VyResult status;
    };
    const Case cases[] = {{"9301", 10, K_VYRES_OK}, {"9302", 3, K_VYRES_OK}, {"9303", 4, K_VYRES_OK},
                          {"9304", 0, K_VYRES_FAIL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource);
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"),
                                VyTestPageObject("page", {{"borderimageridorfile", c.resource},
                                                          {"backgroundcolor", VyTestColourText(kFill)}})}),
                  K_VYRES_OK);
        CVySheetScene scene(catalog, "sheet", {"page"});
        ASSERT_TRUE(scene.shown);
        ASSERT_TRUE(scene.pages[0]->HasBorderStrip());
        EXPECT_EQ(scene.pages[0]->GetPageStatus(), c.status);
        const RECT area = scene.PageArea(0);
        const int middle = (area.right - area.left) / 2;
        for (int i = 0; i < c.rings; ++i) EXPECT_EQ(scene.PageAt(0, middle, i), Ring(i)) << i;
        EXPECT_EQ(scene.PageAt(0, middle, c.rings), kFill);
        EXPECT_EQ(scene.PageAt(0, 0, (area.bottom - area.top) / 2), c.rings > 0 ? Ring(0) : kFill);
    }
}

TEST(UIPropertyPage, FillGradientAndSmallPicture) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Images\\p.bmp", 20, 10, [](int, int) { return RGB(255, 0, 0); });
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"),
                            VyTestPageObject("plain", {{"style", "VDS_GRADIENT"},
                                                       {"backgroundcolor", VyTestColourText(kFill)},
                                                       {"backgroundcolorrangestart", VyTestColourText(kFill)}}),
                            VyTestPageObject("picture", {{"backgroundimageridorfile", "p.bmp"},
                                                         {"backgroundcolor", VyTestColourText(kFill)}})}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"plain", "picture"});
    ASSERT_TRUE(scene.shown);
    const RECT area = scene.VisiblePageArea(0);
    EXPECT_EQ(scene.image.Count(area, kFill), (area.right - area.left) * (area.bottom - area.top));

    // The second page: its picture covers its own rectangle only, the rest keeps the fill.
    ::SendMessageA(scene.sheet->GetSafeHwnd(), PSM_SETCURSEL, 1, 0);
    scene.dialog.Repaint();
    scene.Capture();
    ASSERT_TRUE(scene.pages[1]->HasBackgroundPicture());
    EXPECT_EQ(scene.PageAt(1, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(scene.PageAt(1, 19, 9), RGB(255, 0, 0));
    EXPECT_EQ(scene.PageAt(1, 25, 5), kFill);
    EXPECT_EQ(scene.PageAt(1, 5, 15), kFill);
}

TEST(UIPropertyPage, ChildControlsOfKnownKindsOnce) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"),
                            VyTestPageObject("page", {{"childidentifierlist", "s1,e1,s1,g1,missing,"}}),
                            VyTestUIObject{"UIOBJECTSTATIC", "s1", {{"width", "50"}, {"height", "20"}, {"uiid", "5"}}},
                            VyTestUIObject{"UIOBJECTEDIT", "e1", {{"width", "50"}, {"height", "20"}}},
                            VyTestUIObject{"UIOBJECTSTATICGROUPBOX", "g1", {{"width", "80"}, {"height", "40"}}}}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    CVyTestPage& page = *scene.pages[0];
    EXPECT_EQ(page.GetChildControlCount(), 2u);
    EXPECT_NE(dynamic_cast<CVyUIStatic*>(page.GetChildControl("s1")), nullptr);
    EXPECT_NE(dynamic_cast<CVyUIStaticGroupBox*>(page.GetChildControl("g1")), nullptr);
    EXPECT_EQ(page.GetChildControl("e1"), nullptr);  // an edit makes no control here
    HWND child = page.GetChildControl("s1")->GetSafeHwnd();
    EXPECT_EQ(::GetParent(child), page.GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(child));
    EXPECT_EQ((::GetWindowLongA(page.GetSafeHwnd(), GWL_STYLE) & WS_CAPTION), 0);
}

TEST(UIPropertyPage, BindingTakesDisplayPropertiesButNotTheWindowsOwn) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestPageObject("page", {{"windowstyle", "WS_BORDER"},
                                                      {"dialogstyle", "DS_CENTER"},
                                                      {"windowstyleex", "WS_EX_TOPMOST"},
                                                      {"diverseflags", "x"},
                                                      {"uiid", "99"},
                                                      {"text", "title"},
                                                      {"roundedgex", "6"},
                                                      {"backgroundcolor", "102030"}}),
                            VyTestUIObject{"UIOBJECTSTRING", "title", {{"text", "Network"}}}}),
              K_VYRES_OK);
    CVyTestPage fresh;
    CVyTestPage page;
    page.SetCatalog(&catalog.Get());
    page.SetIdentifier("page");
    ASSERT_EQ(page.BindToObject(), K_VYRES_OK);
    EXPECT_EQ(page.GetWindowStyle().GetStyleValue(), fresh.GetWindowStyle().GetStyleValue());
    EXPECT_EQ(page.GetDialogStyle().GetStyleValue(), fresh.GetDialogStyle().GetStyleValue());
    EXPECT_EQ(page.GetWindowStyleEx().GetStyleValue(), fresh.GetWindowStyleEx().GetStyleValue());
    EXPECT_EQ(page.GetDiverseFlags(), fresh.GetDiverseFlags());
    EXPECT_EQ(page.GetUiid(), fresh.GetUiid());
    EXPECT_EQ(page.GetText(), "Network");
    EXPECT_EQ(page.GetRoundEdgeX(), 6u);
    EXPECT_EQ(page.GetBackgroundColor(), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(page.GetWidth(), 250);
    EXPECT_EQ(page.GetPageRecord().dwSize, sizeof(PROPSHEETPAGEA));
    EXPECT_EQ(page.GetPageRecord().dwFlags & PSP_HASHELP, 0u);

    CVyTestPage unknown;
    unknown.SetCatalog(&catalog.Get());
    unknown.SetIdentifier("nothing");
    EXPECT_EQ(unknown.BindToObject(), K_VYRES_FAIL);
    CVyTestPage noCatalog;
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
}

TEST(UIPropertyPage, PageThatFailedToBindPaintsWhiteWithoutChildren) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"),
                            VyTestUIObject{"UIOBJECTSTATIC", "s1", {{"width", "50"}, {"height", "20"}}}}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"absent"});
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.bindResults[0], K_VYRES_FAIL);
    EXPECT_EQ(scene.pages[0]->GetChildControlCount(), 0u);
    const RECT area = scene.VisiblePageArea(0);
    EXPECT_EQ(scene.image.Count(area, RGB(255, 255, 255)), (area.right - area.left) * (area.bottom - area.top));
}

TEST(UIPropertyPage, RegionAndCompositionAreMadeOnce) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"),
                            VyTestPageObject("page", {{"roundedgex", "12"},
                                                      {"roundedgey", "12"},
                                                      {"backgroundcolor", VyTestColourText(kFill)}})}),
              K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    CVyTestPage& page = *scene.pages[0];
    ASSERT_NE(page.GetPageRegion(), nullptr);
    RECT client{};
    ::GetClientRect(page.GetSafeHwnd(), &client);
    CVyRegion windowRegion;
    windowRegion.CreateRect(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(page.GetSafeHwnd(), windowRegion), ERROR);
    EXPECT_FALSE(::PtInRegion(windowRegion, 0, 0));  // a rounded corner
    EXPECT_TRUE(::PtInRegion(windowRegion, client.right / 2, client.bottom / 2));
    RECT firstBox{};
    ::GetRgnBox(page.GetPageRegion(), &firstBox);

    ::SetWindowPos(page.GetSafeHwnd(), nullptr, 0, 0, client.right + 30, client.bottom + 20,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    scene.dialog.Repaint();
    RECT laterBox{};
    ::GetRgnBox(page.GetPageRegion(), &laterBox);
    EXPECT_EQ(VyRectText(laterBox), VyRectText(firstBox));
    CVyRegion laterWindowRegion;
    laterWindowRegion.CreateRect(0, 0, 0, 0);
    ::GetWindowRgn(page.GetSafeHwnd(), laterWindowRegion);
    RECT laterWindowBox{};
    ::GetRgnBox(laterWindowRegion, &laterWindowBox);
    EXPECT_EQ(VyRectText(laterWindowBox), VyRectText(firstBox));
}

TEST(UIPropertyPage, OnlyALiveMessageForThePageIsForwarded) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({VyTestSheetObject("sheet"), VyTestPageObject("page")}), K_VYRES_OK);
    CVySheetScene scene(catalog, "sheet", {"page"});
    ASSERT_TRUE(scene.shown);
    CVyTestPage& page = *scene.pages[0];
    constexpr UINT kId = WM_APP + 7;
    CVyMessage* live = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(live));
    int foreign = 0;  // an address that no thread message has
    struct Case {
        const char* name;
        std::int32_t forwarding;
        UINT configuredId;
        UINT message;
        bool toPage;
        LPARAM lParam;
        bool forwarded;
    };
    const Case cases[] = {
        {"switch off", 0, kId, kId, true, reinterpret_cast<LPARAM>(live), false},
        {"id 0", 1, 0, 0, true, reinterpret_cast<LPARAM>(live), false},
        {"other message", 1, kId, kId + 1, true, reinterpret_cast<LPARAM>(live), false},
        {"forged lParam", 1, kId, kId, true, reinterpret_cast<LPARAM>(&foreign), false},
        {"null lParam", 1, kId, kId, true, 0, false},
        {"other window", 1, kId, kId, false, reinterpret_cast<LPARAM>(live), false},
        {"live message", 1, kId, kId, true, reinterpret_cast<LPARAM>(live), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.ForwardingSwitch() = c.forwarding;
        page.SetMessageTarget(nullptr, static_cast<std::uint16_t>(c.configuredId));
        page.m_forwarded = 0;
        MSG message{c.toPage ? page.GetSafeHwnd() : scene.dialog.GetSafeHwnd(), c.message, 3, c.lParam, 0, {}};
        EXPECT_EQ(page.PreTranslateMessage(&message), c.forwarded ? TRUE : FALSE);
        EXPECT_EQ(page.m_forwarded, c.forwarded ? 1 : 0);
    }
    EXPECT_EQ(page.m_lastForwardResult, 1);
    EXPECT_FALSE(CVyMessage::IsLive(live));  // released by the page's hook
    EXPECT_EQ(foreign, 0);

    // A forged post through the thread's message walk is left alone.
    page.ForwardingSwitch() = 1;
    page.SetMessageTarget(nullptr, static_cast<std::uint16_t>(kId));
    page.m_forwarded = 0;
    ::PostMessageA(page.GetSafeHwnd(), kId, 0, reinterpret_cast<LPARAM>(&foreign));
    MSG posted{};
    while (::PeekMessageA(&posted, nullptr, 0, 0, PM_REMOVE)) {
        if (!VyWalkPreTranslateMessage(&posted)) {
            ::TranslateMessage(&posted);
            ::DispatchMessageA(&posted);
        }
    }
    EXPECT_EQ(page.m_forwarded, 0);
}

TEST(UIPropertyPage, TitleKeepsTheFirst128Characters) {
    CVyTestPage page;
    page.SetPageTitle(std::string(130, 'x'));
    EXPECT_EQ(page.GetText(), std::string(128, 'x'));
    EXPECT_EQ(std::string(page.GetTitleBuffer()), std::string(128, 'x'));
    EXPECT_EQ(page.GetTitleBuffer()[129], '\0');
    page.SetPageTitle("");
    EXPECT_EQ(page.GetTitleBuffer()[0], '\0');
    EXPECT_EQ(page.GetTitleBuffer()[1], '\0');
}

}  // namespace
