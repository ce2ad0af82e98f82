// The owner-drawn static bound from a description: its rectangle, background (fill,
// gradient, parent background, pictures) and text, in a shown test dialog.
#include "ui/controls/ui_static_win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/testbed/canvas_win32.h"
#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A description of one static "s" at (10, 20) of width x height with the properties.
VyTestUIObject Static(int width, int height, Properties properties) {
    // The own properties first: a colour with a top byte reads with a failure status, which
    // the later properties put right, so the object is loaded.
    Properties all = properties;
    all.insert(all.end(), {{"width", std::to_string(width)},
                           {"height", std::to_string(height)},
                           {"positionx", "10"},
                           {"positiony", "20"},
                           {"uiid", "100"}});
    return VyTestUIObject{"UIOBJECTSTATIC", "s", all};
}

// A test dialog with the static bound from the catalog; before is run on the control before
// it is created.
struct CStaticScene {
    explicit CStaticScene(CVyTestUICatalog& catalog, const std::function<void(CVyUIStatic&)>& before = nullptr,
                          const std::string& identifier = "s")
        : dialog(240, 140) {
        dialog.OnSetUp([&, before, identifier](CVyTestDialog& d) {
            control.SetCatalog(&catalog.Get());
            control.SetIdentifier(identifier);
            if (before) before(control);
            result = control.CreateFromObject(d.GetSafeHwnd(), true);
            ::ShowWindow(control.GetSafeHwnd(), SW_SHOW);
        });
        shown = dialog.Show();
        Capture();
    }
    void Capture() {
        image = dialog.Capture();
        area = dialog.RectInCapture(control.GetSafeHwnd());
    }
    // The pixel at x, y of the static.
    COLORREF At(int x, int y) const { return image.At(area.left + x, area.top + y); }

    CVyTestDialog dialog;
    CVyUIStatic control;
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
    CVyImage image;
    RECT area{};
};

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(UIStatic, DescriptionGivesTheControlRectangle) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Static(200, 30, {})}), K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.result, K_VYRES_OK);
    EXPECT_EQ(VyRectText(scene.control.GetControlRect()), "(10,20,209,49)");
    RECT window{};
    ::GetWindowRect(scene.control.GetSafeHwnd(), &window);
    ::MapWindowPoints(nullptr, scene.dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&window), 2);
    EXPECT_EQ(VyRectText(window), "(10,20,209,49)");  // 199 x 29 pixels
    EXPECT_EQ(::GetDlgCtrlID(scene.control.GetSafeHwnd()), 100);
    EXPECT_FALSE(::IsWindowEnabled(scene.control.GetSafeHwnd()));
    EXPECT_NE(::GetWindowLongA(scene.control.GetSafeHwnd(), GWL_STYLE) & SS_EDITCONTROL, 0);
}

TEST(UIStatic, FillAndGradientDirections) {
    struct Case {
        const char* name;
        Properties properties;
        COLORREF left, top, right, bottom;  // at the middle of each edge
    };
    const Case cases[] = {
        {"equal colours", {{"style", "VDS_GRADIENT"}, {"backgroundcolor", "00FF00"}, {"backgroundcolorrangestart", "00FF00"}},
         kGreen, kGreen, kGreen, kGreen},
        {"no gradient flag", {{"backgroundcolor", "00FF00"}, {"backgroundcolorrangestart", "FF0000"}},
         kGreen, kGreen, kGreen, kGreen},
        {"horizontal", {{"style", "VDS_GRADIENT"}, {"backgroundcolor", "0000FF"}, {"backgroundcolorrangestart", "FF0000"}},
         kRed, 0, kBlue, 0},
        {"vertical", {{"style", "VDS_GRADIENT,VDS_GRADIENT_ISVERTICAL"}, {"backgroundcolor", "0000FF"},
                      {"backgroundcolorrangestart", "FF0000"}},
         0, kRed, 0, kBlue},
        // No parent background was handed in: the gradient applies.
        {"parent background missing", {{"style", "VDS_GRADIENT,VDS_USE_PARENT_BACKGROUND"}, {"backgroundcolor", "0000FF"},
                                       {"backgroundcolorrangestart", "FF0000"}},
         kRed, 0, kBlue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVyTestUICatalog catalog;
        ASSERT_EQ(catalog.Load({Static(101, 41, c.properties)}), K_VYRES_OK);
        CStaticScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        // 100 x 40 pixels.
        if (c.left != 0) {
            EXPECT_TRUE(Near(scene.At(0, 20), c.left, 2)) << std::hex << scene.At(0, 20);
        }
        if (c.right != 0) {
            EXPECT_TRUE(Near(scene.At(99, 20), c.right, 3)) << std::hex << scene.At(99, 20);
        }
        if (c.top != 0) {
            EXPECT_TRUE(Near(scene.At(50, 0), c.top, 8)) << std::hex << scene.At(50, 0);
        }
        if (c.bottom != 0) {
            EXPECT_TRUE(Near(scene.At(50, 39), c.bottom, 8)) << std::hex << scene.At(50, 39);
        }
        if (c.left == kGreen) {
            EXPECT_EQ(scene.image.Count(scene.area, kGreen), 100 * 40);
        }
    }
}

TEST(UIStatic, ParentBackgroundShowsThePatternAtTheStaticsPlace) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Static(41, 21, {{"style", "VDS_GRADIENT,VDS_USE_PARENT_BACKGROUND"},
                                            {"backgroundcolor", "0000FF"},
                                            {"backgroundcolorrangestart", "FF0000"}})}),
              K_VYRES_OK);
    CVyTestCanvas parentBackground(240, 140);
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 240; ++x) ::SetPixel(parentBackground.Dc(), x, y, RGB(x, y, 0x80));
    }
    CStaticScene scene(catalog, [&](CVyUIStatic& s) { s.SetParentBackground(parentBackground.Dc()); });
    ASSERT_TRUE(scene.shown);
    for (const POINT p : {POINT{0, 0}, POINT{39, 19}, POINT{17, 5}}) {
        EXPECT_EQ(scene.At(p.x, p.y), RGB(10 + p.x, 20 + p.y, 0x80)) << p.x << "," << p.y;
    }
}

