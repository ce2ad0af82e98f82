// The background steps that the owner-drawn statics and pages share: the fill (a plain
// colour or a gradient), the picture loaded from the description, and the picture blended
// over the fill (once, or tiled as wallpaper).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/bitmap_win32.h"
#include "result/result_codes.h"
#include "ui/objects/property_table.h"

class CVyUIObjectCatalog;

// Fills rect of dc: a gradient from start to end (vertical: top to bottom, else left to
// right) when gradient is set and the colours differ, else the plain colour end (top byte
// cleared).
void VyFillBackground(HDC dc, const RECT& rect, std::uint32_t start, std::uint32_t end, bool gradient, bool vertical);

// Blends picture over the width x height area at (0, 0) of dc with the constant alpha. With
// wallpaper the picture is tiled from (0, 0), the last row and column cut at the edges, else
// it is placed once at (0, 0) and only the part inside the area is blended. Nothing for alpha
// 0, a picture that cannot be read, or one of width or height 0.
void VyBlendPicture(HDC dc, int width, int height, HBITMAP picture, bool wallpaper, BYTE alpha);

// The constant alpha of a picture over a fill of colour: 255 minus its top byte.
inline BYTE VyPictureAlpha(std::uint32_t colour) { return static_cast<BYTE>(255 - (colour >> 24)); }

// Frames the border rings of a colour strip (ui/controls/border_rings.h) on dc: ring i the
// outline of the rounded rectangle outer shrunk by i on every side, in the strip's pixel i.
// K_VYRES_OK; K_VYRES_FAIL (nothing drawn) for a bitmap that is not a strip or has no pixels.
VyResult VyDrawBorderRings(HDC dc, const CVyBitmap& strip, const RECT& outer, std::int32_t cornerWidth,
                           std::int32_t cornerHeight);

// Loads the picture a description names into bitmap (compressed when packed): a non-zero
// resource id loads that RT_BITMAP resource, else the text is a file name under the
// catalog's folder (see ui/controls/image_path.h; pictureFolder "Themes" or "Images",
// subFolder one more level or empty). The loader's result; K_VYRES_FAIL without a catalog
// for a file name, or for a name that would leave the folder (nothing is opened).
VyResult VyLoadPicture(CVyBitmap& bitmap, const VyUIResource& image, bool packed, const CVyUIObjectCatalog* catalog,
                       const std::string& pictureFolder, const std::string& subFolder, HDC dc);
