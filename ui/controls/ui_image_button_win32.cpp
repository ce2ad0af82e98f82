#include "ui/controls/ui_image_button_win32.h"

#include <cmath>
#include <limits>

#include "ui/style/caption_font_win32.h"
#include "ui/style/gdi_draw_win32.h"

namespace {

// Hovering shows the picture's middle part: 1/22 of it less on each side.
constexpr double kHoverShrink = 0.045454532;
constexpr double kPi = 3.14159265359;
constexpr DWORD kOwnerDrawChild = 0x4000000B;  // WS_CHILD | BS_OWNERDRAW

bool IsEmpty(const RECT& rect) { return ::IsRectEmpty(&rect) != FALSE; }
bool IsAllZero(const RECT& rect) { return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0; }

// An inclusive rectangle of no pixel.
constexpr RECT kNoPixel{0, 0, -1, -1};

// The inclusive rectangle from x, y of size width x height, computed wide; no pixel when it
// does not fit into GDI's coordinates.
RECT InclusiveRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    const std::int64_t right = x + width - 1;
    const std::int64_t bottom = y + height - 1;
    for (std::int64_t v : {x, y, right, bottom}) {
        if (v < -32768 || v > 32767) return kNoPixel;
    }
    return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// Corners of no size give the plain outline.
bool HasCorners(SIZE corners) { return corners.cx != 0 || corners.cy != 0; }

// The outline of box with the selected pen: its corners rounded by the ellipse when rounded,
// else the plain rectangle.
void DrawRoundedOutline(HDC dc, const RECT& box, SIZE ellipse, bool rounded) {
    const CVyGDIDraw draw;
    if (rounded) {
        draw.DrawRoundRectFrame(dc, box, ellipse);
    } else {
        draw.DrawRectFrame(dc, box);
    }
}

RECT Exclusive(RECT rect) {
    ++rect.right;
    ++rect.bottom;
    return rect;
}

std::string Localised(CVyUIObjectCatalog& catalog, const std::string& text) {
    std::string localised = text;
    catalog.GetLocalizedText(localised, text);
    return localised;
}

}  // namespace

