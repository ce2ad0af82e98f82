// The named-pipe threads: every pipe end runs on a thread of its own, and other threads reach
// it only through posted messages (PIPEDATA records, data type 58).
//
//   CVyWThrdPIPEClient        a connection this process opened (CreateFile on the pipe name)
//   CVyWThrdPIPEServer        a pipe server: makes pipe instances and accepts connections
//   CVyWThrdPIPEServerClient  one accepted connection of a server
//
// A connection reads and writes overlapped, polled with waits of at most 10 ms from its idle
// passes (a 10 ms thread timer brings them about). A message received on the pipe becomes an
// INFO (command 1, subcommand 5) with a PIPEDATA record of direction 2, posted to the target
// id; a PIPEDATA of direction 1 posted to a connection is queued and written as its XML text
// with a terminating zero byte.
//
// What keeps the I/O sound:
// - The bytes of a write stay in the thread object until the overlapped write has completed.
// - A read takes the byte count the system returns. A message longer than one read arrives in
//   several chunks (ERROR_MORE_DATA); they are joined into that one message, up to
//   K_VYPIPEDATA_MAX_TEXT_BYTES, and a longer message is read to its end and dropped, so it
//   never runs into the next one.
// - A pipe with I/O outstanding is cancelled and the cancelled I/O waited for before the
//   handle is closed; the buffers and OVERLAPPED live as long as the thread object.
// - Clients open with identification-level security only, so a process that made the pipe
//   first cannot act as this process; servers grant access to SYSTEM, Administrators and
//   interactive users (who may not add instances), refuse remote clients, and never join a
//   pipe whose name another process made first (pipes/pipe_security.h).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/event_win32.h"
#include "pipes/pipe_data.h"
#include "platform/handle.h"
#include "threads/win_thread.h"

class CVyMessage;

// Command and subcommand of the messages that carry PIPEDATA records.
constexpr std::int32_t K_VYPIPE_MSG_COMMAND = 1;
constexpr std::int32_t K_VYPIPE_MSG_SUBCOMMAND = 5;
// Bytes one read asks for; the receive buffer is twice as large.
constexpr DWORD K_VYPIPE_READ_BYTES = 4096;
constexpr DWORD K_VYPIPE_BUFFER_BYTES = 8192;
// Period of a pipe thread's timer and the longest wait of one step.
constexpr UINT K_VYPIPE_STEP_MS = 10;
// How long a client waits for a free instance of a busy pipe before it gives up.
constexpr DWORD K_VYPIPE_BUSY_WAIT_MS = 2000;
// Longest wait of a starter for the new pipe thread's registration.
constexpr DWORD K_VYPIPE_REGISTER_WAIT_MS = 2000;
// A server reserves this many ids above its own for its accepted connections.
constexpr std::uint16_t K_VYPIPE_SERVER_CONNECTIONS = 9;

// Ids of the events of the overlapped operations.
enum teVyPipeSignal : std::uint32_t {
    K_VYPIPE_SIGNAL_CONNECT = 3,
    K_VYPIPE_SIGNAL_READ = 4,
    K_VYPIPE_SIGNAL_WRITE = 5,
};

enum teVyPipeRole : std::int32_t {
    K_VYPIPE_ROLE_SERVER = 1,
    K_VYPIPE_ROLE_ACCEPTED = 2,
    K_VYPIPE_ROLE_CLIENT = 3,
};

// What every pipe thread holds: its pipe, where received messages go, the names and the
// open request it still has to confirm.
class CVyWThrdPIPE : public CVyWinThread {
public:
    CVyWThrdPIPE(std::int32_t role, const std::string& pipeName);
    // Releases the pending request.
    ~CVyWThrdPIPE() override;

    std::int32_t GetRole() const { return m_role; }
    const std::string& GetPipeName() const { return m_pipeName; }
    // Sets the pipe name and the thread name; before the start.
    void SetPipeName(const std::string& pipeName);
    // Id that receives what comes in on the pipe (0: received messages are dropped).
    void SetTargetId(std::uint16_t id) { m_targetId = id; }
    std::uint16_t GetTargetId() const { return m_targetId; }
    // The module name is learnt on the thread and read by its server: it is locked.
    std::string GetModuleName() const;
    void SetModuleName(const std::string& name);
    // Takes the message: a copy of the open request, to be confirmed.
    void SetPendingRequest(CVyMessage* request);
    bool HasPendingRequest() const { return m_pendingRequest != nullptr; }
    // Hands the pending request to the caller, who owns it then (null when none); for an
    // owner that answers it itself because the thread could not be started.
    CVyMessage* TakePendingRequest();
    // TRUE once the thread has given its last answer (FAILED or ENDED) or quits: it serves
    // its pipe no more and ends by itself soon. Set before that answer is posted, so a
    // requester that asks again at once finds it set. Read from any thread.
    bool IsClosing() const { return m_closing.load(); }
    // Starts the thread and returns once it is registered under its id (or has ended, or
    // K_VYPIPE_REGISTER_WAIT_MS passed): a message posted to the id right after the start,
    // such as a stop request, then reaches it. FALSE when the thread could not be started.
    BOOL StartRegistered();

protected:
    // A pending REQUEST is confirmed with a copy that carries the code; a pending message of
    // another kind is released unanswered. keep leaves a REQUEST pending for a later answer.
    void ConfirmPending(std::int32_t code, bool keep);
    void StartStepTimer();
    void StopStepTimer();
    void MarkClosing() { m_closing = true; }
    // A trace line "<pipe name> what: (error) system text" when trace lines are on.
    void TraceFailure(const char* method, const char* what, DWORD error);

