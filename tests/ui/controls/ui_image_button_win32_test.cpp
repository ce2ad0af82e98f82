// The image button bound to its description: binding results, the picture over the
// background taken once from the background source, hover enlargement, alpha, frames,
// window regions, caption lines and the click.
#include "ui/controls/ui_image_button_win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/ui/controls/button_fixture_win32.h"

using namespace vy_button_test;

namespace {

// Used in the description and again in the click test, where it must come back as the command's
// control id.
constexpr UINT kUiid = 2001;
const char* const kId = "UIObjImageButton_Test_COUNTRY_DE";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 200, 0);
// The picture: 46 x 46, a blue border 2 pixels wide around red. Hovering leaves out
// (int)(46 / 22) = 2 pixels on each side: the border.
constexpr int kPicture = 46;
// Placed here, the picture covers x = 10 to 55 and y = 6 to 51 of the button. The columns left of
// it stay free, and the tests read the background and the frames there.
constexpr int kImageX = 10;
constexpr int kImageY = 6;

std::string Description(const std::string& properties) {
    return Object("UIOBJECTIMAGEBUTTON", kId, properties);
}

// Width and control id are parameters because the failure cases set one of them to 0. The
// picture's position is left to Image, so that it can be varied separately.
std::string Geometry(const std::string& width = "71", const std::string& uiid = std::to_string(kUiid)) {
    return Property("width", width) + Property("height", "61") + Property("positionx", "10") +
           Property("positiony", "10") + Property("uiid", uiid) + Property("imagewidth", std::to_string(kPicture)) +
           Property("imageheight", std::to_string(kPicture)) + Property("textstyle", "DT_SINGLELINE,DT_CENTER");
}

std::string Image(int x = kImageX, int y = kImageY) {
    return Property("imagepositionx", std::to_string(x)) + Property("imagepositiony", std::to_string(y));
}

// A DIB section picture, not selected into any context.
CVyGdiBitmap Picture() {
    CVyGdiBitmap picture;
    void* bits = nullptr;
    EXPECT_TRUE(picture.CreateDib32(kPicture, kPicture, &bits));
    auto* pixels = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < kPicture; ++y) {
        for (int x = 0; x < kPicture; ++x) {
            // Marks the indices 0, 1, 44 and 45 in both directions. The pattern is symmetric, so
            // it does not matter whether the rows are stored from the top or from the bottom.
            const bool border = x < 2 || y < 2 || x >= kPicture - 2 || y >= kPicture - 2;
            // A DIB pixel has red in the high byte, a COLORREF has it in the low byte. The
            // constants kRed and kBlue would therefore come out swapped here.
            pixels[y * kPicture + x] = border ? 0x000000FFu : 0x00FF0000u;  // rows of 0xRRGGBB
        }
    }
    return picture;
}

// Members are initialised in the order they are declared, and the button takes the catalog's
// object in its constructor, so the catalog has to stay in front of it. Background and picture
// exist before Show runs the set-up callback that uses them.
struct CScene {
    explicit CScene(const std::string& objects, const char* identifier = kId, bool withSource = true)
        : catalog("UIOBJECTIMAGEBUTTON", objects),
          button(catalog.Get(), identifier),
          dialog(160, 90),
          background(160, 90, kGreen),
          picture(Picture()) {
        dialog.OnSetUp([this, withSource](CVyTestDialog& d) {
            // The source is set before creation, so the button already knows it when its window is
            // made.
            if (withSource) button.SetBackgroundSource(background.Dc());
            created = button.CreateFromObject(d.GetSafeHwnd(), true);
            button.SetImage(picture);
        });
        // A button whose binding failed still counts as shown as long as it has a window; the
        // binding result is kept separately in "created".
        shown = dialog.Show() && button.GetSafeHwnd() != nullptr;
    }
    CControlPicture Capture(const std::string& suffix) {
        // Repaints first, so that a change made since the last capture is in the picture.
        dialog.Repaint();
        return CControlPicture(dialog, button.GetSafeHwnd(), suffix);
    }
    CTestCatalog catalog;
    CVyUIImageButton button;
    CCommandDialog dialog;
    CVyTestCanvas background;
    CVyGdiBitmap picture;
    VyResult created = 0xFFFFFFFF;
    bool shown = false;
};

