// CVyWnd: the object behind one window of the user interface, our thin stand-in for a class
// library's window wrapper.
//
// A process-wide map leads from a window handle to its object. An object gets its window by
// Create (a window of our own class, or of a system class such as "BUTTON", which is then
// subclassed) or by SubclassWindow of an existing window; PreSubclassWindow runs just before
// a window is subclassed. From then on the window's messages reach WindowProc, whose default
// reflects the notifications of child windows (WM_DRAWITEM, WM_CTLCOLOR*, WM_COMMAND,
// WM_NOTIFY) to the child's own object (OnChildNotify) and leaves the rest to the window's
// previous procedure (DefWindowProc). With WM_NCDESTROY the object lets go of the window
// (map entry removed, procedure restored) and PostNcDestroy runs.
//
// The owner destroys the window: the object's destructor destroys a window it still has. A
// class whose WindowProc uses its own members destroys the window in its own destructor,
// since the base destructor no longer reaches the derived procedure. Objects are used on the
// thread of their window only; the map itself is shared.
//
// Our own window class is registered once per module under a name that holds the module's
// address, so a DLL loaded again at another address never meets a class whose procedure
// lies in its old image.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <string>

class CVyWnd {
public:
    CVyWnd() = default;
    // Destroys the window if the object still has one.
    virtual ~CVyWnd();
    CVyWnd(const CVyWnd&) = delete;
    CVyWnd& operator=(const CVyWnd&) = delete;

    // The object of a window, or null when the window has none.
    static CVyWnd* FromHandle(HWND window);

    HWND GetSafeHwnd() const { return m_hwnd; }
    operator HWND() const { return m_hwnd; }

    // Creates the window. A null className gives a window of this layer's own class, whose
    // messages reach the object from WM_NCCREATE on; a system class gives that window,
    // subclassed right after creation (PreSubclassWindow runs). FALSE when the object has a
    // window already or the system refuses.
    BOOL Create(LPCSTR className, LPCSTR text, DWORD style, DWORD exStyle, const RECT& rect, HWND parent,
                UINT id);
    // Takes an existing window over: PreSubclassWindow, then its messages reach WindowProc.
    // FALSE for null, for a window that has an object already, or when the object has one.
    BOOL SubclassWindow(HWND window);
    // SubclassWindow of the child of parent with the control id.
    BOOL SubclassDlgItem(UINT id, HWND parent);
    // Gives the window back its previous procedure; the window, or null when there is none.
    HWND UnsubclassWindow();
    // Destroys the window; FALSE when there is none or the system refuses.
    BOOL DestroyWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hwnd, message, wParam, lParam);
    }
    // The window's text; empty without a window.
    std::string GetWindowText() const;
    // Sets the window's text; FALSE without a window or when the system refuses.
    BOOL SetWindowText(const std::string& text);
    // The window's style with the remove bits cleared and the add bits set; FALSE without a
    // window.
    BOOL ModifyStyle(DWORD remove, DWORD add);
    // The font the window draws with (WM_GETFONT), or null for the system font.
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

    // One step of the thread's walk from a message's window to its top-level window: TRUE
    // consumes the message. Default: FALSE.
    virtual BOOL PreTranslateMessage(MSG* message);

protected:
    // Runs before the window is subclassed (SubclassWindow, Create of a system class).
    virtual void PreSubclassWindow();
    // Every message of the window. Default: child notifications to the child's object, the
    // rest to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification that this window sent to its parent, reflected back to it: TRUE when
    // handled, *result then becomes the parent's answer. Default: FALSE.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The window's previous procedure (the system class's, or DefWindowProc for our own).
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, once the object has let go of the window. Default: nothing.
    virtual void PostNcDestroy();

    // Maps window to this object and puts the layer's procedure in front of the window's own,
    // without PreSubclassWindow: for windows the layer creates itself (dialogs, own class).
    // FALSE when the object has a window already or the system refuses.
    BOOL AttachSubclass(HWND window);
    // The child's object answers a notification this window got from it (see OnChildNotify):
    // TRUE and *result when it handled it. A message that names this window itself (a
    // dialog's own WM_CTLCOLORDLG) or a menu (WM_DRAWITEM of a menu item) is no child's.
    BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) const;

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK OwnClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LPCSTR OwnClassName();
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach(HWND window, WNDPROC previous);
    void Detach();

    HWND m_hwnd = nullptr;
    WNDPROC m_previousProc = nullptr;
};

// The walk of a message through the thread's loop: PreTranslateMessage of the objects of the
// message's window and each of its parents up to the top-level window; then, when the top-level
// window is a dialog, IsDialogMessage. TRUE when the message was consumed.
BOOL VyWalkPreTranslateMessage(MSG* message);
