// CVyWThrdSocket: the base of the socket worker threads. One thread per socket: it owns the
// socket (net/socket_win32.h), a send queue of socket-data records, the two end points of
// its connection and a small state machine driven by its thread timer and by the socket
// events that its socket posts to it (thread message K_VYMSG_SOCKET_EVENT).
//
// Everything the socket receives is reported to the connection manager (id 2062) as one
// socket-data record per receive (operation 2) with the thread's end points, owner id, owner
// cookie and flags; every requester whose record was sent, failed or given up gets exactly
// one confirmation: SUCCEEDED only once every byte went out, FAILED otherwise, also for
// records still queued when the connection goes down or the thread ends.
//
// Kinds: 1 listening, 2 accepted connection (net/socket_listen_thread_win32.h), 3 outgoing
// client (net/socket_client_thread_win32.h), 4 UDP (net/socket_udp_thread_win32.h).
//
// Threads: the socket and every handler live on the socket thread. The host's thread (the
// connection manager) calls QueueSocketData, PostSocketEvent, RequestShutdown and the
// readers of state, kind, end points and events; those are safe from any thread. Socket
// threads have message id 0: they are reached by object, not through the distributor.
//
// Windows-only header.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/computer_ident.h"
#include "foundation/event_win32.h"
#include "result/result_codes.h"
#include "foundation/timer.h"
#include "net/socket_data.h"
#include "net/socket_owner.h"
#include "net/socket_thread_host.h"
#include "net/socket_win32.h"
#include "net/winsock_session_win32.h"
#include "threads/win_thread.h"

// The thread message number under which a socket thread receives its own socket events.
constexpr UINT K_VYMSG_SOCKET_EVENT = 2083;
// Socket events are INFO messages with this command and subcommand.
constexpr std::int32_t K_VYSOCKET_EVENT_COMMAND = 1;
constexpr std::int32_t K_VYSOCKET_EVENT_SUBCOMMAND = 5;

// Results of the socket threads: a socket event with another command, and a record that
// could not be sent (no socket, or the send failed).
constexpr VyResult K_VYRES_SOCKET_BADCOMMAND = K_VYRES_BADCOMMAND;
constexpr VyResult K_VYRES_SOCKET_SENDFAILED = K_VYRES_SENDFAILED;

enum teVySocketThreadKind : std::uint32_t {
    K_VYSOCKETKIND_NONE = 0,
    K_VYSOCKETKIND_LISTEN = 1,
    K_VYSOCKETKIND_ACCEPTED = 2,
    K_VYSOCKETKIND_CLIENT = 3,
    K_VYSOCKETKIND_UDP = 4,
};

enum teVySocketThreadState : std::uint32_t {
    K_VYSOCKSTATE_CREATED = 0,
    K_VYSOCKSTATE_STARTING = 1,  // starting, or connecting (client)
    K_VYSOCKSTATE_ACCEPTED = 2,  // accepted, set up, not yet running
    K_VYSOCKSTATE_READY = 3,     // listening, connected or bound
    K_VYSOCKSTATE_LISTENER_CLOSING = 4,
    K_VYSOCKSTATE_CLOSING = 5,
    K_VYSOCKSTATE_ENDED = 6,
};

// Lifetime of a queued record, in seconds.
constexpr std::uint32_t K_VYSOCKET_RECORD_LIFETIME_S = 600;

class CVyWThrdSocket : public CVyWinThread, public IVySocketOwner {
public:
    // host may be null (nothing can then be queued or reported). No distributor, id 0,
    // state 0, close-wait 200 ms, name "CVyWThrdSocket"; the send queue takes its lock from
    // the host's lock table.
    CVyWThrdSocket(IVySocketThreadHost* host, BOOL autoDelete);
    // Confirms FAILED whatever is still queued, deletes the socket.
    ~CVyWThrdSocket() override;

    // ---- set-up by the host, before the thread starts.
    void SetOwner(std::uint16_t ownerId, std::int32_t ownerCookie) {
        m_ownerId = ownerId;
        m_ownerCookie = ownerCookie;
    }
    void SetFlags(std::uint32_t flags) { m_flags = flags; }
    void SetKind(std::uint32_t kind) { m_kind = kind; }
    // The end points and the further value the host files the thread with.
    void SetEndPoints(const CVyComputerIdent& remote, const CVyComputerIdent& local, std::int32_t further);

    // The host is going away: from now on the thread reaches it no more (a call in progress
    // ends first). Reports, hand-overs and look-ups then fail as without a host. Any thread.
    void DetachHost();

