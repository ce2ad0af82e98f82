#include "ui/controls/ui_static_win32.h"

#include "ui/controls/background_win32.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/caption_font_win32.h"
#include "ui/style/style_tables.h"

namespace {

RECT ToRect(const VyControlRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

CVyUIStatic::CVyUIStatic() = default;

CVyUIStatic::~CVyUIStatic() { DestroyWindow(); }

VyResult CVyUIStatic::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    const std::string caption = m_caption;
    if (!Create("STATIC", caption.c_str(), m_windowStyleBits, 0, m_controlRect, parent, m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    const std::string windowText = GetWindowText();
    SetCaption(caption.empty() || !windowText.empty() ? windowText : caption);
    ::EnableWindow(GetSafeHwnd(), FALSE);
    return m_controlStatus;
}

VyResult CVyUIStatic::BindToObject() {
    m_controlStatus = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (GetIdentifier().empty()) return m_controlStatus = K_VYRES_FAIL;
    CVyUIObjectTypeHandler* handler = nullptr;
    CVyUIObject* found = nullptr;
    if (catalog->GetTypeHandler(handler, K_VYUIOBJ_STATIC) != K_VYRES_OK || handler == nullptr ||
        !handler->LookupObject(found, GetIdentifier())) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    const auto* description = dynamic_cast<const CVyUIObjectStatic*>(found);
    if (description == nullptr) return m_controlStatus = K_VYRES_FAIL;
    CopyFrom(*description);

    // A picture can be chosen per language: the image text may name a localised string.
    std::string localised;
    if (!m_backgroundImage.text.empty() && catalog->GetLocalizedText(localised, m_backgroundImage.text)) {
        SetPropertyText("backgroundimageridorfile", localised);
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    SetPosition(x, y);
    TakeRectangles();
    if (catalog->GetLocalizedText(localised, m_text)) m_text = localised;
    SetCaption(m_text);

    m_magnify = m_textMagnify;
    m_textLayout = m_textStyle.GetStyleValue();
    m_weight = static_cast<std::int32_t>(m_fontWeight.GetWeightValue());
    m_fontStyleBits = m_fontStyle.GetStyleValue();
    m_escapement = static_cast<std::int32_t>(m_fontEscapement);
    m_cornerRounding = SIZE{static_cast<LONG>(m_roundEdgeX), static_cast<LONG>(m_roundEdgeY)};
    m_controlId = m_uiid;
    m_drawTextColor = m_textColor;
    m_drawBackgroundColor = m_backgroundColor;
    m_gradientStart = m_backgroundColorRangeStart;
    m_backgroundFlags = GetStyle().GetStyleValue();
    return m_controlStatus;
}

void CVyUIStatic::TakeRectangles() {
    m_controlRect = ToRect(VyControlRectOf(m_positionX, m_positionY, m_width, m_height));
    m_windowRect = ToRect(VyControlRectOf(0, 0, m_width, m_height));
    m_textRect = m_windowRect;
}

void CVyUIStatic::SetCaption(const std::string& text) {
    m_caption = text;
    if (GetSafeHwnd() != nullptr) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CVyUIStatic::SetStaticText(const std::string& text) {
    SetCaption(text);
    if (GetSafeHwnd() != nullptr) ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CVyUIStatic::PreSubclassWindow() {
    CVyWnd::PreSubclassWindow();
    ModifyStyle(0, SS_EDITCONTROL);
    m_caption = GetWindowText();
}

LRESULT CVyUIStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCPAINT:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CVyUIStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        *result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return TRUE;
    }
    if (message == WM_DRAWITEM) {  // the control draws itself in its paint
        *result = TRUE;
        return TRUE;
    }
    return FALSE;
}

void CVyUIStatic::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(GetSafeHwnd(), &paint);
    if (dc != nullptr) {
        PaintBackground(dc);
        DrawStaticText(dc);
    }
    ::EndPaint(GetSafeHwnd(), &paint);
}

void CVyUIStatic::PaintBackground(HDC dc) {
    LoadBackgroundImage(dc);
    ComposeBackground(dc);
    if (m_memoryDc.Get() != nullptr) {
        ::BitBlt(dc, 0, 0, m_windowRect.right - m_windowRect.left, m_windowRect.bottom - m_windowRect.top, m_memoryDc,
                 0, 0, SRCCOPY);
        return;
    }
    CVyBrush brush;
    brush.CreateSolid(m_drawBackgroundColor);
    ::SetBkMode(dc, OPAQUE);
    ::FillRect(dc, &m_windowRect, brush);
}

void CVyUIStatic::LoadBackgroundImage(HDC dc) {
    if (m_picture.GetHandle() != nullptr || m_backgroundImage.text.empty()) return;
    m_controlStatus = VyLoadPicture(m_picture, m_backgroundImage, m_flagBackgroundImageIsPacked != 0, GetCatalog(),
                                    K_VY_THEMES_FOLDER, "", dc);
    if (m_picture.GetHandle() != nullptr && m_flagSizeFollowBackgroundImage != 0) {
        m_width = m_picture.GetWidth();
        m_height = m_picture.GetHeight();
    }
}

void CVyUIStatic::ComposeBackground(HDC dc) {
    if (m_memoryDc.Get() != nullptr) return;
    m_controlStatus = K_VYRES_OK;
    TakeRectangles();  // a size taken from the picture counts from here on
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    m_memorySelected.reset();
    if (!m_memoryDc.CreateCompatible(dc) || !m_memoryBitmap.CreateCompatible(dc, width, height)) {
        m_memoryBitmap.DeleteObject();
        m_memoryDc.Delete();
        m_controlStatus = K_VYRES_FAIL;
        return;
    }
    m_memorySelected = std::make_unique<CVySelectGuard>(m_memoryDc, m_memoryBitmap);

    HDC parentBackground = m_parentBackground;
    if (parentBackground == nullptr && m_parentBackgroundSource != nullptr) parentBackground = m_parentBackgroundSource->Get();
    if ((m_backgroundFlags & K_VDS_USE_PARENT_BACKGROUND) != 0 && parentBackground != nullptr) {
        ::BitBlt(m_memoryDc, 0, 0, width, height, parentBackground, m_controlRect.left, m_controlRect.top, SRCCOPY);
    } else {
        VyFillBackground(m_memoryDc, client, m_gradientStart, m_drawBackgroundColor,
                         (m_backgroundFlags & K_VDS_GRADIENT) != 0, (m_backgroundFlags & K_VDS_GRADIENT_ISVERTICAL) != 0);
    }
    VyBlendPicture(m_memoryDc, width, height, m_picture.GetHandle(), m_flagBackgroundWallpaper != 0,
                   VyPictureAlpha(m_drawBackgroundColor));
}

void CVyUIStatic::CreateCaptionFont() {
    m_controlStatus = K_VYRES_OK;
    if (m_font.IsValid()) return;
    HWND parent = ::GetParent(GetSafeHwnd());
    HFONT parentFont = parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
    if (parentFont == nullptr) {
        m_controlStatus = K_VYRES_FAIL;
        return;
    }
    VyCaptionFontSpec spec;
    spec.weight = m_weight;
    spec.magnify = m_magnify;
    spec.fontStyle = m_fontStyleBits;
    spec.escapement = m_escapement;
    m_controlStatus = VyCreateCaptionFont(parentFont, spec, m_font, &m_fontDescription);
}

void CVyUIStatic::DrawStaticText(HDC dc) {
    m_controlStatus = K_VYRES_OK;
    if (m_caption.empty()) return;
    CreateCaptionFont();
    if (!m_font.IsValid()) return;
    CVySelectGuard fontSelected(dc, m_font);
    ::GetClientRect(GetSafeHwnd(), &m_textRect);
    ::SetTextColor(dc, VyGdiColorRef(m_drawTextColor));
    ::SetBkColor(dc, VyGdiColorRef(m_textBackground));
    ::SetBkMode(dc, (m_textBackground >> 24) == 0xFF ? TRANSPARENT : OPAQUE);
    ::DrawTextA(dc, m_caption.c_str(), static_cast<int>(m_caption.size()), &m_textRect, m_textLayout);
}
