// CVyWThrdSocketConnectionless (kind 4): one UDP port. It binds the port on all addresses,
// reports every datagram with its sender to the connection manager, and sends queued records
// with SendTo to each record's remote end.
//
// The open request: its sender becomes the owner of what the port receives (the request's
// source reference the owner cookie). A request that carries a record to send (a datagram
// for a port that had no thread yet) has that record queued as the first datagram, confirmed
// when it went out; any other request is confirmed SUCCEEDED once the port is bound, or
// FAILED.
//
// With idle close the thread ends once no datagram has gone out for the idle period.
//
// Windows-only header.
#pragma once

#include "net/socket_thread_win32.h"

class CVyWThrdSocketConnectionless : public CVyWThrdSocket {
public:
    // Binds the ident's port. idleClose not 0: the thread ends idlePeriodMs after its last send.
    CVyWThrdSocketConnectionless(const CVyComputerIdent& localEnd, IVySocketThreadHost* host, std::int32_t idleClose,
                                 std::int32_t idlePeriodMs, BOOL autoDelete);
    ~CVyWThrdSocketConnectionless() override;

    void SetIdleClose(std::int32_t idleClose, std::int32_t idlePeriodMs);
    void SetPendingRequest(CVyMessage* request) { m_pendingRequest = request; }
    CVyMessage* TakePendingRequest();

    // Opens the port and answers the open request; FALSE ends the thread.
    BOOL VyInitInstance() override;
    BOOL RunDoSomething() override;
    void RequestShutdown() override;

protected:
    void OnSocketEvent(std::int32_t code) override;

private:
    bool OpenPort();
    // Queues the record the open request carries, if any; false when it could not be queued.
    bool QueueRequestRecord();
    // After a datagram went out: the idle period starts again.
    void NoteSent(BOOL sent);

    CVyMessage* m_pendingRequest = nullptr;
    std::int32_t m_idleClose;
    std::int32_t m_idlePeriodMs;
    CVyTimer m_idleTimer;
};
