// The sockets of the socket worker threads: CVySocket and its four kinds.
//
//   CVySocketServerListen          listening TCP socket: a waiting connection goes to the
//                                  owner's AcceptConnection
//   CVySocketServerClient          a connection accepted by a listening socket
//   CVySocketClient                an outgoing TCP connection
//   CVySocketServerConnectionless  a UDP socket
//
// Each belongs to one socket thread (its owner, IVySocketOwner) and does no protocol work:
// a handler stores its error code as the last error, reads what there is to read and reports
// to the owner. Received bytes go to the connection manager (id 2062) through the owner's
// Report calls, with their byte count; everything else is a one-word socket event:
//
//   9  DATA_REQUEST  the socket can take more data (and a kept send tail has gone out)
//   19 SHUTDOWN      a notification error, an orderly end of the stream, a receive error
//                    other than would-block, or a send tail that could not be sent
//   21 CONNECT       the outgoing connection stands (the connect event is set first)
//   22 DISCONNECT    the outgoing connection attempt failed
//   29 CLOSE         the peer closed; data still unread was reported before this
//
// A would-block receive (a notification with nothing to read) changes nothing, and a
// handler never deletes its own socket: the owner deletes it on its own thread later.
// With no owner (SetOwner(nullptr)) nothing is reported.
//
// Sending on a stream (SendAll) never loses bytes: what the socket cannot take at once stays
// in the socket as its send tail and goes out on the next FD_WRITE notifications; the owner
// hears DATA_REQUEST once the tail is gone, or SHUTDOWN if it could not be sent. So an owner
// keeps the record it sent as "in flight" while HasPendingSend() is true and confirms it
// when DATA_REQUEST finds the tail empty.
//
// The closed and shutdown events are the only members other threads touch (they wait on
// them); they only ever go from not set to set.
//
// Windows-only header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/computer_ident.h"
#include "foundation/event_win32.h"
#include "result/result_codes.h"
#include "net/async_socket_win32.h"
#include "net/socket_owner.h"

// One receive takes at most this many bytes; the buffer holds a zero byte behind them.
constexpr int K_VYSOCKET_RECEIVE_MAX = 16383;
constexpr std::size_t K_VYSOCKET_RECEIVE_BUFFER = 16384;

// Outcome of CVySocket::SendAll.
enum teVySendResult : std::uint32_t {
    K_VYSEND_DONE = 0,     // every byte went out
    K_VYSEND_PENDING = 1,  // the bytes not yet sent are kept and go out on FD_WRITE
    K_VYSEND_BUSY = 2,     // an earlier tail is still pending: nothing was sent or kept
    K_VYSEND_FAILED = 3,   // the connection failed (or no socket): nothing is kept
};

class CVySocket : public CVyAsyncSocket {
public:
    // owner may be null; it is not owned.
    explicit CVySocket(IVySocketOwner* owner);
    ~CVySocket() override = default;

    void SetOwner(IVySocketOwner* owner) { m_owner = owner; }
    IVySocketOwner* GetOwner() const { return m_owner; }

    // The manual-reset events: set, or wait up to the time for them (0 only tests). FALSE
    // without an event handle.
    void SetClosed() { m_closedEvent.Set(); }
    BOOL WaitClosed(DWORD milliseconds);
    void SetShutdown() { m_shutdownEvent.Set(); }
    BOOL WaitShutdown(DWORD milliseconds);
    HANDLE GetClosedEvent() const { return m_closedEvent.GetHandle(); }
    HANDLE GetShutdownEvent() const { return m_shutdownEvent.GetHandle(); }

    // The socket's own address text and port into the ident; 0, or K_VYRES_FAIL when they
    // cannot be read.
    VyResult GetLocalIdent(CVyComputerIdent& ident) const;

    // The error code of the last notification (0 = none).
    std::int32_t GetLastErrorCode() const { return m_lastError; }
    void SetLastErrorCode(std::int32_t errorCode) { m_lastError = errorCode; }
    // Copied from the owning thread when the socket is made; carried, not looked at.
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }

    // Sends all bytes of a stream record (see the header comment). Call it only while no
    // tail is pending; K_VYSEND_BUSY otherwise.
    teVySendResult SendAll(const char* data, std::size_t length);
    bool HasPendingSend() const { return m_sendOffset < m_sendTail.size(); }
    std::size_t GetPendingSendLength() const { return m_sendTail.size() - m_sendOffset; }
    // Forgets a kept tail (the connection is being given up).
    void DropPendingSend();

    // Base handlers: store the error code, nothing more.
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnAccept(int errorCode) override;
    void OnConnect(int errorCode) override;
    void OnClose(int errorCode) override;

protected:
    // Report helpers: they do nothing without an owner.
    void ReportEvent(std::int32_t code);
    void ReportData(const char* data, std::uint32_t length);

    // One receive on a stream: data is reported, an orderly end or an error other than
    // would-block becomes SHUTDOWN.
    void ReceiveStream(int errorCode);
    // The send-ready handler of the connected kinds: sends the kept tail, then DATA_REQUEST.
    void SendReady(int errorCode);
    // The close handler of the connected kinds: report what is still unread, shut down,
    // close, set the closed event, then CLOSE.
    void CloseByPeer(int errorCode);
    // Reads and reports what is left in the socket when the peer has closed. Streams read
    // until the end; a datagram socket has no stream to drain.
    virtual void ReportUnreadData();

    char m_receiveBuffer[K_VYSOCKET_RECEIVE_BUFFER];

private:
    // Sends from the tail until it is gone (true) or the socket is full (true, tail kept);
    // false on a send error.
    bool SendTail();

    CVyEvent m_closedEvent{0, K_VYEVENT_MANUALRESET, false};
    CVyEvent m_shutdownEvent{0, K_VYEVENT_MANUALRESET, false};
    IVySocketOwner* m_owner;
    std::int32_t m_lastError = 0;
    std::uint32_t m_flags = 0;
    std::string m_sendTail;
    std::size_t m_sendOffset = 0;
};

class CVySocketServerListen : public CVySocket {
public:
    using CVySocket::CVySocket;
    // Hands the waiting connection to the owner's AcceptConnection (the accept itself
    // decides, the error code is not looked at).
    void OnAccept(int errorCode) override;
};

class CVySocketServerClient : public CVySocket {
public:
    using CVySocket::CVySocket;
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnClose(int errorCode) override;
};

class CVySocketClient : public CVySocket {
public:
    using CVySocket::CVySocket;
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    // Error 0: connect event set, CONNECT; otherwise DISCONNECT.
    void OnConnect(int errorCode) override;
    void OnClose(int errorCode) override;

    // The connect event: set once the connection stands.
    BOOL WaitConnected(DWORD milliseconds);
    HANDLE GetConnectedEvent() const { return m_connectedEvent.GetHandle(); }

private:
    CVyEvent m_connectedEvent{0, K_VYEVENT_MANUALRESET, false};
};

class CVySocketServerConnectionless : public CVySocket {
public:
    using CVySocket::CVySocket;
    // One datagram per notification, reported with its sender unless the shutdown event is
    // set. An empty datagram is no end of anything on UDP and is dropped.
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnClose(int errorCode) override;

protected:
    void ReportUnreadData() override {}
};
