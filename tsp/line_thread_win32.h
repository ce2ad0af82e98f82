// CVyTSPLineSNOM: one line TAPI has opened, as a thread of its own.
//
// The line holds TAPI's side of the line (htLine and the LINEEVENT procedure), owns its call
// threads through a call manager whose own thread never starts (call ids: the line's id + 1
// to + 8), keeps the table of its calls (tsp/line_call_table.h), raises every line and call
// event to TAPI, and carries out the TSPI requests the TSP manager hands to a line:
//   lineMakeCall (9), lineSetupTransfer (28) and lineCompleteTransfer in conference mode (24)
//     start a call of kind 1, 12 or 14 that dials at once, answers the request with its
//     dwRequestID and completes it once; the line writes the call's handle for TAPI before
//     it starts the call. A destination that is empty, already has a call, or is the line's
//     own address part: LINEERR_CALLUNAVAIL (0x80000005) at once;
//   lineDial (29): the same destination checks (LINEERR_INVALADDRESS 0x80000010), then the
//     request goes to its call;
//   lineForward (22): sent to the server thread as a phone-number list (type 71); answered
//     with dwRequestID once it went and completed once: 0 when the server confirms with
//     SUCCEEDED, LINEERR_OPERATIONFAILED on any other code or after 28 s; a second one while
//     one runs gets LINEERR_RESOURCEUNAVAIL (0x8000004B), one that cannot be sent
//     LINEERR_OPERATIONFAILED, a malformed list LINEERR_INVALPARAM, all without completion;
//   lineGetAddressStatus (26) fills LINEADDRESSSTATUS (tsp/address_status_writer.h);
//   lineSetStatusMessages (8) answers 0; any other request goes to the call it names.
// An incoming call record from the server (VYTAPICALL with function 14) whose server handle
// names no call of the line starts a call of kind 4, which announces itself with LINE_NEWCALL.
// A phone-number list from the server becomes the line's forwarding, with LINE_ADDRESSSTATE
// (LINEADDRESSSTATE_FORWARD).
//
// Events: the calls post their LINE_CALLSTATE and LINE_NEWCALL as requests; the line calls
// LINEEVENT with htLine and confirms SUCCEEDED, or FAILED when the event did not pass. TAPI
// writes its htCall of a new call into the event record, which goes back to the call.
//
// Stopping (kill message: lineClose, LINE_REMOVE, shutdown): every call is asked to stop and
// ends its open requests with LINEERR_OPERATIONFAILED, a running forward is completed with
// LINEERR_OPERATIONFAILED; the line (run state 5 meanwhile) ends once its calls have gone and
// nothing is awaited, so no event of the line or its calls leaves after its end.
//
// Handles: TAPI's hdLine is the line's handle value (named "%X"), a call's hdCall its
// counter value; both are only compared, never dereferenced. Searches from other threads
// (the TSP manager) hold the call manager's lock through LockCalls().
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "foundation/phone_number.h"
#include "threads/message_list.h"
#include "threads/win_thread.h"
#include "tsp/call_line_win32.h"
#include "tsp/forward_list.h"
#include "tsp/line_call_table.h"
#include "tsp/tsp_func_data.h"

class CVyTAPICall;
class CVyTSPCallManagerSNOM;
class CVyTSPCallSNOM;

// Run state of a line that waits for its calls to end.
constexpr std::uint32_t K_VYRUNSTATE_STOPPING = 5;

class CVyTSPLineSNOM : public CVyWinThread, public IVyTSPCallLine {
public:
    static constexpr DWORD K_TICK_MS = 30;
    static constexpr std::uint32_t K_MAX_CALLS = 8;
    static constexpr DWORD K_CALL_START_WAIT_MS = 2000;
    static constexpr std::uint32_t K_REPLY_WAIT_MS = 30000;    // timer 1: the TSP manager's confirmation
    static constexpr std::uint32_t K_FORWARD_WAIT_MS = 28000;  // timer 2: the server's confirmation
    static constexpr std::uint32_t K_DEFAULT_SERVER_PORT = 59895;

