// The custom-drawn dialog bound from a description: template, children, background, border
// rings, region, dragging and docking (cursor, screen and clock behind seams), and its UI
// events through the real distributor.
#include "ui/controls/ui_dialog_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/record_factory.h"
#include "foundation/lock_table.h"
#include "platform/gdi_win32.h"
#include "foundation/small_records.h"
#include "tests/testbed/capture_win32.h"
#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "ui/controls/ui_static_win32.h"

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

constexpr COLORREF kFill = RGB(0x30, 0x60, 0x90);
constexpr std::uint16_t kDialogId = 2050;
constexpr LONG kScreenWidth = 1024;
constexpr LONG kScreenHeight = 768;

// A dialog with the cursor and the screen given by the test, recording its events.
class CTestUIDialog : public CVyUIDialog {
public:
    explicit CTestUIDialog(const IVyClock* clock = nullptr) : CVyUIDialog(nullptr, clock) {}
    POINT m_cursor{500, 400};
    std::vector<std::string> m_events;

protected:
    POINT GetCursorPosition() const override { return m_cursor; }
    SIZE GetScreenSize() const override { return SIZE{kScreenWidth, kScreenHeight}; }
    LRESULT OnUIEvent(WPARAM wParam, LPARAM lParam) override {
        auto* message = reinterpret_cast<CVyMessage*>(lParam);
        const auto* info = VyRecordAs<INFODATA>(message->GetData());
        m_events.push_back(info != nullptr ? info->name : "?");
        return CVyUIDialog::OnUIEvent(wParam, lParam);
    }
};

// A captionless dialog description "d" of width x height: the properties first (a colour
// with a top byte reads with a failure status, which the later properties put right, so the
// object is loaded), then the defaults of those not given.
VyTestUIObject Dialog(int width, int height, const Properties& properties) {
    Properties all = properties;
    const Properties defaults = {{"windowstyle", "WS_POPUP,WS_VISIBLE"},
                                 {"backgroundcolor", VyTestColourText(kFill)}};
    for (const auto& property : defaults) {
        bool given = false;
        for (const auto& own : properties) given = given || own.first == property.first;
        if (!given) all.push_back(property);
    }
    all.insert(all.end(), {{"width", std::to_string(width)}, {"height", std::to_string(height)}});
    return VyTestUIObject{"UIOBJECTDIALOG", "d", all};
}

struct CDialogScene {
    explicit CDialogScene(CVyTestUICatalog& catalog, const IVyClock* clock = nullptr) : dialog(clock) {
        dialog.SetCatalog(&catalog.Get());
        dialog.SetIdentifier("d");
        result = dialog.CreateFromObject();
        Capture();
    }
    void Capture() {
        ::RedrawWindow(dialog.GetSafeHwnd(), nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        CVyTestDialog::PumpMessages();
        image = VyCaptureWindow(dialog.GetSafeHwnd(), VyCaptureName());
    }
    // The pixel at x, y of the dialog's client area (the window of a captionless dialog).
    COLORREF At(int x, int y) const { return image.At(x, y); }
    RECT Place() const {
        RECT place{};
        ::GetWindowRect(dialog.GetSafeHwnd(), &place);
        return place;
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return ::SendMessageA(dialog.GetSafeHwnd(), message, wParam, lParam);
    }

    CTestUIDialog dialog;
    VyResult result = 0xFFFFFFFF;
    CVyImage image;
};

TEST(UIDialog, DescriptionGivesTheWindowAndItsTemplate) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"text", "Settings"}, {"uiid", "77"}})}), K_VYRES_OK);
    CDialogScene scene(catalog);
    ASSERT_EQ(scene.result, K_VYRES_OK);
    ASSERT_TRUE(scene.dialog.IsBound());
    EXPECT_TRUE(scene.dialog.IsInitialised());
    const SIZE pixels = scene.dialog.GetTemplatePixels();
    EXPECT_EQ(pixels.cx, 200 + ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXDLGFRAME));
    const VyDialogUnits units = VyDialogUnitsOfPixels(pixels.cx, pixels.cy);
    EXPECT_EQ(scene.dialog.GetTemplateUnits().cx, units.cx);
    EXPECT_EQ(scene.dialog.GetTemplateUnits().cy, units.cy);
    EXPECT_EQ(scene.dialog.GetWindowText(), "Settings");
    EXPECT_EQ(scene.dialog.GetUiid(), 0u);  // the dialog's own, not the description's
    RECT client{};
    ::GetClientRect(scene.dialog.GetSafeHwnd(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(scene.At(100, 60), kFill);
}

TEST(UIDialog, SizeFollowsThePicture) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\p.bmp", 64, 48, [](int, int) { return RGB(0, 0, 255); });
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"backgroundimageridorfile", "p.bmp"},
                                              {"flagsizefollowbackgroundimage", "TRUE"},
                                              {"positionx", "40"},
                                              {"positiony", "30"}})}),
              K_VYRES_OK);
    CDialogScene scene(catalog);
    ASSERT_TRUE(scene.dialog.HasBackgroundPicture());
    EXPECT_EQ(scene.dialog.GetWidth(), 64);
    EXPECT_EQ(scene.dialog.GetHeight(), 48);
    EXPECT_EQ(VyRectText(scene.Place()), "(40,30,104,78)");
    EXPECT_EQ(scene.At(32, 24), RGB(0, 0, 255));
}

