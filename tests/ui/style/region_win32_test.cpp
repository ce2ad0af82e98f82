#include "ui/style/region_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi_win32.h"
#include "tests/testbed/capture_win32.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr COLORREF kOpaque = RGB(10, 20, 30);

// A DIB section from rows of text, top row first: '.' the transparent colour, '#' another.
bool MakeBitmap(const std::vector<std::string>& rows, CVyGdiBitmap& bitmap) {
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    void* bits = nullptr;
    if (!bitmap.CreateDib32(width, height, &bits)) return false;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = rows[y][x] == '.' ? kTransparent : kOpaque;
            // DIB pixels hold blue in the low byte.
            pixels[y * width + x] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
        }
    }
    ::GdiFlush();
    return true;
}

std::vector<RECT> RectsOf(HRGN region) {
    const DWORD size = ::GetRegionData(region, 0, nullptr);
    std::vector<BYTE> data(size);
    if (size == 0 || ::GetRegionData(region, size, reinterpret_cast<RGNDATA*>(data.data())) != size) return {};
    const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    const auto* first = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
    std::vector<RECT> rects(first, first + header->nCount);
    std::sort(rects.begin(), rects.end(),
              [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    return rects;
}

std::string Text(const std::vector<RECT>& rects) {
    std::string text;
    for (const RECT& r : rects) text += VyRectText(r);
    return text;
}

TEST(RegionFromBitmap, RectanglesOfTheOpaquePixels) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        const char* rects;
    } const cases[] = {
        {"a transparent row adds nothing", {"........", "########"}, "(0,1,8,2)"},
        {"a full row", {"########"}, "(0,0,8,1)"},
        {"a pixel in the last column", {".......#"}, "(7,0,8,1)"},
        {"a transparent last pixel ends the run", {"..#####."}, "(2,0,7,1)"},
        {"ten identical rows: one rectangle ten high each",
         std::vector<std::string>(10, "##..##.."),
         "(0,0,2,10)(4,0,6,10)"},
        {"all transparent", {"....", "...."}, ""},
    };
    const CVyGDIColorRange range(kTransparent, kTransparent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVyGdiBitmap bitmap;
        ASSERT_TRUE(MakeBitmap(c.rows, bitmap));
        CVyRegion region;
        ASSERT_EQ(CreateRegionFromBitmap(region, bitmap, range, 1.0f, 1.0f), K_VYRES_OK);
        ASSERT_TRUE(region.IsValid());
        EXPECT_EQ(Text(RectsOf(region)), c.rects);
    }
}

TEST(RegionFromBitmap, ColourRangeAndScale) {
    CVyGdiBitmap bitmap;
    ASSERT_TRUE(MakeBitmap({"#..#", "####"}, bitmap));
    // A range that holds the opaque colour too leaves nothing.
    CVyRegion nothing;
    ASSERT_EQ(CreateRegionFromBitmap(nothing, bitmap, CVyGDIColorRange(RGB(0, 0, 0), RGB(255, 255, 255)), 1.0f, 1.0f),
              K_VYRES_OK);
    EXPECT_EQ(Text(RectsOf(nothing)), "");
    CVyRegion doubled;
    ASSERT_EQ(CreateRegionFromBitmap(doubled, bitmap, CVyGDIColorRange(kTransparent, kTransparent), 2.0f, 2.0f),
              K_VYRES_OK);
    RECT box;
    ::GetRgnBox(doubled, &box);
    EXPECT_EQ(Text({box}), "(0,0,8,4)");
}

TEST(RegionFromBitmap, NoBitmapLeavesTheRegionAsItWas) {
    CVyRegion region;
    ASSERT_TRUE(region.CreateRect(1, 2, 3, 4));
    const HRGN before = region.Get();
    EXPECT_EQ(CreateRegionFromBitmap(region, nullptr, CVyGDIColorRange(), 1.0f, 1.0f), K_VYRES_FAIL);
    EXPECT_EQ(region.Get(), before);
}

TEST(RegionFromBitmap, TakesBackEveryObjectItMade) {
    CVyGdiBitmap bitmap;
    ASSERT_TRUE(MakeBitmap({"#..#", "####"}, bitmap));
    const long before = VyGdiLiveHandles();
    {
        CVyRegion region;
        ASSERT_EQ(CreateRegionFromBitmap(region, bitmap, CVyGDIColorRange(kTransparent, kTransparent), 1.0f, 1.0f),
                  K_VYRES_OK);
        EXPECT_EQ(VyGdiLiveHandles(), before + 1);  // the region alone
    }
    EXPECT_EQ(VyGdiLiveHandles(), before);
}

}  // namespace