    CVyTSPLineSNOM();
    // Waits for the calls to end, then the call table is emptied and the lock given back.
    ~CVyTSPLineSNOM() override;

    // ---- set before the thread starts (the TSP manager's lineOpen)
    // The line's handle (hdLine value); the thread is named after it ("%X").
    void SetHandle(std::uint32_t handle);
    void SetHtLine(HTAPILINE htLine) { m_htLine = htLine; }
    void SetEventProc(LINEEVENT eventProc) { m_eventProc = eventProc; }
    void SetDeviceId(DWORD deviceId) { m_deviceId = deviceId; }
    void SetServerId(std::uint16_t id) { m_serverId = id; }
    void SetServerPort(std::uint32_t port) { m_serverPort = port; }
    void SetLineName(const std::string& name) { m_lineName = name; }
    void SetAddressPart(const std::string& part) { m_addressPart = part; }
    void SetPhoneKey(const std::string& key) { m_phoneKey = key; }
    // Keeps the process lock table and creates the lock of the call table in it: 0 or the
    // table's failure (K_VYRES_POINTER for null).
    VyResult AttachLock(CVyLockTable* table);
    // Gives the lock back to its table.
    void ReleaseLock();

    // ---- read from any thread
    std::uint32_t GetHandle() const { return m_handle; }
    HDRVLINE GetHdLine() const;
    const std::string& GetPhoneKey() const { return m_phoneKey; }
    // The MSP line handle TAPI gave with lineCreateMSPInstance.
    void SetMspLine(HTAPIMSPLINE htMspLine) { m_htMspLine = htMspLine; }
    HTAPIMSPLINE GetMspLine() const { return m_htMspLine; }
    std::uint32_t GetServerPort() const { return m_serverPort; }
    // The line's calls; null before the thread started. Callers on other threads hold
    // LockCalls() while they use a call they found.
    CVyTSPCallManagerSNOM* GetCallManager() const { return m_calls.get(); }
    std::unique_lock<std::recursive_mutex> LockCalls();
    // The message id of the line's call named name (the "%X" of its handle): 0 and the id;
    // K_VYRES_FAIL when the line has no such call; K_VYRES_POINTER without a call manager.
    VyResult GetCallMessageId(const std::string& name, std::uint16_t& id);
    // The call named name, or with the server's call id: 0 and the call, K_VYRES_FAIL
    // (null), K_VYRES_POINTER without a call manager.
    VyResult GetCallByName(const std::string& name, CVyTSPCallSNOM*& call);
    VyResult GetCallById(std::uint32_t callId, CVyTSPCallSNOM*& call);

    // ---- the call table (any thread; the line's lock guards it)
    // A new call's entry: 0; K_VYRES_FAIL when it has one.
    VyResult AddCallInfo(HDRVCALL hdCall, std::uint32_t kind);
    void RemoveCallInfo(HDRVCALL hdCall);
    void RemoveAllCallInfo();
    std::size_t GetCallInfoCount();
    // TRUE when another call of kind 14 lists the call among its members.
    bool IsConferenceMember(HDRVCALL hdCall);

    // ---- IVyTSPCallLine
    VyResult RegisterCall(HDRVCALL hdCall, std::uint32_t kind) override;
    void LeaveCall(HDRVCALL hdCall) override;
    VyResult SetCallInfo(HDRVCALL hdCall, std::uint32_t kind, std::uint32_t callState, std::uint32_t features,
                         std::uint32_t features2) override;
    // Always computes (0): see CVyLineCallTable::ComputeFeatures.
    VyResult ComputeCallFeatures(std::uint32_t& features, std::uint32_t& features2, std::uint32_t& callState,
                                 std::uint32_t kind, HDRVCALL hdCall) override;
    DWORD GetDeviceId() const override { return m_deviceId; }
    std::string GetLineName() const override { return m_lineName; }
    std::string GetAddressPart() const override { return m_addressPart; }
    std::uint16_t GetServerId() const override { return m_serverId; }
    std::uint16_t GetLineMessageId() const override { return GetMessageId(); }
    HTAPILINE GetHtLine() const override { return m_htLine; }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    BOOL RunDoSomething() override;

private:
    // A guard of the call table: the line's keyed lock, or its own mutex without a table.
    class CTableGuard;
    friend class CTableGuard;

