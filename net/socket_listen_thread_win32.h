// The listening socket thread and the thread of each connection it accepts.
//
// CVyWThrdSocketServerListen (kind 1) opens a TCP port, confirms the request that asked for
// it (SUCCEEDED with the port's local end, or FAILED), and for each waiting connection
// builds a complete CVyWThrdSocketServerClient (kind 2): accepted socket handle, socket
// options, end points, owner and name are all set before that thread starts; the new thread
// then attaches the handle to its own notification window, so the connection's
// notifications run on its own thread. The host then takes the thread (AdoptAcceptedThread).
//
// A listener winds down when its shutdown is requested: it shuts its socket down, closes it
// and ends its thread. While accepting is suspended, waiting connections are left alone.
//
// An accepted connection reports everything it receives, sends what is queued for it, and
// on SHUTDOWN or CLOSE closes and ends its thread about 400 ms after the close completed
// (or 100 ms of waiting for it).
//
// Windows-only header.
#pragma once

#include <atomic>

#include "net/socket_thread_win32.h"

class CVyWThrdSocketServerListen : public CVyWThrdSocket {
public:
    // Listens on the ident's port (bound to its address when it has one, else to all).
    CVyWThrdSocketServerListen(const CVyComputerIdent& localEnd, IVySocketThreadHost* host, BOOL autoDelete);
    // Releases an open request that was never answered.
    ~CVyWThrdSocketServerListen() override;

    // The open request, answered once the port is open (or could not be); owned from here.
    void SetPendingRequest(CVyMessage* request) { m_pendingRequest = request; }
    CVyMessage* TakePendingRequest();
    std::uint32_t GetListenPort() const { return m_listenPort; }

    // While set, waiting connections are not accepted. Any thread.
    void SetAcceptingSuspended(bool suspended) { m_acceptingSuspended.store(suspended); }
    bool IsAcceptingSuspended() const { return m_acceptingSuspended.load(); }

    BOOL VyInitInstance() override;
    // TRUE while no shutdown was asked for.
    BOOL VyCanStart() override;
    void VyStep() override { RunDoSomething(); }
    BOOL RunDoSomething() override;
    // Marks the listener for shutdown; its next idle step winds it down. Any thread.
    void RequestShutdown() override;
    // Runs on the listener's thread, inside its socket's accept notification.
    VyResult AcceptConnection() override;

private:
    bool OpenPort();
    // Accepts the waiting connection, starts its thread and hands it to the host.
    VyResult AcceptFor(IVySocketThreadHost& host);
    // The local end of an accepted connection: the listener's, with the address and port
    // the connection got.
    CVyComputerIdent OwnEndOf(SOCKET handle) const;

    CVyMessage* m_pendingRequest = nullptr;
    std::uint32_t m_listenPort;
    std::atomic<bool> m_acceptingSuspended{false};
    std::atomic<bool> m_shutdownRequested{false};
};

class CVyWThrdSocketServerClient : public CVyWThrdSocket {
public:
    CVyWThrdSocketServerClient(IVySocketThreadHost* host, BOOL autoDelete);
    // Closes an accepted handle that no thread took.
    ~CVyWThrdSocketServerClient() override;

    // The accepted connection, handed over before the thread starts; the thread attaches it.
    void SetAcceptedHandle(SOCKET handle) { m_acceptedHandle = handle; }

    // Attaches the accepted socket to this thread; FALSE ends the thread.
    BOOL VyInitInstance() override;
    BOOL RunDoSomething() override;

private:
    SOCKET m_acceptedHandle = INVALID_SOCKET;
};
