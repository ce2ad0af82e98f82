// CVyWThrdSocketHandler: the owner of every socket worker thread of the process.
//
// It lives inside the connection manager (net/conmgr_thread_win32.h) and runs on that
// thread. It creates listening, outgoing-client and UDP threads on request, files each
// running thread under the key of its end points in the map of its transport, finds the
// thread for a record's end points, re-files outgoing connections once they know their own
// local end, deletes threads that have ended, and winds them all down on a stop. It also
// keeps the connection manager's queue of records waiting for a connection and the
// configuration records that decide the default listening port.
//
// Connection key: 24 upper-case hex digits, the local end then the remote end, each as
// "%08X%04X" of its IPv4 address and port (local 0.0.0.0:0 with remote 192.168.1.20:80 is
// "000000000000C0A801140050"). UDP threads (kind 4) go into the map of transport 1, all other
// kinds into the map of transport 2.
//
// Threads: everything runs on the connection manager's thread except the IVySocketThreadHost
// calls, which socket threads make from their own threads: PostToOwner takes its sequence
// number atomically, and AdoptAcceptedThread only puts the thread into a locked inbox that
// the connection manager's idle pass files. A thread that cannot be filed (its key is taken)
// is kept on a side list, so that it is still stopped and reaped like a filed one.
//
// Windows-only header.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/computer_ident.h"
#include "foundation/port_set.h"
#include "result/result_codes.h"
#include "net/socket_data.h"
#include "net/socket_thread_host.h"

class CVyData;
class CVyLockTable;
class CVyMessage;
class CVyMsgDistributor;
class CVyWinThread;
class CVyWThrdSocket;
class CVyWThrdSocketClient;

// Transport types of the connection maps.
constexpr std::int32_t K_VYTRANSPORT_UDP = 1;
constexpr std::int32_t K_VYTRANSPORT_TCP = 2;

// Listening port of a client-general configuration.
constexpr std::uint32_t K_VYDEFAULT_CLIENT_LISTEN_PORT = 24024;
// Data types of the configuration records.
constexpr std::int32_t K_VYDT_CONFIG_GENERAL = 2;
constexpr std::int32_t K_VYDT_CONFIG_CLIENT_GENERAL = 5;
constexpr std::int32_t K_VYDT_CONFIG_PREFERENCES = 7;

// The listening port a general configuration record names; 0 when it names none.
std::uint32_t VyGeneralListenPort(const CVyData& general);

// The connection key of a pair of end points (see above).
std::string VyConnectionKey(const CVyComputerIdent& local, const CVyComputerIdent& remote);

class CVyWThrdSocketHandler : public IVySocketThreadHost {
public:
    // Both maps, an empty waiting queue (at most 256 records), no configuration, not stopping.
    CVyWThrdSocketHandler();
    // DestroyAllThreads, then the configuration records and the waiting queue.
    ~CVyWThrdSocketHandler() override;
    CVyWThrdSocketHandler(const CVyWThrdSocketHandler&) = delete;
    CVyWThrdSocketHandler& operator=(const CVyWThrdSocketHandler&) = delete;

    // The posting context: distributor, the connection manager's id, and the thread whose
    // sequence counter numbers the posts (null: a counter of the handler's own; the calling
    // thread's loop is then ended when the wind-down is done, else the owner ends its own). K_VYRES_FAIL for id 0,
    // else K_VYRES_POINTER for a null distributor, else 0.
    VyResult Bind(CVyMsgDistributor* distributor, std::uint16_t messageId, CVyWinThread* owner);
    // The waiting queue attaches to the table, which is also given to the socket threads.
    // K_VYRES_POINTER for a null table.
    VyResult AttachLock(CVyLockTable* lockTable);

    std::uint16_t GetMessageId() const { return m_messageId; }
    void SetMode(std::int32_t mode) { m_mode = mode; }
    std::int32_t GetMode() const { return m_mode; }
    // The local ports outgoing connections may bind to ("28000-28028").
    CVyMapPort& GetPortSet() { return m_ports; }
    CVySocketDataHandler& GetWaitingQueue() { return m_waiting; }
    bool IsStopping() const { return m_stopping; }
    // Set once the wind-down has deleted the last thread: the owner's loop is to end.
    bool IsWindDownDone() const { return m_windDownDone; }
    void SetStopping(bool stopping) { m_stopping = stopping; }

