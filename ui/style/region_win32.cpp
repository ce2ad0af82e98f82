#include "ui/style/region_win32.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr DWORD kHeaderSize = sizeof(RGNDATAHEADER);
constexpr DWORD kRectSize = sizeof(RECT);

// The bitmap's pixels as 32-bit values, rows from the top; false when they cannot be read.
bool ReadPixels(HBITMAP bitmap, std::int32_t width, std::int32_t height, std::vector<std::uint32_t>& pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    CVyWindowDCGuard screen(nullptr);
    return screen.Get() != nullptr &&
           ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) == height;
}

// A 32-bit DIB pixel (blue in the low byte) as a COLORREF (red in the low byte).
VyColor PixelColour(std::uint32_t pixel) { return VyRgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

// The region data: header and rectangles. The size field tells the bytes of the rows before
// they were merged, as the rows were collected.
std::vector<std::uint8_t> RegionData(const std::vector<VyRect>& rects, std::size_t unmergedCount,
                                     std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> data(kHeaderSize + kRectSize * rects.size());
    RGNDATAHEADER header{};
    header.dwSize = kHeaderSize;
    header.iType = RDH_RECTANGLES;
    header.nCount = static_cast<DWORD>(rects.size());
    header.nRgnSize = static_cast<DWORD>(kHeaderSize + kRectSize * unmergedCount);
    header.rcBound = RECT{0, 0, width, height};
    std::memcpy(data.data(), &header, kHeaderSize);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const RECT rect{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        std::memcpy(data.data() + kHeaderSize + kRectSize * i, &rect, kRectSize);
    }
    return data;
}

}  // namespace

VyResult CreateRegionFromBitmap(CVyRegion& region, HBITMAP bitmap, const CVyGDIColorRange& transparent,
                                float scaleX, float scaleY) {
    BITMAP description{};
    if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof(description), &description) != sizeof(description) ||
        description.bmWidth <= 0 || description.bmHeight <= 0) {
        return K_VYRES_FAIL;
    }
    const std::int32_t width = description.bmWidth;
    const std::int32_t height = description.bmHeight;
    try {
        std::vector<std::uint32_t> pixels;
        if (!ReadPixels(bitmap, width, height, pixels)) return K_VYRES_FAIL;
        const std::vector<VyRect> runs = VyRegionRunsFromPixels(width, height, [&](std::int32_t x, std::int32_t y) {
            return transparent.IsColorInRange(PixelColour(pixels[static_cast<std::size_t>(y) * width + x]));
        });
        const std::vector<VyRect> rects = VyMergeRegionRows(runs);
        const std::vector<std::uint8_t> data = RegionData(rects, runs.size(), width, height);
        const XFORM transform{scaleX, 0.0f, 0.0f, scaleY, 0.0f, 0.0f};
        CVyRegion made;
        if (!made.CreateFromData(&transform, static_cast<DWORD>(data.size()),
                                 reinterpret_cast<const RGNDATA*>(data.data()))) {
            return K_VYRES_FAIL;
        }
        region = std::move(made);
        return K_VYRES_OK;
    } catch (const std::bad_alloc&) {
        return K_VYRES_NOMEMORY;
    }
}
