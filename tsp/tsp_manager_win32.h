// CVyTSPManagerSNOM: the TSP manager, the thread ("TSP_MANAGER", id 2136) that carries out
// every TSPI request of the provider.
//
// The entry points post their request records (TSP_FUNCDATA) here. The manager answers the
// provider-level requests itself (providerInit, providerEnumDevices, lineGetDevCaps, lineOpen,
// lineClose, lineGetNumAddressIDs, providerShutdown, lineGetID, providerCreateLineDevice,
// providerGenericDialogData, the checks of lineCompleteTransfer) and hands line requests to
// the line thread of hdLine, call requests to the call thread of hdCall (lineSwapHold: of
// hdHeldCall, the call that takes it). It keeps the lines the provider server thread (its peer,
// 2165) reports, gives them their device ids, raises LINE_CREATE and LINE_REMOVE, routes the
// server's call records (VYTAPICALL) and phone-number lists to their lines and calls, and
// passes the lines' and calls' completions to TAPI.
//
// Handles: hdLine is a value of the never-repeating handle counter (tsp/call_handles.h); the
// line thread is named "%X" of it. Lines and calls are found among the live threads by that
// name under their pools' locks, never dereferenced.
//
// Every asynchronous completion passes the callback gate. Requests the manager hands on stay
// in its list of outstanding requests; one that nobody answers within 60 s is failed with
// LINEERR_OPERATIONFAILED.
//
// Stopping (the kill message, or providerShutdown): the lines are asked to stop and the
// manager waits in run state 5 until the last has ended, passing their last completions on;
// then every request still owed a completion gets LINEERR_OPERATIONFAILED, outstanding
// records are failed, and the thread quits. No completion leaves the manager after that. The
// kill also sends the server thread the stop notice (tsp/stop_notice.h).
//
// Messages (command 1 unless said):
//   REQUEST TAPI_CALL, CONFIRMATION (command 2) TAPI_CALL, INFO TAPI_CALL   routed (call records)
//   REQUEST TSP_ASYNC_COMPLETION                  passed to TAPI, confirmed SUCCEEDED or FAILED
//   CONFIRMATION (command 2) / INFO TAPI_LINEDATA_MANAGER                    line set update
//   INFO TSP_FUNCDATA                             TSPI request
//   INFO CONMGR_SOCKETDATA                        PIPEDATA documents from a socket (loopback only)
//   INFO CTI_PHONENUMBER_HANDLER                  to every line of that phone key
//   INFO CSTRING, INFO TSPMGR_CALL                adopt a call manager (at most 3)
//   INFO INFODATA                                 dropped
// Anything else is released with K_VYRES_NOTHANDLED.
//
// Everything but the accessors marked for other threads runs on the manager's own thread.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "foundation/timer.h"
#include "threads/thread_ids.h"
#include "threads/win_thread_pool.h"
#include "tsp/call_handles.h"
#include "tsp/line_caps_writer.h"
#include "tsp/line_manager_win32.h"
#include "tsp/tsp_func_data.h"
#include "tsp/tsp_line_set.h"

class CVyMessage;
class CVyTAPICall;
class CVyTAPILineDataManager;
class CVyTSPCallbackGate;
class CVyTSPCallSNOM;
class CVyTSPLineSNOM;

// Data type 44: a call manager carried by a message to the TSP manager for adoption.
constexpr int K_VYDT_TSPMGR_CALL = 44;

class CVyTSPManagerSNOM : public CVyWinThreadPool {
public:
    static constexpr std::uint32_t K_IDLE_TICK_MS = 30;
    static constexpr std::uint32_t K_ENUMERATION_WAIT_MS = 6000;  // timer 2
    static constexpr std::uint32_t K_REQUEST_EXPIRY_S = 60;
    static constexpr DWORD K_LINE_START_WAIT_MS = 3000;
    static constexpr DWORD K_START_WAIT_MS = 1000;

    using LineFactory = std::function<std::unique_ptr<CVyTSPLineSNOM>()>;

