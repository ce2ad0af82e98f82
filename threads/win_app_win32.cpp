/*
 * Runs the application object on the thread that calls InitInstance. That call readies the
 * distributor, records the thread and registers the id; ExitInstance undoes the registration and
 * sets the exit event. StopThread, meant for another thread, posts a kill message to the
 * application's own id, whose handler posts WM_QUIT, and then waits for that event.
 */
#include "threads/win_app.h"

#include "threads/message.h"

CVyLockTable& VyProcessLockTable() { return VyGetStaticGlobals().LockTable(); }

// The base is built before m_distributor, so the distributor's address is handed over in the body,
// once the member exists.
CVyWinApp::CVyWinApp() : CVyMsgThreadBase(FALSE, nullptr, 0, nullptr) { SetRoutingDistributor(&m_distributor, 0); }

void CVyWinApp::SetMessageId(std::uint16_t messageId) { SetRoutingDistributor(&m_distributor, messageId); }

BOOL CVyWinApp::InitInstance() {
    m_distributor.Init(&VyProcessLockTable());
    m_appThreadId.store(::GetCurrentThreadId());
    m_appThread.Reset(::OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, ::GetCurrentThreadId()));
    // A queue of its own before the id is registered, so that posts to it cannot fail.
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    RegisterOwnId();
    const BOOL started = VyInitInstance();
    if (started) {
        SetRunState(K_VYRUNSTATE_RUNNING);
    }
    return started;
}

int CVyWinApp::ExitInstance() {
    VyExitInstance();
    // The id goes first, so that no post by id arrives after the queue has been emptied.
    UnregisterOwnId();
    // Only the application thread can empty its own queue.
    if (::GetCurrentThreadId() == m_appThreadId.load()) {
        ReleaseQueuedMessages(GetMessageId());
    }
    const int exitCode = CVyUIThread::ExitInstance();
    SetRunState(K_VYRUNSTATE_EXITED);
    // Set last: it lets a waiting StopThread return.
    SetExitEvent();
    return exitCode;
}

void CVyWinApp::OnGlobalsEnding() { m_distributor.ReleaseLocks(); }

BOOL CVyWinApp::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteOwnId(message, wParam, lParam);
}

VyResult CVyWinApp::OnKillRequest(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    ::PostThreadMessageA(m_appThreadId.load(), WM_QUIT, 0, 0);
    return GetLastResult();
}

VyResult CVyWinApp::StopThread(DWORD milliseconds) {
    SetLastResult(K_VYRES_OK);
    if (IsExitEventSet(0)) {
        return K_VYRES_OK;
    }
    const VyResult posted = PostKillToSelf();
    if (VyFailed(posted)) {
        return SetLastResult(posted);
    }
    if (m_appThread.IsValid()) {
        ::SetThreadPriority(m_appThread.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
    }
    if (!IsExitEventSet(milliseconds)) {
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    return K_VYRES_OK;
}