std::vector<std::string> VySplitCaptionLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.front() == '\r') line.erase(0, 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

CVyUIImageButton::CVyUIImageButton(CVyUIObjectCatalog* catalog, const std::string& identifier) {
    m_object.SetCatalog(catalog);
    m_object.SetIdentifier(identifier);
}

CVyUIImageButton::~CVyUIImageButton() { DestroyWindow(); }

void CVyUIImageButton::RebuildRegion(CVyRegion& region, const RECT& box, std::int32_t ellipseX,
                                     std::int32_t ellipseY) const {
    if (ellipseX != 0 || ellipseY != 0) {
        region.Attach(::CreateRoundRectRgn(box.left, box.top, box.right + 1, box.bottom + 1, ellipseX, ellipseY));
    } else {
        region.CreateRect(box.left, box.top, box.right + 1, box.bottom + 1);
    }
}

VyResult CVyUIImageButton::ClipToClient(RECT& rect, POINT& position, bool cut) {
    if (IsAllZero(m_clientRect)) return K_VYRES_OK;
    if (!::PtInRect(&m_clientRect, position)) {
        position = POINT{0, 0};
        rect = kNoPixel;
        return m_status = K_VYRES_FAIL;
    }
    if (!cut) return K_VYRES_OK;
    if (m_clientRect.right < rect.right + position.x) {
        rect.right = m_clientRect.right - position.x;
        m_status = K_VYRES_FAIL;
    }
    if (m_clientRect.bottom < rect.bottom + position.y) {
        rect.bottom = m_clientRect.bottom - position.y;
        m_status = K_VYRES_FAIL;
    }
    return m_status;
}

VyResult CVyUIImageButton::BindToObject() {
    m_status = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = m_object.GetCatalog();
    if (catalog == nullptr) return m_status = K_VYRES_POINTER;
    if (m_object.GetIdentifier().empty()) return m_status = K_VYRES_FAIL;
    CVyUIObjectTypeHandler* handler = nullptr;
    CVyUIObject* found = nullptr;
    if (catalog->GetTypeHandler(handler, K_VYUIOBJ_IMAGEBUTTON) != K_VYRES_OK || handler == nullptr ||
        !handler->LookupObject(found, m_object.GetIdentifier()) || found == nullptr ||
        found->GetKind() != K_VYUIOBJ_IMAGEBUTTON) {
        return m_status = K_VYRES_FAIL;
    }
    m_object.CopyFrom(static_cast<const CVyUIObjectImageButton&>(*found));
    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    m_object.SetPosition(x, y);

    const RECT place = InclusiveRect(x, y, m_object.GetWidth(), m_object.GetHeight());
    if (IsEmpty(place) || m_object.GetUiid() == 0) {
        m_status = K_VYRES_FAIL;
    } else {
        m_style = 0x4000808B;
        m_controlId = m_object.GetUiid();
        m_createRect = place;
        m_clientRect = RECT{0, 0, place.right - place.left, place.bottom - place.top};
        const SIZE corners{static_cast<LONG>(m_object.GetRoundEdgeX()), static_cast<LONG>(m_object.GetRoundEdgeY())};
        if (corners.cx != m_windowCorners.cx || corners.cy != m_windowCorners.cy) {
            RebuildRegion(m_windowRegion, m_clientRect, corners.cx, corners.cy);
            m_windowCorners = corners;
        }
    }

    const VyUIImageTextGroup& group = m_object.GetImageTextGroup();
    m_imageRect = InclusiveRect(0, 0, group.imageWidth, group.imageHeight);
    m_imagePosition = POINT{group.imagePositionX, group.imagePositionY};
    ClipToClient(m_imageRect, m_imagePosition, true);
    m_imageCorners = SIZE{static_cast<LONG>(group.imageRoundEdgeX), static_cast<LONG>(group.imageRoundEdgeY)};
    RebuildRegion(m_imageRegion, m_imageRect, m_imageCorners.cx, m_imageCorners.cy);
    m_imageBorder = group.flagImageBorder;

    const VyUICaptionRect& caption = m_object.GetCaptionRect();
    m_textRect = InclusiveRect(0, 0, caption.width, caption.height);
    m_textPosition = POINT{caption.positionX, caption.positionY};
    // A vertical caption may run past the rectangle's bottom; the escapement of the previous
    // binding decides, as the member is taken below.
    ClipToClient(m_textRect, m_textPosition, m_escapement == 0);
    m_textFormat = m_object.GetTextStyle().GetStyleValue();
    m_textMagnify = m_object.GetTextMagnify();

    m_object.SetText(Localised(*catalog, m_object.GetText()));
    m_windowText = m_object.GetText();
    m_object.SetToolTipText(Localised(*catalog, m_object.GetToolTipText()));
    m_fontWeight = static_cast<std::int32_t>(m_object.GetFontWeight().GetWeightValue());
    m_fontStyle = m_object.GetFontStyle().GetStyleValue();
    m_escapement = static_cast<std::int32_t>(m_object.GetFontEscapement());
    m_textColor = m_object.GetTextColor();
    return m_status;
}

VyResult CVyUIImageButton::CreateFromObject(HWND parent, bool bind, UINT controlId) {
    m_status = K_VYRES_OK;
    if (parent == nullptr) return m_status = K_VYRES_POINTER;
    if (bind) BindToObject();
    m_parent = parent;
    m_style |= kOwnerDrawChild;
    if (controlId != 0) m_controlId = controlId;
    const RECT window{m_createRect.left, m_createRect.top, m_createRect.right, m_createRect.bottom};
    if (!Create("BUTTON", m_windowText.c_str(), m_style, m_exStyle, window, parent, m_controlId)) {
        return m_status = K_VYRES_FAIL;
    }
    if (IsAsStatic()) ::EnableWindow(GetSafeHwnd(), FALSE);
    m_cursor = reinterpret_cast<HCURSOR>(SendMessage(BM_GETIMAGE, IMAGE_CURSOR));
    return m_status;
}

HBITMAP CVyUIImageButton::SetImage(HBITMAP bitmap) {
    m_picture.DeleteObject();
    m_pictureSize = SIZE{};
    const auto previous = reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    SetVisible(m_visible != 0);
    return previous;
}

void CVyUIImageButton::SetAlpha(std::uint32_t alpha) {
    m_alpha = alpha > 255 ? 255 : alpha;
    ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void CVyUIImageButton::SetVisible(bool visible) {
    m_visible = visible ? 1 : 0;
    if (GetSafeHwnd() == nullptr) return;
    // A hidden window is never painted, so waiting for the first paint to take the background
    // would keep a button meant to be seen hidden for ever. With a background source the
    // background is taken now (the source holds the parent's pixels at any time); without
    // one the window is shown and its first paint takes the parent's pixels.
    if (!m_background.IsValid()) {
        if (!visible) return;
        if (m_backgroundSource != nullptr && m_attached != 0) {
            EnsureClientRect();
            m_status = CaptureParentBackground(m_background, m_clientRect.right - m_clientRect.left + 1,
                                               m_clientRect.bottom - m_clientRect.top + 1, m_backgroundSource);
        }
    }
    ::ShowWindow(GetSafeHwnd(), visible ? SW_SHOW : SW_HIDE);
}

LRESULT CVyUIImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        return DefWindowProc(message, wParam, lParam);
    }
    return CVyOwnerDrawButton::WindowProc(message, wParam, lParam);
}