    // Id 2136, "TSP_MANAGER", adopted call managers from 4096 in steps of 4096 (at most 3),
    // kill time-out 10000 ms, no auto-delete; peer 2165; the provider's line capabilities;
    // the server port key under HKEY_LOCAL_MACHINE from the product identity. gate null:
    // the process's callback gate.
    explicit CVyTSPManagerSNOM(CVyMsgDistributor* distributor, CVyTSPCallbackGate* gate = nullptr);
    // Stops the thread (StopAndWaitForEnd), then the lines go with the line manager.
    ~CVyTSPManagerSNOM() override;

    // ---- set before the start
    // The process lock table for the outstanding requests and the lines' call tables.
    void SetLockTable(CVyLockTable* table) { m_lockTable = table; }
    void SetPeerThreadId(std::uint16_t id) { m_peerId = id; }
    void SetLineCaps(const CVyLineCapsValues& caps) { m_caps = caps; }
    // Where "ServerPort" is read at the start.
    void SetServerPortKey(HKEY root, const std::string& path);
    // Makes the line objects of lineOpen (default: a CVyTSPLineSNOM).
    void SetLineFactory(LineFactory factory) { m_lineFactory = std::move(factory); }

    // Starts the thread and waits up to waitMs for it to run: TRUE when it runs.
    BOOL Start(DWORD waitMs = K_START_WAIT_MS);

    // ---- any thread
    std::uint32_t GetServerPort() const { return m_serverPort.load(); }
    std::uint16_t GetPeerThreadId() const { return m_peerId; }
    // The device id of the open line with the handle: 0; K_VYRES_NOTINLIST when no live
    // line has it (a stale or foreign handle).
    VyResult GetLineDeviceId(HDRVLINE hdLine, DWORD& deviceId);
    std::size_t GetOpenLineCount() { return m_lines.GetWorkerCount(); }
    // Runs visit on the open line with the handle under the line manager's lock: FALSE (and
    // visit not run) when no live line has it. For the entry points that answer by themselves.
    bool VisitOpenLine(HDRVLINE hdLine, const std::function<void(CVyTSPLineSNOM&)>& visit) {
        return WithLine(VyLineHandleOf(hdLine), visit);
    }
    // TRUE once providerInit has numbered the lines.
    bool AreDevicesAssigned() const { return m_devicesAssigned.load(); }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    BOOL RunDoSomething() override;

private:
    // ---- idle work and the end (tsp_manager_win32.cpp)
    void KeepOutstanding(CVyTSPFuncData& record);
    void CheckOutstanding();
    void StepEnumeration();
    void AnswerEnumeration(CVyTSPFuncData& record);
    // Stop steps shared by the kill and providerShutdown.
    void BeginStop();
    // The last lines have gone: every owed completion is sent, the thread quits.
    void FinishStop();
    void SendStopNotice();
    VyResult OnCompletion(CVyMessage* message);
    VyResult AdoptCallManager(CVyMessage* message);
    VyResult AdoptNamedCallManager(CVyMessage* message);
    VyResult Adopt(std::unique_ptr<CVyWinThread> callManager, const std::string& nameText);

    // ---- TSPI requests (tsp_dispatch_win32.cpp); each settles its record or hands it on
    VyResult OnRequest(CVyMessage* message);
    void ProviderInit(CVyTSPFuncData& record);
    void ProviderEnumDevices(CVyTSPFuncData& record);
    void LineGetDevCaps(CVyTSPFuncData& record);
    void LineOpen(CVyTSPFuncData& record);
    void LineClose(CVyTSPFuncData& record);
    void LineGetNumAddressIDs(CVyTSPFuncData& record);
    void LineGetID(CVyTSPFuncData& record);
    void ProviderCreateLineDevice(CVyTSPFuncData& record);
    void ProviderGenericDialogData(CVyTSPFuncData& record);
    VyResult LineCompleteTransfer(CVyMessage* message, CVyTSPFuncData& record);
    // Hands the message to the line of hdLine, the call of the handle or the line that holds
    // it: 0 once posted; otherwise the record is failed and the message released.
    VyResult ForwardToLine(CVyMessage* message, CVyTSPFuncData& record, std::uint32_t lineHandle);
    VyResult ForwardToCall(CVyMessage* message, CVyTSPFuncData& record, std::uint32_t callHandle);
    VyResult ForwardToLineOfCall(CVyMessage* message, CVyTSPFuncData& record, std::uint32_t callHandle);
    VyResult Forward(CVyMessage* message, CVyTSPFuncData& record, std::uint16_t targetId);
    std::unique_ptr<CVyTSPLineSNOM> MakeLine();
    // The answer of a request the manager settles: the result, then the event.
    static void Settle(CVyTSPFuncData& record, LONG result);