    CVyHandle m_pipe;

private:
    std::int32_t m_role;
    std::uint16_t m_targetId = 0;
    std::string m_pipeName;
    mutable std::mutex m_moduleNameLock;
    std::string m_moduleName;
    CVyMessage* m_pendingRequest = nullptr;
    std::atomic<bool> m_closing{false};
};

// One end of an open connection: the write queue, the overlapped read and write and the
// step that drives them. Client and accepted connection differ only in start and end.
class CVyWThrdPIPEConnection : public CVyWThrdPIPE {
public:
    CVyWThrdPIPEConnection(std::int32_t role, const std::string& pipeName);
    ~CVyWThrdPIPEConnection() override;

    // A PIPEDATA of direction 1 is queued (the record leaves the message); anything else,
    // and a record the full queue refuses, is released.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // Run state 5 (unless quitting already): the next step closes the pipe and quits.
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    // One step of the connection; FALSE.
    BOOL RunDoSomething() override;

    // Number of the last record written (records without an id are numbered 1, 2, ...).
    std::uint32_t GetIdCounter() const { return m_idCounter; }

protected:
    // Cancels outstanding I/O, waits until it has completed and closes the pipe.
    void ClosePipe();
    // The client gives records without a module name its own.
    virtual bool FillsModuleName() const { return false; }
    // Called once the pipe has been closed by the step.
    virtual void OnEnded() {}

private:
    void FinishWrite();
    void FinishRead();
    void StartRead();
    void StartWrites();
    // The joined chunks of one received message.
    void TakeChunk(DWORD bytes);
    void HandleMessage();
    void EndConnection();

    CVyPIPEDataHandler m_queue;
    CVyEvent m_readEvent;
    CVyEvent m_writeEvent;
    OVERLAPPED m_readOverlapped = {};
    OVERLAPPED m_writeOverlapped = {};
    bool m_readPending = false;
    bool m_writePending = false;
    std::vector<char> m_readBuffer;
    std::string m_message;        // chunks of the message being received
    bool m_discarding = false;    // the message being received is too long and is dropped
    std::string m_writeBytes;     // the text being written, kept until the write completed
    std::uint32_t m_idCounter = 0;
};

// A connection that this process opens to an existing pipe.
class CVyWThrdPIPEClient : public CVyWThrdPIPEConnection {
public:
    CVyWThrdPIPEClient(const std::string& pipeName, const std::string& moduleName);

    // Opens the pipe in message mode and confirms the pending request: SUCCEEDED, or FAILED
    // and the thread ends. A pipe whose instances are all taken is waited for up to
    // K_VYPIPE_BUSY_WAIT_MS once.
    BOOL VyInitInstance() override;
    void VyExitInstance() override;

protected:
    bool FillsModuleName() const override { return true; }
    // Confirms the pending request with ENDED.
    void OnEnded() override;
};

// One connection accepted by a server; it owns the connected pipe instance.
class CVyWThrdPIPEServerClient : public CVyWThrdPIPEConnection {
public:
    CVyWThrdPIPEServerClient(CVyHandle pipe, const std::string& pipeName);
    // Closes the instance when the thread never ran.
    ~CVyWThrdPIPEServerClient() override;

    BOOL VyInitInstance() override;
    // Disconnects and closes the pipe.
    void VyExitInstance() override;
};

// A pipe server: keeps one pipe instance waiting for a client, hands each connected instance
// to a new accepted-connection thread (at most nine, on the ids above its own) and routes
// records to send to them.
class CVyWThrdPIPEServer : public CVyWThrdPIPE {
public:
    explicit CVyWThrdPIPEServer(const std::string& pipeName);
    // Stops and waits for connection threads still running.
    ~CVyWThrdPIPEServer() override;

    // Makes the first instance of the pipe name and confirms the open request SUCCEEDED. When
    // the name is taken already (or the instance cannot be made): FAILED to the requester, last
    // result K_VYRES_DUPLICATE (name taken) or K_VYRES_FAIL, and the thread ends.
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    // A PIPEDATA of direction 1 goes to the first connection of its module name, or, with an
    // empty module name, a copy goes to every connection; anything else is released.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // Asks every running connection to stop; the server quits once none is left.
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    BOOL RunDoSomething() override;

    // Number of connection threads (on the server's own thread; tests read it when still).
    std::size_t GetConnectionCount() const;

private:
    struct Connection {
        std::unique_ptr<CVyWThrdPIPEServerClient> thread;
        std::uint16_t id = 0;
    };

    // Makes the waiting instance (firstInstance: as the first of its name); false with the
    // system's error when it cannot be made.
    bool MakeInstance(bool firstInstance);
    void WaitForClient();
    void Accept();
    void DeleteEndedConnections();
    // TRUE while a connection thread runs (and so holds an instance of the pipe).
    bool HasRunningConnection() const;
    // A free id of the nine above the server's own; 0 when all are taken.
    std::uint16_t FreeConnectionId() const;
    void CloseInstance();
    void StopConnections(DWORD waitMs);

    CVyEvent m_connectEvent;
    OVERLAPPED m_connectOverlapped = {};
    bool m_connecting = false;
    bool m_instanceFailed = false;  // the last try to make an instance failed (traced once)
    mutable std::mutex m_connectionsLock;
    std::vector<Connection> m_connections;
};