    // ---- readable from any thread.
    std::uint32_t GetKind() const { return m_kind; }
    std::uint32_t GetState() const { return m_state.load(); }
    std::uint32_t GetPreviousState() const { return m_previousState.load(); }
    std::uint16_t GetOwnerId() const { return m_ownerId; }
    std::int32_t GetOwnerCookie() const { return m_ownerCookie; }
    std::uint32_t GetFlags() const { return m_flags; }
    // Copies, taken under the end points' lock (the thread changes them when it connects).
    CVyComputerIdent GetRemoteEnd() const;
    CVyComputerIdent GetLocalEnd() const;
    std::int32_t GetFurtherValue() const;
    // The connected event: set when an outgoing connection stands.
    BOOL IsConnected(DWORD milliseconds = 0) const;
    HANDLE GetConnectedEvent() const { return m_connectedEvent.GetHandle(); }
    bool HasSocket() const { return m_hasSocket.load(); }
    // The socket's closed and shutdown events; FALSE or nothing without a socket.
    BOOL WaitSocketClosed(DWORD milliseconds);
    void SetSocketClosed();
    BOOL WaitSocketShutdown(DWORD milliseconds);
    void SetSocketShutdown();

    // ---- the send queue (any thread). At most 256 records; each record's timer 1 is set to
    // 600 s when queued. QueueSocketData takes the record (the pointer is cleared) or leaves
    // it with the caller on failure.
    VyResult QueueSocketData(CVySocketData*& record);
    VyResult QueueSocketData(CVySocketDataPtr& record);
    VyResult TakeSocketData(CVySocketData*& record);
    VyResult TakeExpiredSocketData(std::uint32_t timerId, CVySocketData*& record);
    std::int32_t GetQueuedCount() const { return m_sendQueue.GetCount(); }

    // A socket event (a message code) for this thread, handled after the current handler
    // has returned: an INFO message posted to the thread's own queue. K_VYRES_POINTER when
    // no message can be made; K_VYRES_FAIL when the post fails (the message is released).
    VyResult PostSocketEvent(std::int32_t code) override;
    // Received bytes (kept with their count) as a socket-data record, operation 2, to the
    // receiver through the host; 0 when no message could be made.
    VyResult ReportReceivedData(std::uint16_t receiverId, const char* data, std::uint32_t length) override;
    // One datagram with its sender as the remote end, as a binary payload.
    VyResult ReportReceivedDatagram(std::uint16_t receiverId, const char* data, std::uint32_t length,
                                    const std::string& senderAddress, std::uint32_t senderPort) override;
    // Only the listening kind accepts; the base refuses.
    VyResult AcceptConnection() override;

    // Confirms the request that the record carries, if it is a REQUEST: the record is taken
    // out of it, the message becomes a CONFIRMATION with the code and goes back to its
    // sender; the record no longer refers to it. Otherwise nothing.
    void ConfirmSocketData(CVySocketData* record, std::int32_t code);

    // Asks the thread to shut down; each kind in its own way. Any thread.
    virtual void RequestShutdown();

    void SetState(std::uint32_t state);

protected:
    // Outcome of sending one record.
    enum teSendOutcome {
        kSent,       // every byte went out; confirmed SUCCEEDED and released
        kInFlight,   // the socket keeps the unsent tail; the record waits for DATA_REQUEST
        kRetry,      // nothing could go out now (no socket, would block): the caller keeps it
        kFailed,     // the send failed: confirmed FAILED and released
    };

    // The common start of every kind: Winsock for this thread; FALSE (after the notifier)
    // when it cannot start.
    BOOL StartWinsock();
    // The thread timer that keeps the idle loop running.
    void StartThreadTimer(UINT milliseconds);
    void KillThreadTimer();

    // Sends one record: its payload picked by form, one attempt to send it, the outcome
    // settled. Sent or failed: confirmed and deleted (the owner is emptied); in flight: kept
    // by the thread; retry: left with the caller.
    teSendOutcome SendSocketData(CVySocketDataPtr& record);
    // Sends the next queued record unless one is in flight: TRUE when a record went out
    // completely. A record that cannot go out now is queued again at the tail, or failed
    // once its 600 s are over or the queue is full.
    BOOL SendNextQueued();
    // The socket can take more: the record in flight (its tail now sent) is confirmed
    // SUCCEEDED, then the next one is sent. TRUE when a record went out completely.
    BOOL OnDataRequest();
    // Confirms FAILED and releases the first record whose 600 s are over: TRUE if there was one.
    BOOL FailExpiredRecord();
    // Confirms FAILED and releases the record in flight and every queued record.
    void FailAllRecords();
    // Shuts the connection down for good: every record failed, the socket shut down in
    // both directions (none: the closed event stands in), close-wait started, shutdown set.
    void ShutdownConnection();
    // The socket shutdown flag of the thread: set by ShutdownConnection or by the socket.
    bool IsShuttingDown();
    // The socket's closed event; a thread without a socket counts as closed.
    bool IsSocketClosed();
    // The close-wait timeout has run out (looked at once more; an expired one stays so).
    bool HasCloseWaitExpired();
    // The common end of every kind: thread timer killed, queued socket events released,
    // records failed, socket deleted, Winsock let go; state 6.
    void VyExitInstance() override;
    // PostQuitMessage once.
    void QuitLoop();
    bool IsQuitPosted() const { return m_quitPosted; }
    // Releases the socket events still queued for this thread.
    void DrainSocketEvents();

