#include "ui/controls/ui_dialog_win32.h"

#include <algorithm>
#include <limits>

#include "threads/message.h"
#include "ui/controls/background_win32.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"
#include "ui/style/region_win32.h"
#include "ui/style/style_tables.h"

namespace {

// What a dialog takes from its description, in this order ("uiid" stays the dialog's own).
const char* const kBoundProperties[] = {
    "backgroundcolor", "textcolor", "transparentcolor", "backgroundimageridorfile",
    "flagsizefollowbackgroundimage", "flagbackgroundimagehastransparent", "flagbackgroundimageispacked",
    "flagbackgroundwallpaper", "height", "width", "positionx", "positiony", "roundedgex", "roundedgey",
    "childidentifierlist", "backgroundcolorrangestart", "style", "borderimageridorfile", "windowstyle", "text",
    "dialogstyle", "windowstyleex", "diverseflags",
};

constexpr DWORD kCaptionBits = WS_CAPTION;  // WS_BORDER | WS_DLGFRAME

LONG ClampToLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

short ClampToShort(std::int32_t value) {
    return static_cast<short>(std::clamp<std::int32_t>(value, 0, std::numeric_limits<short>::max()));
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CVyUIDialog::CVyUIDialog(HWND parent, const IVyClock* clock) : m_parent(parent), m_pollTimer(0, 0, clock) {
    SetCatalog(nullptr);
    SetIdentifier("");
}

CVyUIDialog::~CVyUIDialog() {
    DestroyWindow();
    m_children.DestroyAll();
}

VyResult CVyUIDialog::BindToObject() {
    if (m_bound != 0) return m_bindResult;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_dialogStatus = m_bindResult = K_VYRES_POINTER;
    CVyUIObject* found = nullptr;
    if (!catalog->FindObject(found, K_VYUIOBJ_DIALOG, GetIdentifier()) || found == nullptr) {
        return m_dialogStatus = m_bindResult = K_VYRES_FAIL;
    }
    // Property by property through the value forms, so the resource ids are derived again.
    std::string text;
    for (const char* name : kBoundProperties) {
        if (found->GetPropertyText(name, text)) SetPropertyText(name, text);
    }
    if (catalog->GetLocalizedText(text, m_text)) m_text = text;

    m_customStyle = GetStyle().GetStyleValue();
    m_dialogBackgroundColor = m_backgroundColor;
    m_dialogGradientStart = m_backgroundColorRangeStart;
    m_cornerWidth = static_cast<std::int32_t>(std::min<std::uint32_t>(m_roundEdgeX, 0x7FFF));
    m_cornerHeight = static_cast<std::int32_t>(std::min<std::uint32_t>(m_roundEdgeY, 0x7FFF));
    ExpandChildIdentifierList(m_childIdentifierListText);
    m_bound = 1;
    m_dockable = (m_customStyle & K_VDS_DOCKABLE) != 0 ? 1 : 0;
    return m_dialogStatus = m_bindResult = K_VYRES_OK;
}

VyResult CVyUIDialog::CreateFromObject() {
    BindToObject();
    // In 64 bits: sizes from the description must not overflow with the frame added.
    m_templateHeight = ClampToLong(static_cast<std::int64_t>(m_height) + ::GetSystemMetrics(SM_CYCAPTION) +
                                   ::GetSystemMetrics(SM_CXBORDER) + ::GetSystemMetrics(SM_CXDLGFRAME));
    m_templateWidth = ClampToLong(static_cast<std::int64_t>(m_width) + ::GetSystemMetrics(SM_CXBORDER) +
                                  ::GetSystemMetrics(SM_CXDLGFRAME));
    m_templateUnits = VyDialogUnitsOfPixels(m_templateWidth, m_templateHeight);
    const DWORD style = m_windowStyle.GetStyleValue() | GetDialogStyle().GetStyleValue();
    const CVyDialogTemplate dialogTemplate(style, m_windowStyleEx.GetStyleValue(), 0, 0,
                                           ClampToShort(m_templateUnits.cx), ClampToShort(m_templateUnits.cy), "");
    if (!CreateIndirect(dialogTemplate, m_parent)) return K_VYRES_FAIL;
    return K_VYRES_OK;
}

BOOL CVyUIDialog::OnInitDialog() {
    const DWORD windowStyle = m_windowStyle.GetStyleValue();
    const DWORD dialogStyle = GetDialogStyle().GetStyleValue();
    const bool applying = m_applyStyles != 0;
    if (applying) {
        // WS_VISIBLE stays as the window has it: the dialog is shown after its initialisation,
        // and that show tells the docking rules (WM_SHOWWINDOW) that it is on the screen.
        const DWORD visible = static_cast<DWORD>(::GetWindowLongA(GetSafeHwnd(), GWL_STYLE)) & WS_VISIBLE;
        ::SetWindowLongA(GetSafeHwnd(), GWL_STYLE,
                         static_cast<LONG>(((windowStyle | dialogStyle) & ~static_cast<DWORD>(WS_VISIBLE)) | visible));
    }
    CVyDialog::OnInitDialog();
    RECT window{};
    RECT client{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    ::GetClientRect(GetSafeHwnd(), &client);
    LoadImages();

    if (m_flagSizeFollowBackgroundImage != 0) {
        if (m_picture.GetHandle() != nullptr) {
            m_width = m_picture.GetWidth();
            m_height = m_picture.GetHeight();
        }
        const UINT flags = SWP_NOZORDER | ((dialogStyle & DS_CENTER) != 0 ? SWP_NOMOVE : 0);
        ::SetWindowPos(GetSafeHwnd(), nullptr, m_positionX, m_positionY, m_width, m_height, flags);
    } else if (applying) {
        const bool framed = (dialogStyle & DS_MODALFRAME) != 0 || (windowStyle & (WS_BORDER | WS_DLGFRAME)) != 0;
        const LONG clientWidth = client.right - client.left;
        const LONG clientHeight = client.bottom - client.top;
        if (!framed && (m_width != clientWidth || m_height != clientHeight)) {
            const std::int64_t width =
                static_cast<std::int64_t>(window.right - window.left) + m_width - clientWidth;
            const std::int64_t height = static_cast<std::int64_t>(window.bottom - window.top) + m_height -
                                        clientHeight + (18 - ::GetSystemMetrics(SM_CYSIZE));
            m_width = ClampToLong(width);
            m_height = ClampToLong(height);
            ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, m_width, m_height, SWP_NOZORDER | SWP_NOMOVE);
        }
    }
    SetWindowText(m_text);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    if (applying) m_applyStyles = 0;

    std::string list;
    GetChildIdentifierListText(list);
    // The statics may show the dialog's background, composed at its first erase.
    m_dialogStatus = m_children.Create(GetCatalog(), list, GetSafeHwnd(), &m_offscreenDc);
    m_initialised = 1;
    return TRUE;
}

void CVyUIDialog::LoadImages() {
    CVyWindowDCGuard dc(GetSafeHwnd());
    const bool packed = m_flagBackgroundImageIsPacked != 0;
    if (!m_backgroundImage.text.empty()) {
        const VyResult loaded = VyLoadPicture(m_picture, m_backgroundImage, packed, GetCatalog(), K_VY_THEMES_FOLDER,
                                              "", dc);
        if (loaded != K_VYRES_OK) m_dialogStatus = loaded;
    }
    // A border from a file is always loaded plain.
    const VyUIResource& border = GetBorderImage();
    if (!border.text.empty()) {
        const VyResult loaded = VyLoadPicture(m_border, border, border.id != 0 && packed, GetCatalog(),
                                              K_VY_THEMES_FOLDER, "", dc);
        if (loaded != K_VYRES_OK) m_dialogStatus = loaded;
    }
}

void CVyUIDialog::PostNcDestroy() {
    m_children.DestroyAll();
    CVyDialog::PostNcDestroy();
}

BOOL CVyUIDialog::PreTranslateMessage(MSG* message) {
    if (message != nullptr && m_ownId != 0 && message->message == m_ownId && message->hwnd == GetSafeHwnd() &&
        GetSafeHwnd() != nullptr) {
        // A post from anywhere on the desktop can carry this number: only a live thread
        // message is read; any other is dropped.
        auto* carried = reinterpret_cast<CVyMessage*>(message->lParam);
        if (!CVyMessage::IsLive(carried)) return TRUE;
        if (m_eventsEnabled != 0) {
            OnUIEvent(message->wParam, message->lParam);
        } else {
            CVyMessage::ReleaseMessage(carried);  // addressed to this dialog, which takes no events now
        }
        return TRUE;
    }
    return CVyDialog::PreTranslateMessage(message);
}

LRESULT CVyUIDialog::OnUIEvent(WPARAM, LPARAM lParam) {
    if (lParam == 0) return 0;
    return CVyMessage::ReleaseMessage(reinterpret_cast<CVyMessage*>(lParam)) == K_VYRES_OK ? 1 : 0;
}

POINT CVyUIDialog::GetCursorPosition() const {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    return cursor;
}

SIZE CVyUIDialog::GetScreenSize() const {
    return SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

LRESULT CVyUIDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_LBUTTONDOWN:
        OnLButtonDown(lParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging != 0) {
            OnLButtonUp(lParam);
            return 0;
        }
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_TIMER:
        OnTimerTick();
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(wParam != FALSE);
        break;
    case WM_WINDOWPOSCHANGED: {
        const LRESULT result = CVyDialog::WindowProc(message, wParam, lParam);
        if (m_dockable != 0 && m_initialised != 0) ApplyEdgeRule();
        return result;
    }
    default:
        break;
    }
    return CVyDialog::WindowProc(message, wParam, lParam);
}

BOOL CVyUIDialog::OnEraseBkgnd(HDC dc) {
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    m_windowSizeRect = RECT{0, 0, window.right - window.left, window.bottom - window.top};
    ::GetClientRect(GetSafeHwnd(), &m_clientRect);
    if (!m_placeSeen) {
        m_placeSeen = true;
        m_lastWindowRect = window;
    } else if (!SameRect(window, m_lastWindowRect)) {
        m_lastWindowRect = window;
        m_rebuild = 1;
    }
    ApplyWindowRegion(m_windowSizeRect);
    PaintBackground(dc);
    if (dc != nullptr && m_offscreenDc.Get() != nullptr) {
        CVySavedDCState saved(dc);
        if (m_region.IsValid()) ::SelectClipRgn(dc, m_region);
        ::BitBlt(dc, 0, 0, m_windowSizeRect.right, m_windowSizeRect.bottom, m_offscreenDc, 0, 0, SRCCOPY);
    }
    m_rebuild = 0;
    return TRUE;
}

void CVyUIDialog::ApplyWindowRegion(const RECT& windowSize) {
    if (m_rebuild != 0) m_region.DeleteObject();
    if (m_region.IsValid()) return;
    if (m_flagBackgroundImageHasTransparent != 0 && m_picture.GetHandle() != nullptr) {
        CreateRegionFromBitmap(m_region, m_picture.GetHandle(),
                               CVyGDIColorRange(m_transparentColor, m_transparentColor), 1.0f, 1.0f);
    }
    if (!m_region.IsValid()) {
        const RECT& r = windowSize;
        if (m_cornerWidth != 0 || m_cornerHeight != 0) {
            m_region.Attach(::CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, m_cornerWidth,
                                                 m_cornerHeight));
        } else {
            m_region.CreateRect(r.left, r.top, r.right + 1, r.bottom + 1);
        }
    }
    if (!m_region.IsValid()) return;
    // The window owns the region it is given: it gets a copy, the dialog keeps its own. Only
    // a new region is handed over, since handing one over repaints the window.
    CVyRegion copy;
    if (!copy.CreateRect(0, 0, 0, 0) || ::CombineRgn(copy, m_region, nullptr, RGN_COPY) == ERROR) return;
    if (::SetWindowRgn(GetSafeHwnd(), copy.Get(), TRUE) != 0) copy.Detach();
}

