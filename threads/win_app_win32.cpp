#include "threads/win_app.h"

#include "threads/message.h"

namespace {

constexpr std::uint32_t kSignalEventId = 1;
constexpr std::uint32_t kExitEventId = 2;

}  // namespace

CVyLockTable& VyProcessLockTable() {
    // Never destroyed: distributors of objects that outlive static destruction give their
    // locks back to it.
    static CVyLockTable* table = new CVyLockTable;
    return *table;
}

CVyWinApp::CVyWinApp()
    : CVyUIThread(FALSE),
      m_signalEvent(kSignalEventId, K_VYEVENT_MANUALRESET, false),
      m_exitEvent(kExitEventId, K_VYEVENT_MANUALRESET, false) {}

BOOL CVyWinApp::InitInstance() {
    m_distributor.Init(&VyProcessLockTable());
    m_appThreadId.store(::GetCurrentThreadId());
    m_appThread.Reset(::OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, ::GetCurrentThreadId()));
    // A queue of its own before the id is registered, so that posts to it cannot fail.
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (m_messageId != 0) {
        m_distributor.RegisterThread(m_messageId, ::GetCurrentThreadId(), m_name);
    }
    const BOOL started = VyInitInstance();
    if (started) {
        SetRunState(K_VYRUNSTATE_RUNNING);
    }
    return started;
}

int CVyWinApp::ExitInstance() {
    VyExitInstance();
    if (m_messageId != 0) {
        m_distributor.Unregister(m_messageId);
    }
    // Only the application thread can empty its own queue.
    if (::GetCurrentThreadId() == m_appThreadId.load()) {
        CVyWinThread::ReleaseQueuedMessages(m_messageId);
    }
    const int exitCode = CVyUIThread::ExitInstance();
    SetRunState(K_VYRUNSTATE_EXITED);
    m_exitEvent.Set();
    return exitCode;
}

BOOL CVyWinApp::PreTranslateMessage(MSG* message) {
    if (m_idRouting && m_messageId != 0 && message->message == m_messageId) {
        OnThreadMessageEntry(message->wParam, message->lParam);
        return TRUE;
    }
    return CVyUIThread::PreTranslateMessage(message);
}

BOOL CVyWinApp::OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_messageId == 0 || message != m_messageId) {
        return FALSE;
    }
    OnThreadMessageEntry(wParam, lParam);
    return TRUE;
}

BOOL CVyWinApp::OnIdle(LONG count) {
    const BOOL base = CVyUIThread::OnIdle(count);
    const BOOL more = RunDoSomething();
    return (base || more) ? TRUE : FALSE;
}

void CVyWinApp::OnThreadMessageEntry(WPARAM wParam, LPARAM lParam) {
    OnThreadMessage(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)),
                    reinterpret_cast<CVyMessage*>(lParam));
}

VyResult CVyWinApp::OnThreadMessage(std::int32_t kind, CVyMessage* message) {
    SetLastResult(K_VYRES_OK);
    if (message == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    // A stale pointer is never read.
    if (!CVyMessage::IsLive(message)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    switch (kind) {
        case K_VYMSG_KIND_REQUEST:
            if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
                CVyMessage::ReleaseMessage(message);
                ::PostThreadMessageA(m_appThreadId.load(), WM_QUIT, 0, 0);
            } else if (message->GetCommand() == K_VYMSG_CMD_PING && message->GetDestinationRef() == 0) {
                SetLastResult(message->Confirm(m_messageId, &m_distributor, true));
            } else {
                OnVyMsgRequest(message);
            }
            break;
        case K_VYMSG_KIND_CONFIRMATION:
            OnVyMsgConf(message);
            break;
        case K_VYMSG_KIND_LOG:
            OnVyMsgLog(message);
            break;
        case K_VYMSG_KIND_INFO:
            if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
                OnVyMsgInfoKillThread(message);
            } else {
                OnVyMsgInfo(message);
            }
            break;
        default:
            // SIGNAL included: the application keeps no monitors.
            CVyMessage::ReleaseMessage(message);
            SetLastResult(K_VYRES_UNKNOWNKIND);
            break;
    }
    return GetLastResult();
}

VyResult CVyWinApp::ReleaseNotHandled(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_NOTHANDLED);
}

VyResult CVyWinApp::OnVyMsgRequest(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinApp::OnVyMsgConf(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinApp::OnVyMsgInfo(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinApp::OnVyMsgLog(CVyMessage* message) { return ReleaseNotHandled(message); }

VyResult CVyWinApp::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    ::PostQuitMessage(0);
    SetRunState(K_VYRUNSTATE_QUITTING);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWinApp::VyInitInstance() { return TRUE; }
void CVyWinApp::VyExitInstance() {}
BOOL CVyWinApp::VyCanStart() { return TRUE; }
void CVyWinApp::VyStep() {}
BOOL CVyWinApp::RunDoSomething() { return FALSE; }
void CVyWinApp::SetMessageId(std::uint16_t messageId) { m_messageId = messageId; }

VyResult CVyWinApp::StopThread(DWORD milliseconds) {
    SetLastResult(K_VYRES_OK);
    if (::WaitForSingleObject(m_exitEvent.GetHandle(), 0) == WAIT_OBJECT_0) {
        return K_VYRES_OK;
    }
    CVyMessage* kill = nullptr;
    if (!CVyMessage::NewMessage(kill)) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    kill->Init(K_VYMSG_KIND_INFO, nullptr, 0, K_VYMSG_CMD_KILLTHREAD, 0, 0);
    const auto sequence = static_cast<std::uint32_t>(++m_sequenceCounter);
    const VyResult posted = kill->Post(m_messageId, m_messageId, &m_distributor, sequence, true, false);
    if (VyFailed(posted)) {
        return SetLastResult(posted);
    }
    if (m_appThread.IsValid()) {
        ::SetThreadPriority(m_appThread.Get(), THREAD_PRIORITY_ABOVE_NORMAL);
    }
    if (::WaitForSingleObject(m_exitEvent.GetHandle(), milliseconds) != WAIT_OBJECT_0) {
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    return K_VYRES_OK;
}
