// A window region cut to the shape of a bitmap: the pixels whose colour lies in a colour
// range are left out (ui/style/draw_math.h holds the rows, runs and their merge).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include "platform/gdi_win32.h"
#include "result/result_codes.h"
#include "ui/style/draw_math.h"

// Builds the region of bitmap's pixels outside transparent, scaled by scaleX and scaleY (the
// callers pass 1.0), into region: one rectangle per run of region pixels, rows lying on each
// other with the same runs joined. The bitmap must not be selected into a device context
// (its pixels are read once with GetDIBits). K_VYRES_OK; K_VYRES_NOMEMORY when the pixels or
// rectangles find no memory; K_VYRES_FAIL when the bitmap cannot be read or the region
// cannot be made. On failure region is left as it was.
VyResult CreateRegionFromBitmap(CVyRegion& region, HBITMAP bitmap, const CVyGDIColorRange& transparent,
                                float scaleX, float scaleY);
