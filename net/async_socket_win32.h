// CVyAsyncSocket: a Winsock socket whose network events arrive as window messages on the
// thread that owns it, dispatched to virtual handlers (OnReceive, OnSend, OnAccept,
// OnConnect, OnClose, OnOutOfBandData) with the event's error code.
//
// Each thread that attaches a socket gets one hidden message-only window (HWND_MESSAGE); the
// socket is selected with WSAAsyncSelect to that window, so its handlers run inside that
// thread's message loop and nowhere else. The window is made with the thread's first socket
// and destroyed with its last. Each attachment gets its own notification message number, so
// a notification still queued for a closed socket never reaches a later socket that happens
// to get the same handle value.
//
// Threads:
// - Create, Attach, Accept (into a socket object) and AsyncSelect bind the socket to the
//   calling thread. A connection accepted on one thread for another is taken with
//   AcceptHandle and attached by the other thread itself.
// - A socket object is used and deleted on its owning thread, or after that thread has ended.
// - A handler must not delete its own object with delete: Destroy() defers the deletion
//   until the handler has returned.
//
// Winsock must be started (CVyWinsockSession) on the process before Create or Attach.
// Failures are reported the Winsock way: FALSE or SOCKET_ERROR, the code in WSAGetLastError.
//
// Windows-only header.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>

// Every network event a socket can be selected for.
constexpr long K_VYSOCKET_ALL_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
// What a connected stream socket is selected for.
constexpr long K_VYSOCKET_STREAM_EVENTS = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

class CVyAsyncSocket {
public:
    CVyAsyncSocket() = default;
    // Closes the socket if it is still open.
    virtual ~CVyAsyncSocket();
    CVyAsyncSocket(const CVyAsyncSocket&) = delete;
    CVyAsyncSocket& operator=(const CVyAsyncSocket&) = delete;

    // A new IPv4 socket of the type (SOCK_STREAM, SOCK_DGRAM), selected for the events on the
    // calling thread and bound to the port (0: any) and the dotted address (null or empty:
    // all addresses). On failure nothing stays open.
    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = K_VYSOCKET_ALL_EVENTS,
                const char* address = nullptr);
    // Takes ownership of an open socket and selects it for the events on the calling thread.
    // FALSE when this object holds a socket already (the handle is then not taken) or the
    // selection fails (the handle is taken all the same and closed with the object).
    BOOL Attach(SOCKET handle, long events = K_VYSOCKET_ALL_EVENTS);
    // Ends the selection and gives the handle up without closing it; INVALID_SOCKET when none.
    SOCKET Detach();
    // Selects other events (0: none) on the thread the socket is attached to.
    BOOL AsyncSelect(long events = K_VYSOCKET_ALL_EVENTS);

    BOOL Bind(UINT port, const char* address = nullptr);
    BOOL Listen(int backlog = 5);
    // Accepts a pending connection into connected, attached to the calling thread with the
    // events; the peer's address text and port when asked for.
    BOOL Accept(CVyAsyncSocket& connected, std::string* peerAddress = nullptr, UINT* peerPort = nullptr,
                long events = K_VYSOCKET_STREAM_EVENTS);
    // Accepts a pending connection and hands out its handle, selected for nothing, for
    // another thread to Attach; INVALID_SOCKET on failure.
    SOCKET AcceptHandle(std::string* peerAddress = nullptr, UINT* peerPort = nullptr);
    // Starts a connection to a dotted address or a host name (resolved, blocking). On a
    // socket with notifications this returns FALSE with WSAEWOULDBLOCK: the outcome arrives
    // as OnConnect.
    BOOL Connect(const char* address, UINT port);

    // Winsock send and recv: the byte count, or SOCKET_ERROR.
    virtual int Send(const void* data, int length, int flags = 0);
    virtual int Receive(void* buffer, int length, int flags = 0);
    int SendTo(const void* data, int length, UINT port, const char* address, int flags = 0);
    int ReceiveFrom(void* buffer, int length, std::string& senderAddress, UINT& senderPort, int flags = 0);
    BOOL ShutDown(int how = SD_BOTH);
    // Ends the selection and closes the socket; nothing happens without one.
    virtual void Close();

    BOOL GetSockName(std::string& address, UINT& port) const;
    BOOL GetPeerName(std::string& address, UINT& port) const;
    BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
    BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET) const;

    SOCKET GetHandle() const { return m_handle; }
    BOOL IsOpen() const { return m_handle != INVALID_SOCKET; }

    // Deletes the object (which must live on the heap): at once, or when called from inside
    // one of its own handlers, right after that handler has returned.
    void Destroy();

    // Notification handlers, called on the owning thread with the event's error code (0 =
    // none). The defaults do nothing.
    virtual void OnReceive(int errorCode);
    virtual void OnSend(int errorCode);
    virtual void OnOutOfBandData(int errorCode);
    virtual void OnAccept(int errorCode);
    virtual void OnConnect(int errorCode);
    virtual void OnClose(int errorCode);

    // Runs the handler of one network event (FD_READ, ...). The notification window calls
    // it; it is public so that a thread can feed an event it has learnt of by other means.
    void Dispatch(long event, int errorCode);

private:
    BOOL SelectOnThisThread(long events);
    void LeaveWindow();

    SOCKET m_handle = INVALID_SOCKET;
    HWND m_window = nullptr;
    DWORD m_windowThreadId = 0;
    UINT m_notifyMessage = 0;
    int m_dispatchDepth = 0;
    bool m_destroyRequested = false;
};

// The dotted text of an IPv4 socket address and its port in host order.
void VySocketAddressText(const sockaddr_in& address, std::string& text, UINT& port);
// A socket address from a dotted text (null or empty: any address) and a port; FALSE when
// the text is no dotted address.
BOOL VyMakeSocketAddress(const char* text, UINT port, sockaddr_in& address);
