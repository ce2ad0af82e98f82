#include <cstring>
#include <new>
#include <utility>

#include "pipes/pipe_security.h"
#include "pipes/pipe_threads.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"

namespace {

// How long a stopping server waits for a connection thread that is still running.
constexpr DWORD kConnectionStopMs = 2000;

}  // namespace

CVyWThrdPIPEServer::CVyWThrdPIPEServer(const std::string& pipeName)
    : CVyWThrdPIPE(K_VYPIPE_ROLE_SERVER, pipeName),
      m_connectEvent(K_VYPIPE_SIGNAL_CONNECT, K_VYEVENT_MANUALRESET, false) {
    m_connectOverlapped.hEvent = m_connectEvent.GetHandle();
}

CVyWThrdPIPEServer::~CVyWThrdPIPEServer() {
    StopConnections(kConnectionStopMs);
    CloseInstance();
}

BOOL CVyWThrdPIPEServer::VyInitInstance() {
    // The first instance is made here, as the first of its name: a name that another process
    // holds already ends the start with FAILED to the requester instead of joining its pipe.
    if (!MakeInstance(true)) {
        const DWORD error = ::GetLastError();
        SetLastResult(error == ERROR_ACCESS_DENIED ? K_VYRES_DUPLICATE : K_VYRES_FAIL);
        TraceFailure("CVyWThrdPIPEServer::VyInitInstance()",
                     error == ERROR_ACCESS_DENIED ? "pipe name taken by another server" : "cannot make the pipe",
                     error);
        MarkClosing();
        ConfirmPending(K_VYMSG_CODE_FAILED, false);
        return FALSE;
    }
    StartStepTimer();
    return TRUE;
}

void CVyWThrdPIPEServer::VyExitInstance() {
    MarkClosing();
    StopStepTimer();
    CloseInstance();
    // A server that quits with connections still running (not through its kill handler)
    // stops them here, before its object may be deleted.
    StopConnections(kConnectionStopMs);
}

std::size_t CVyWThrdPIPEServer::GetConnectionCount() const {
    std::lock_guard<std::mutex> guard(m_connectionsLock);
    return m_connections.size();
}