TEST(UIImageButton, NoControlIdOrNoWidthBindsWithFailureAndAnEmptyWindow) {
    struct Case {
        const char* name;
        const char* width;
        const char* uiid;
    };
    const Case cases[] = {{"uiid 0", "71", "0"}, {"width 0", "0", "5"}};
    for (const Case& c : cases) {
        CScene scene(Description(Geometry(c.width, c.uiid) + Image()));
        // The window exists although binding fails, so the result and the rectangles have to be
        // checked separately.
        ASSERT_TRUE(scene.shown) << c.name;
        EXPECT_EQ(scene.created, K_VYRES_FAIL) << c.name;
        EXPECT_EQ(VyRectText(scene.button.GetCreateRect()), VyRectText(RECT{})) << c.name;
        RECT window{};
        ::GetWindowRect(scene.button.GetSafeHwnd(), &window);
        // The real window has no area either, so a button that failed to bind cannot be seen or
        // clicked.
        EXPECT_TRUE(::IsRectEmpty(&window)) << c.name;
    }
}

TEST(UIImageButton, BindingWithoutCatalogIdentifierOrDescription) {
    CVyUIImageButton noCatalog(nullptr, kId);
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CTestCatalog catalog("UIOBJECTIMAGEBUTTON", Description(Geometry() + Image()));
    CVyUIImageButton noIdentifier(catalog.Get(), "");
    EXPECT_EQ(noIdentifier.BindToObject(), K_VYRES_FAIL);
    CVyUIImageButton missing(catalog.Get(), "UIObjImageButton_Test_None");
    EXPECT_EQ(missing.BindToObject(), K_VYRES_FAIL);
    // A failed lookup leaves the rectangle empty.
    EXPECT_EQ(VyRectText(missing.GetCreateRect()), VyRectText(RECT{}));
    CVyUIImageButton bound(catalog.Get(), kId);
    EXPECT_EQ(bound.BindToObject(), K_VYRES_OK);
    // Right is 10 + 71 - 1 = 80 and bottom is 10 + 61 - 1 = 70, which gives the client area of 70
    // x 60 checked next.
    EXPECT_EQ(VyRectText(bound.GetCreateRect()), VyRectText(RECT{10, 10, 80, 70}));
    EXPECT_EQ(VyRectText(bound.GetClientRectangle()), VyRectText(RECT{0, 0, 70, 60}));
    // The button is already bound here, so the missing parent is what gives this result.
    EXPECT_EQ(bound.CreateFromObject(nullptr, false), K_VYRES_POINTER);
}

TEST(UIImageButton, PictureOverTheBackgroundTakenOnceFromTheSource) {
    CScene scene(Description(Geometry() + Image()));
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.created, K_VYRES_OK);
    EXPECT_TRUE(scene.button.HasBackground());
    EXPECT_TRUE(::IsWindowVisible(scene.button.GetSafeHwnd()));
    const CControlPicture first = scene.Capture("first");
    // Half the picture further than its corner is the point (33,29), well inside the red.
    EXPECT_EQ(first.At(kImageX + kPicture / 2, kImageY + kPicture / 2), kRed);
    EXPECT_EQ(first.At(kImageX, kImageY + kPicture / 2), kBlue);
    // x = 3 lies left of the picture, which starts at x = 10, so this is the background taken from
    // the source.
    EXPECT_EQ(first.At(3, 30), kGreen);
    // A later change of the source does not reach the button.
    RECT all{0, 0, 160, 90};
    // The source turns blue after the button was shown. Green in the second capture shows that the
    // button kept its own copy.
    CVyBrush blue;
    blue.CreateSolid(kBlue);
    ::FillRect(scene.background.Dc(), &all, blue);
    scene.button.SetAlpha(255);
    EXPECT_EQ(scene.Capture("second").At(3, 30), kGreen);
}

TEST(UIImageButton, WithoutABackgroundSourceTheParentsPixelsShowAroundThePicture) {
    CScene scene(Description(Geometry() + Image()), kId, false);
    ASSERT_TRUE(scene.shown);
    EXPECT_TRUE(scene.button.HasBackground());
    const CControlPicture picture = scene.Capture("parent");
    const RECT client = scene.dialog.RectInCapture(nullptr);
    // Taken at (2,2) of the dialog's client area, outside the button, which begins at (10,10).
    const COLORREF parent = picture.image.At(client.left + 2, client.top + 2);
    // Makes sure that the dialog's colour differs from the canvas; otherwise the next check could
    // not tell which of the two was shown.
    EXPECT_NE(parent, kGreen);
    EXPECT_EQ(picture.At(3, 30), parent);
    EXPECT_EQ(picture.At(kImageX + kPicture / 2, kImageY + kPicture / 2), kRed);
}

