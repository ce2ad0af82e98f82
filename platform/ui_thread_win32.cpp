#include "platform/ui_thread.h"

#include <process.h>

#include "platform/window_win32.h"

namespace {

// The message the system posts for caret blinking; like WM_PAINT it is not new input.
constexpr UINT kSystemTimerMessage = 0x0118;

}  // namespace

CVyUIThread::CVyUIThread(BOOL autoDelete) : m_autoDelete(autoDelete) {}

BOOL CVyUIThread::CreateThread() {
    if (m_thread.IsValid()) {
        return FALSE;
    }
    CVyHandle ready(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready.IsValid()) {
        return FALSE;
    }
    m_readyEvent = ready.Get();
    // Started suspended so that the handle and id are stored before the thread can run (and,
    // with auto-delete, end and delete this object).
    unsigned threadId = 0;
    const uintptr_t started =
        _beginthreadex(nullptr, 0, &CVyUIThread::ThreadEntry, this, CREATE_SUSPENDED, &threadId);
    if (started == 0) {
        m_readyEvent = nullptr;
        return FALSE;
    }
    m_thread.Reset(reinterpret_cast<HANDLE>(started));
    m_threadId = threadId;
    ::ResumeThread(m_thread.Get());
    // The event belongs to this call, not to the object: the thread may delete itself as soon
    // as it has signalled.
    ::WaitForSingleObject(ready.Get(), INFINITE);
    return TRUE;
}

unsigned __stdcall CVyUIThread::ThreadEntry(void* parameter) {
    auto* self = static_cast<CVyUIThread*>(parameter);
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the queue
    HANDLE ready = self->m_readyEvent;
    self->m_readyEvent = nullptr;
    ::SetEvent(ready);

    const BOOL initialised = self->InitInstance();
    // Read now: once ExitInstance has told the owner that the thread is done, an owner may
    // delete an object that does not delete itself.
    const BOOL autoDelete = self->m_autoDelete;
    const int exitCode = initialised ? self->Run() : self->ExitInstance();
    if (autoDelete) {
        delete self;
    }
    return static_cast<unsigned>(exitCode);
}

BOOL CVyUIThread::GetExitCode(DWORD* exitCode) const {
    if (!m_thread.IsValid() || exitCode == nullptr) {
        return FALSE;
    }
    return ::GetExitCodeThread(m_thread.Get(), exitCode);
}

BOOL CVyUIThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (m_threadId == 0) {
        return FALSE;
    }
    return ::PostThreadMessageA(m_threadId, message, wParam, lParam);
}

BOOL CVyUIThread::InitInstance() { return TRUE; }

int CVyUIThread::Run() {
    BOOL idle = TRUE;
    LONG idleCount = 0;
    // Whether the last look found the queue empty; each look is a call into the system, so a
    // look that was just made is not repeated before the idle passes.
    BOOL queueEmpty = !::PeekMessageA(&m_current, nullptr, 0, 0, PM_NOREMOVE);
    for (;;) {
        while (idle && queueEmpty) {
            if (!OnIdle(idleCount++)) {
                idle = FALSE;
                break;
            }
            queueEmpty = !::PeekMessageA(&m_current, nullptr, 0, 0, PM_NOREMOVE);
        }
        do {
            if (!PumpMessage()) {
                return ExitInstance();
            }
            if (IsIdleMessage(m_current)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageA(&m_current, nullptr, 0, 0, PM_NOREMOVE));
        queueEmpty = TRUE;
    }
}

BOOL CVyUIThread::PumpMessage() {
    const BOOL got = ::GetMessageA(&m_current, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        return FALSE;  // WM_QUIT (or a broken queue): the loop ends
    }
    if (!PreTranslateMessage(&m_current)) {
        ::TranslateMessage(&m_current);
        ::DispatchMessageA(&m_current);
    }
    return TRUE;
}

BOOL CVyUIThread::IsIdleMessage(const MSG& message) {
    if (message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE) {
        const bool repeated = message.message == m_lastMouseMessage &&
                              message.pt.x == m_lastMousePoint.x && message.pt.y == m_lastMousePoint.y;
        m_lastMouseMessage = message.message;
        m_lastMousePoint = message.pt;
        return repeated ? FALSE : TRUE;
    }
    return message.message != WM_PAINT && message.message != kSystemTimerMessage;
}

BOOL CVyUIThread::PreTranslateMessage(MSG* message) {
    if (message->hwnd == nullptr) {
        return OnThreadMessageMap(message->message, message->wParam, message->lParam);
    }
    return VyWalkPreTranslateMessage(message);
}

BOOL CVyUIThread::OnThreadMessageMap(UINT, WPARAM, LPARAM) { return FALSE; }

BOOL CVyUIThread::OnIdle(LONG count) { return count < 0 ? TRUE : FALSE; }

int CVyUIThread::ExitInstance() {
    return m_current.message == WM_QUIT ? static_cast<int>(m_current.wParam) : 0;
}