    // ---- events
    VyResult RaiseEvent(CVyMessage* message);
    void RaiseAddressState(DWORD state1, DWORD state2);

    // ---- calls
    void StartIncomingCall(const CVyTAPICall& record);
    // Starts a call the line made: 0 once it runs; else the call is gone.
    VyResult StartCall(std::unique_ptr<CVyTSPCallSNOM> call, std::uint32_t kind,
                       const std::vector<std::uint32_t>& members);
    // The number text of a TAPI destination and whether the line may call it.
    bool CheckDestination(LPCWSTR destination, std::string& keyText);
    std::unique_ptr<CVyTSPCallSNOM> NewCall(std::uint32_t kind, HTAPICALL htCall, CVyTSPFuncData* start,
                                            const std::string& keyText);
    // Writes the new call's handle for TAPI while the entry point waits: TRUE when written.
    static bool WriteCallHandle(CVyTSPFuncData& record, LPHDRVCALL target, std::uint32_t handle);

    // ---- TSPI requests; each answers the record, or hands it on, and releases the message
    VyResult OnRequest(CVyMessage* message);
    void MakeCall(CVyTSPFuncData& record);
    void SetupTransfer(CVyTSPFuncData& record);
    void Conference(CVyTSPFuncData& record);
    VyResult Dial(CVyMessage* message, CVyTSPFuncData& record);
    void AddressStatus(CVyTSPFuncData& record);
    void Forward(CVyTSPFuncData& record);

    // ---- the forward procedure (line_forward_win32.cpp)
    void StepForward();
    VyResult PostForwardRequest();
    void OnForwardConfirmed(const CVyCTIPhoneNumberHandler& numbers, std::int32_t code);
    void OnCompletionConfirmed(DRV_REQUESTID requestId);
    // The forward is over with result: its completion goes to the TSP manager.
    void EndForward(LONG result);
    void TakeForwardNumbers(const CVyCTIPhoneNumberHandler& numbers);
    std::vector<CVyForwardEntry> ForwardEntries();

    // ---- stopping
    bool StepStopping();
    void Quit();

    std::uint32_t m_handle = 0;
    HTAPILINE m_htLine = nullptr;
    LINEEVENT m_eventProc = nullptr;
    DWORD m_deviceId = 0;
    std::uint16_t m_serverId = 2062;
    std::uint32_t m_serverPort = K_DEFAULT_SERVER_PORT;
    std::string m_lineName;
    std::string m_addressPart;
    std::string m_phoneKey;
    HTAPIMSPLINE m_htMspLine{};
    std::unique_ptr<CVyTSPCallManagerSNOM> m_calls;
    UINT_PTR m_tickTimer = 0;

    CVyLockTable* m_lockTable = nullptr;
    CVyKeyedLock m_tableLock;
    std::recursive_mutex m_tableMutex;
    CVyLineCallTable m_table;

    // The forward procedure: one request at a time.
    enum teForwardStep : std::uint32_t {
        K_FORWARD_NONE = 0,
        K_FORWARD_SEND = 1,         // the request is to go to the server
        K_FORWARD_AWAIT_SERVER = 2, // its confirmation awaited (timer 2)
        K_FORWARD_COMPLETING = 3,   // the completion's confirmation awaited (timer 1)
    };
    teForwardStep m_forwardStep = K_FORWARD_NONE;
    CVyTSPFuncDataRef m_forwardRequest;
    DWORD m_forwardRequestId = 0;
    std::vector<CVyForwardEntry> m_forwardAsked;
    DWORD m_forwardRings = 0;
    CVyCTIPhoneNumberHandler m_forwardNumbers;

    bool m_stopping = false;
    bool m_quitting = false;
};
