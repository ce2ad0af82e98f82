#include "platform/message_window_win32.h"

#include <cstdio>

#include "platform/module_win32.h"

CVyWindowClass::CVyWindowClass(const char* prefix, WNDPROC procedure)
    : m_procedure(procedure), m_module(VyCurrentModule()) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%p", static_cast<void*>(m_module));
    m_name = std::string(prefix != nullptr ? prefix : "") + suffix;
}

int CVyWindowClass::GetWindowCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_windowCount;
}

HWND CVyWindowClass::CreateMessageWindow() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_windowCount == 0) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = m_procedure;
        windowClass.hInstance = m_module;
        windowClass.lpszClassName = m_name.c_str();
        if (::RegisterClassA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return nullptr;
        }
    }
    const HWND window =
        ::CreateWindowExA(0, m_name.c_str(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, m_module, nullptr);
    if (window == nullptr) {
        const DWORD error = ::GetLastError();
        if (m_windowCount == 0) ::UnregisterClassA(m_name.c_str(), m_module);
        ::SetLastError(error);
        return nullptr;
    }
    ++m_windowCount;
    return window;
}

BOOL CVyWindowClass::DestroyMessageWindow(HWND window) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!::DestroyWindow(window)) return FALSE;
    if (--m_windowCount == 0) ::UnregisterClassA(m_name.c_str(), m_module);
    return TRUE;
}

CVyMessageWindow::~CVyMessageWindow() { Destroy(); }

BOOL CVyMessageWindow::Create(CVyWindowClass& windowClass) {
    if (m_window != nullptr) return FALSE;
    m_window = windowClass.CreateMessageWindow();
    if (m_window == nullptr) return FALSE;
    m_class = &windowClass;
    m_threadId = ::GetCurrentThreadId();
    return TRUE;
}

void CVyMessageWindow::Destroy() {
    if (m_window == nullptr) return;
    // Only the window's own thread can destroy it; after that thread has ended the window
    // is gone already, but the class still counts it.
    if (::GetCurrentThreadId() == m_threadId) m_class->DestroyMessageWindow(m_window);
    m_window = nullptr;
    m_class = nullptr;
    m_threadId = 0;
}
