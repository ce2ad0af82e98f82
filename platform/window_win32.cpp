#include "platform/window_win32.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/module_win32.h"

namespace {

// The handle-to-object map, shared by the threads that own windows.
std::mutex g_mapLock;
std::map<HWND, CVyWnd*> g_windows;

void MapWindow(HWND window, CVyWnd* object) {
    std::lock_guard<std::mutex> lock(g_mapLock);
    g_windows[window] = object;
}

void UnmapWindow(HWND window) {
    std::lock_guard<std::mutex> lock(g_mapLock);
    g_windows.erase(window);
}

// The child window a notification comes from, or null when the message carries none.
HWND NotifyingChild(UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A menu item's "window" is its menu handle.
        return item != nullptr && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
    }
    case WM_NOTIFY:
        return lParam != 0 ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_COMMAND:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(lParam);
    default:
        return nullptr;
    }
}

bool IsDialogWindow(HWND window) {
    char name[16] = {};
    return ::GetClassNameA(window, name, sizeof(name)) > 0 && lstrcmpA(name, "#32770") == 0;
}

}  // namespace

// The class is never unregistered: a module loaded again at the same address has the same
// procedure at the same place, and one at another address registers a name of its own.
LPCSTR CVyWnd::OwnClassName() {
    static const std::string name = [] {
        char text[48];
        std::snprintf(text, sizeof text, "VyWindow_%p", static_cast<void*>(VyCurrentModule()));
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &CVyWnd::OwnClassWindowProc;
        windowClass.hInstance = VyCurrentModule();
        windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = text;
        if (::RegisterClassA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return std::string();
        }
        return std::string(text);
    }();
    return name.empty() ? nullptr : name.c_str();
}

// Our own class has the system's default procedure behind it; the object given with
// CreateWindowEx takes the window over at WM_NCCREATE and then sees that message itself.
LRESULT CALLBACK CVyWnd::OwnClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE && FromHandle(window) == nullptr) {
        auto* object = static_cast<CVyWnd*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (object != nullptr && object->AttachSubclass(window)) {
            return ::SendMessageA(window, message, wParam, lParam);
        }
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

CVyWnd::~CVyWnd() {
    if (m_hwnd == nullptr) return;
    // From another thread DestroyWindow fails: the map must not keep this object anyway.
    if (!::DestroyWindow(m_hwnd)) Detach();
}

CVyWnd* CVyWnd::FromHandle(HWND window) {
    std::lock_guard<std::mutex> lock(g_mapLock);
    const auto found = g_windows.find(window);
    return found == g_windows.end() ? nullptr : found->second;
}

BOOL CVyWnd::Create(LPCSTR className, LPCSTR text, DWORD style, DWORD exStyle, const RECT& rect, HWND parent,
                    UINT id) {
    if (m_hwnd != nullptr) return FALSE;
    const bool ownClass = className == nullptr;
    if (ownClass && (className = OwnClassName()) == nullptr) return FALSE;
    // A child's id travels in the menu argument.
    HMENU menu = (style & WS_CHILD) != 0 ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND window = ::CreateWindowExA(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, parent, menu, VyCurrentModule(),
                                    ownClass ? this : nullptr);
    if (window == nullptr) return FALSE;
    if (ownClass) return m_hwnd == window ? TRUE : FALSE;
    if (!SubclassWindow(window)) {
        ::DestroyWindow(window);
        return FALSE;
    }
    return TRUE;
}

BOOL CVyWnd::SubclassWindow(HWND window) {
    if (window == nullptr || m_hwnd != nullptr || FromHandle(window) != nullptr) return FALSE;
    m_hwnd = window;  // PreSubclassWindow may look at the window
    PreSubclassWindow();
    m_hwnd = nullptr;
    return AttachSubclass(window);
}

BOOL CVyWnd::AttachSubclass(HWND window) {
    if (window == nullptr || m_hwnd != nullptr) return FALSE;
    MapWindow(window, this);
    m_hwnd = window;
    m_previousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVyWnd::StaticWindowProc)));
    if (m_previousProc == nullptr) {
        UnmapWindow(window);
        m_hwnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CVyWnd::SubclassDlgItem(UINT id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id))); }

HWND CVyWnd::UnsubclassWindow() {
    HWND window = m_hwnd;
    if (window == nullptr) return nullptr;
    Detach();
    return window;
}

void CVyWnd::Detach() {
    if (m_hwnd == nullptr) return;
    if (m_previousProc != nullptr) {
        ::SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    }
    UnmapWindow(m_hwnd);
    m_hwnd = nullptr;
    m_previousProc = nullptr;
}

BOOL CVyWnd::DestroyWindow() {
    if (m_hwnd == nullptr) return FALSE;
    return ::DestroyWindow(m_hwnd);
}

std::string CVyWnd::GetWindowText() const {
    if (m_hwnd == nullptr) return std::string();
    const int length = ::GetWindowTextLengthA(m_hwnd);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    const int copied = ::GetWindowTextA(m_hwnd, text.data(), length + 1);
    return std::string(text.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

BOOL CVyWnd::SetWindowText(const std::string& text) {
    return m_hwnd != nullptr ? ::SetWindowTextA(m_hwnd, text.c_str()) : FALSE;
}

BOOL CVyWnd::ModifyStyle(DWORD remove, DWORD add) {
    if (m_hwnd == nullptr) return FALSE;
    const LONG_PTR style = ::GetWindowLongPtrA(m_hwnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(remove)) | static_cast<LONG_PTR>(add));
    return TRUE;
}

BOOL CVyWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CVyWnd::PreSubclassWindow() {}

void CVyWnd::PostNcDestroy() {}

BOOL CVyWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LRESULT CVyWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_previousProc != nullptr) return ::CallWindowProcA(m_previousProc, m_hwnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hwnd, message, wParam, lParam);
}

BOOL CVyWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) const {
    HWND child = NotifyingChild(message, wParam, lParam);
    if (child == nullptr || child == m_hwnd) return FALSE;
    CVyWnd* object = FromHandle(child);
    return object != nullptr && object->OnChildNotify(message, wParam, lParam, result);
}

LRESULT CVyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CVyWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_NCDESTROY) return WindowProc(message, wParam, lParam);
    const LRESULT result = WindowProc(message, wParam, lParam);
    Detach();
    PostNcDestroy();
    return result;
}

LRESULT CALLBACK CVyWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CVyWnd* object = FromHandle(window);
    if (object == nullptr) return ::DefWindowProcA(window, message, wParam, lParam);
    return object->Dispatch(message, wParam, lParam);
}

BOOL VyWalkPreTranslateMessage(MSG* message) {
    HWND window = message->hwnd;
    while (window != nullptr) {
        CVyWnd* object = CVyWnd::FromHandle(window);
        if (object != nullptr && object->PreTranslateMessage(message)) return TRUE;
        if ((::GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0) break;
        window = ::GetParent(window);
    }
    return window != nullptr && IsDialogWindow(window) && ::IsDialogMessageA(window, message);
}
