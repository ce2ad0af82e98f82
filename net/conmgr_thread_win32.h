// CVyConMgrThrd: the connection manager, the thread through which all socket work of the
// process goes (message id 2062, name "CONMGR").
//
// Phone workers and the TSP manager send it socket-data records (data type 42, command 1,
// subcommand 5). It dispatches them by operation to its socket-thread handler
// (net/socket_handler_win32.h): sends go to the connection of the record's end points (made
// when missing), connects, listens, closes and UDP ports make or end socket threads. What a
// socket thread receives comes back here as an INFO record and is forwarded to the record's
// owner id, with the owner cookie in the destination reference. Records that wait for a
// connection are kept in the handler's waiting queue and handed over on the idle pass. A
// local-address request (command 2, an identity) starts a worker thread.
//
// Every requester hears once: a record that can never be sent is confirmed FAILED (when its
// 600 s in the waiting queue are over, when the queue refuses it, when the wind-down starts
// or the thread ends), never deleted silently.
//
// A connect request is answered by its client thread, which reports the connection's data
// through this thread. So that the requester sees "SUCCEEDED", the data and then "ENDED" in
// the order they happened, the client answers to this thread, which relays the answers in
// the order it received them together with the data.
//
// Wind-down on a kill request: listeners stop accepting, waiting records are confirmed
// FAILED, connections are shut down, then the listeners; when the last socket thread has
// ended, the message loop ends. A socket thread that has not ended when the kill deadline
// (10000 ms on the clock) has passed is made to quit directly and the loop ends all the same.
//
// Lifetime: no object that a running thread uses is freed. The destructor stops a thread
// that still runs and waits for its end; the last clean-up of the socket threads leaves one
// that does not end allocated and cut off from the handler (see the handler). Owners stop
// and delete a manager with VyDeleteConMgr, which leaves a manager whose thread does not end
// allocated rather than wait without end.
//
// Windows-only header.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <map>

#include "net/socket_handler_win32.h"
#include "net/socket_owner.h"
#include "net/winsock_session_win32.h"
#include "foundation/timer.h"
#include "threads/thread_ids.h"
#include "threads/win_thread.h"
#include "threads/win_thread_pool.h"

class CVyLockTable;
class CVyMessage;
class CVyMsgDistributor;

constexpr const char* K_VYCONMGR_NAME = "CONMGR";
// The mode the provider runs the connection manager in.
constexpr std::int32_t K_VYCONMGR_MODE_PROVIDER = 4;
// Local ports outgoing connections bind to.
constexpr const char* K_VYCONMGR_CLIENT_PORTS = "28000-28028";

// How long the wind-down waits for the socket threads, as a thread pool's kill time-out.
constexpr std::uint32_t K_VYCONMGR_KILL_TIMEOUT_MS = CVyWinThreadPool::K_DEFAULT_KILL_TIMEOUT_MS;
// How long owners wait for a stop: past the kill deadline of a pool of its kind
// (kill time-out x 1.1) and the direct quit that follows it.
constexpr DWORD K_VYCONMGR_STOP_WAIT_MS =
    K_VYCONMGR_KILL_TIMEOUT_MS * 11 / 10 + CVyWinThreadPool::K_LAST_QUIT_WAIT_MS;
static_assert(K_VYCONMGR_STOP_WAIT_MS > K_VYCONMGR_KILL_TIMEOUT_MS, "owners wait past the kill deadline");

// Commands of the connection manager's messages.
constexpr std::int32_t K_VYCONMGR_CMD_SOCKETDATA = 1;
constexpr std::int32_t K_VYCONMGR_CMD_CONFIG = 2;  // configuration (CONFIRMATION), local address (REQUEST)
constexpr std::int32_t K_VYCONMGR_CMD_REQUEST_CONFIG = 8;
constexpr std::int32_t K_VYCONMGR_SUBCOMMAND = 5;

// Results of the connection manager that the shared table does not name.
constexpr VyResult K_VYRES_CONMGR_BADCOMMAND = 0x80000005;  // command not handled for this kind
constexpr VyResult K_VYRES_CONMGR_NOTHANDLED = 0x80000018;  // command known, not handled for this kind

class CVyConMgrThrd : public CVyWinThread {
public:
    // The handler is bound to the distributor, this id and this thread's sequence counter,
    // takes its locks from the table, and runs in the mode.
    CVyConMgrThrd(std::int32_t mode, CVyMsgDistributor* distributor, CVyLockTable* lockTable, std::uint16_t messageId,
                  const char* name, BOOL autoDelete);
    // A thread that still runs is stopped and waited for (see Lifetime above) before any
    // member goes.
    ~CVyConMgrThrd() override;