void CVyUIImageButton::EnsureClientRect() {
    if (!IsAllZero(m_clientRect)) return;
    if (GetSafeHwnd() != nullptr) {
        ::GetClientRect(GetSafeHwnd(), &m_clientRect);
    } else {
        m_clientRect = RECT{0, 0, m_createRect.right - m_createRect.left, m_createRect.bottom - m_createRect.top};
    }
}

void CVyUIImageButton::CopyPicture(HDC dc) {
    if (m_picture.IsValid()) return;
    const auto handle = reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
    if (handle == nullptr) return;
    BITMAP info{};
    if (::GetObjectA(handle, sizeof(info), &info) == 0) {
        m_status = K_VYRES_FAIL;
        return;
    }
    CVyMemoryDC from;
    CVyMemoryDC to;
    CVyGdiBitmap copy;
    if (!from.CreateCompatible(dc) || !to.CreateCompatible(dc) || !copy.CreateCompatible(dc, info.bmWidth, info.bmHeight)) {
        m_status = K_VYRES_FAIL;
        return;
    }
    {
        CVySelectGuard source(from, handle);
        CVySelectGuard target(to, copy.Get());
        if (!::BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY)) m_status = K_VYRES_FAIL;
    }
    m_picture = std::move(copy);
    m_pictureSize = SIZE{info.bmWidth, info.bmHeight};
    m_lastPicture = handle;
}