TEST(UIDialog, ChildrenOncePerIdentifierAndOnlyTheFirst256) {
    CVyTestUICatalog catalog;
    std::string many;
    for (int i = 0; i < 256; ++i) many += "x" + std::to_string(i) + ",";
    many += "s2";  // the 257th: not looked at
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"childidentifierlist", "s1,g1,s1,e1," + many}}),
                            VyTestUIObject{"UIOBJECTSTATIC", "s1", {{"width", "50"}, {"height", "20"}}},
                            VyTestUIObject{"UIOBJECTSTATIC", "s2", {{"width", "50"}, {"height", "20"}}},
                            VyTestUIObject{"UIOBJECTEDIT", "e1", {{"width", "50"}, {"height", "20"}}},
                            VyTestUIObject{"UIOBJECTSTATICGROUPBOX", "g1", {{"width", "80"}, {"height", "40"}}}}),
              K_VYRES_OK);
    CDialogScene scene(catalog);
    EXPECT_EQ(scene.dialog.GetChildControlCount(), 2u);
    EXPECT_NE(scene.dialog.GetChildControl("s1"), nullptr);
    EXPECT_NE(scene.dialog.GetChildControl("g1"), nullptr);
    EXPECT_EQ(scene.dialog.GetChildControl("s2"), nullptr);
}

TEST(UIDialog, StaticsShowTheDialogsBackground) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"childidentifierlist", "s1"}, {"style", "VDS_GRADIENT,VDS_GRADIENT_ISVERTICAL"},
                                              {"backgroundcolorrangestart", "FFFFFF"}}),
                            VyTestUIObject{"UIOBJECTSTATIC",
                                           "s1",
                                           {{"width", "50"},
                                            {"height", "20"},
                                            {"positionx", "20"},
                                            {"positiony", "60"},
                                            {"style", "VDS_USE_PARENT_BACKGROUND"},
                                            {"backgroundcolor", "FF0000"}}}}),
              K_VYRES_OK);
    CDialogScene scene(catalog);
    ASSERT_NE(scene.dialog.GetChildControl("s1"), nullptr);
    // The static's pixels are the dialog's gradient rows at its place, not its own red.
    EXPECT_EQ(scene.At(30, 65), scene.At(100, 65));
    EXPECT_NE(scene.At(30, 65), RGB(255, 0, 0));
}

TEST(UIDialog, BorderStripGivesUpToTenRings) {
    struct Case {
        const char* file;
        int rings;
        VyResult status;
    };
    for (const Case& c : {Case{"strip16.bmp", 10, K_VYRES_OK}, Case{"square3.bmp", 0, K_VYRES_FAIL}}) {
        SCOPED_TRACE(c.file);
        CVyTestUICatalog catalog;
        const auto ring = [](int i) { return RGB(0x10 + 0x0C * i, 0xF0 - 0x0C * i, 0x40); };
        catalog.WriteBitmap("Themes\\strip16.bmp", 16, 1, [&](int x, int) { return ring(x); });
        catalog.WriteBitmap("Themes\\square3.bmp", 3, 3, [&](int x, int) { return ring(x); });
        ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"borderimageridorfile", c.file}})}), K_VYRES_OK);
        CDialogScene scene(catalog);
        EXPECT_EQ(scene.dialog.GetDialogStatus(), c.status);
        for (int i = 0; i < c.rings; ++i) EXPECT_EQ(scene.At(100, i), ring(i)) << i;
        EXPECT_EQ(scene.At(100, c.rings), kFill);
    }
}

