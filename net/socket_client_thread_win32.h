// CVyWThrdSocketClient (kind 3): one outgoing TCP connection. The HTTP requests to the
// phones travel this way: the connection manager queues the request text, the thread
// connects, sends it and reports every received piece of the reply.
//
// Connecting: the host gives the local ports the connection may bind to; each attempt takes
// the next one. An attempt that is refused, cannot bind its port (in use) or cannot start is
// retried with the next port after 200 ms; one that neither succeeds nor fails is given up
// after 3000 ms. After 30000 ms without a connection, or with no port left, the connect
// request is confirmed FAILED and the thread ends.
//
// The connect request the thread holds is answered with a copy confirmed SUCCEEDED when the
// connection stands (the original's record then carries the connection's local port as its
// remote end's port, which its requesters read back), and ENDED when the thread finishes.
//
// Windows-only header.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "net/socket_thread_win32.h"

constexpr std::uint32_t K_VYCLIENT_RETRY_DELAY_MS = 200;
constexpr std::uint32_t K_VYCLIENT_CONNECT_TIMEOUT_MS = 3000;
constexpr std::uint32_t K_VYCLIENT_CONNECT_PHASE_MS = 30000;

class CVyWThrdSocketClient : public CVyWThrdSocket {
public:
    CVyWThrdSocketClient(const CVyComputerIdent& remoteEnd, IVySocketThreadHost* host, BOOL autoDelete);
    // Releases a connect request that was never answered.
    ~CVyWThrdSocketClient() override;

    // The connect request (owned from here); answered as the header describes.
    void SetPendingRequest(CVyMessage* request) { m_pendingRequest = request; }
    CVyMessage* TakePendingRequest();
    bool IsConnecting() const { return m_connecting; }

    BOOL VyInitInstance() override;
    void VyStep() override { RunDoSomething(); }
    BOOL RunDoSomething() override;
    // Unless closing already: a SHUTDOWN event for the thread. Any thread.
    void RequestShutdown() override;

protected:
    void OnSocketEvent(std::int32_t code) override;

private:
    // State 0: the local ports to try.
    VyResult ChoosePorts();
    // State 1: watch the running attempt or start the next one.
    VyResult ConnectStep();
    // Starts an attempt on the next port; a port that cannot be bound or connected from is
    // retried with the following one after the delay. K_VYRES_FAIL when no port is left.
    VyResult TryNextPort();
    // Gives the running attempt up; the next one follows after the retry delay.
    void RetryLater();
    void OnConnected();
    // State 5.
    void CloseStep();
    void Finish();

    std::vector<std::uint32_t> m_ports;
    std::size_t m_cursor = 0;
    // Read by other threads (IsConnecting): set only once the attempt's time-out runs.
    std::atomic<bool> m_connecting{false};
    CVyMessage* m_pendingRequest = nullptr;
    CVyTimer m_retryDelay;
    CVyTimer m_connectTimeout;
    CVyTimer m_connectPhase;
};