TEST(UIImageButton, ImageOutsideTheClientAreaIsNotDrawn) {
    // The client area is 70 pixels wide, so a picture at x = 500 lies completely outside it.
    CScene scene(Description(Geometry() + Image(500, 6)));
    ASSERT_TRUE(scene.shown);
    // The misplaced picture makes creation report failure, but the button still has its window, as
    // the check above shows.
    EXPECT_EQ(scene.created, K_VYRES_FAIL);
    EXPECT_TRUE(::IsRectEmpty(&scene.button.GetImageRect()));
    const CControlPicture picture = scene.Capture("outside");
    EXPECT_EQ(picture.image.Count(picture.area, kRed), 0);
    EXPECT_EQ(picture.image.Count(picture.area, kBlue), 0);
}

TEST(UIImageButton, HoverEnlargesThePictureUnlessAsStatic) {
    struct Case {
        const char* name;
        const char* extra;
        bool enlarged;
    };
    const Case cases[] = {{"plain", "", true},
                          {"as static", "<flagbuttonasstatic>TRUE</flagbuttonasstatic>", false}};
    for (const Case& c : cases) {
        CScene scene(Description(Geometry() + Image() + c.extra));
        ASSERT_TRUE(scene.shown) << c.name;
        EXPECT_EQ(scene.Capture(std::string(c.name) + " normal").At(kImageX, kImageY + kPicture / 2), kBlue) << c.name;
        // Sent directly, so the test needs neither a real mouse nor the hover delay.
        scene.button.SendMessage(WM_MOUSEHOVER);
        const COLORREF edge = scene.Capture(std::string(c.name) + " hover").At(kImageX, kImageY + kPicture / 2);
        // The enlarged picture starts inside its border: red where the border was.
        EXPECT_EQ(GetRValue(edge) > GetBValue(edge), c.enlarged) << c.name << " " << std::hex << edge;
        // The flag for a static button also disables its window, so one expected value covers both
        // effects.
        EXPECT_EQ(::IsWindowEnabled(scene.button.GetSafeHwnd()) != FALSE, c.enlarged) << c.name;
    }
}

TEST(UIImageButton, AlphaBlendsThePictureWithTheBackground) {
    CScene scene(Description(Geometry() + Image()));
    ASSERT_TRUE(scene.shown);
    scene.button.SetAlpha(80);
    const COLORREF centre = scene.Capture("alpha 80").At(kImageX + kPicture / 2, kImageY + kPicture / 2);
    // At alpha 80 red is 255 * 80 / 255 = 80, green is 200 * 175 / 255 = 137 and blue is 0. The
    // tolerance of 2 leaves room for different rounding.
    const auto blend = [](int picture, int background) { return (picture * 80 + background * (255 - 80)) / 255; };
    EXPECT_NEAR(GetRValue(centre), blend(255, 0), 2);
    EXPECT_NEAR(GetGValue(centre), blend(0, 200), 2);
    EXPECT_NEAR(GetBValue(centre), blend(0, 0), 2);
}

TEST(UIImageButton, FramesOnlyForFocusOrPressAndNeverAsStatic) {
    struct Case {
        const char* extra;
        UINT state;
        bool framed;
        bool corner;  // the frame passes through the window's corner (square corners)
    };
    const char* const round = "<roundedgex>20</roundedgex><roundedgey>20</roundedgey>";
    // Covers no state, focus and press with square corners, focus and press with round ones, and
    // both states together on a static button, which must stay without a frame.
    const Case cases[] = {{"", 0, false, false},
                          {"", ODS_FOCUS, true, true},
                          {"", ODS_SELECTED, true, true},
                          {round, ODS_FOCUS, true, false},
                          {round, ODS_SELECTED, true, false},
                          {"<flagbuttonasstatic>TRUE</flagbuttonasstatic>", ODS_FOCUS | ODS_SELECTED, false, false}};
    for (const Case& c : cases) {
        CScene scene(Description(Geometry() + Image() + c.extra));
        ASSERT_TRUE(scene.shown);
        CVyTestCanvas canvas(80, 70, kGreen);
        // Paints straight into a canvas with the state given as an argument, so the button needs
        // neither real focus nor a real press.
        scene.button.Paint(canvas.Dc(), c.state);
        const CVyImage image = canvas.Image();
        bool framed = false;
        // Row 30 is away from the round corners, and columns 0 to 2 are left of the picture, so
        // any change from green there is the frame.
        for (int x = 0; x < 3; ++x) framed = framed || image.At(x, 30) != kGreen;
        EXPECT_EQ(framed, c.framed) << c.extra << " state " << c.state;
        // Either of the two pixels is enough, so the frame may run along the outer edge or one
        // pixel inside it.
        const bool corner = image.At(0, 0) != kGreen || image.At(1, 1) != kGreen;
        EXPECT_EQ(corner, c.corner) << c.extra << " state " << c.state;
    }
}

