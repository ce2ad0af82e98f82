#include "ui/controls/xp_button_frame_win32.h"

#include "platform/gdi_win32.h"
#include "ui/style/gdi_draw_win32.h"

namespace {

constexpr VyXPRingColors kRing0{0x00C9DCE0, 0x00F6FAFA, 0x00CBDEE2, 0x00E0EEF0};
constexpr VyXPRingColors kRing4{0x00FBFCFC, 0x00E6EBEC, 0x00EFF3F3, 0x00EEF2F2};
constexpr VyXPRingColors kRing2Normal{0x00FFFFFF, 0x00C5D0D6, 0x00F0F4F4, 0x00DFE5E8};
constexpr VyXPRingColors kRing3Normal{0x00FEFEFE, 0x00D6DFE2, 0x00F0F4F4, 0x00E7EDEE};
constexpr VyXPRingColors kRing2Hover{0x00CFF0FF, 0x000097E5, 0x0069CAFC, 0x0072CEFC};
constexpr VyXPRingColors kRing3Hover{0x0089D8FD, 0x0030B3F8, 0x006ACAFB, 0x0072CFFB};
constexpr VyXPRingColors kRing2Focus{0x00FFE7CE, 0x00EE8269, 0x00ECBEA0, 0x00EEC2A5};
constexpr VyXPRingColors kRing3Focus{0x00F6D4BC, 0x00E4AD89, 0x00ECBEA0, 0x00EDBEA1};

RECT Inset(const RECT& rect, int by) { return RECT{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by}; }

bool IsHorizontal(const VyXPFrame& frame) {
    return frame.roundLeft || frame.roundRight || !(frame.roundTop || frame.roundBottom);
}

void DrawFace(HDC dc, const RECT& r2, const VyXPFrame& frame) {
    const COLORREF fill = frame.disabled ? K_VYXP_FACE_DISABLED : K_VYXP_FACE;
    const COLORREF edge = frame.disabled ? K_VYXP_FACE_DISABLED : K_VYXP_FACE_PEN;
    CVyBrush brush;
    CVyPen pen;
    brush.CreateSolid(fill);
    pen.CreateSolid(1, edge);
    CVySelectGuard brushSelected(dc, brush.Get());
    CVySelectGuard penSelected(dc, pen.Get());
    const int h = r2.bottom - r2.top;
    ::RoundRect(dc, r2.left, r2.top, r2.right, r2.bottom, h, h);
    if (!frame.roundLeft) ::Rectangle(dc, r2.left, r2.top, r2.left + h, r2.bottom);
    if (!frame.roundRight) ::Rectangle(dc, r2.right - h, r2.top, r2.right, r2.bottom);
}

}  // namespace

VyXPRingColors VyXPButtonRing(int ring, VyXPButtonLook look) {
    const bool second = ring == 2;
    switch (ring) {
    case 0:
        return kRing0;
    case 2:
    case 3:
        switch (look) {
        case VyXPButtonLook::Hover:
            return second ? kRing2Hover : kRing3Hover;
        case VyXPButtonLook::Focus:
            return second ? kRing2Focus : kRing3Focus;
        default:
            return second ? kRing2Normal : kRing3Normal;
        }
    default:
        return kRing4;
    }
}

void VyDrawXPButtonFrame(HDC dc, const RECT& client, const VyXPFrame& frame) {
    if (dc == nullptr) return;
    DrawFace(dc, Inset(client, 2), frame);
    const CVyGDIDraw draw;
    const bool horizontal = IsHorizontal(frame);
    const bool first = horizontal ? frame.roundLeft : frame.roundTop;
    const bool second = horizontal ? frame.roundRight : frame.roundBottom;
    if (!frame.disabled) {
        for (int ring : {0, 2, 3, 4}) {
            const VyXPRingColors c = VyXPButtonRing(ring, frame.look);
            const RECT rect = Inset(client, ring);
            if (horizontal) {
                draw.DrawColorFrameH(dc, rect, c.top, c.bottom, c.left, c.right, frame.cornerCut, first, second, 0);
            } else {
                draw.DrawColorFrameV(dc, rect, c.top, c.bottom, c.left, c.right, frame.cornerCut, first, second, 0);
            }
        }
    }
    CVyPen pen;
    pen.CreateSolid(1, frame.disabled ? K_VYXP_OUTLINE_DISABLED : K_VYXP_OUTLINE);
    CVySelectGuard selected(dc, pen.Get());
    if (horizontal) {
        draw.DrawFrameH(dc, frame.cornerCut, Inset(client, 1), first, second, 0);
    } else {
        draw.DrawFrameV(dc, frame.cornerCut, Inset(client, 1), first, second, 0);
    }
}