VyResult CVyWThrdPIPEServer::OnVyMsgInfo(CVyMessage* message) {
    CVyPIPEData* record = message->GetDataType() == K_VYDT_PIPEDATA
                              ? static_cast<CVyPIPEData*>(message->GetData())
                              : nullptr;
    if (record == nullptr || record->GetDirection() != K_VYPIPE_DIRECTION_SEND) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    const std::string moduleName = record->GetPipeClientModuleName();
    std::vector<std::uint16_t> receivers;
    {
        std::lock_guard<std::mutex> guard(m_connectionsLock);
        for (const Connection& connection : m_connections) {
            if (connection.thread->HasEnded()) continue;
            if (moduleName.empty()) {
                receivers.push_back(connection.id);
            } else if (connection.thread->GetModuleName() == moduleName) {
                receivers.push_back(connection.id);
                break;
            }
        }
    }
    if (!moduleName.empty()) {
        if (receivers.empty() ||
            VyFailed(CVyMessage::DeliverMessage(message, receivers.front(), GetDistributor(), false))) {
            CVyMessage::ReleaseMessage(message);
        }
        return SetLastResult(K_VYRES_OK);
    }
    // No module name: every connection gets a copy with its record.
    for (std::uint16_t id : receivers) {
        CVyMessage* copy = nullptr;
        if (VyFailed(message->Clone(copy))) continue;
        if (VyFailed(CVyMessage::DeliverMessage(copy, id, GetDistributor(), false))) CVyMessage::ReleaseMessage(copy);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdPIPEServer::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    if (GetRunState() == K_VYRUNSTATE_QUITTING) return SetLastResult(K_VYRES_OK);
    {
        std::lock_guard<std::mutex> guard(m_connectionsLock);
        for (Connection& connection : m_connections) {
            if (!connection.thread->HasEnded()) connection.thread->StopThread(0);
        }
    }
    SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWThrdPIPEServer::RunDoSomething() {
    if (GetRunState() == K_VYRUNSTATE_QUITTING) return FALSE;
    if (GetRunState() != K_VYRUNSTATE_PIPE_CLIENT) {
        // Without an instance or a connection of its own the server holds no part of the pipe
        // any more: the next instance must again be the first of its name.
        if (!m_pipe.IsValid()) MakeInstance(!HasRunningConnection());
        if (m_pipe.IsValid()) WaitForClient();
    }
    DeleteEndedConnections();
    if (GetRunState() == K_VYRUNSTATE_PIPE_CLIENT && GetConnectionCount() == 0) {
        MarkClosing();
        CloseInstance();
        SetRunState(K_VYRUNSTATE_QUITTING);
        StopStepTimer();
        ::PostQuitMessage(0);
    }
    return FALSE;
}

bool CVyWThrdPIPEServer::MakeInstance(bool firstInstance) {
    CVyHandle pipe(VyCreatePipeInstance(GetPipeName(), firstInstance));
    if (!pipe.IsValid()) {
        const DWORD error = ::GetLastError();
        // The next step tries again; the failure is traced once.
        if (!m_instanceFailed) TraceFailure("CVyWThrdPIPEServer::RunDoSomething()", "cannot make a pipe instance", error);
        m_instanceFailed = true;
        ::SetLastError(error);
        return false;
    }
    m_instanceFailed = false;
    m_pipe = std::move(pipe);
    DWORD mode = PIPE_READMODE_MESSAGE;
    ::SetNamedPipeHandleState(m_pipe.Get(), &mode, nullptr, nullptr);
    // The first instance exists: the open request is answered (and nothing more is owed).
    ConfirmPending(K_VYMSG_CODE_SUCCEEDED, false);
    return true;
}

bool CVyWThrdPIPEServer::HasRunningConnection() const {
    std::lock_guard<std::mutex> guard(m_connectionsLock);
    for (const Connection& connection : m_connections) {
        if (!connection.thread->HasEnded()) return true;
    }
    return false;
}

void CVyWThrdPIPEServer::WaitForClient() {
    if (!m_connecting) {
        ::ResetEvent(m_connectEvent.GetHandle());
        std::memset(&m_connectOverlapped, 0, sizeof(m_connectOverlapped));
        m_connectOverlapped.hEvent = m_connectEvent.GetHandle();
        if (::ConnectNamedPipe(m_pipe.Get(), &m_connectOverlapped)) {
            Accept();
            return;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_PIPE_CONNECTED) {
            // The client came between the making of the instance and the wait for it.
            Accept();
            return;
        }
        if (error != ERROR_IO_PENDING) {
            // The instance is of no use (its client came and went): a new one next step.
            CloseInstance();
            return;
        }
        m_connecting = true;
    }
    if (::WaitForSingleObject(m_connectEvent.GetHandle(), K_VYPIPE_STEP_MS) != WAIT_OBJECT_0) return;
    DWORD bytes = 0;
    m_connecting = false;
    if (::GetOverlappedResult(m_pipe.Get(), &m_connectOverlapped, &bytes, FALSE)) {
        Accept();
    } else {
        CloseInstance();
    }
}

void CVyWThrdPIPEServer::Accept() {
    CVyHandle pipe(m_pipe.Release());
    m_connecting = false;
    // The next instance is made before anything else: a client that comes while this
    // connection's thread starts (or while it is sent away) finds an instance waiting
    // instead of a busy pipe.
    MakeInstance(false);
    const std::uint16_t id = FreeConnectionId();
    if (id == 0) {
        // All connection ids are taken: this client is sent away.
        TraceLine("CVyWThrdPIPEServer::RunDoSomething()",
                  VyTraceFormat("<%s> no connection id free, client disconnected", GetPipeName().c_str()));
        ::DisconnectNamedPipe(pipe.Get());
        return;
    }
    // Without memory for the thread the arguments are not taken: the pipe is still ours.
    std::unique_ptr<CVyWThrdPIPEServerClient> thread(
        new (std::nothrow) CVyWThrdPIPEServerClient(std::move(pipe), GetPipeName()));
    if (!thread) {
        ::DisconnectNamedPipe(pipe.Get());
        return;
    }
    thread->SetDistributor(GetDistributor(), id);
    thread->SetTargetId(GetTargetId());
    if (!thread->StartRegistered()) return;  // deleting it disconnects and closes the pipe
    std::lock_guard<std::mutex> guard(m_connectionsLock);
    m_connections.push_back(Connection{std::move(thread), id});
}

std::uint16_t CVyWThrdPIPEServer::FreeConnectionId() const {
    std::lock_guard<std::mutex> guard(m_connectionsLock);
    for (std::uint16_t offset = 1; offset <= K_VYPIPE_SERVER_CONNECTIONS; ++offset) {
        const std::uint16_t id = static_cast<std::uint16_t>(GetMessageId() + offset);
        bool taken = false;
        for (const Connection& connection : m_connections) taken = taken || connection.id == id;
        if (!taken) return id;
    }
    return 0;
}

void CVyWThrdPIPEServer::DeleteEndedConnections() {
    std::lock_guard<std::mutex> guard(m_connectionsLock);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->thread->HasEnded()) {
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

void CVyWThrdPIPEServer::CloseInstance() {
    if (!m_pipe.IsValid()) {
        m_connecting = false;
        return;
    }
    if (m_connecting) {
        ::CancelIo(m_pipe.Get());
        // The cancelled wait still uses the OVERLAPPED until it has completed.
        DWORD bytes = 0;
        ::GetOverlappedResult(m_pipe.Get(), &m_connectOverlapped, &bytes, TRUE);
        m_connecting = false;
    }
    m_pipe.Close();
}

void CVyWThrdPIPEServer::StopConnections(DWORD waitMs) {
    std::vector<Connection> stopping;
    {
        std::lock_guard<std::mutex> guard(m_connectionsLock);
        stopping.swap(m_connections);
    }
    for (Connection& connection : stopping) {
        if (connection.thread->HasEnded()) continue;
        connection.thread->StopThread(0);
        if (!connection.thread->WaitExitRetry(1, waitMs) && !connection.thread->HasEnded()) {
            // Deleting a thread object that still runs would pull it from under the thread.
            connection.thread.release();
        }
    }
}