void CVyUIImageButton::DrawPicture(HDC dc) {
    if (!m_picture.IsValid() || m_visible == 0 || IsEmpty(Exclusive(m_imageRect))) return;
    RECT target = Exclusive(m_imageRect);
    ::OffsetRect(&target, m_imagePosition.x, m_imagePosition.y);
    RECT source{0, 0, m_pictureSize.cx, m_pictureSize.cy};
    if (m_hover != 0 && !IsAsStatic()) {
        const int dx = static_cast<int>(m_pictureSize.cx * kHoverShrink);
        const int dy = static_cast<int>(m_pictureSize.cy * kHoverShrink);
        ::InflateRect(&source, -dx, -dy);
    }
    CVySavedDCState saved(dc);
    if (m_windowCorners.cx != 0 || m_windowCorners.cy != 0) {
        CVyRegion clip;
        clip.CreateRect(0, 0, 0, 0);
        ::CombineRgn(clip, m_imageRegion, nullptr, RGN_COPY);
        ::OffsetRgn(clip, m_imagePosition.x, m_imagePosition.y);
        ::SelectClipRgn(dc, clip);
    }
    CVyMemoryDC picture;
    if (!picture.CreateCompatible(dc)) return;
    CVySelectGuard selected(picture, m_picture.Get());
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    const int w = target.right - target.left;
    const int h = target.bottom - target.top;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    if (m_alpha >= 255) {
        ::StretchBlt(dc, target.left, target.top, w, h, picture, source.left, source.top, sw, sh, SRCCOPY);
    } else {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(m_alpha), 0};
        ::GdiAlphaBlend(dc, target.left, target.top, w, h, picture, source.left, source.top, sw, sh, blend);
    }
}

void CVyUIImageButton::Paint(HDC dc, UINT itemState) {
    EnsureClientRect();
    if (IsEmpty(m_clientRect)) return;
    const int width = m_clientRect.right - m_clientRect.left + 1;
    const int height = m_clientRect.bottom - m_clientRect.top + 1;
    CVyMemoryDC memory;
    CVyGdiBitmap canvas;
    if (!memory.CreateCompatible(dc) || !canvas.CreateCompatible(dc, width, height)) return;
    CVySelectGuard selected(memory, canvas.Get());
    if (!m_background.IsValid() && m_attached != 0) {
        m_status = CaptureParentBackground(m_background, width, height, m_backgroundSource);
        if (m_status == K_VYRES_OK) SetVisible(m_visible != 0);
    }
    if (m_background.IsValid()) {
        CVyMemoryDC source;
        source.CreateCompatible(dc);
        CVySelectGuard background(source, m_background.Get());
        ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    }
    CopyPicture(dc);
    DrawPicture(memory);

    // The clip region of this paint replaces the last one; the window gets a copy.
    CVyRegion clip;
    if (m_windowRegion.IsValid()) {
        clip.CreateRect(0, 0, 0, 0);
        ::CombineRgn(clip, m_windowRegion, nullptr, RGN_COPY);
    } else {
        clip.CreateRect(m_clientRect.left, m_clientRect.top, m_clientRect.right + 1, m_clientRect.bottom + 1);
    }
    m_clipRegion = std::move(clip);
    if (m_visible != 0) {
        DrawFrames(memory, itemState);
        DrawImageBorder(memory);
        DrawCaption(memory);
    }
    CVySavedDCState saved(dc);
    ::SelectClipRgn(dc, m_clipRegion);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    if (GetSafeHwnd() != nullptr) {
        CVyRegion windowCopy;
        windowCopy.CreateRect(0, 0, 0, 0);
        ::CombineRgn(windowCopy, m_clipRegion, nullptr, RGN_COPY);
        GiveWindowRegion(windowCopy);
    }
}

void CVyUIImageButton::DrawFrames(HDC dc, UINT itemState) {
    if (IsAsStatic()) return;
    const RECT outer = Exclusive(m_clientRect);
    RECT inner = outer;
    ::InflateRect(&inner, -1, -1);
    if ((itemState & ODS_FOCUS) != 0) {
        CVyPen pen;
        pen.CreateSolid(1, ::GetSysColor(COLOR_GRAYTEXT));
        CVySelectGuard selected(dc, pen.Get());
        DrawRoundedOutline(dc, inner, m_windowCorners, HasCorners(m_windowCorners));
    }
    if ((itemState & ODS_SELECTED) != 0) {
        CVyPen pen;
        pen.CreateSolid(1, ::GetSysColor(COLOR_BTNTEXT));
        CVySelectGuard selected(dc, pen.Get());
        DrawRoundedOutline(dc, outer, SIZE{m_windowCorners.cx + 1, m_windowCorners.cy + 1},
                           HasCorners(m_windowCorners));
    }
}