    // ---- look-ups under the pools' locks (tsp_dispatch_win32.cpp)
    // Runs visit on the live line with the handle / the line with the device id, under the
    // line manager's lock: TRUE when there is one.
    bool WithLine(std::uint32_t lineHandle, const std::function<void(CVyTSPLineSNOM&)>& visit);
    bool WithLineOfDevice(std::uint32_t deviceId, const std::function<void(CVyTSPLineSNOM&)>& visit);
    // Runs visit on every line, under the line manager's lock.
    void ForEachLine(const std::function<void(CVyTSPLineSNOM&)>& visit);
    // Runs visit on the live call with the handle and its line, under both locks.
    bool WithCall(std::uint32_t callHandle, const std::function<void(CVyTSPLineSNOM&, CVyTSPCallSNOM&)>& visit);

    // ---- the line set and routing (tsp_routing_win32.cpp)
    VyResult OnLineSet(CVyMessage* message);
    void UpdateLineSet(const CVyTAPILineDataManager& incoming);
    void RemoveLine(const std::string& identifier);
    void AddLine(const CVyTAPILineData& line);
    // LINE_CREATE / LINE_REMOVE through lpfnLineCreateProc: TRUE when it passed.
    bool SendLineCreate(std::uint32_t temporaryId);
    bool SendLineRemove(std::uint32_t deviceId);
    VyResult OnCallRecord(CVyMessage* message);
    // Routes the call record to the call of its hcall, else the call with its foreignhandle
    // (copies with kind and code), else the line of its line name (message itself; a copy
    // when message is null): TRUE when it reached one. message is null once handed on.
    bool RouteCallRecord(const CVyTAPICall& record, std::int32_t kind, std::int32_t code, CVyMessage*& message);
    VyResult PostCallCopy(const CVyTAPICall& record, std::int32_t kind, std::int32_t code, std::uint16_t targetId);
    VyResult OnSocketData(CVyMessage* message);
    VyResult OnPhoneNumbers(CVyMessage* message);

    // The table of the manager's own locks when it is given none.
    CVyLockTable m_ownLocks;
    CVyTSPLineManagerSNOM m_lines;
    CVyLineCapsValues m_caps;
    CVyTSPLineSet m_set;
    // Requests handed on or waiting here (lineClose), with the time the manager took them.
    struct COutstanding {
        CVyTSPFuncDataRef record;
        std::uint64_t sinceMs = 0;
    };
    std::vector<COutstanding> m_outstanding;
    CVyTSPFuncDataRef m_pendingEnumeration;
    CVyTimer m_enumerationTimer{2};
    CVyTSPCallbackGate* m_gate;
    CVyLockTable* m_lockTable = nullptr;
    LineFactory m_lineFactory;

    std::atomic<std::uint32_t> m_serverPort{59895};
    HKEY m_serverPortRoot = HKEY_LOCAL_MACHINE;
    std::string m_serverPortPath;
    std::uint16_t m_peerId = K_VYTHREAD_TSP_SERVER_ID;

    // Set by the manager's thread only; read without waiting.
    std::atomic<bool> m_lineListArrived{false};
    std::atomic<bool> m_devicesAssigned{false};
    bool m_stopping = false;
    bool m_completionsClosed = false;

    // The provider values as TAPI gives them.
    DWORD m_permanentProviderId = 0;
    HPROVIDER m_hProvider = nullptr;
    LINEEVENT m_lineCreateProc = nullptr;
    PHONEEVENT m_phoneCreateProc = nullptr;
    DWORD m_tspiVersion = 0;
    DWORD m_lineDeviceIdBase = 0;
    DWORD m_phoneDeviceIdBase = 0;
    ASYNC_COMPLETION m_completionProc = nullptr;
};
