// A thread with its own message queue and message loop: the base of every worker thread.
//
// The life of a thread, all on the new thread:
//   InitInstance  TRUE: Run (the message loop) until WM_QUIT, then ExitInstance
//                 FALSE: ExitInstance at once
//   exit code     the result of ExitInstance (by default the wParam of WM_QUIT)
//   auto-delete   when set (as it stands when InitInstance returns), the object deletes
//                 itself after ExitInstance; the owner must not touch it once the thread may
//                 have ended. Without it the owner deletes the object, and the thread touches
//                 the object no more once ExitInstance has returned.
//
// The message loop keeps the idle rules of the classic user-interface thread: while the
// queue is empty OnIdle(0), OnIdle(1), ... run until one returns FALSE, then the loop blocks
// in GetMessage. A posted message or a timer message makes idle passes run again from
// count 0; WM_PAINT, WM_SYSTIMER and a mouse move to the same point as the last one do not.
// Each message goes to PreTranslateMessage first; thread messages (no window) reach
// OnThreadMessageMap; a window message walks the PreTranslateMessage of the window objects
// (platform/window_win32.h) from its window up to the top-level window, then the dialog
// keys of a top-level dialog (IsDialogMessage); what none of them consumes is translated and
// dispatched.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include "platform/handle.h"

class CVyUIThread {
public:
    // A thread object not yet started; autoDelete as described above.
    explicit CVyUIThread(BOOL autoDelete = TRUE);
    // Closes the thread handle; it neither stops nor waits for the thread.
    virtual ~CVyUIThread() = default;

    CVyUIThread(const CVyUIThread&) = delete;
    CVyUIThread& operator=(const CVyUIThread&) = delete;

    // Starts the operating-system thread and returns once the new thread owns its message
    // queue, so that PostThreadMessage to it cannot fail for want of a queue. FALSE when the
    // thread could not be started (or was started before); the object is then not deleted.
    BOOL CreateThread();

    // The thread's handle, owned by this object; null before CreateThread succeeded.
    HANDLE GetThreadHandle() const { return m_thread.Get(); }
    // The thread's id; 0 before CreateThread succeeded.
    DWORD GetThreadId() const { return m_threadId; }
    // Whether the object deletes itself once the thread ends (see above).
    BOOL IsAutoDelete() const { return m_autoDelete; }
    // Sets it; the value standing when InitInstance returns is the one that counts.
    void SetAutoDelete(BOOL autoDelete) { m_autoDelete = autoDelete; }

    // GetExitCodeThread of the thread: STILL_ACTIVE (259) while it runs. FALSE when there is
    // no thread or the code cannot be read.
    BOOL GetExitCode(DWORD* exitCode) const;

    // Posts a thread message to this thread's queue; FALSE when not started or the post fails.
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const;

    // Runs on the new thread before the message loop. FALSE ends the thread through
    // ExitInstance. Default: TRUE.
    virtual BOOL InitInstance();
    // The message loop; returns ExitInstance() once WM_QUIT arrives.
    virtual int Run();
    // TRUE consumes the message. Default: a thread message goes to OnThreadMessageMap and is
    // consumed when that handles it; a window message to VyWalkPreTranslateMessage; what is
    // not consumed is left to translation and dispatch.
    virtual BOOL PreTranslateMessage(MSG* message);
    // One idle pass; TRUE asks for another. Default: TRUE only for a negative count.
    virtual BOOL OnIdle(LONG count);
    // Runs on the thread after the loop (or after a failed InitInstance); its result is the
    // thread's exit code. Default: the wParam of the WM_QUIT that ended the loop, else 0.
    virtual int ExitInstance();

protected:
    // The message map for thread messages: derived classes handle the message numbers they
    // know and return TRUE; FALSE leaves the message unhandled. Default: FALSE.
    virtual BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam);

    // The message being handled (after the loop: the WM_QUIT that ended it).
    const MSG& GetCurrentMessage() const { return m_current; }

private:
    static unsigned __stdcall ThreadEntry(void* self);
    BOOL PumpMessage();
    BOOL IsIdleMessage(const MSG& message);

    BOOL m_autoDelete;
    CVyHandle m_thread;
    DWORD m_threadId = 0;
    // Set by the creator before the thread runs; the thread signals it once its queue exists.
    HANDLE m_readyEvent = nullptr;
    MSG m_current{};
    // The last mouse move, so that a repeated one does not count as new input.
    UINT m_lastMouseMessage = 0;
    POINT m_lastMousePoint{-1, -1};
};
