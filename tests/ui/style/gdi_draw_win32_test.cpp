#include "ui/style/gdi_draw_win32.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi_win32.h"
#include "tests/testbed/canvas_win32.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTop = RGB(255, 0, 0);
constexpr COLORREF kBottom = RGB(0, 255, 0);
constexpr COLORREF kLeft = RGB(0, 0, 255);
constexpr COLORREF kRight = RGB(255, 255, 0);

// Rows (or columns) where a colour appears in one column (or row) of a picture: first and
// last, -1 when it does not appear.
struct Span {
    int first = -1;
    int last = -1;
};

Span RowsOfColourInColumn(const CVyImage& image, int x, COLORREF colour) {
    Span span;
    for (int y = 0; y < image.GetHeight(); ++y) {
        if (image.At(x, y) != colour) continue;
        if (span.first < 0) span.first = y;
        span.last = y;
    }
    return span;
}

Span ColumnsOfColour(const CVyImage& image, COLORREF colour) {
    Span span;
    for (int x = 0; x < image.GetWidth(); ++x) {
        for (int y = 0; y < image.GetHeight(); ++y) {
            if (image.At(x, y) != colour) continue;
            if (span.first < 0) span.first = x;
            span.last = x;
        }
    }
    return span;
}

bool SamePixels(const CVyImage& a, const CVyImage& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.At(x, y) != b.At(x, y)) return false;
        }
    }
    return true;
}

CVyImage VerticalFrame(int bevel, bool roundTop, bool roundBottom, int radius, const std::string& name) {
    CVyTestCanvas canvas(60, 120);
    CVyGDIDraw().DrawColorFrameV(canvas.Dc(), RECT{10, 10, 50, 110}, kTop, kBottom, kLeft, kRight, bevel, roundTop,
                                 roundBottom, radius);
    return canvas.Save(VyCaptureName(name));
}

CVyImage HorizontalFrame(int radius, const std::string& name) {
    CVyTestCanvas canvas(120, 40);
    CVyGDIDraw().DrawColorFrameH(canvas.Dc(), RECT{10, 10, 110, 30}, kTop, kBottom, kLeft, kRight, 0, true, true,
                                 radius);
    return canvas.Save(VyCaptureName(name));
}

TEST(GdiDraw, RoundedVerticalFrameMeetsItsSidesHalfTheWidthIn) {
    const CVyImage image = VerticalFrame(0, true, true, 0, "");
    // 40 wide, radius 0: r = 20, so the sides run from top + 20 to bottom - 20.
    // The arcs' end pixels may cover a side's first pixel.
    const Span left = RowsOfColourInColumn(image, 10, kLeft);
    EXPECT_GE(left.first, 30);
    EXPECT_LE(left.first, 31);
    EXPECT_GE(left.last, 88);
    EXPECT_LE(left.last, 89);
    // The bottom arc ends half a pixel outside (its box reaches right + 1), so the right side
    // starts in the column beyond and runs up to the right edge.
    Span right = RowsOfColourInColumn(image, 50, kRight);
    const Span rightBeyond = RowsOfColourInColumn(image, 51, kRight);
    if (rightBeyond.first >= 0) right.last = std::max(right.last, rightBeyond.last);
    EXPECT_GE(right.first, 30);
    EXPECT_LE(right.first, 31);
    EXPECT_GE(right.last, 89);
    EXPECT_LE(right.last, 90);
    // The arcs reach the top and bottom in the middle.
    EXPECT_EQ(RowsOfColourInColumn(image, 30, kTop).first, 10);
    EXPECT_GE(RowsOfColourInColumn(image, 30, kBottom).last, 108);
    EXPECT_LE(RowsOfColourInColumn(image, 30, kTop).last, 30);
    EXPECT_GE(RowsOfColourInColumn(image, 30, kBottom).first, 90);
}

TEST(GdiDraw, VerticalFrameCutsRadiusAndBevelToTheWidth) {
    EXPECT_TRUE(SamePixels(VerticalFrame(0, true, true, 100, "_radius100"), VerticalFrame(0, true, true, 0, "_radius0")));
    const CVyImage bevel100 = VerticalFrame(100, false, false, 0, "_bevel100");
    EXPECT_TRUE(SamePixels(bevel100, VerticalFrame(39, false, false, 0, "_bevel39")));
    EXPECT_FALSE(SamePixels(bevel100, VerticalFrame(0, false, false, 0, "_bevel0")));
}

TEST(GdiDraw, HorizontalFrameRadiusIsHalfTheHeightUnlessGiven) {
    // 100 x 20, radius 0: r = 10; the top runs between the arcs, from right - 10 to left + 10.
    const CVyImage half = HorizontalFrame(0, "_radius0");
    const Span top = ColumnsOfColour(half, kTop);
    EXPECT_EQ(top.first, 21);
    EXPECT_EQ(top.last, 100);
    const Span leftEnd = ColumnsOfColour(half, kLeft);
    EXPECT_EQ(leftEnd.first, 10);
    EXPECT_GE(leftEnd.last, 19);
    EXPECT_LE(leftEnd.last, 20);
    // Radius 80 is cut to 50, half the width: the left arc reaches the middle.
    const Span wide = ColumnsOfColour(HorizontalFrame(80, "_radius80"), kLeft);
    EXPECT_EQ(wide.first, 10);
    EXPECT_GE(wide.last, 58);
    EXPECT_LE(wide.last, 60);
}