void CVyUIDialog::PaintBackground(HDC dc) {
    if (m_rebuild != 0) {
        m_offscreenSelected.reset();
        m_offscreenBitmap.DeleteObject();
        m_offscreenDc.Delete();
    }
    if (m_offscreenDc.Get() != nullptr || dc == nullptr) return;
    const int width = m_clientRect.right - m_clientRect.left;
    const int height = m_clientRect.bottom - m_clientRect.top;
    if (!m_offscreenDc.CreateCompatible(dc) || !m_offscreenBitmap.CreateCompatible(dc, width, height)) {
        m_offscreenBitmap.DeleteObject();
        m_offscreenDc.Delete();
        return;
    }
    m_offscreenSelected = std::make_unique<CVySelectGuard>(m_offscreenDc, m_offscreenBitmap);
    VyFillBackground(m_offscreenDc, m_clientRect, m_dialogGradientStart, m_dialogBackgroundColor,
                     (m_customStyle & K_VDS_GRADIENT) != 0, (m_customStyle & K_VDS_GRADIENT_ISVERTICAL) != 0);
    VyBlendPicture(m_offscreenDc, width, height, m_picture.GetHandle(), m_flagBackgroundWallpaper != 0,
                   VyPictureAlpha(m_dialogBackgroundColor));
    DrawBorder(m_offscreenDc);
}

