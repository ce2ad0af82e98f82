#include "ui/controls/ui_check_box_win32.h"

#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/caption_font_win32.h"

namespace {

// The properties the check box kind's own copy leaves as they were; the control needs them.
const char* const kPlaceAndColours[] = {"width",           "height",    "positionx",          "positiony",
                                        "backgroundcolor", "textcolor", "textbackgroundcolor"};

constexpr DWORD kButtonTypeBits = 0x1F;
constexpr int kCornerRadius = 3;
// The caption starts here; it ends h - 4 pixels before the right edge (h: the height).
constexpr LONG kCaptionLeft = 20;

RECT ToRect(const VyControlRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// A closed outline with the selected pen: the sides joined by quarter arcs in corner boxes
// of 2 * rx by 2 * ry, anticlockwise from the top right corner.
void DrawRoundedFrame(HDC dc, const RECT& r, int rx, int ry) {
    ::MoveToEx(dc, r.right - rx, r.top, nullptr);
    ::ArcTo(dc, r.left, r.top, r.left + 2 * rx, r.top + 2 * ry, r.left + rx, r.top, r.left, r.top + ry);
    ::ArcTo(dc, r.left, r.bottom - 2 * ry, r.left + 2 * rx, r.bottom, r.left, r.bottom - ry, r.left + rx, r.bottom);
    ::ArcTo(dc, r.right - 2 * rx, r.bottom - 2 * ry, r.right, r.bottom, r.right - rx, r.bottom, r.right,
            r.bottom - ry);
    ::ArcTo(dc, r.right - 2 * rx, r.top, r.right, r.top + 2 * ry, r.right, r.top + ry, r.right - rx, r.top);
}

}  // namespace

CVyUICheckBox::CVyUICheckBox() = default;

CVyUICheckBox::~CVyUICheckBox() {
    m_tooltip.Destroy();
    DestroyWindow();
}

VyResult CVyUICheckBox::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    const VyResult bound = m_controlStatus;
    if (!Create("BUTTON", m_caption.c_str(), m_createStyle, 0, m_createRect, parent, m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    m_tooltip.SetUp(GetSafeHwnd(), m_toolTipText, m_toolTipWidth);
    return m_controlStatus = bound;
}

VyResult CVyUICheckBox::BindToObject() {
    m_controlStatus = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (GetIdentifier().empty()) return m_controlStatus = K_VYRES_FAIL;
    CVyUIObject* found = nullptr;
    if (!catalog->FindObject(found, K_VYUIOBJ_CHECKBOX, GetIdentifier()) || found == nullptr) return m_controlStatus = K_VYRES_FAIL;
    const auto* description = dynamic_cast<const CVyUIObjectCheckBox*>(found);
    if (description == nullptr) return m_controlStatus = K_VYRES_FAIL;
    CopyFrom(*description);
    std::string text;
    for (const char* name : kPlaceAndColours) {
        if (found->GetPropertyText(name, text)) SetPropertyText(name, text);
    }

    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    SetPosition(x, y);
    m_createRect = ToRect(VyControlRectOf(m_positionX, m_positionY, m_width, m_height));
    m_drawRect = ToRect(VyControlRectOf(0, 0, m_width, m_height));
    m_textRect = m_drawRect;

    std::string localised;
    m_caption = catalog->GetLocalizedText(localised, m_text) ? localised : m_text;
    if (catalog->GetLocalizedText(localised, m_toolTipText)) m_toolTipText = localised;
    m_magnify = m_textMagnify;
    m_weight = static_cast<std::int32_t>(m_fontWeight.GetWeightValue());
    m_drawTextColor = m_textColor;
    m_drawBackgroundColor = m_backgroundColor;
    m_drawTextBackground = m_textBackgroundColor;
    m_controlId = m_uiid;
    return m_controlStatus;
}

void CVyUICheckBox::PreSubclassWindow() {
    CVyWnd::PreSubclassWindow();
    const LONG style = ::GetWindowLongA(GetSafeHwnd(), GWL_STYLE);
    ::SetWindowLongA(GetSafeHwnd(), GWL_STYLE, static_cast<LONG>((style & ~kButtonTypeBits) | BS_OWNERDRAW));
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    m_captureBackground = 1;
}

void CVyUICheckBox::Toggle() {
    m_checked = m_checked != 0 ? 0 : 1;
    ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

bool CVyUICheckBox::IsClickRelease(LPARAM lParam) {
    if (::GetCapture() != GetSafeHwnd()) return false;
    if ((DefWindowProc(BM_GETSTATE, 0, 0) & BST_PUSHED) == 0) return false;
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    return ::PtInRect(&client, VyMousePoint(lParam)) != FALSE;
}

LRESULT CVyUICheckBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetStockObject(HOLLOW_BRUSH));
    case WM_ERASEBKGND:
        return TRUE;  // the control paints its whole area when it draws
    case BM_SETCHECK:
        m_checked = (wParam == BST_CHECKED || wParam == BST_INDETERMINATE) ? 1 : 0;
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        return 0;
    case BM_GETCHECK:
        return m_checked;
    case WM_LBUTTONUP: {
        if (HasTooltip()) RelayTooltipEvent(WM_MOUSEMOVE, wParam, VyMousePoint(lParam));
        // A release after a press outside, or dragged off the control, is no click.
        if (IsClickRelease(lParam)) Toggle();
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_KEYDOWN:
        // Bit 30: the key was down already (auto-repeat).
        if (wParam == VK_SPACE && (lParam & (1 << 30)) == 0) Toggle();
        return DefWindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
        if (HasTooltip()) RelayTooltipEvent(WM_MOUSEMOVE, wParam, VyMousePoint(lParam));
        return DefWindowProc(message, wParam, lParam);
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CVyUICheckBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM || lParam == 0) return FALSE;
    DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return TRUE;
}

void CVyUICheckBox::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    if (dc == nullptr) return;
    m_focused = (item.itemState & ODS_FOCUS) != 0 ? 1 : 0;
    ::GetClientRect(GetSafeHwnd(), &m_drawRect);
    PaintBackground(dc);

