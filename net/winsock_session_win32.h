// Winsock start-up for the threads that use sockets.
//
// WSAStartup is counted per process, so each thread that works with sockets keeps a session
// of its own for as long as it needs Winsock; the last session to end lets Winsock go.
//
// Windows-only header.
#pragma once

#include <winsock2.h>
#include <windows.h>

// The text shown when Winsock cannot be started.
constexpr const char* K_VYTEXT_SOCKET_INIT_FAILED = "Cannot initialize sockets";

class CVyWinsockSession {
public:
    CVyWinsockSession() = default;
    ~CVyWinsockSession() { End(); }
    CVyWinsockSession(const CVyWinsockSession&) = delete;
    CVyWinsockSession& operator=(const CVyWinsockSession&) = delete;

    // WSAStartup 2.2; TRUE once started (a second call does not start it again).
    BOOL Start();
    BOOL IsStarted() const { return m_started; }
    // WSACleanup when started.
    void End();

private:
    BOOL m_started = FALSE;
};

// Tells the user that Winsock could not be started. The default shows a message box with
// K_VYTEXT_SOCKET_INIT_FAILED and an OK button; a service or a test installs its own.
using VySocketInitFailureFn = void (*)();
// Installs the notifier (null restores the message box); returns the one installed before.
VySocketInitFailureFn VySetSocketInitFailureNotifier(VySocketInitFailureFn notifier);

// Starts the session; on failure calls the notifier and returns FALSE. What a socket thread
// does first in its start-up.
BOOL VySocketInit(CVyWinsockSession& session);