void CVyUIDialog::DrawBorder(HDC dc) {
    if (m_border.GetHandle() == nullptr) return;
    // The outermost ring runs along the window's own edges, one pixel beyond the last row and
    // column.
    const RECT outer{0, 0, m_windowSizeRect.right + 1, m_windowSizeRect.bottom + 1};
    m_dialogStatus = VyDrawBorderRings(dc, m_border, outer, m_cornerWidth, m_cornerHeight);
}

bool CVyUIDialog::HasCaption() const {
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(GetSafeHwnd(), GWL_STYLE));
    return (style & kCaptionBits) == kCaptionBits;
}

VyScreenRect CVyUIDialog::WindowPlace() const {
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    return VyScreenRect{window.left, window.top, window.right, window.bottom};
}

void CVyUIDialog::MoveTo(int x, int y) {
    ::SetWindowPos(GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CVyUIDialog::RequestLeaveTracking() {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetSafeHwnd(), 0};
    ::TrackMouseEvent(&track);
    m_leaveTracking = 1;
}

void CVyUIDialog::OnLButtonDown(LPARAM lParam) {
    if (HasCaption()) return;
    m_dragging = 1;
    m_dragOrigin = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::SetCapture(GetSafeHwnd());
}

void CVyUIDialog::OnMouseMove(LPARAM lParam) {
    if (m_dragging != 0) {
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(GetSafeHwnd(), &at);
        MoveTo(at.x - m_dragOrigin.x, at.y - m_dragOrigin.y);
        return;
    }
    if (m_dockable != 0 && m_initialised != 0 && m_shown != 0 && m_leaveTracking == 0) RequestLeaveTracking();
}

void CVyUIDialog::OnLButtonUp(LPARAM lParam) {
    m_dragging = 0;
    ::ReleaseCapture();
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ClientToScreen(GetSafeHwnd(), &at);
    if (m_dockable == 0 || m_initialised == 0) {
        MoveTo(at.x - m_dragOrigin.x, at.y - m_dragOrigin.y);
        return;
    }
    m_docked = VyDockEdges();
    const SIZE screen = GetScreenSize();
    const VyScreenRect window = WindowPlace();
    // A window larger than the screen stays where the last move put it.
    if (!VyFitsOnScreen(window, screen.cx, screen.cy)) return;
    VyDockEdgesOf(window, screen.cx, screen.cy, m_docked);
    if (!m_docked.Any()) {
        MoveTo(at.x - m_dragOrigin.x, at.y - m_dragOrigin.y);
        return;
    }
    const VyScreenPoint place = VySnapPosition(m_docked, window.Width(), window.Height(), screen.cx, screen.cy,
                                               VyScreenPoint{at.x, at.y}, VyScreenPoint{m_dragOrigin.x, m_dragOrigin.y});
    MoveTo(place.x, place.y);
    RequestLeaveTracking();
}

void CVyUIDialog::ApplyEdgeRule() {
    const SIZE screen = GetScreenSize();
    VyDockEdgesOf(WindowPlace(), screen.cx, screen.cy, m_docked);
}

void CVyUIDialog::OnMouseLeave() {
    if (m_dockable == 0 || m_initialised == 0) return;
    m_leaveTracking = 0;
    if (!m_docked.Any() || m_shown == 0) return;
    const POINT cursor = GetCursorPosition();
    RECT window{};
    ::GetWindowRect(GetSafeHwnd(), &window);
    const SIZE screen = GetScreenSize();
    if (::PtInRect(&window, cursor) ||
        VyCursorAtDockedEdge(m_docked, VyScreenPoint{cursor.x, cursor.y}, screen.cx, screen.cy)) {
        return;
    }
    ::ShowWindow(GetSafeHwnd(), SW_HIDE);
}

void CVyUIDialog::OnTimerTick() {
    if (!m_pollTimer.IsRunning()) {
        m_pollTimer.SetTimeout(0, K_VY_DIALOG_POLL_MS);
        m_pollTimer.Start();
        return;
    }
    if (m_pollTimer.HasExpired() == 0) return;
    if (m_dockable == 0 || m_initialised == 0 || !m_docked.Any()) return;
    const POINT cursor = GetCursorPosition();
    const SIZE screen = GetScreenSize();
    if (!VyCursorAtDockedEdge(m_docked, VyScreenPoint{cursor.x, cursor.y}, screen.cx, screen.cy)) return;
    if (m_shown == 0) ::ShowWindow(GetSafeHwnd(), SW_SHOW);
    ::BringWindowToTop(GetSafeHwnd());
}

void CVyUIDialog::OnShowWindow(bool shown) {
    if (m_dockable != 0 && m_initialised != 0) {
        ApplyEdgeRule();
        if (m_docked.Any() && m_shown == 0 && shown && m_leaveTracking == 0) RequestLeaveTracking();
    }
    if ((m_windowStyleEx.GetStyleValue() & WS_EX_LAYERED) != 0) {
        ::SetLayeredWindowAttributes(GetSafeHwnd(), 0, 255, LWA_ALPHA);
    }
    m_shown = shown ? 1 : 0;
}