    // Configuration records by data type (2, 5, 7); the handler owns a stored record and a
    // new one of a type replaces the old. Storing another type: K_VYRES_WRONGTYPE, the
    // record stays with the caller.
    VyResult SetConfiguration(std::int32_t dataType, CVyData*& record);
    CVyData* GetConfiguration(std::int32_t dataType) const;

    // ---- the maps.
    // Files the thread under its key in the map of its transport, and owns it from then on:
    // 0; K_VYRES_DUPLICATE when the key is filed already (the thread is not filed and stays
    // the caller's); K_VYRES_POINTER for null.
    VyResult RegisterThread(CVyWThrdSocket* thread);
    // The thread filed under the end points' key: 0, else K_VYRES_NOTINLIST and null.
    VyResult FindThread(CVyWThrdSocket*& thread, const CVyComputerIdent& local, const CVyComputerIdent& remote,
                        std::int32_t transport) const;
    // The same for a record's end points and transport (datagram flag: UDP).
    VyResult FindThreadFor(CVyWThrdSocket*& thread, const CVySocketData& record) const;
    int HasThread(const CVyComputerIdent& local, const CVyComputerIdent& remote, std::int32_t transport) const;
    // Filed threads over both maps (the side list of unfiled threads not counted).
    std::size_t CountThreads() const;
    // Filed and unfiled threads.
    std::size_t CountAllThreads() const;

    // ---- making threads. Each new thread is not auto-delete, reaches this handler as its
    // host, gets the distributor with id 0 and is started; one that does not start is deleted
    // (K_VYRES_FAIL). A started one is filed, or kept unfiled when its key is taken.

    // An outgoing client for a send record without a TCP connection; the record goes into
    // the new thread's send queue (the caller's pointer is cleared). K_VYRES_POINTER for null,
    // K_VYRES_DUPLICATE when a TCP thread is filed for the record's key.
    VyResult OpenClient(CVySocketDataPtr& record);
    // An outgoing client for a connect request: the thread keeps the request (the caller's
    // pointer is cleared) and confirms it once connected; the thread is handed out.
    VyResult OpenClientForRequest(CVyWThrdSocket*& thread, CVyMessage*& message);
    // A UDP port for the request's record (its local port, not 0); the thread keeps the
    // message to confirm it once bound.
    VyResult OpenUdp(CVyMessage*& message);
    // A listener on the record's remote-end port (1..65535); the thread keeps the request as
    // its open request and confirms it.
    VyResult OpenListener(CVyMessage*& message);
    // The listener the configuration asks for: none for preferences, the general record's
    // port (0: K_VYRES_DUPLICATE), 24024 for a client-general record; K_VYRES_POINTER without
    // any configuration.
    VyResult OpenDefaultListener();

    // ---- the idle pass and the wind-down.
    // Files the accepted threads that listeners handed over since the last pass.
    void FileAdoptedThreads();
    // Re-files the first ready thread whose key has changed (at most one per call).
    void RekeyConnectedThreads();
    // Deletes every thread that has ended (state 6, or its operating-system thread is gone);
    // count: ended threads whose operating-system thread still runs. When stopping and no
    // thread is left, ends the owner's message loop.
    void ReapEndedThreads(std::uint32_t& count);
    // The kill handling: listeners stop accepting, waiting records are confirmed FAILED and
    // deleted, then (once) StopThreads and the stopping flag. The message is released.
    void BeginStop(CVyMessage* message);
    // Asks connection threads to shut down; listeners only once no connection thread is left.
    void StopThreads();
    // The wind-down's deadline has passed: every thread still running is made to quit
    // directly (WM_QUIT into its own queue), and the wind-down counts as done, so that the
    // owner's loop ends; the threads stay filed for the last clean-up.
    void QuitRemainingThreads();
    // Deletes every thread, filed or not, and empties the maps. A thread still running is told
    // to quit and waited for up to 2 s; one that runs on after that is not deleted: it is cut
    // off from this handler (DetachHost), so that it never reaches a destroyed handler.
    void DestroyAllThreads();

