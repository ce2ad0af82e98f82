#include "ui/controls/ui_group_box_win32.h"

#include <cstdlib>

#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/caption_font_win32.h"
#include "ui/style/draw_math.h"

namespace {

RECT ToRect(const VyControlRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// A corner of the frame: the line from the current position to start, then the arc in box
// to end. A box without area has no arc; the lines meet at the corner point.
void CornerTo(HDC dc, const RECT& box, POINT start, POINT end) {
    if (box.right <= box.left || box.bottom <= box.top) {
        ::LineTo(dc, start.x, start.y);
        ::LineTo(dc, end.x, end.y);
        return;
    }
    ::ArcTo(dc, box.left, box.top, box.right, box.bottom, start.x, start.y, end.x, end.y);
}

}  // namespace

CVyUIStaticGroupBox::CVyUIStaticGroupBox() = default;

CVyUIStaticGroupBox::~CVyUIStaticGroupBox() { DestroyWindow(); }

VyResult CVyUIStaticGroupBox::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    const std::string caption = GetCaption();
    if (!Create("BUTTON", caption.c_str(), m_windowStyleBits, 0, m_controlRect, parent, m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    ::EnableWindow(GetSafeHwnd(), FALSE);
    return m_controlStatus;
}

VyResult CVyUIStaticGroupBox::BindToObject() {
    m_controlStatus = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (GetIdentifier().empty()) return m_controlStatus = K_VYRES_FAIL;
    CVyUIObject* found = nullptr;
    if (!catalog->FindObject(found, K_VYUIOBJ_STATICGROUPBOX, GetIdentifier())) return m_controlStatus = K_VYRES_FAIL;
    const auto* description = dynamic_cast<const CVyUIObjectStaticGroupBox*>(found);
    if (description == nullptr) return m_controlStatus = K_VYRES_FAIL;
    CopyFrom(*description);

    std::int32_t x = 0;
    std::int32_t y = 0;
    if (catalog->GetAbsolutePosition(x, y, found) != K_VYRES_OK) x = y = 0;
    SetPosition(x, y);
    m_controlRect = ToRect(VyControlRectOf(m_positionX, m_positionY, m_width, m_height));
    m_windowRect = ToRect(VyControlRectOf(0, 0, m_width, m_height));
    m_captionRectangle = m_windowRect;
    std::string localised;
    if (catalog->GetLocalizedText(localised, m_text)) m_text = localised;
    SetCaption(m_text);

    m_magnify = m_textMagnify;
    m_drawTextColor = m_textColor;
    m_cornerRounding = SIZE{static_cast<LONG>(m_roundEdgeX), static_cast<LONG>(m_roundEdgeY)};
    m_controlId = m_uiid;
    return m_controlStatus;
}

void CVyUIStaticGroupBox::SetCaption(const std::string& text) {
    m_caption = text;
    if (GetSafeHwnd() != nullptr) SetWindowText(text);
}

const std::string& CVyUIStaticGroupBox::GetCaption() {
    if (GetSafeHwnd() != nullptr) m_caption = GetWindowText();
    return m_caption;
}

void CVyUIStaticGroupBox::PreSubclassWindow() {
    ModifyStyle(0, BS_MULTILINE);
    CVyWnd::PreSubclassWindow();
}

LRESULT CVyUIStaticGroupBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCPAINT:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return FALSE;
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CVyUIStaticGroupBox::OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message == WM_DRAWITEM) {  // the control draws itself in its paint
        *result = TRUE;
        return TRUE;
    }
    // Colour messages are left to the parent's own handling.
    return FALSE;
}