TEST(GdiDraw, ColourFramesPutThePenBackAndDeleteTheirs) {
    CVyTestCanvas canvas(60, 120);
    CVyPen pen;
    ASSERT_TRUE(pen.CreateSolid(1, RGB(1, 2, 3)));
    CVySelectGuard selected(canvas.Dc(), pen);
    const long before = VyGdiLiveHandles();
    // Top bytes 1 and 2 would make GDI read the colours as palette references.
    CVyGDIDraw().DrawColorFrameV(canvas.Dc(), RECT{10, 10, 50, 110}, 0x01000000 | kTop, 0x02000000 | kBottom,
                                 0xFF000000 | kLeft, kRight, 0, false, false);
    EXPECT_EQ(::GetCurrentObject(canvas.Dc(), OBJ_PEN), pen.Get());
    EXPECT_EQ(VyGdiLiveHandles(), before);
    const CVyImage image = canvas.Save(VyCaptureName());
    EXPECT_EQ(image.At(30, 10), kTop);
    EXPECT_EQ(image.At(30, 110), kBottom);
    EXPECT_EQ(image.At(10, 60), kLeft);
    EXPECT_EQ(image.At(50, 60), kRight);
}

TEST(GdiDraw, RectFrameIncludesRightAndBottom) {
    CVyTestCanvas canvas(40, 30);
    CVyPen pen;
    ASSERT_TRUE(pen.CreateSolid(1, kLeft));
    CVyGDIDraw().DrawRectFrame(canvas.Dc(), RECT{10, 10, 30, 20}, pen);
    CVyGDIDraw().DrawRectFrame(nullptr, RECT{10, 10, 30, 20}, pen);  // no context: nothing
    EXPECT_NE(::GetCurrentObject(canvas.Dc(), OBJ_PEN), pen.Get());
    const CVyImage image = canvas.Save(VyCaptureName());
    for (POINT corner : {POINT{10, 10}, POINT{30, 10}, POINT{10, 20}, POINT{30, 20}}) {
        EXPECT_EQ(image.At(corner.x, corner.y), kLeft) << corner.x << "," << corner.y;
    }
    EXPECT_EQ(image.At(31, 20), kWhite);
    EXPECT_EQ(image.At(10, 21), kWhite);
    EXPECT_EQ(image.At(20, 15), kWhite);  // an outline only
}

TEST(GdiDraw, RoundRectFrameStaysInsideItsRectangle) {
    CVyTestCanvas canvas(60, 50);
    CVyPen pen;
    ASSERT_TRUE(pen.CreateSolid(1, kLeft));
    CVySelectGuard selected(canvas.Dc(), pen);
    CVyGDIDraw().DrawRoundFrame(canvas.Dc(), RECT{10, 10, 50, 40}, SIZE{10, 10}, true);
    const CVyImage image = canvas.Save(VyCaptureName());
    EXPECT_EQ(image.At(30, 10), kLeft);
    EXPECT_EQ(image.At(10, 25), kLeft);
    EXPECT_EQ(image.At(49, 25), kLeft);
    EXPECT_EQ(image.At(30, 39), kLeft);
    EXPECT_EQ(image.At(10, 10), kWhite);  // corners cut
    EXPECT_EQ(image.At(49, 39), kWhite);
    EXPECT_EQ(image.InkBox(RECT{0, 0, 60, 50}, kWhite).right, 50);
    EXPECT_EQ(image.InkBox(RECT{0, 0, 60, 50}, kWhite).bottom, 40);
}

TEST(GdiDraw, GradientOf510PixelsPaintsBandsOfTwo) {
    CVyTestCanvas canvas(520, 8);
    CVyGDIDraw().FillGradient(canvas.Dc(), RECT{5, 0, 515, 8}, RGB(0, 0, 0), RGB(255, 255, 255), false);
    const CVyImage image = canvas.Save(VyCaptureName());
    for (int i = 0; i < 255; ++i) {
        const COLORREF band = RGB(i, i, i);
        EXPECT_EQ(image.At(5 + 2 * i, 3), band) << i;
        EXPECT_EQ(image.At(6 + 2 * i, 7), band) << i;
    }
    EXPECT_EQ(image.At(514, 0), RGB(254, 254, 254));
    EXPECT_EQ(image.At(4, 0), kWhite);
    EXPECT_EQ(image.At(515, 0), kWhite);
}

TEST(GdiDraw, GradientOfOneColourIsUniformAndVerticalRunsDown) {
    CVyTestCanvas canvas(100, 100);
    CVyGDIDraw().FillGradient(canvas.Dc(), RECT{0, 0, 100, 50}, RGB(12, 34, 56), RGB(12, 34, 56), false);
    CVyGDIDraw().FillGradient(canvas.Dc(), RECT{0, 50, 100, 100}, RGB(0, 0, 0), RGB(0, 0, 250), true);
    const CVyImage image = canvas.Save(VyCaptureName());
    EXPECT_EQ(image.Count(RECT{0, 0, 100, 50}, RGB(12, 34, 56)), 100 * 50);
    // Down the vertical one each row has the colour of the band that covers it.
    for (const VyGradientBand& band : VyGradientBands(50, 50, RGB(0, 0, 0), RGB(0, 0, 250))) {
        for (int y = band.begin; y < band.end; ++y) {
            EXPECT_EQ(image.At(0, y), band.colour) << y;
            EXPECT_EQ(image.At(99, y), band.colour) << y;
        }
    }
    EXPECT_LT(GetBValue(image.At(0, 50)), GetBValue(image.At(0, 99)));
}

}  // namespace
