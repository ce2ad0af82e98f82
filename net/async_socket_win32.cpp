#include "net/async_socket_win32.h"

#include <ws2tcpip.h>

#include <atomic>
#include <memory>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "foundation/host_resolver.h"
#include "platform/message_window_win32.h"

namespace {

// Notification messages are taken in turn from this window-message range.
constexpr UINT kFirstNotifyMessage = WM_APP;
constexpr UINT kNotifyMessageCount = 0x4000;

// Which socket a notification is for: the window and message number tell a current
// attachment from a stale notification of a closed one with the same handle value.
struct CSocketEntry {
    CVyAsyncSocket* socket = nullptr;
    HWND window = nullptr;
    UINT message = 0;
};

std::mutex g_socketsMutex;
std::unordered_map<SOCKET, CSocketEntry> g_sockets;
std::atomic<unsigned> g_nextNotify{0};

// The calling thread's notification window and the number of its sockets attached to it.
struct CThreadWindow {
    CVyMessageWindow window;
    int users = 0;
};
thread_local CThreadWindow* t_window = nullptr;

CVyAsyncSocket* FindSocket(HWND window, UINT message, SOCKET handle) {
    std::lock_guard<std::mutex> lock(g_socketsMutex);
    const auto found = g_sockets.find(handle);
    if (found == g_sockets.end() || found->second.window != window || found->second.message != message) {
        return nullptr;
    }
    return found->second.socket;
}

LRESULT CALLBACK NotifyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kFirstNotifyMessage && message < kFirstNotifyMessage + kNotifyMessageCount) {
        // The socket cannot go away between the look-up and the call: it is deleted on this
        // thread only (or after the thread has ended).
        CVyAsyncSocket* socket = FindSocket(window, message, static_cast<SOCKET>(wParam));
        if (socket != nullptr) {
            socket->Dispatch(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        }
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

CVyWindowClass& NotifyWindowClass() {
    static CVyWindowClass windowClass("VySocketNotify", &NotifyWindowProc);
    return windowClass;
}

HWND AcquireThreadWindow() {
    if (t_window != nullptr) {
        ++t_window->users;
        return t_window->window.Get();
    }
    std::unique_ptr<CThreadWindow> made(new (std::nothrow) CThreadWindow());
    if (!made || !made->window.Create(NotifyWindowClass())) return nullptr;
    made->users = 1;
    t_window = made.release();
    return t_window->window.Get();
}

// A window can only be destroyed by its own thread. Released from another thread (after
// the owning thread has ended), the window went with that thread.
void ReleaseThreadWindow(HWND window, DWORD windowThreadId) {
    if (::GetCurrentThreadId() != windowThreadId || t_window == nullptr || window != t_window->window.Get() ||
        --t_window->users > 0) {
        return;
    }
    std::unique_ptr<CThreadWindow> gone(t_window);
    t_window = nullptr;
}

}  // namespace

void VySocketAddressText(const sockaddr_in& address, std::string& text, UINT& port) {
    const unsigned long host = ntohl(address.sin_addr.s_addr);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%lu.%lu.%lu.%lu", (host >> 24) & 0xFF, (host >> 16) & 0xFF,
                  (host >> 8) & 0xFF, host & 0xFF);
    text = buffer;
    port = ntohs(address.sin_port);
}