    // Socket events of a connected kind: routes by code to the hooks below. The message is
    // released.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    virtual void OnSocketEvent(std::int32_t code);
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Answers a request the thread held (the pointer is cleared): a REQUEST is confirmed
    // with the code back to its sender, any other message released.
    void ConfirmRequest(CVyMessage*& request, std::int32_t code);
    // The idle step of a connected kind in state 3: fail the first expired record, else send
    // the next one. TRUE when a record went out completely.
    BOOL SendOrExpire();

    // Takes the new socket (which reports to this thread) as the thread's socket.
    void AdoptSocket(std::unique_ptr<CVySocket> socket);
    // Deletes the socket (on this thread, never from inside its own handler).
    void DeleteSocket();
    CVySocket* GetSocket() const { return m_socket.get(); }
    void SetLocalEnd(const CVyComputerIdent& local);
    void SetLocalPort(std::uint32_t port);
    void SetRemoteEnd(const CVyComputerIdent& remote);

    // Runs use(host) under the host lock, so that DetachHost cannot pass it meanwhile: false
    // (use not run) without a host, or once it is detached.
    template <typename Use>
    bool UseHost(Use use) {
        std::lock_guard<std::mutex> lock(m_hostLock);
        if (m_host == nullptr) return false;
        use(*m_host);
        return true;
    }

    CVyTimer& CloseWait() { return m_closeWait; }
    CVyEvent& ConnectedEvent() { return m_connectedEvent; }

private:
    // Confirms the request the record carries with the code; the record goes.
    void SettleRecord(CVySocketDataPtr record, std::int32_t code);
    // The bytes of the record's payload by its form; false for a form without bytes to send.
    static bool PickPayload(const CVySocketData& record, const char*& data, std::size_t& length);
    // One attempt to send the bytes: to the record's remote end (UDP) or on the stream.
    teSendOutcome SendPayload(const CVySocketData& record, const char* data, std::size_t length);
    // Does what the outcome says with the record (see SendSocketData) and sets the last result.
    void SettleOutcome(CVySocketDataPtr& record, teSendOutcome outcome);

    // The thread's distributor, else the host's.
    CVyMsgDistributor* PostingDistributor();
    // Posts a received-data report through the host; released without one (K_VYRES_POINTER).
    VyResult PostReport(std::uint16_t receiverId, CVyMessage* message);

    // Reached only through UseHost.
    std::mutex m_hostLock;
    IVySocketThreadHost* m_host;
    std::unique_ptr<CVySocket> m_socket;
    std::atomic<bool> m_hasSocket{false};
    std::atomic<std::uint32_t> m_state{K_VYSOCKSTATE_CREATED};
    std::atomic<std::uint32_t> m_previousState{K_VYSOCKSTATE_CREATED};
    CVySocketDataHandler m_sendQueue;
    // The record whose tail the socket is still sending.
    CVySocketDataPtr m_inFlight;
    mutable std::mutex m_endPointsLock;
    CVyComputerIdent m_remote;
    CVyComputerIdent m_local;
    std::int32_t m_further = 0;
    CVyEvent m_connectedEvent{0, K_VYEVENT_MANUALRESET, false};
    // Stands in for the socket's shutdown event when the thread has no socket.
    std::atomic<bool> m_shutdownWithoutSocket{false};
    CVyTimer m_closeWait;
    std::uint32_t m_kind = K_VYSOCKETKIND_NONE;
    std::int32_t m_ownerCookie = 0;
    std::uint32_t m_flags = 0;
    std::uint16_t m_ownerId = 0;
    bool m_quitPosted = false;
    CVyWinsockSession m_winsock;
};

// "address:port" of an end point, as thread names show it.
std::string VyEndPointText(const CVyComputerIdent& ident);
