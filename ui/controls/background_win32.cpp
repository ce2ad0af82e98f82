#include "ui/controls/background_win32.h"

#include <algorithm>
#include <vector>

#include "platform/gdi_win32.h"
#include "ui/controls/border_rings.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/gdi_draw_win32.h"

void VyFillBackground(HDC dc, const RECT& rect, std::uint32_t start, std::uint32_t end, bool gradient, bool vertical) {
    if (dc == nullptr) return;
    if (gradient && start != end) {
        CVyGDIDraw().FillGradient(dc, rect, start, end, vertical);
        return;
    }
    CVyBrush brush;
    brush.CreateSolid(end);
    ::SetBkMode(dc, OPAQUE);
    ::FillRect(dc, &rect, brush);
}

void VyBlendPicture(HDC dc, int width, int height, HBITMAP picture, bool wallpaper, BYTE alpha) {
    if (dc == nullptr || picture == nullptr || alpha == 0 || width <= 0 || height <= 0) return;
    BITMAP info{};
    if (::GetObjectA(picture, sizeof(info), &info) == 0) return;
    const int pictureWidth = info.bmWidth;
    const int pictureHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // A picture without pixels would never move a tile on.
    if (pictureWidth <= 0 || pictureHeight <= 0) return;

    CVyMemoryDC layer;
    CVyGdiBitmap layerBitmap;
    if (!layer.CreateCompatible(dc) || !layerBitmap.CreateCompatible(dc, width, height)) return;
    CVySelectGuard layerSelected(layer, layerBitmap);
    {
        CVyMemoryDC source;
        if (!source.CreateCompatible(dc)) return;
        CVySelectGuard sourceSelected(source, picture);
        if (wallpaper) {
            for (int y = 0; y < height; y += pictureHeight) {
                for (int x = 0; x < width; x += pictureWidth) {
                    ::BitBlt(layer, x, y, pictureWidth, pictureHeight, source, 0, 0, SRCCOPY);
                }
            }
        } else {
            ::BitBlt(layer, 0, 0, pictureWidth, pictureHeight, source, 0, 0, SRCCOPY);
        }
    }
    // A single picture covers only its own rectangle, cut to the area: the rest of the layer
    // holds no pixels of it.
    const int blendWidth = wallpaper ? width : std::min(width, pictureWidth);
    const int blendHeight = wallpaper ? height : std::min(height, pictureHeight);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
    ::AlphaBlend(dc, 0, 0, blendWidth, blendHeight, layer, 0, 0, blendWidth, blendHeight, blend);
}

VyResult VyLoadPicture(CVyBitmap& bitmap, const VyUIResource& image, bool packed, const CVyUIObjectCatalog* catalog,
                       const std::string& pictureFolder, const std::string& subFolder, HDC dc) {
    if (image.id != 0) {
        LPCSTR name = MAKEINTRESOURCEA(static_cast<WORD>(image.id));
        return packed ? bitmap.LoadCompressedFromResource(RT_BITMAP, name, dc)
                      : bitmap.LoadFromResource(RT_BITMAP, name, dc);
    }
    if (catalog == nullptr) return K_VYRES_FAIL;
    std::string path;
    if (VyBuildImagePath(catalog->GetFolder(), pictureFolder, subFolder, image.text, path) != K_VYRES_OK) {
        return K_VYRES_FAIL;
    }
    return packed ? bitmap.LoadCompressedFromFile(path, dc) : bitmap.LoadFromFile(path, dc);
}

VyResult VyDrawBorderRings(HDC dc, const CVyBitmap& strip, const RECT& outer, std::int32_t cornerWidth,
                           std::int32_t cornerHeight) {
    std::vector<VyBorderRing> rings;
    bool horizontal = true;
    const VyResult shape = VyBorderRings(strip.GetWidth(), strip.GetHeight(), cornerWidth, cornerHeight, rings, horizontal);
    if (shape != K_VYRES_OK || dc == nullptr) return shape;
    CVyMemoryDC stripDc;
    if (!stripDc.CreateCompatible(dc)) return K_VYRES_OK;
    CVySelectGuard stripSelected(stripDc, strip.GetHandle());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const VyBorderRing& ring = rings[i];
        const int index = static_cast<int>(i);
        const COLORREF colour = ::GetPixel(stripDc, horizontal ? index : 0, horizontal ? 0 : index);
        CVyRegion region;
        CVyBrush brush;
        if (!region.Attach(::CreateRoundRectRgn(outer.left + ring.inset, outer.top + ring.inset,
                                                outer.right - ring.inset, outer.bottom - ring.inset,
                                                ring.ellipseWidth, ring.ellipseHeight)) ||
            !brush.CreateSolid(colour)) {
            continue;
        }
        ::FrameRgn(dc, region, brush, 1, 1);
    }
    return K_VYRES_OK;
}