void CVyUIStaticGroupBox::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    if (dc != nullptr) {
        ::GetClientRect(GetSafeHwnd(), &m_windowRect);
        DrawGroupCaption(dc);
        CVyPen pen;
        pen.CreateSolid(1, GetPenColor());
        CVySelectGuard penSelected(dc, pen);
        DrawGroupFrame(dc);
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

void CVyUIStaticGroupBox::CreateCaptionFont() {
    m_controlStatus = K_VYRES_OK;
    if (m_font.IsValid()) return;
    HWND parent = ::GetParent(GetSafeHwnd());
    HFONT parentFont = parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
    if (parentFont == nullptr) {
        m_controlStatus = K_VYRES_FAIL;
        return;
    }
    VyCaptionFontSpec spec;
    spec.weight = 400;
    spec.magnify = m_magnify;
    spec.fontStyle = 0;
    spec.escapement = 0;
    LOGFONTA description{};
    m_controlStatus = VyCreateCaptionFont(parentFont, spec, m_font, &description);
    if (m_controlStatus != K_VYRES_OK) return;
    m_fontDescription = description;
    m_captionFontHeight = std::abs(description.lfHeight);
}

void CVyUIStaticGroupBox::DrawGroupCaption(HDC dc) {
    m_controlStatus = K_VYRES_OK;
    m_captionRectangle = RECT{0, 0, 0, 0};
    const std::string text = GetWindowText();
    if (text.empty()) return;
    CreateCaptionFont();
    if (!m_font.IsValid()) return;
    CVySelectGuard fontSelected(dc, m_font);

    const LONG cx = m_cornerRounding.cx;
    const std::int32_t available = (m_windowRect.right - m_windowRect.left) - cx - 2;
    const auto measure = [dc](const std::string& piece) {
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, piece.c_str(), static_cast<int>(piece.size()), &extent);
        return static_cast<std::int32_t>(extent.cx);
    };
    const std::string shown = measure(text) > available ? VyFitWithDots(text, available, measure) : text;
    RECT textRect{cx + 2, 0, cx + 2 + measure(shown), m_captionFontHeight};
    ::SetTextColor(dc, VyGdiColorRef(m_drawTextColor));
    ::SetBkColor(dc, VyGdiColorRef(m_textBackground));
    ::SetBkMode(dc, TRANSPARENT);
    m_captionRectangle = textRect;
    m_captionRectangle.left -= 2;
    ::DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void CVyUIStaticGroupBox::DrawGroupFrame(HDC dc) {
    RECT& w = m_windowRect;
    const RECT& q = m_captionRectangle;
    const bool noCaption = ::IsRectEmpty(&q) != FALSE;
    w.top += (q.bottom - q.top) / 2;
    const LONG sx = m_cornerRounding.cx;
    const LONG sy = m_cornerRounding.cy;
    const LONG rl = w.left;
    const LONG rt = w.top;
    const LONG rr = w.right - 1;
    const LONG rb = w.bottom - 1;
    const LONG hx = sx / 2;
    const LONG hy = sy / 2;

    // Top line, leaving the caption out where it crosses it.
    if (noCaption || q.top > w.top || w.top > q.bottom) {
        ::MoveToEx(dc, rr - hx, rt, nullptr);
    } else {
        if (q.right < w.right - hx) {
            ::MoveToEx(dc, rr - hx, rt, nullptr);
            ::LineTo(dc, q.right + 1, rt);
        }
        if (q.left > w.left + hx) {
            ::MoveToEx(dc, q.left - 1, rt, nullptr);
            ::LineTo(dc, w.left + hx, rt);
        } else {
            ::MoveToEx(dc, w.left + hx, rt, nullptr);
        }
    }
    CornerTo(dc, RECT{rl, rt, rl + sx, rt + sy}, POINT{rl + hx, rt}, POINT{rl, rt + hy});
    CornerTo(dc, RECT{rl, rb - sy, rl + sx, rb}, POINT{rl, rb - hy}, POINT{rl + hx, rb});
    // Bottom line: only a caption reaching down to it interrupts it.
    if (!noCaption && q.top <= w.bottom && w.bottom <= q.bottom) {
        if (q.left > w.left + hx) ::LineTo(dc, q.left - 1, rb);
        if (q.right < w.right - hx) {
            ::MoveToEx(dc, q.right + 1, rb, nullptr);
            ::LineTo(dc, w.right - hx, rb);
        } else {
            ::MoveToEx(dc, w.right - hx, rb, nullptr);
        }
    }
    CornerTo(dc, RECT{rr - 2 * hx, rb - sy, rr, rb}, POINT{rr - hx, rb}, POINT{rr, rb - hy});
    CornerTo(dc, RECT{rr - 2 * hx, rt, rr, rt + 2 * hy}, POINT{rr, rt + hy}, POINT{rr - hx, rt});
}
