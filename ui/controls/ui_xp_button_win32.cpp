#include "ui/controls/ui_xp_button_win32.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/controls/xp_button_frame_win32.h"
#include "ui/style/caption_font_win32.h"

namespace {

constexpr double kPi = 3.14159265359;

bool IsEmpty(const RECT& rect) { return ::IsRectEmpty(&rect) != FALSE; }

LONG Clamp(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

void JoinRect(CVyRegion& region, int left, int top, int right, int bottom) {
    CVyRegion part;
    if (part.CreateRect(left, top, right, bottom)) ::CombineRgn(region, region, part, RGN_OR);
}

// The localised text for text (its identifier), or text itself.
std::string Localised(CVyUIObjectCatalog& catalog, const std::string& text) {
    std::string localised = text;
    catalog.GetLocalizedText(localised, text);
    return localised;
}

}  // namespace

CVyUIXPButton::CVyUIXPButton(CVyUIObjectCatalog* catalog, const std::string& identifier) {
    m_object.SetCatalog(catalog);
    m_object.SetIdentifier(identifier);
}

CVyUIXPButton::~CVyUIXPButton() { DestroyWindow(); }

VyResult CVyUIXPButton::BindToObject() {
    m_status = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = m_object.GetCatalog();
    if (catalog == nullptr) return m_status = K_VYRES_POINTER;
    if (m_object.GetIdentifier().empty()) return m_status = K_VYRES_FAIL;
    CVyUIObjectTypeHandler* handler = nullptr;
    CVyUIObject* found = nullptr;
    if (catalog->GetTypeHandler(handler, K_VYUIOBJ_XPBUTTON) != K_VYRES_OK || handler == nullptr ||
        !handler->LookupObject(found, m_object.GetIdentifier()) || found == nullptr ||
        found->GetKind() != K_VYUIOBJ_XPBUTTON) {
        return m_status = K_VYRES_FAIL;
    }
    const auto& description = static_cast<const CVyUIObjectXPButton&>(*found);
    m_object.CopyFrom(description);

    m_object.SetText(Localised(*catalog, m_object.GetText()));
    m_caption = m_object.GetText();
    m_object.SetText2(Localised(*catalog, m_object.GetText2()));
    m_text2 = m_object.GetText2();
    m_object.SetToolTipText(Localised(*catalog, m_object.GetToolTipText()));
    m_toolTipText = m_object.GetToolTipText();

    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    m_object.SetPosition(x, y);
    const std::int64_t width = m_object.GetWidth();
    const std::int64_t height = m_object.GetHeight();
    m_controlRect = RECT{x, y, Clamp(x + width - 1), Clamp(y + height - 1)};
    // The window is width - 1 by height - 1 pixels: its last pixel is at width - 2.
    m_clientRect = RECT{0, 0, Clamp(std::max<std::int64_t>(width - 2, 0)), Clamp(std::max<std::int64_t>(height - 2, 0))};

    const VyUICaptionRect& caption = m_object.GetCaptionRect();
    SetCaptionRect(RECT{0, 0, caption.width, caption.height}, POINT{caption.positionX, caption.positionY});
    m_magnify = m_object.GetTextMagnify();
    m_textColor = m_object.GetTextColor();
    const VyUIImageTextGroup& group = m_object.GetImageTextGroup();
    BuildShapeRegion(static_cast<std::int32_t>(m_object.GetRoundEdgeX()), static_cast<std::int32_t>(m_object.GetRoundEdgeY()),
                     group.flagRoundEdgeLeft != 0, group.flagRoundEdgeRight != 0, m_object.GetFlagRoundEdgeTop() != 0,
                     m_object.GetFlagRoundEdgeBottom() != 0);
    m_controlId = m_object.GetUiid();
    m_fontWeight = static_cast<std::int32_t>(m_object.GetFontWeight().GetWeightValue());
    m_fontStyle = m_object.GetFontStyle().GetStyleValue();
    m_escapement = static_cast<std::int32_t>(m_object.GetFontEscapement());
    m_textFormat = m_object.GetTextStyle().GetStyleValue();
    m_asStatic = description.GetImageTextGroup().flagButtonAsStatic;
    return m_status;
}

VyResult CVyUIXPButton::CreateFromObject(HWND parent, bool bind) {
    m_status = K_VYRES_OK;
    if (parent == nullptr) return m_status = K_VYRES_POINTER;
    if (bind) BindToObject();
    if (!Create("BUTTON", m_caption.c_str(), m_windowStyle, 0, m_controlRect, parent, m_controlId)) {
        return m_status = K_VYRES_FAIL;
    }
    m_cursor = reinterpret_cast<HCURSOR>(SendMessage(BM_GETIMAGE, IMAGE_CURSOR));
    m_toolTipActive = !m_toolTipText.empty() && m_object.GetToolTipWidth() != 0 ? 1 : 0;
    if (m_tooltip.GetSafeHwnd() == nullptr) CreateToolTip();
    SetTooltipWidth(m_object.GetToolTipWidth());
    return m_status;
}

void CVyUIXPButton::ShowButton(BOOL show) {
    ::ShowWindow(GetSafeHwnd(), show ? SW_SHOW : SW_HIDE);
    m_visible = show ? 1 : 0;
}

void CVyUIXPButton::CreateToolTip() {
    if (m_tooltip.Create(GetSafeHwnd()) && m_tooltip.AddTool(GetSafeHwnd(), m_toolTipText)) m_tooltip.Activate(TRUE);
}

int CVyUIXPButton::SetTooltipWidth(int width) {
    int reply = 0;
    if (GetSafeHwnd() != nullptr) {
        if (m_tooltip.GetSafeHwnd() == nullptr) {
            CreateToolTip();
        } else {
            m_tooltip.UpdateTipText(m_toolTipText, GetSafeHwnd());
        }
        reply = m_tooltip.SetMaxTipWidth(width);
    }
    // The tooltip answers with the width set before, which is its default (not 0) the first
    // time: the stored width then stays as bound.
    if (reply == 0) {
        m_object.SetToolTipWidth(width);
        m_toolTipActive = !m_toolTipText.empty() && width != 0 ? 1 : 0;
    }
    return reply;
}

void CVyUIXPButton::OnRelayMouse(WPARAM flags, LPARAM point) {
    if (m_toolTipActive != 0) RelayToTooltip(flags, point);
}

void CVyUIXPButton::RelayToTooltip(WPARAM flags, LPARAM point) {
    if (m_tooltip.GetSafeHwnd() == nullptr) return;
    MSG message{GetSafeHwnd(), WM_MOUSEMOVE, flags, point, 0,
                POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))}};
    m_tooltip.RelayEvent(&message);
}