// The window's region right now.
UINT WindowRegionKind(HWND window, RECT& box) {
    CVyRegion shape;
    // GetWindowRgn copies into a region that already exists, so an empty one is created first.
    shape.CreateRect(0, 0, 0, 0);
    // ERROR here means that the window has no region; the box is then left as the caller passed
    // it.
    if (::GetWindowRgn(window, shape) == ERROR) return ERROR;
    return static_cast<UINT>(::GetRgnBox(shape, &box));
}

TEST(UIImageButton, WindowRegionFollowsTheRoundEdges) {
    CScene square(Description(Geometry() + Image() + "<roundedgex>0</roundedgex><roundedgey>0</roundedgey>"));
    ASSERT_TRUE(square.shown);
    RECT box{};
    EXPECT_EQ(WindowRegionKind(square.button.GetSafeHwnd(), box), static_cast<UINT>(SIMPLEREGION));
    // The region is 71 x 61, one pixel more in each direction than the 70 x 60 window, so it cuts
    // nothing off.
    EXPECT_EQ(VyRectText(box), VyRectText(RECT{0, 0, 71, 61}));

    CScene round(Description(Geometry() + Image() + "<roundedgex>20</roundedgex><roundedgey>20</roundedgey>"));
    ASSERT_TRUE(round.shown);
    EXPECT_EQ(WindowRegionKind(round.button.GetSafeHwnd(), box), static_cast<UINT>(COMPLEXREGION));
    CVyRegion shape;
    shape.CreateRect(0, 0, 0, 0);
    ::GetWindowRgn(round.button.GetSafeHwnd(), shape);
    // The corner pixel is outside the region, while the middle of the top edge is still inside.
    EXPECT_FALSE(::PtInRegion(shape, 0, 0));
    EXPECT_TRUE(::PtInRegion(shape, 35, 0));
}

TEST(UIImageButton, TwoPaintsGiveTheWindowTwoRegionsAndKeepTheOwnClipRegion) {
    CScene scene(Description(Geometry() + Image() + "<roundedgex>10</roundedgex><roundedgey>10</roundedgey>"));
    ASSERT_TRUE(scene.shown);
    for (int paint = 0; paint < 2; ++paint) {
        scene.dialog.Repaint();
        RECT box{};
        EXPECT_NE(WindowRegionKind(scene.button.GetSafeHwnd(), box), static_cast<UINT>(ERROR)) << paint;
        // Windows takes over a region handed to SetWindowRgn, so the button must keep a separate
        // one for clipping. Checking after both paints shows that the handle is still a valid
        // region and was not given away.
        EXPECT_EQ(::GetObjectType(scene.button.GetClipRegion()), static_cast<DWORD>(OBJ_REGION)) << paint;
        EXPECT_NE(::GetRgnBox(scene.button.GetClipRegion(), &box), ERROR) << paint;
    }
}

TEST(UIImageButton, VerticalCaptionLinesSplitAtEachNewline) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // The number of lines is the number of newlines plus one, and a carriage return on either side
    // adds none. "DE\n" therefore ends with an empty line, an empty text gives one empty line, and
    // "\n\nX" gives three.
    const Case cases[] = {
        {"Deutsch", {"Deutsch"}},      {"DE\nEN", {"DE", "EN"}},   {"DE\r\nEN", {"DE", "EN"}},
        {"DE\n\rEN", {"DE", "EN"}},    {"DE\n", {"DE", ""}},       {"", {""}},
        {"\n\nX", {"", "", "X"}},
    };
    for (const Case& c : cases) EXPECT_EQ(VySplitCaptionLines(c.text), c.lines) << c.text;
}

TEST(UIImageButton, ClickReachesTheParentWithTheControlId) {
    CScene scene(Description(Geometry() + Image()));
    ASSERT_TRUE(scene.shown);
    Click(scene.button.GetSafeHwnd());
    // Exactly one command may arrive, and the test stops here if there is none, before the first
    // entry is read.
    ASSERT_EQ(scene.dialog.m_commands.size(), 1u);
    // The low word holds the control id and the high word the notification. BN_CLICKED is 0, so
    // the value equals the id, 2001.
    EXPECT_EQ(scene.dialog.m_commands[0], MAKEWPARAM(kUiid, BN_CLICKED));
}

}  // namespace
