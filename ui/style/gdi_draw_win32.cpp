#include "ui/style/gdi_draw_win32.h"

#include <vector>

#include "platform/gdi_win32.h"

namespace {

VyRect ToVyRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Draws the steps of an outline; pens (indexed by side) switch the pen per step, null keeps
// the selected one.
void DrawPath(HDC dc, const std::vector<VyPathStep>& path, const HPEN* pens) {
    for (const VyPathStep& step : path) {
        if (pens != nullptr) ::SelectObject(dc, pens[static_cast<int>(step.side)]);
        switch (step.kind) {
        case VyPathStep::Kind::Move:
            ::MoveToEx(dc, step.x, step.y, nullptr);
            break;
        case VyPathStep::Kind::Line:
            ::LineTo(dc, step.x, step.y);
            break;
        case VyPathStep::Kind::Arc:
            ::ArcTo(dc, step.box.left, step.box.top, step.box.right, step.box.bottom, step.fromX, step.fromY, step.x,
                    step.y);
            break;
        }
    }
}

// Draws the outline with one pen per side; the context's pen is put back before the pens
// are deleted.
void DrawColoredPath(HDC dc, const std::vector<VyPathStep>& path, COLORREF top, COLORREF bottom, COLORREF left,
                     COLORREF right) {
    // In the order of VyFrameSide.
    CVyPen sidePens[4];
    const COLORREF colours[4] = {top, bottom, left, right};
    HPEN handles[4];
    for (int i = 0; i < 4; ++i) {
        if (!sidePens[i].CreateSolid(1, colours[i])) return;
        handles[i] = sidePens[i].Get();
    }
    HGDIOBJ previous = ::SelectObject(dc, handles[0]);
    DrawPath(dc, path, handles);
    ::SelectObject(dc, previous);
}

}  // namespace

void CVyGDIDraw::DrawRectFrame(HDC dc, const RECT& rect, HPEN pen) const {
    if (dc == nullptr) return;
    CVySelectGuard selected(dc, pen);
    ::MoveToEx(dc, rect.left, rect.top, nullptr);
    ::LineTo(dc, rect.left, rect.bottom);
    ::LineTo(dc, rect.right, rect.bottom);
    ::LineTo(dc, rect.right, rect.top);
    ::LineTo(dc, rect.left, rect.top);
}

void CVyGDIDraw::DrawColorFrameV(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF left,
                                 COLORREF right, int bevel, bool roundTop, bool roundBottom, int radius) const {
    DrawColoredPath(dc, VyVerticalFramePath(ToVyRect(rect), bevel, {roundTop, roundBottom}, radius), top, bottom, left,
                    right);
}

void CVyGDIDraw::DrawFrameV(HDC dc, int bevel, const RECT& rect, bool roundTop, bool roundBottom, int radius) const {
    DrawPath(dc, VyVerticalFramePath(ToVyRect(rect), bevel, {roundTop, roundBottom}, radius), nullptr);
}

void CVyGDIDraw::DrawColorFrameH(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF left,
                                 COLORREF right, int bevel, bool roundLeft, bool roundRight, int radius) const {
    DrawColoredPath(dc, VyHorizontalFramePath(ToVyRect(rect), bevel, {roundLeft, roundRight}, radius), top, bottom,
                    left, right);
}

void CVyGDIDraw::DrawFrameH(HDC dc, int bevel, const RECT& rect, bool roundLeft, bool roundRight, int radius) const {
    DrawPath(dc, VyHorizontalFramePath(ToVyRect(rect), bevel, {roundLeft, roundRight}, radius), nullptr);
}

void CVyGDIDraw::DrawRoundFrameH(HDC dc, const RECT& rect, bool roundLeft, bool roundRight, int radius) const {
    DrawFrameH(dc, 0, rect, roundLeft, roundRight, radius);
}

void CVyGDIDraw::DrawRoundRectFrame(HDC dc, const RECT& rect, SIZE ellipseSize) const {
    DrawPath(dc, VyRoundRectPath(ToVyRect(rect), ellipseSize.cx, ellipseSize.cy), nullptr);
}

void CVyGDIDraw::DrawRoundFrame(HDC dc, const RECT& rect, SIZE ellipseSize, bool roundRect) const {
    if (roundRect) {
        DrawRoundRectFrame(dc, rect, ellipseSize);
    } else {
        DrawRoundFrameH(dc, rect, ellipseSize.cx != 0, false);
    }
}

void CVyGDIDraw::FillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical) const {
    const std::int32_t start = vertical ? rect.top : rect.left;
    const std::int32_t extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    for (const VyGradientBand& band : VyGradientBands(start, extent, from, to)) {
        CVyBrush brush;
        if (!brush.CreateSolid(band.colour)) return;
        const RECT area = vertical ? RECT{rect.left, band.begin, rect.right, band.end}
                                   : RECT{band.begin, rect.top, band.end, rect.bottom};
        ::FillRect(dc, &area, brush);
    }
}