    const LONG height = m_drawRect.bottom - m_drawRect.top;
    m_boxRect = RECT{m_drawRect.left, m_drawRect.top, m_drawRect.left + height, height};
    ::InflateRect(&m_boxRect, -1, -1);
    CVyPen framePen;
    CVyPen markPen;
    framePen.CreateSolid(1, ::GetSysColor(COLOR_ACTIVECAPTION));
    markPen.CreateSolid(1, ::GetSysColor(COLOR_INACTIVECAPTION));
    {
        CVySelectGuard penSelected(dc, framePen);
        ::FillRect(dc, &m_boxRect, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        DrawRoundedFrame(dc, m_boxRect, kCornerRadius, kCornerRadius);
    }
    if (m_checked != 0) {
        CVySelectGuard penSelected(dc, markPen);
        RECT mark = m_boxRect;
        ::InflateRect(&mark, -3, -3);
        ::RoundRect(dc, mark.left, mark.top, mark.right, mark.bottom, 3, 3);
    }
    DrawCaption(dc);
    if (m_focused != 0) {
        CVySelectGuard penSelected(dc, markPen);
        DrawRoundedFrame(dc, m_drawRect, kCornerRadius, kCornerRadius);
    }
}

void CVyUICheckBox::PaintBackground(HDC dc) {
    if (m_parentBackgroundDc.Get() == nullptr) CaptureParentBackground();
    if (m_parentBackgroundDc.Get() != nullptr && m_drawBackgroundColor > 0xFEFFFFFF) {
        ::BitBlt(dc, 0, 0, m_drawRect.right - m_drawRect.left, m_drawRect.bottom - m_drawRect.top,
                 m_parentBackgroundDc, 0, 0, SRCCOPY);
        return;
    }
    CVyBrush brush;
    brush.CreateSolid(m_drawBackgroundColor);
    ::SetBkMode(dc, OPAQUE);
    ::FillRect(dc, &m_drawRect, brush);
}

void CVyUICheckBox::CaptureParentBackground() {
    if (m_captureBackground == 0) return;
    HWND parent = ::GetParent(GetSafeHwnd());
    if (parent == nullptr) {
        m_controlStatus = K_VYRES_POINTER;
        return;
    }
    CVyWindowDCGuard parentDc(parent);
    CVyWindowDCGuard ownDc(GetSafeHwnd());
    if (parentDc.Get() == nullptr || ownDc.Get() == nullptr) {
        m_controlStatus = K_VYRES_POINTER;
        return;
    }
    RECT place{};
    ::GetWindowRect(GetSafeHwnd(), &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    m_parentBackgroundSelected.reset();
    m_parentBackgroundBitmap.DeleteObject();
    m_parentBackgroundDc.Delete();
    const int width = m_drawRect.right - m_drawRect.left;
    const int height = m_drawRect.bottom - m_drawRect.top;
    if (!m_parentBackgroundDc.CreateCompatible(ownDc) ||
        !m_parentBackgroundBitmap.CreateCompatible(ownDc, width, height)) {
        m_parentBackgroundBitmap.DeleteObject();
        m_parentBackgroundDc.Delete();
        m_controlStatus = K_VYRES_NOMEMORY;
        return;
    }
    m_parentBackgroundSelected = std::make_unique<CVySelectGuard>(m_parentBackgroundDc, m_parentBackgroundBitmap);
    ::BitBlt(m_parentBackgroundDc, 0, 0, width, height, parentDc, place.left, place.top, SRCCOPY);
}

void CVyUICheckBox::CreateCaptionFont() {
    if (m_font.IsValid()) return;
    VyCaptionFontSpec spec;
    spec.weight = m_weight;
    spec.magnify = m_magnify;
    if (VyCreateParentCaptionFont(GetSafeHwnd(), spec, m_font, &m_fontDescription) != K_VYRES_OK) {
        m_controlStatus = K_VYRES_FAIL;
    }
}

void CVyUICheckBox::DrawCaption(HDC dc) {
    if (m_showCaption == 0) return;
    const std::string text = GetWindowText();
    if (text.empty()) return;
    CreateCaptionFont();
    if (!m_font.IsValid()) return;
    CVySelectGuard fontSelected(dc, m_font);
    const LONG height = m_drawRect.bottom - m_drawRect.top;
    m_textRect = m_drawRect;
    m_textRect.left = kCaptionLeft;
    m_textRect.right = m_drawRect.right - height + 16;
    ::SetTextColor(dc, VyGdiColorRef(m_drawTextColor));
    ::SetBkColor(dc, VyGdiColorRef(m_drawTextBackground));
    ::SetBkMode(dc, (m_drawTextBackground >> 24) == 0xFF ? TRANSPARENT : OPAQUE);
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &m_textRect, m_textFormat);
}