BOOL VyMakeSocketAddress(const char* text, UINT port, sockaddr_in& address) {
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (text == nullptr || *text == '\0') {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    return ::inet_pton(AF_INET, text, &address.sin_addr) == 1 ? TRUE : FALSE;
}

CVyAsyncSocket::~CVyAsyncSocket() {
    Close();
}

BOOL CVyAsyncSocket::Create(UINT port, int type, long events, const char* address) {
    if (m_handle != INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    const SOCKET handle = ::socket(AF_INET, type, 0);
    if (handle == INVALID_SOCKET) {
        return FALSE;
    }
    if (!Attach(handle, events) || !Bind(port, address)) {
        const int error = ::WSAGetLastError();
        Close();
        ::WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CVyAsyncSocket::Attach(SOCKET handle, long events) {
    if (m_handle != INVALID_SOCKET || handle == INVALID_SOCKET) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_handle = handle;
    return SelectOnThisThread(events);
}

SOCKET CVyAsyncSocket::Detach() {
    const SOCKET handle = m_handle;
    if (handle != INVALID_SOCKET) {
        LeaveWindow();
        m_handle = INVALID_SOCKET;
    }
    return handle;
}

BOOL CVyAsyncSocket::SelectOnThisThread(long events) {
    const HWND window = AcquireThreadWindow();
    if (window == nullptr) {
        ::WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    m_window = window;
    m_windowThreadId = ::GetCurrentThreadId();
    m_notifyMessage = kFirstNotifyMessage + g_nextNotify.fetch_add(1) % kNotifyMessageCount;
    {
        std::lock_guard<std::mutex> lock(g_socketsMutex);
        g_sockets[m_handle] = CSocketEntry{this, m_window, m_notifyMessage};
    }
    return AsyncSelect(events);
}

void CVyAsyncSocket::LeaveWindow() {
    if (m_window == nullptr) {
        return;
    }
    ::WSAAsyncSelect(m_handle, m_window, 0, 0);
    {
        std::lock_guard<std::mutex> lock(g_socketsMutex);
        const auto found = g_sockets.find(m_handle);
        if (found != g_sockets.end() && found->second.socket == this) {
            g_sockets.erase(found);
        }
    }
    ReleaseThreadWindow(m_window, m_windowThreadId);
    m_window = nullptr;
    m_windowThreadId = 0;
    m_notifyMessage = 0;
}

BOOL CVyAsyncSocket::AsyncSelect(long events) {
    if (m_handle == INVALID_SOCKET || m_window == nullptr) {
        ::WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return ::WSAAsyncSelect(m_handle, m_window, m_notifyMessage, events) == 0 ? TRUE : FALSE;
}

BOOL CVyAsyncSocket::Bind(UINT port, const char* address) {
    sockaddr_in local;
    if (!VyMakeSocketAddress(address, port, local)) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    return ::bind(m_handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? TRUE : FALSE;
}

BOOL CVyAsyncSocket::Listen(int backlog) {
    return ::listen(m_handle, backlog) == 0 ? TRUE : FALSE;
}

BOOL CVyAsyncSocket::Accept(CVyAsyncSocket& connected, std::string* peerAddress, UINT* peerPort, long events) {
    if (connected.IsOpen()) {
        ::WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    const SOCKET handle = AcceptHandle(peerAddress, peerPort);
    if (handle == INVALID_SOCKET) {
        return FALSE;
    }
    return connected.Attach(handle, events);
}

SOCKET CVyAsyncSocket::AcceptHandle(std::string* peerAddress, UINT* peerPort) {
    sockaddr_in peer;
    int length = sizeof peer;
    const SOCKET handle = ::accept(m_handle, reinterpret_cast<sockaddr*>(&peer), &length);
    if (handle == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    // The accepted socket inherits this socket's selection, so its notifications would come
    // to this thread's window until its new owner selects it; it starts with none.
    ::WSAAsyncSelect(handle, m_window, 0, 0);
    std::string address;
    UINT port = 0;
    VySocketAddressText(peer, address, port);
    if (peerAddress != nullptr) {
        *peerAddress = address;
    }
    if (peerPort != nullptr) {
        *peerPort = port;
    }
    return handle;
}

BOOL CVyAsyncSocket::Connect(const char* address, UINT port) {
    sockaddr_in remote;
    if (!VyMakeSocketAddress(address, port, remote) || remote.sin_addr.s_addr == htonl(INADDR_ANY)) {
        std::uint32_t resolved = 0;
        if (address == nullptr || *address == '\0' || !VyDefaultHostResolver().ResolveName(address, resolved)) {
            ::WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        remote.sin_addr.s_addr = htonl(resolved);
    }
    return ::connect(m_handle, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0 ? TRUE : FALSE;
}

int CVyAsyncSocket::Send(const void* data, int length, int flags) {
    return ::send(m_handle, static_cast<const char*>(data), length, flags);
}

int CVyAsyncSocket::Receive(void* buffer, int length, int flags) {
    return ::recv(m_handle, static_cast<char*>(buffer), length, flags);
}

int CVyAsyncSocket::SendTo(const void* data, int length, UINT port, const char* address, int flags) {
    sockaddr_in remote;
    if (!VyMakeSocketAddress(address, port, remote)) {
        ::WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return ::sendto(m_handle, static_cast<const char*>(data), length, flags, reinterpret_cast<const sockaddr*>(&remote),
                    sizeof remote);
}

int CVyAsyncSocket::ReceiveFrom(void* buffer, int length, std::string& senderAddress, UINT& senderPort, int flags) {
    sockaddr_in sender;
    int senderLength = sizeof sender;
    const int count =
        ::recvfrom(m_handle, static_cast<char*>(buffer), length, flags, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (count != SOCKET_ERROR) {
        VySocketAddressText(sender, senderAddress, senderPort);
    }
    return count;
}

BOOL CVyAsyncSocket::ShutDown(int how) {
    return ::shutdown(m_handle, how) == 0 ? TRUE : FALSE;
}

void CVyAsyncSocket::Close() {
    if (m_handle == INVALID_SOCKET) {
        return;
    }
    LeaveWindow();
    ::closesocket(m_handle);
    m_handle = INVALID_SOCKET;
}

BOOL CVyAsyncSocket::GetSockName(std::string& address, UINT& port) const {
    sockaddr_in local;
    int length = sizeof local;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return FALSE;
    }
    VySocketAddressText(local, address, port);
    return TRUE;
}

BOOL CVyAsyncSocket::GetPeerName(std::string& address, UINT& port) const {
    sockaddr_in peer;
    int length = sizeof peer;
    if (::getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return FALSE;
    }
    VySocketAddressText(peer, address, port);
    return TRUE;
}

BOOL CVyAsyncSocket::SetSockOpt(int option, const void* value, int length, int level) {
    return ::setsockopt(m_handle, level, option, static_cast<const char*>(value), length) == 0 ? TRUE : FALSE;
}

BOOL CVyAsyncSocket::GetSockOpt(int option, void* value, int* length, int level) const {
    return ::getsockopt(m_handle, level, option, static_cast<char*>(value), length) == 0 ? TRUE : FALSE;
}

void CVyAsyncSocket::Destroy() {
    if (m_dispatchDepth > 0) {
        m_destroyRequested = true;
        return;
    }
    delete this;
}

void CVyAsyncSocket::Dispatch(long event, int errorCode) {
    ++m_dispatchDepth;
    switch (event) {
        case FD_READ:
            OnReceive(errorCode);
            break;
        case FD_WRITE:
            OnSend(errorCode);
            break;
        case FD_OOB:
            OnOutOfBandData(errorCode);
            break;
        case FD_ACCEPT:
            OnAccept(errorCode);
            break;
        case FD_CONNECT:
            OnConnect(errorCode);
            break;
        case FD_CLOSE:
            OnClose(errorCode);
            break;
        default:
            break;
    }
    if (--m_dispatchDepth == 0 && m_destroyRequested) {
        delete this;
    }
}

void CVyAsyncSocket::OnReceive(int) {}
void CVyAsyncSocket::OnSend(int) {}
void CVyAsyncSocket::OnOutOfBandData(int) {}
void CVyAsyncSocket::OnAccept(int) {}
void CVyAsyncSocket::OnConnect(int) {}
void CVyAsyncSocket::OnClose(int) {}