    // Confirms the request a record carries with FAILED (if it is a REQUEST); the record goes.
    void FailRecord(CVySocketDataPtr record);

    // ---- IVySocketThreadHost (any thread).
    CVyMsgDistributor* GetDistributor() const override { return m_distributor; }
    CVyLockTable* GetLockTable() const override { return m_lockTable; }
    // The next sequence number (atomic), then the post; the message is released on failure.
    VyResult PostToOwner(std::uint16_t receiverId, std::uint16_t senderId, CVyMessage* message) override;
    VyResult AdoptAcceptedThread(CVyWThrdSocket* thread) override;
    void GetClientPorts(CVyMapPort& ports) override;

    // The next value of the bound sequence counter (atomic).
    std::uint32_t NextSequenceNumber();

private:
    using ThreadMap = std::map<std::string, std::unique_ptr<CVyWThrdSocket>>;

    static std::int32_t TransportOf(const CVyWThrdSocket* thread);
    static std::string KeyOf(const CVyWThrdSocket* thread);
    ThreadMap* MapOf(std::int32_t transport);
    const ThreadMap* MapOf(std::int32_t transport) const;
    // Files the thread (the owner is emptied), or leaves it with the owner when its key is
    // taken: RegisterThread's results.
    VyResult FileThread(std::unique_ptr<CVyWThrdSocket>& thread);
    // Gives the new thread its context and starts it: false when it does not start.
    bool StartThread(CVyWThrdSocket& thread);
    // Gives the new thread the request to answer and starts it; one that does not start is
    // deleted and the request given back to the caller. A started one is filed.
    template <typename Thread>
    VyResult StartKeepingRequest(std::unique_ptr<Thread> thread, CVyMessage*& request);
    // Files a started thread, or keeps it unfiled.
    void FileOrKeep(std::unique_ptr<CVyWThrdSocket> thread);
    // Calls visit for every thread, filed ones map by map (UDP first), then the unfiled.
    template <typename Visit>
    void ForEachThread(Visit visit) const;
    void QuitOwnerLoop();
    // A new client thread for the record's end points, owner and flags; null without memory.
    std::unique_ptr<CVyWThrdSocketClient> NewClient(const CVySocketData& record);
    // A listener on the port, owner and flags from the record (if any), keeping the request
    // (taken from the caller; given back when the thread does not start).
    VyResult StartListener(std::uint32_t port, CVySocketData* record, CVyMessage*& request);
    // Deletes a thread, telling it to quit and waiting for it first when it still runs; one
    // that does not end in that time is left allocated, cut off from this handler (traced).
    void DeleteThread(std::unique_ptr<CVyWThrdSocket> thread);
    void TraceLeftRunning(const CVyWThrdSocket* thread);
    bool HasAdoptionsPending();
    // The listener stops accepting new connections.
    static void SuspendAccepting(CVyWThrdSocket* listener);

    std::map<std::int32_t, ThreadMap> m_maps;
    std::vector<std::unique_ptr<CVyWThrdSocket>> m_unfiled;
    std::mutex m_adoptedLock;
    std::vector<std::unique_ptr<CVyWThrdSocket>> m_adopted;
    CVyMsgDistributor* m_distributor = nullptr;
    std::uint16_t m_messageId = 0;
    CVyWinThread* m_owner = nullptr;
    std::atomic<std::int32_t> m_ownSequence{0};
    std::unique_ptr<CVyData> m_clientGeneral;
    std::unique_ptr<CVyData> m_general;
    std::unique_ptr<CVyData> m_preferences;
    CVySocketDataHandler m_waiting;
    bool m_stopping = false;
    CVyLockTable* m_lockTable = nullptr;
    std::int32_t m_mode = 0;
    CVyMapPort m_ports;
    bool m_windDownDone = false;
};