VyResult CVyUIXPButton::SetCaptionRect(const RECT& size, POINT position) {
    m_status = K_VYRES_OK;
    EnsureClientRect();
    const bool inside = ::PtInRect(&m_clientRect, position) != FALSE;
    if (size.right - size.left == 0 || size.bottom - size.top == 0) {
        m_captionRect = m_clientRect;
        ::OffsetRect(&m_captionRect, -m_clientRect.left, -m_clientRect.top);
        m_captionPosition = inside ? position : POINT{0, 0};
    } else if (inside) {
        m_captionRect = size;
        ::OffsetRect(&m_captionRect, -size.left, -size.top);
        m_captionPosition = position;
    } else {
        m_captionRect = m_clientRect;
        m_captionPosition = POINT{0, 0};
    }
    return m_status;
}

void CVyUIXPButton::EnsureClientRect() {
    if (!IsEmpty(m_clientRect) || GetSafeHwnd() == nullptr) return;
    ::GetClientRect(GetSafeHwnd(), &m_clientRect);
    if (m_clientRect.right != 0) --m_clientRect.right;
    if (m_clientRect.bottom != 0) --m_clientRect.bottom;
    m_shapeRegion.CreateRect(m_clientRect.left, m_clientRect.top, m_clientRect.right + 1, m_clientRect.bottom + 1);
    m_captionRect = m_clientRect;
    ::InflateRect(&m_captionRect, -2, -2);
}

void CVyUIXPButton::BuildShapeRegion(std::int32_t ellipseX, std::int32_t ellipseY, bool left, bool right, bool top,
                                     bool bottom) {
    const LONG l = m_clientRect.left;
    const LONG t = m_clientRect.top;
    const LONG r = m_clientRect.right;
    const LONG b = m_clientRect.bottom;
    m_roundLeft = m_roundRight = m_roundTop = m_roundBottom = false;
    CVyRegion shape;
    if (left || right) {
        m_roundLeft = left;
        m_roundRight = right;
        const int ex = ellipseX != 0 ? ellipseX : b - t;
        const int ey = ellipseX != 0 ? ellipseY : b - t;
        shape.Attach(::CreateRoundRectRgn(l, t, r + 2, b + 2, ex, ey));
        if (!left) JoinRect(shape, l, t, r / 2 + 2, b + 2);
        if (!right) JoinRect(shape, r / 2, t, r + 2, b + 2);
    } else if (top || bottom) {
        m_roundTop = top;
        m_roundBottom = bottom;
        const int ex = ellipseY != 0 ? ellipseX : r - l;
        const int ey = ellipseY != 0 ? ellipseY : r - l;
        shape.Attach(::CreateRoundRectRgn(l, t, r + 2, b + 2, ex, ey));
        if (!top) JoinRect(shape, l, t, r + 2, b / 2 + 2);
        if (!bottom) JoinRect(shape, l, b / 2, r + 2, b + 2);
    } else {
        shape.CreateRect(l, t, r + 1, b + 1);
    }
    m_shapeRegion = std::move(shape);
    m_roundingEllipse = SIZE{ellipseX, ellipseY};
}

