#include "platform/gdi_win32.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(GdiOwners, CountWhatTheyHold) {
    const long start = VyGdiLiveHandles();
    {
        CVyPen pen;
        CVyBrush brush;
        CVyFont font;
        CVyGdiBitmap bitmap;
        CVyRegion region;
        CVyMemoryDC dc;
        LOGFONTA description{};
        description.lfHeight = -11;
        ASSERT_TRUE(pen.CreateSolid(1, RGB(1, 2, 3)));
        ASSERT_TRUE(brush.CreateSolid(RGB(1, 2, 3)));
        ASSERT_TRUE(font.CreateIndirect(description));
        ASSERT_TRUE(bitmap.CreateDib32(4, 4, nullptr));
        ASSERT_TRUE(region.CreateRect(0, 0, 4, 4));
        ASSERT_TRUE(dc.CreateCompatible(nullptr));
        EXPECT_EQ(VyGdiLiveHandles(), start + 6);

        ASSERT_TRUE(brush.CreateSolid(RGB(4, 5, 6)));  // the old brush goes first
        EXPECT_EQ(VyGdiLiveHandles(), start + 6);
        CVyPen moved(std::move(pen));
        EXPECT_FALSE(pen.IsValid());
        EXPECT_EQ(VyGdiLiveHandles(), start + 6);
        // Given away (as a region to SetWindowRgn): no longer counted, deleted by its new owner.
        HRGN given = region.Detach();
        EXPECT_EQ(VyGdiLiveHandles(), start + 5);
        ::DeleteObject(given);
        CVyWindowDCGuard screen(nullptr);
        EXPECT_EQ(VyGdiLiveHandles(), start + 6);
    }
    EXPECT_EQ(VyGdiLiveHandles(), start);
}

TEST(GdiOwners, SelectGuardPutsTheOldObjectBackSoTheOwnerCanDelete) {
    CVyMemoryDC dc;
    ASSERT_TRUE(dc.CreateCompatible(nullptr));
    const HGDIOBJ original = ::GetCurrentObject(dc, OBJ_BITMAP);
    CVyGdiBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDib32(8, 8, nullptr));
    {
        CVySelectGuard selected(dc, bitmap);
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), bitmap.Get());
        CVySelectGuard nothing(dc, nullptr);  // selects nothing, puts nothing back
        EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), bitmap.Get());
    }
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BITMAP), original);
    EXPECT_TRUE(bitmap.DeleteObject());
}

TEST(GdiOwners, ColoursReachGdiWithoutTheirTopByte) {
    // GDI reads a top byte of 1 as a palette index and 2 as a palette colour.
    for (COLORREF colour : {0x01336699u, 0x02336699u, 0xFF336699u}) {
        CVyBrush brush;
        ASSERT_TRUE(brush.CreateSolid(colour));
        LOGBRUSH description{};
        ASSERT_EQ(::GetObjectA(brush, sizeof(description), &description), static_cast<int>(sizeof(description)));
        EXPECT_EQ(description.lbColor, 0x00336699u) << std::hex << colour;
        CVyPen pen;
        ASSERT_TRUE(pen.CreateSolid(1, colour));
        LOGPEN penDescription{};
        ASSERT_EQ(::GetObjectA(pen, sizeof(penDescription), &penDescription), static_cast<int>(sizeof(penDescription)));
        EXPECT_EQ(penDescription.lopnColor, 0x00336699u) << std::hex << colour;
    }
}

TEST(GdiOwners, DibIsTopDown) {
    CVyGdiBitmap bitmap;
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDib32(3, 2, &bits));
    ASSERT_NE(bits, nullptr);
    CVyMemoryDC dc;
    ASSERT_TRUE(dc.CreateCompatible(nullptr));
    CVySelectGuard selected(dc, bitmap);
    ::SetPixel(dc, 2, 0, RGB(0x11, 0x22, 0x33));
    ::GdiFlush();
    // Row 0 comes first; blue in the low byte.
    EXPECT_EQ(static_cast<const DWORD*>(bits)[2] & 0x00FFFFFF, 0x00112233u);
}

}  // namespace