// A picture whose pixel says where it lies: red = x, green = y.
COLORREF Tile(int x, int y) { return RGB(0x10 + x, 0x20 + y, 0x99); }

TEST(UIStatic, WallpaperTilesTheClientAreaCutAtTheEdges) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\tile.bmp", 8, 6, &Tile);
    ASSERT_EQ(catalog.Load({Static(21, 15, {{"backgroundimageridorfile", "tile.bmp"},
                                            {"flagbackgroundwallpaper", "TRUE"},
                                            {"backgroundcolor", "FFFFFF"}})}),
              K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    ASSERT_TRUE(scene.control.HasPicture());
    int wrong = 0;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 20; ++x) wrong += scene.At(x, y) != Tile(x % 8, y % 6) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(UIStatic, TopByteOfTheBackgroundColourIsThePicturesTransparency) {
    struct Case {
        const char* colour;
        int red;  // of the red picture over the black fill
    };
    for (const Case c : {Case{"000000", 255}, Case{"7F000000", 128}, Case{"FF000000", 0}}) {
        SCOPED_TRACE(c.colour);
        CVyTestUICatalog catalog;
        catalog.WriteBitmap("Themes\\red.bmp", 30, 10, [](int, int) { return kRed; });
        ASSERT_EQ(catalog.Load({Static(31, 11, {{"backgroundimageridorfile", "red.bmp"}, {"backgroundcolor", c.colour}})}),
                  K_VYRES_OK);
        CStaticScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        const COLORREF pixel = scene.At(15, 5);
        EXPECT_NEAR(GetRValue(pixel), c.red, 1);
        EXPECT_EQ(GetGValue(pixel), 0);
        EXPECT_EQ(GetBValue(pixel), 0);
    }
}

TEST(UIStatic, SinglePictureLargerThanTheStaticShowsThePartInside) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\big.bmp", 40, 30, [](int x, int) { return x < 20 ? kRed : kBlue; });
    ASSERT_EQ(catalog.Load({Static(31, 11, {{"backgroundimageridorfile", "big.bmp"}, {"backgroundcolor", "404040"}})}),
              K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    ASSERT_TRUE(scene.control.HasPicture());
    EXPECT_EQ(scene.image.Count(RECT{scene.area.left, scene.area.top, scene.area.left + 20, scene.area.bottom}, kRed),
              20 * 10);
    EXPECT_EQ(scene.image.Count(RECT{scene.area.left + 20, scene.area.top, scene.area.right, scene.area.bottom}, kBlue),
              10 * 10);
}

TEST(UIStatic, PictureNamesAndTheirFolders) {
    struct Case {
        const char* name;
        COLORREF expected;  // at (2, 2)
        bool loaded;
    };
    const Case cases[] = {
        {"logo.bmp", kGreen, true},         // Themes\logo.bmp
        {"\\logo.bmp", kBlue, true},        // the folder's own logo.bmp
        {"131", kRed, true},                // the bitmap resource
        {"picture", kGreen, true},          // a string object naming Themes\logo.bmp
        {"..\\Themes\\logo.bmp", RGB(0x40, 0x40, 0x40), false},
        {"missing.bmp", RGB(0x40, 0x40, 0x40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVyTestUICatalog catalog;
        catalog.WriteBitmap("Themes\\logo.bmp", 8, 8, [](int, int) { return kGreen; });
        catalog.WriteBitmap("logo.bmp", 8, 8, [](int, int) { return kBlue; });
        ASSERT_EQ(catalog.Load({Static(21, 11, {{"backgroundimageridorfile", c.name}, {"backgroundcolor", "404040"}}),
                                VyTestUIObject{"UIOBJECTSTRING", "picture", {{"text", "logo.bmp"}}}}),
                  K_VYRES_OK);
        CStaticScene scene(catalog);
        ASSERT_TRUE(scene.shown);
        EXPECT_EQ(scene.control.HasPicture(), c.loaded);
        EXPECT_EQ(scene.At(2, 2), c.expected) << std::hex << scene.At(2, 2);
    }
}

TEST(UIStatic, TextNamingAStringObjectShowsItsText) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Static(101, 21, {{"text", "greeting"}, {"textcolor", "000000"}, {"backgroundcolor", "FFFFFF"}}),
                            VyTestUIObject{"UIOBJECTSTRING", "greeting", {{"text", "Hello"}}}}),
              K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.control.GetCaption(), "Hello");
    CVyUIObject* described = nullptr;
    ASSERT_TRUE(catalog->FindObject(described, K_VYUIOBJ_STATIC, "s"));
    EXPECT_EQ(described->GetText(), "greeting");  // the catalog keeps its own text
    const RECT ink = scene.image.InkBox(scene.area, RGB(255, 255, 255));
    EXPECT_FALSE(::IsRectEmpty(&ink));
}