void CVyUIImageButton::DrawImageBorder(HDC dc) {
    if (m_imageBorder == 0) return;
    const CVyGDIDraw draw;
    RECT outer = Exclusive(m_imageRect);
    ::OffsetRect(&outer, m_imagePosition.x, m_imagePosition.y);
    RECT inner = outer;
    ::InflateRect(&inner, -1, -1);
    CVyPen grey;
    CVyPen dark;
    grey.CreateSolid(1, ::GetSysColor(COLOR_GRAYTEXT));
    dark.CreateSolid(1, ::GetSysColor(COLOR_BTNTEXT));
    if (m_imageCorners.cx > 1 || m_imageCorners.cy > 1) {
        {
            CVySelectGuard selected(dc, grey.Get());
            DrawRoundedOutline(dc, inner, m_imageCorners, true);
        }
        CVySelectGuard selected(dc, dark.Get());
        DrawRoundedOutline(dc, outer, SIZE{m_imageCorners.cx + 1, m_imageCorners.cy + 1}, true);
    } else {
        draw.DrawRectFrame(dc, inner, grey);
        draw.DrawRectFrame(dc, outer, dark);
    }
}

bool CVyUIImageButton::EnsureFont() {
    if (!m_fontTried) {
        m_fontTried = true;
        HWND parent = m_parent != nullptr ? m_parent : ::GetParent(GetSafeHwnd());
        HFONT parentFont = parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
        VyCaptionFontSpec spec;
        spec.weight = m_fontWeight;
        spec.magnify = m_textMagnify;
        spec.fontStyle = m_fontStyle;
        spec.escapement = m_escapement;
        if (VyCreateCaptionFont(parentFont, spec, m_font, &m_fontDescription) == K_VYRES_OK) {
            m_fontHeight = m_fontDescription.lfHeight;
        } else {
            m_status = K_VYRES_FAIL;
        }
    }
    return m_font.IsValid();
}

void CVyUIImageButton::DrawCaption(HDC dc) {
    const std::string text = GetWindowText();
    if (m_showText == 0 || text.empty() || IsEmpty(Exclusive(m_textRect)) || !EnsureFont()) return;
    CVySelectGuard selected(dc, m_font.Get());
    RECT rect = Exclusive(m_textRect);
    ::OffsetRect(&rect, m_textPosition.x, m_textPosition.y);
    UINT format = m_textFormat;
    if (m_escapement != 900) {
        VyDrawButtonText(dc, text, rect, format, m_textColor, m_textBackgroundColor);
        return;
    }
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, "X", 1, &extent);
    const LONG textHeight = extent.cy;
    const LONG width = rect.right - rect.left;
    if ((format & DT_SINGLELINE) != 0) {
        // A vertical caption runs along the rectangle's height.
        const std::string shown = VyFitWithDots(text, rect.bottom - rect.top,
                                                [dc](const std::string& candidate) { return VyTextWidth(dc, candidate); });
        rect.bottom += static_cast<LONG>(textHeight * std::sin(m_escapement * kPi / 1800));
        if ((format & DT_CENTER) != 0 && textHeight < width) {
            ::OffsetRect(&rect, (width - textHeight) / 2, 0);
            format &= ~static_cast<UINT>(DT_CENTER);
        } else if ((format & DT_RIGHT) != 0 && textHeight < width) {
            rect.left = rect.right - textHeight;
            format &= ~static_cast<UINT>(DT_RIGHT);
        }
        VyDrawButtonText(dc, shown, rect, format, m_textColor, m_textBackgroundColor, false);
        return;
    }
    RECT column{rect.left, rect.top, rect.left + textHeight, rect.bottom};
    for (const std::string& line : VySplitCaptionLines(text)) {
        VyDrawButtonText(dc, line, column, format | DT_SINGLELINE, m_textColor, m_textBackgroundColor, false);
        ::OffsetRect(&column, textHeight, 0);
    }
}
