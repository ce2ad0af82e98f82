#include "net/winsock_session_win32.h"

#include <atomic>

namespace {

void ShowSocketInitFailure() {
    ::MessageBoxA(nullptr, K_VYTEXT_SOCKET_INIT_FAILED, nullptr, MB_OK);
}

std::atomic<VySocketInitFailureFn> g_notifier{&ShowSocketInitFailure};

}  // namespace

BOOL CVyWinsockSession::Start() {
    if (m_started) {
        return TRUE;
    }
    WSADATA data;
    m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0 ? TRUE : FALSE;
    return m_started;
}

void CVyWinsockSession::End() {
    if (m_started) {
        ::WSACleanup();
        m_started = FALSE;
    }
}

VySocketInitFailureFn VySetSocketInitFailureNotifier(VySocketInitFailureFn notifier) {
    return g_notifier.exchange(notifier != nullptr ? notifier : &ShowSocketInitFailure);
}

BOOL VySocketInit(CVyWinsockSession& session) {
    if (session.Start()) {
        return TRUE;
    }
    g_notifier.load()();
    return FALSE;
}