TEST(UIStatic, SizeFollowingThePictureCopiesOnlyThePicturesSize) {
    CVyTestUICatalog catalog;
    catalog.WriteBitmap("Themes\\p.bmp", 64, 48, [](int, int) { return kGreen; });
    ASSERT_EQ(catalog.Load({Static(100, 100, {{"backgroundimageridorfile", "p.bmp"},
                                              {"flagsizefollowbackgroundimage", "TRUE"}})}),
              K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    EXPECT_EQ(scene.area.right - scene.area.left, 99);  // the window keeps its size
    EXPECT_EQ(scene.control.GetWidth(), 64);
    // 63 x 47 pixels of the composed background are copied.
    EXPECT_EQ(scene.image.Count(scene.area, kGreen), 63 * 47);
    EXPECT_EQ(scene.At(62, 46), kGreen);
    EXPECT_NE(scene.At(63, 10), kGreen);
    EXPECT_NE(scene.At(10, 47), kGreen);
}

TEST(UIStatic, SetStaticTextKeepsTheComposedBackground) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Static(121, 21, {{"style", "VDS_GRADIENT"}, {"backgroundcolor", "0000FF"},
                                             {"backgroundcolorrangestart", "FF0000"}, {"textcolor", "00FF00"},
                                             {"textstyle", "DT_LEFT,DT_SINGLELINE"}})}),
              K_VYRES_OK);
    CStaticScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    const CVyImage before = scene.image;
    scene.control.SetStaticText("Version 1.0");
    scene.dialog.Repaint();
    scene.Capture();
    EXPECT_EQ(scene.control.GetCaption(), "Version 1.0");
    EXPECT_EQ(scene.control.GetWindowText(), "");  // the window text is not changed
    // The text is drawn over the same background: right of the text nothing changed.
    const int textEnd = VyTextExtent(scene.dialog.GetTestFont(), "Version 1.0").cx + 4;
    int changedBesideText = 0;
    int changedUnderText = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (scene.At(x, y) == before.At(scene.area.left + x, scene.area.top + y)) continue;
            ++(x < textEnd ? changedUnderText : changedBesideText);
        }
    }
    EXPECT_EQ(changedBesideText, 0);
    EXPECT_GT(changedUnderText, 0);
}

TEST(UIStatic, BindingFailures) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Static(50, 20, {}), VyTestUIObject{"UIOBJECTSTATICGROUPBOX", "g", {{"width", "9"}}}}),
              K_VYRES_OK);
    struct Case {
        const char* identifier;
        bool withCatalog;
        VyResult result;
    };
    const Case cases[] = {
        {"unknown", true, K_VYRES_FAIL}, {"g", true, K_VYRES_FAIL},  // an object of another kind
        {"", true, K_VYRES_FAIL},        {"s", false, K_VYRES_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        CVyTestDialog dialog(100, 60);
        std::unique_ptr<CVyUIStatic> control = std::make_unique<CVyUIStatic>();
        VyResult result = 0xFFFFFFFF;
        dialog.OnSetUp([&](CVyTestDialog& d) {
            control->SetCatalog(c.withCatalog ? &catalog.Get() : nullptr);
            control->SetIdentifier(c.identifier);
            result = control->CreateFromObject(d.GetSafeHwnd(), true);
        });
        ASSERT_TRUE(dialog.Show());
        EXPECT_EQ(result, c.result);
        EXPECT_NE(control->GetSafeHwnd(), nullptr);  // the window is made; the creator deletes the control
        HWND window = control->GetSafeHwnd();
        control.reset();
        EXPECT_FALSE(::IsWindow(window));
    }
    CVyUIStatic orphan;
    orphan.SetCatalog(&catalog.Get());
    orphan.SetIdentifier("s");
    EXPECT_EQ(orphan.CreateFromObject(nullptr, true), K_VYRES_POINTER);
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

}  // namespace
