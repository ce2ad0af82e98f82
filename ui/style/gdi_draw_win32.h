// CVyGDIDraw: the drawing operations the owner-drawn controls share: frames with rounded or
// bevelled ends, rounded rectangles and colour gradients.
//
// The object has no state; every operation works only on the device context and the values
// passed to it, and leaves the context as it found it (pen, brush, current position aside:
// the frames leave the position at the outline's end). The frames with colours draw each
// side with a solid pen of width 1 in that side's colour; the others draw with the pen that
// is selected. Only FillGradient fills. Outlines are drawn with move-to, line-to (end point
// not painted) and arc-to (anticlockwise by default); ui/style/draw_math.h holds the
// coordinates.
//
// Colours are COLORREF values; they reach GDI with the top byte cleared.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include "ui/style/draw_math.h"

class CVyGDIDraw {
public:
    // The outline through (left, top), (left, bottom), (right, bottom), (right, top). Nothing
    // without a device context; a pen that is given is selected for the drawing.
    void DrawRectFrame(HDC dc, const RECT& rect, HPEN pen = nullptr) const;

    // A frame whose top and bottom may be rounded (roundTop, roundBottom) or bevelled by
    // bevel, each side in its colour. radius 0 or less: half the width; larger radii are cut
    // to half the width, the bevel to 0 .. width - 1.
    void DrawColorFrameV(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF left, COLORREF right,
                         int bevel, bool roundTop, bool roundBottom, int radius = 0) const;
    // DrawColorFrameV with the selected pen.
    void DrawFrameV(HDC dc, int bevel, const RECT& rect, bool roundTop, bool roundBottom, int radius = 0) const;

    // A frame whose left and right ends may be rounded or bevelled, each side in its colour.
    // radius 0 or less: half the height; larger radii are cut to half the width, the bevel
    // to 0 .. height - 1.
    void DrawColorFrameH(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF left, COLORREF right,
                         int bevel, bool roundLeft, bool roundRight, int radius = 0) const;
    // DrawColorFrameH with the selected pen.
    void DrawFrameH(HDC dc, int bevel, const RECT& rect, bool roundLeft, bool roundRight, int radius = 0) const;
    // DrawFrameH without bevel.
    void DrawRoundFrameH(HDC dc, const RECT& rect, bool roundLeft, bool roundRight, int radius = 0) const;

    // A rounded rectangle's outline inside rect, corners on an ellipse of ellipseSize, with
    // the selected pen.
    void DrawRoundRectFrame(HDC dc, const RECT& rect, SIZE ellipseSize) const;
    // roundRect: DrawRoundRectFrame; else DrawRoundFrameH with the left end rounded when the
    // ellipse has a width, the right end square and the default radius.
    void DrawRoundFrame(HDC dc, const RECT& rect, SIZE ellipseSize, bool roundRect) const;

    // Fills rect with 255 bands from one colour towards another, top to bottom when vertical,
    // else left to right (ui/style/draw_math.h, VyGradientBands).
    void FillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical) const;
};
