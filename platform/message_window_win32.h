// Window classes of this module and message-only windows (HWND_MESSAGE): windows that no
// one sees, made to receive messages on the thread that creates them (socket notifications,
// timers, later the user interface's hidden helpers).
//
// CVyWindowClass registers its class while any window of it exists and unregisters it with
// the last one. The registered name holds this module's address, so a DLL that is unloaded
// and loaded again never finds a class left behind with a window procedure of its old image.
// CVyMessageWindow owns one window; its destructor destroys it.
//
// Threads: a class object may be shared by every thread (its registration count is locked).
// A window belongs to the thread that created it: it is destroyed on that thread, and one
// whose thread has ended went with that thread.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

class CVyWindowClass {
public:
    // The class name is the prefix followed by this module's address; nothing is registered
    // yet. The procedure receives every message of the class's windows.
    CVyWindowClass(const char* prefix, WNDPROC procedure);
    CVyWindowClass(const CVyWindowClass&) = delete;
    CVyWindowClass& operator=(const CVyWindowClass&) = delete;

    // A new message-only window of this class on the calling thread, the class registered
    // first when it has no window yet: the window, or null (GetLastError says why).
    HWND CreateMessageWindow();
    // Destroys a window that CreateMessageWindow made, on the calling thread (it must be the
    // window's own); the class is unregistered with its last window. FALSE when
    // DestroyWindow fails (the window is then still counted).
    BOOL DestroyMessageWindow(HWND window);

    // The registered name (prefix and module address).
    const std::string& GetName() const { return m_name; }
    // Windows of this class that exist now.
    int GetWindowCount();

private:
    WNDPROC m_procedure;
    HINSTANCE m_module;
    std::string m_name;
    std::mutex m_lock;
    int m_windowCount = 0;
};

class CVyMessageWindow {
public:
    CVyMessageWindow() = default;
    // Destroy().
    ~CVyMessageWindow();
    CVyMessageWindow(const CVyMessageWindow&) = delete;
    CVyMessageWindow& operator=(const CVyMessageWindow&) = delete;

    // Creates a message-only window of the class on the calling thread: TRUE when it
    // exists. FALSE when this owner holds a window already or the creation fails.
    BOOL Create(CVyWindowClass& windowClass);
    // Destroys the window (on its own thread; from another one only the handle is let go,
    // the window went with its thread). Nothing happens without a window.
    void Destroy();

    HWND Get() const { return m_window; }
    BOOL IsValid() const { return m_window != nullptr; }

private:
    CVyWindowClass* m_class = nullptr;
    HWND m_window = nullptr;
    DWORD m_threadId = 0;
};