    CVyWThrdSocketHandler& GetHandler() { return m_handler; }
    std::int32_t GetMode() const { return m_mode; }

    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    BOOL RunDoSomething() override;

    // Stops the thread if it runs (the kill message; after the wait, a direct quit) and waits
    // for its end: TRUE once it has ended or when it never ran; FALSE (traced) when it runs on.
    BOOL StopAndWait(DWORD milliseconds);

    // Asks the configuration source (id 2048) for the record the mode needs.
    VyResult RequestConfiguration();

protected:
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    VyResult HandleSocketData(CVyMessage* message);
    VyResult HandleConfiguration(CVyMessage* message);
    VyResult HandleIPListRequest(CVyMessage* message);

    VyResult SendRecord(CVyMessage* message, CVySocketData* record);
    VyResult ForwardReceived(CVyMessage* message, CVySocketData* record);
    VyResult ConnectRecord(CVyMessage* message, CVySocketData* record);
    VyResult ListenRecord(CVyMessage* message);
    VyResult CloseRecord(CVyMessage* message, CVySocketData* record);
    VyResult OpenUdpRecord(CVyMessage* message);

    // The connect request is answered through this thread: it is marked, its sender is
    // kept, and this thread becomes its sender.
    void RouteAnswersHere(CVyMessage* request);
    // Undoes RouteAnswersHere for a request that is answered here after all.
    void UnrouteAnswers(CVyMessage* request);
    // A client thread's answer to a routed request goes on to the requester: TRUE when it was
    // one (and is gone).
    bool RelayAnswer(CVyMessage* message);

    // Steps of a send record. The record leaves its message and carries it as its request.
    static CVySocketDataPtr TakeCarryingRequest(CVyMessage* message);
    // Before the configuration: the record waits, or fails once the thread is quitting.
    VyResult HoldUntilReady(CVySocketDataPtr record);
    // A datagram for a port without a thread: a UDP thread takes the message and sends its
    // record first (client modes only; else the record fails).
    VyResult SendFirstDatagram(CVyMessage* message);
    // No connection for the record: a new client takes it when the record asks for one (client
    // modes), else it waits.
    void ConnectOrWait(CVySocketDataPtr record);
    // Hands a record to its thread's send queue and wakes the thread: TRUE when taken (the
    // owner is emptied).
    bool HandToThread(CVyWThrdSocket* thread, CVySocketDataPtr& record);
    // Queues a record to wait for a connection; one the queue refuses is failed.
    void Wait(CVySocketDataPtr record);
    // Puts a record that could not be handed over back into the waiting queue, keeping the
    // time it has already waited.
    void Requeue(CVySocketDataPtr record);
    // Confirms a request with the code (a REQUEST) or releases it (anything else).
    void Answer(CVyMessage* message, bool succeeded);
    // The idle pass over the waiting queue.
    void ServeWaitingRecords();
    bool ClientModes() const { return m_mode == 3 || m_mode == 4; }
    bool IsReady() { return IsSignalled(0) != FALSE; }
    // The kill deadline has passed with socket threads still running.
    bool HasKillDeadlinePassed();

    struct CRoutedRequest {
        std::uint16_t requester = 0;
        std::uint32_t extraValue = 0;
    };
    std::map<std::uint32_t, CRoutedRequest> m_routed;
    std::uint32_t m_lastRouteMark = 0;
    UINT_PTR m_timer = 0;
    CVyTimer m_killDeadline;
    std::int32_t m_mode;
    CVyWThrdSocketHandler m_handler;
    CVyWinsockSession m_winsock;
};

// Starts a connection manager in the provider's mode (id 2062, "CONMGR", not auto-delete,
// client ports 28000-28028) into slot: 0 once its start-up has run (it is registered and can
// be posted to) and it is signalled. A manager already in the
// slot answers K_VYRES_FAIL while its thread runs; one whose thread has ended is deleted and
// replaced, so that the provider can start again after a shutdown. K_VYRES_NOMEMORY, or
// K_VYRES_FAIL when the thread does not start (the slot is then empty).
VyResult VyStartConMgr(CVyConMgrThrd*& slot, CVyMsgDistributor* distributor, CVyLockTable* lockTable);
// Stops the manager, waiting up to K_VYCONMGR_STOP_WAIT_MS: 0 once its thread has ended,
// else K_VYRES_FAIL (also for null). The object stays for its owner to delete.
VyResult VyStopConMgr(CVyConMgrThrd* conmgr);
// Stops the manager in the slot as VyStopConMgr does and deletes it once its thread has
// ended: 0 (also for an empty slot). A manager whose thread runs on is left allocated
// (traced) rather than deleted under it: K_VYRES_STOPTIMEOUT. The slot is empty afterwards.
VyResult VyDeleteConMgr(CVyConMgrThrd*& slot);