TEST(UIDialog, BackgroundPictureAndItsTransparency) {
    struct Case {
        const char* name;
        const char* colour;
        COLORREF expected;  // at (5, 5)
    };
    const Case cases[] = {
        {"red.bmp", "00FF00", RGB(255, 0, 0)},     // opaque over the fill
        {"red.bmp", "FF00FF00", RGB(0, 255, 0)},   // top byte FF: no picture, the fill's colour
        {"\\blue.bmp", "00FF00", RGB(0, 0, 255)},  // the folder itself, no theme folder
        {"..\\red.bmp", "00FF00", RGB(0, 255, 0)},  // refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.colour);
        CVyTestUICatalog catalog;
        catalog.WriteBitmap("Themes\\red.bmp", 20, 10, [](int, int) { return RGB(255, 0, 0); });
        catalog.WriteBitmap("blue.bmp", 20, 10, [](int, int) { return RGB(0, 0, 255); });
        ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"backgroundimageridorfile", c.name}, {"backgroundcolor", c.colour}})}),
                  K_VYRES_OK);
        CDialogScene scene(catalog);
        EXPECT_EQ(scene.At(5, 5), c.expected);
        EXPECT_EQ(scene.At(100, 60), RGB(0, 255, 0));
    }
}

TEST(UIDialog, TransparentColourIsLeftOutOfTheRegion) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\shape.bmp", 40, 30,
                        [](int x, int) { return x < 20 ? RGB(255, 0, 255) : RGB(0, 0, 255); });
    ASSERT_EQ(catalog.Load({Dialog(40, 30, {{"backgroundimageridorfile", "shape.bmp"},
                                            {"flagbackgroundimagehastransparent", "TRUE"},
                                            {"transparentcolor", "FF00FF"}})}),
              K_VYRES_OK);
    CDialogScene scene(catalog);
    CVyRegion windowRegion;
    windowRegion.CreateRect(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(scene.dialog.GetSafeHwnd(), windowRegion), ERROR);
    EXPECT_FALSE(::PtInRegion(windowRegion, 5, 5));
    EXPECT_TRUE(::PtInRegion(windowRegion, 30, 5));
    ASSERT_NE(scene.dialog.GetDialogRegion(), nullptr);

    CVyTestUICatalog rounded;
    ASSERT_EQ(rounded.Load({Dialog(40, 30, {{"roundedgex", "10"}, {"roundedgey", "10"}})}), K_VYRES_OK);
    CDialogScene corners(rounded);
    CVyRegion cornerRegion;
    cornerRegion.CreateRect(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(corners.dialog.GetSafeHwnd(), cornerRegion), ERROR);
    EXPECT_FALSE(::PtInRegion(cornerRegion, 0, 0));
    EXPECT_TRUE(::PtInRegion(cornerRegion, 20, 15));
}

// Drags the captionless dialog by the client point (10, 10) so that its left edge lies at
// left, then lets go.
void DragTo(CDialogScene& scene, int left) {
    const RECT place = scene.Place();
    scene.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    scene.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10 + left - place.left, 10));
    scene.Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

TEST(UIDialog, DroppedNearTheLeftEdgeItSnapsThere) {
    struct Case {
        int width;
        int left;
        LONG expected;
        bool docked;
    };
    const Case cases[] = {{200, 29, 0, true}, {200, 30, 30, false}, {1100, 29, 29, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.left));
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({Dialog(c.width, 120, {{"style", "VDS_DOCKABLE"}})}), K_VYRES_OK);
        CDialogScene scene(catalog);
        ASSERT_TRUE(scene.dialog.IsDockable());
        ::SetWindowPos(scene.dialog.GetSafeHwnd(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        DragTo(scene, c.left);
        EXPECT_EQ(scene.Place().left, c.expected);
        EXPECT_EQ(scene.Place().top, 200);
        EXPECT_EQ(scene.dialog.GetDockedEdges().left, c.docked);
    }
}

