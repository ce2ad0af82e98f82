#include "ui/controls/static_win32.h"

#include "platform/gdi_win32.h"
#include "ui/style/caption_font_win32.h"

namespace {

constexpr COLORREF kWhite = 0x00FFFFFF;
// The erased background ends in a light blue, whatever the background colour member says.
constexpr COLORREF kEraseGradientEnd = 0x00FFEDED;

bool IsColourMessage(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

LRESULT NullBrush() { return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH)); }

}  // namespace

CVyStatic::~CVyStatic() { DestroyWindow(); }

void CVyStatic::SetText(const std::string& text) { SetWindowText(text); }

void CVyStatic::PreSubclassWindow() {
    ModifyStyle(0, SS_EDITCONTROL);
    m_text = GetWindowText();
}

LRESULT CVyStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsColourMessage(message)) {
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return NullBrush();
    }
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground();
        return TRUE;
    case WM_NCPAINT:
        PaintText();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        ::BeginPaint(GetSafeHwnd(), &paint);
        PaintText();
        ::EndPaint(GetSafeHwnd(), &paint);
        return 0;
    }
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CVyStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (!IsColourMessage(message)) return FALSE;
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    m_draw.FillGradient(dc, client, kWhite, m_backgroundColor, false);
    ::SetBkMode(dc, TRANSPARENT);
    *result = NullBrush();
    return TRUE;
}

void CVyStatic::PaintBackground() {
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    CVyWindowDCGuard dc(GetSafeHwnd());
    if (dc.Get() != nullptr) m_draw.FillGradient(dc, client, kWhite, kEraseGradientEnd, false);
}

void CVyStatic::PaintText() {
    ::GetClientRect(GetSafeHwnd(), &m_clientRect);
    CVyWindowDCGuard dc(GetSafeHwnd());
    const std::string text = GetWindowText();
    if (dc.Get() == nullptr || !m_drawText || text.empty()) return;

    VyCaptionFontSpec spec;
    spec.weight = m_weight;
    spec.magnify = m_magnify;
    CVyFont font;
    VyCreateCaptionFont(GetFont(), spec, font);  // without one the context's font draws
    CVySelectGuard selected(dc, font.Get());

    m_textRect = m_clientRect;
    std::string shown = text;
    if ((m_textFormat & DT_SINGLELINE) != 0) {
        const auto measure = [&dc](const std::string& candidate) {
            SIZE size{};
            ::GetTextExtentPoint32A(dc, candidate.c_str(), static_cast<int>(candidate.size()), &size);
            return static_cast<std::int32_t>(size.cx);
        };
        shown = VyFitWithDots(text, m_textRect.right - m_textRect.left, measure);
    }
    ::SetTextColor(dc, VyGdiColorRef(m_textColor));
    ::SetBkColor(dc, VyGdiColorRef(m_textBackgroundColor));
    ::SetBkMode(dc, VyIsNoColor(m_textBackgroundColor) ? TRANSPARENT : OPAQUE);
    ::DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &m_textRect, m_textFormat);
}
