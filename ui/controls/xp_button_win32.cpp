#include "ui/controls/xp_button_win32.h"

#include "ui/controls/xp_button_frame_win32.h"
#include "ui/style/caption_font_win32.h"

namespace {

bool IsEmpty(const RECT& rect) { return ::IsRectEmpty(&rect) != FALSE; }

}  // namespace

void VyRelayToTooltip(CVyToolTip& tooltip, HWND button, WPARAM flags, LPARAM point) {
    if (tooltip.GetSafeHwnd() == nullptr) return;
    MSG message{button, WM_MOUSEMOVE, flags, point, 0,
                POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))}};
    tooltip.RelayEvent(&message);
}

CVyXPButton::~CVyXPButton() { DestroyWindow(); }

void CVyXPButton::ShowAndEnable(BOOL on) {
    ::ShowWindow(GetSafeHwnd(), on ? SW_SHOW : SW_HIDE);
    ::EnableWindow(GetSafeHwnd(), on);
    m_shown = on ? 1 : 0;
}

void CVyXPButton::OnRelayMouse(WPARAM flags, LPARAM point) {
    VyRelayToTooltip(m_tooltip, GetSafeHwnd(), flags, point);
}

void CVyXPButton::TakeClientGeometry() {
    if (!IsEmpty(m_clientRect) || GetSafeHwnd() == nullptr) return;
    ::GetClientRect(GetSafeHwnd(), &m_clientRect);
    if (m_clientRect.right != 0) --m_clientRect.right;
    if (m_clientRect.bottom != 0) --m_clientRect.bottom;
    m_clientRegion.CreateRect(m_clientRect.left, m_clientRect.top, m_clientRect.right + 1, m_clientRect.bottom + 1);
    m_textRect = m_clientRect;
    ::InflateRect(&m_textRect, -2, -2);
}

void CVyXPButton::Paint(HDC dc, UINT itemState) {
    m_status = K_VYRES_OK;
    TakeClientGeometry();
    // The whole client area is composed and copied, so that no column or row keeps stale
    // pixels; the drawing itself keeps to the inclusive client rectangle.
    const int width = m_clientRect.right - m_clientRect.left + 1;
    const int height = m_clientRect.bottom - m_clientRect.top + 1;
    CVyMemoryDC memory;
    CVyGdiBitmap canvas;
    if (!memory.CreateCompatible(dc) || !canvas.CreateCompatible(dc, width, height)) return;
    {
        CVySelectGuard selected(memory, canvas.Get());
        if (!m_snapshot.IsValid() && m_attached != 0) m_status = CaptureParentBackground(m_snapshot, width, height);
        if (m_snapshot.IsValid()) {
            CVyMemoryDC source;
            source.CreateCompatible(dc);
            CVySelectGuard snapshot(source, m_snapshot.Get());
            ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        }
        VyXPFrame frame;
        frame.disabled = (itemState & ODS_DISABLED) != 0;
        frame.look = m_hover != 0                   ? VyXPButtonLook::Hover
                     : (itemState & ODS_FOCUS) != 0 ? VyXPButtonLook::Focus
                                                    : VyXPButtonLook::Normal;
        frame.cornerCut = m_cornerCut;
        VyDrawXPButtonFrame(memory, m_clientRect, frame);
        DrawText(memory, itemState);

        CVyRegion region;
        region.CreateRect(0, 0, 0, 0);
        ::CombineRgn(region, region, m_clientRegion, RGN_OR);
        CVySavedDCState saved(dc);
        ::SelectClipRgn(dc, region);
        ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        if (GetSafeHwnd() != nullptr) GiveWindowRegion(region);
    }
}

void CVyXPButton::DrawText(HDC dc, UINT itemState) {
    m_status = K_VYRES_OK;
    const std::string text = GetWindowText();
    if (m_drawText == 0 || text.empty() || IsEmpty(m_textRect)) return;
    HFONT own = GetFont();
    VyCaptionFontSpec spec;
    spec.weight = FW_NORMAL;
    spec.magnify = m_textMagnify;
    CVyFont font;
    VyCreateCaptionFont(own != nullptr ? own : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), spec, font);
    CVySelectGuard selected(dc, font.Get());
    const COLORREF colour = (itemState & ODS_DISABLED) != 0 ? m_disabledTextColor : m_textColor;
    VyDrawButtonText(dc, text, m_textRect, m_textFormat, colour, m_textBackgroundColor);
}