TEST(UIDialog, DockedLeftItHidesAndComesBackAtTheEdge) {
    CVyManualClock clock(1000);
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"style", "VDS_DOCKABLE"}})}), K_VYRES_OK);
    CDialogScene scene(catalog, &clock);
    ::SetWindowPos(scene.dialog.GetSafeHwnd(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DragTo(scene, 10);
    ASSERT_EQ(scene.Place().left, 0);
    HWND window = scene.dialog.GetSafeHwnd();

    struct Leave {
        POINT cursor;
        bool stays;
    };
    for (const Leave& leave : {Leave{{0, 300}, true}, Leave{{100, 250}, true}, Leave{{500, 300}, false}}) {
        SCOPED_TRACE(leave.cursor.x);
        scene.dialog.m_cursor = leave.cursor;  // (100, 250) lies on the dialog
        scene.Send(WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(::IsWindowVisible(window) != FALSE, leave.stays);
    }

    // The edge is looked at on the ticks, at most every 200 ms.
    scene.dialog.m_cursor = POINT{0, 500};
    scene.Send(WM_TIMER, 1, 0);  // starts the rhythm
    clock.Advance(199);
    scene.Send(WM_TIMER, 1, 0);
    EXPECT_FALSE(::IsWindowVisible(window));
    clock.Advance(1);
    scene.Send(WM_TIMER, 1, 0);
    EXPECT_TRUE(::IsWindowVisible(window));

    // Away from the edge a hidden dialog stays hidden.
    scene.dialog.m_cursor = POINT{500, 300};
    scene.Send(WM_MOUSELEAVE, 0, 0);
    ASSERT_FALSE(::IsWindowVisible(window));
    scene.Send(WM_TIMER, 1, 0);
    clock.Advance(500);
    scene.Send(WM_TIMER, 1, 0);
    EXPECT_FALSE(::IsWindowVisible(window));
}

TEST(UIDialog, DialogsGiveBackEveryGdiObject) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\p.bmp", 20, 10, [](int x, int) { return RGB(x * 10, 0, 0); });
    catalog.WriteBitmap("Themes\\strip.bmp", 4, 1, [](int x, int) { return RGB(0, x * 40, 0); });
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {{"backgroundimageridorfile", "p.bmp"},
                                              {"flagbackgroundwallpaper", "TRUE"},
                                              {"borderimageridorfile", "strip.bmp"},
                                              {"roundedgex", "8"},
                                              {"roundedgey", "8"},
                                              {"childidentifierlist", "s1,g1"}}),
                            VyTestUIObject{"UIOBJECTSTATIC",
                                           "s1",
                                           {{"width", "60"}, {"height", "20"}, {"text", "Label"},
                                            {"style", "VDS_USE_PARENT_BACKGROUND"}}},
                            VyTestUIObject{"UIOBJECTSTATICGROUPBOX",
                                           "g1",
                                           {{"width", "80"}, {"height", "50"}, {"positiony", "30"}, {"text", "Group"}}}}),
              K_VYRES_OK);
    const auto cycle = [&] {
        CDialogScene scene(catalog);
        ASSERT_EQ(scene.dialog.GetChildControlCount(), 2u);
        // A new place rebuilds region and background.
        ::SetWindowPos(scene.dialog.GetSafeHwnd(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        scene.Capture();
    };
    cycle();  // first-use allocations of the system out of the way
    const long start = VyGdiLiveHandles();
    for (int i = 0; i < 20; ++i) {
        cycle();
        ASSERT_EQ(VyGdiLiveHandles(), start) << "cycle " << i;
    }
}

TEST(UIDialog, EventsReachOnUIEventOnceAndForgedPostsAreNotRead) {
    static const bool registered = [] {
        VyRegisterThreadLayerTypes();
        return true;
    }();
    (void)registered;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Dialog(200, 120, {})}), K_VYRES_OK);
    CDialogScene scene(catalog);
    ASSERT_EQ(distributor.RegisterWindow(kDialogId, scene.dialog.GetSafeHwnd(), "DIALOG"), K_VYRES_OK);

    const auto post = [&](const char* name) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA));
        VyRecordAs<INFODATA>(message->GetData())->Set(name, "v");
        message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
        EXPECT_EQ(message->Post(kDialogId, 2108, &distributor, 1, true, false), K_VYRES_OK);
        return message;
    };
    // The thread's loop: every message walks the windows' objects first.
    const auto pump = [] {
        MSG message{};
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!VyWalkPreTranslateMessage(&message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageA(&message);
            }
        }
    };
    struct Case {
        const char* name;
        std::int32_t enabled;
        std::uint16_t ownId;
        bool arrives;
    };
    const Case cases[] = {{"enabled", 1, kDialogId, true}, {"events off", 0, kDialogId, false}, {"id 0", 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.dialog.m_events.clear();
        scene.dialog.EventsEnabled() = c.enabled;
        scene.dialog.SetEventTarget(&distributor, c.ownId);
        CVyMessage* message = post(c.name);
        pump();
        EXPECT_EQ(scene.dialog.m_events.size(), c.arrives ? 1u : 0u);
        if (c.ownId != 0) {
            EXPECT_FALSE(CVyMessage::IsLive(message));  // released, never kept
        }
        if (CVyMessage::IsLive(message)) CVyMessage::ReleaseMessage(message);
    }

    // A forged post of the dialog's number with a foreign address is dropped unread.
    scene.dialog.EventsEnabled() = 1;
    scene.dialog.SetEventTarget(&distributor, kDialogId);
    scene.dialog.m_events.clear();
    int foreign = 0;
    ::PostMessageA(scene.dialog.GetSafeHwnd(), kDialogId, K_VYMSG_KIND_INFO, reinterpret_cast<LPARAM>(&foreign));
    pump();
    EXPECT_TRUE(scene.dialog.m_events.empty());
    EXPECT_EQ(foreign, 0);
}

}  // namespace