void CVyUIXPButton::Paint(HDC dc, UINT itemState) {
    EnsureClientRect();
    const int width = m_clientRect.right - m_clientRect.left + 1;
    const int height = m_clientRect.bottom - m_clientRect.top + 1;
    CVyMemoryDC memory;
    CVyGdiBitmap canvas;
    if (!memory.CreateCompatible(dc) || !canvas.CreateCompatible(dc, width, height)) return;
    CVySelectGuard selected(memory, canvas.Get());
    if (!m_background.IsValid() && m_attached != 0) {
        m_status = CaptureParentBackground(m_background, width, height);
        if (m_status == K_VYRES_OK) ShowButton(m_visible);
    }
    if (m_background.IsValid()) {
        CVyMemoryDC source;
        source.CreateCompatible(dc);
        CVySelectGuard background(source, m_background.Get());
        ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    }
    CVyRegion region;
    region.CreateRect(0, 0, 0, 0);
    if (m_shapeRegion.IsValid()) ::CombineRgn(region, region, m_shapeRegion, RGN_OR);

    VyXPFrame frame;
    frame.disabled = (itemState & ODS_DISABLED) != 0;
    frame.look = m_asStatic != 0                ? VyXPButtonLook::AsStatic
                 : m_hover != 0                 ? VyXPButtonLook::Hover
                 : (itemState & ODS_FOCUS) != 0 ? VyXPButtonLook::Focus
                                                : VyXPButtonLook::Normal;
    frame.cornerCut = m_cornerCut;
    frame.roundLeft = m_roundLeft;
    frame.roundRight = m_roundRight;
    frame.roundTop = m_roundTop;
    frame.roundBottom = m_roundBottom;
    VyDrawXPButtonFrame(memory, m_clientRect, frame);
    DrawCaption(memory, itemState);

    CVySavedDCState saved(dc);
    ::SelectClipRgn(dc, region);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    if (GetSafeHwnd() != nullptr) GiveWindowRegion(region);
}

void CVyUIXPButton::DrawCaption(HDC dc, UINT itemState) {
    if (m_drawCaption == 0) return;
    const std::string text = GetWindowText();
    if (text.empty() || IsEmpty(m_captionRect)) return;
    if (!m_fontTried) {
        m_fontTried = true;
        HWND parent = ::GetParent(GetSafeHwnd());
        HFONT parentFont = parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
        VyCaptionFontSpec spec;
        spec.weight = m_fontWeight;
        spec.magnify = m_magnify;
        spec.fontStyle = m_fontStyle;
        spec.escapement = m_escapement;
        VyCreateCaptionFont(parentFont, spec, m_font, &m_fontDescription);
    }
    if (!m_font.IsValid()) {
        m_status = K_VYRES_FAIL;
        return;
    }
    CVySelectGuard selected(dc, m_font.Get());
    RECT rect = m_captionRect;
    ::OffsetRect(&rect, m_captionPosition.x, m_captionPosition.y);
    UINT format = m_textFormat;
    if (m_escapement > 0) {
        const std::int32_t textWidth = VyTextWidth(dc, text);
        rect.bottom += static_cast<LONG>(textWidth * std::sin(m_escapement * kPi / 1800));
        const LONG width = rect.right - rect.left;
        if (m_escapement == 900 && (format & DT_CENTER) != 0 && textWidth < width) {
            ::OffsetRect(&rect, (width - textWidth) / 2, 0);
            format &= ~static_cast<UINT>(DT_CENTER);
        } else if (m_escapement == 900 && (format & DT_RIGHT) != 0) {
            rect.left = rect.right - textWidth;
            format &= ~static_cast<UINT>(DT_RIGHT);
        }
    }
    const COLORREF colour = (itemState & ODS_DISABLED) != 0 ? m_disabledTextColor : m_textColor;
    VyDrawButtonText(dc, text, rect, format, colour, m_textBackgroundColor, m_escapement == 0);
}
