#include "ui/controls/owner_draw_button_win32.h"

#include "ui/style/draw_math.h"

namespace {

// Hover is reported as soon as the mouse rests on the button.
constexpr DWORD kHoverTimeMs = 1;

bool IsNoColour(std::uint32_t colour) { return colour > 0xFEFFFFFF; }

}  // namespace

void CVyOwnerDrawButton::PreSubclassWindow() {
    ModifyStyle(0, BS_OWNERDRAW);
    m_attached = 1;
}

LRESULT CVyOwnerDrawButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        OnRelayMouse(wParam, lParam);
        OnMouseMove(wParam, lParam);
        return 0;
    case WM_MOUSEHOVER:
        if (m_hover == 0) {
            m_hover = 1;
            ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        }
        return 1;
    case WM_MOUSELEAVE:
        m_hover = 0;
        m_tracking = 0;
        ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        OnRelayMouse(wParam, lParam);
        CancelTracking();
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        m_pressed = 1;
        return result;
    }
    case WM_LBUTTONUP: {
        OnRelayMouse(wParam, lParam);
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        m_pressed = 0;
        return result;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETCURSOR: {
        const LRESULT result = DefWindowProc(message, wParam, lParam);
        if (m_cursor != nullptr) ::SetCursor(m_cursor);
        return result;
    }
    default:
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CVyOwnerDrawButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_DRAWITEM) return FALSE;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    Paint(item->hDC, item->itemState);
    *result = TRUE;
    return TRUE;
}

void CVyOwnerDrawButton::OnRelayMouse(WPARAM, LPARAM) {}

void CVyOwnerDrawButton::OnMouseMove(WPARAM flags, LPARAM point) {
    HWND self = GetSafeHwnd();
    if (::GetCapture() == self && m_pressed != 0) {
        POINT screen{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
        ::ClientToScreen(self, &screen);
        SendMessage(BM_SETSTATE, ::WindowFromPoint(screen) == self ? TRUE : FALSE);
        return;
    }
    if (m_tracking == 0) {
        TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, self, kHoverTimeMs};
        m_tracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    DefWindowProc(WM_MOUSEMOVE, flags, point);
}

void CVyOwnerDrawButton::CancelTracking() {
    if (m_tracking == 0) return;
    TRACKMOUSEEVENT track{sizeof(track), TME_CANCEL | TME_LEAVE, GetSafeHwnd(), 0};
    if (::TrackMouseEvent(&track)) m_tracking = 0;
}

VyResult CVyOwnerDrawButton::CaptureParentBackground(CVyGdiBitmap& background, int width, int height, HDC source) {
    HWND self = GetSafeHwnd();
    HWND parent = self != nullptr ? ::GetParent(self) : nullptr;
    if (parent == nullptr) return K_VYRES_POINTER;
    RECT place;
    ::GetWindowRect(self, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);

    CVyWindowDCGuard parentDc(parent);
    CVyWindowDCGuard buttonDc(self);
    HDC from = source != nullptr ? source : parentDc.Get();
    if (from == nullptr || buttonDc.Get() == nullptr) return K_VYRES_POINTER;

    CVyGdiBitmap copy;
    CVyMemoryDC memory;
    if (!copy.CreateCompatible(buttonDc, width, height) || !memory.CreateCompatible(buttonDc)) return K_VYRES_NOMEMORY;
    {
        CVySelectGuard selected(memory, copy.Get());
        ::BitBlt(memory, 0, 0, width, height, from, place.left, place.top, SRCCOPY);
    }
    background = std::move(copy);
    return K_VYRES_OK;
}

void CVyOwnerDrawButton::GiveWindowRegion(CVyRegion& region) {
    HRGN handle = region.Detach();
    if (handle == nullptr) return;
    if (::SetWindowRgn(GetSafeHwnd(), handle, FALSE) == 0) ::DeleteObject(handle);
}

std::int32_t VyTextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<std::int32_t>(size.cx);
}

void VyDrawButtonText(HDC dc, const std::string& text, RECT rect, UINT format, COLORREF colour,
                      std::uint32_t background, bool fit) {
    std::string shown = text;
    if (fit && (format & DT_SINGLELINE) != 0) {
        shown = VyFitWithDots(text, rect.right - rect.left,
                              [dc](const std::string& candidate) { return VyTextWidth(dc, candidate); });
    }
    ::SetTextColor(dc, VyGdiColorRef(colour));
    ::SetBkColor(dc, VyGdiColorRef(background));
    if (IsNoColour(background)) ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &rect, format);
}
