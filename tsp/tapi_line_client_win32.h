// CVyTAPILine: the TAPI line client, a TAPI application on one TAPI line, run by the service
// program for each line it watches (the provider only makes it by type, 48, and never starts
// it).
//
// The thread is named after the TAPI line. At its start it finds the device of that name,
// reads its capabilities and opens the line; it mirrors the line's calls in a calls manager,
// carries out call-control commands ("TAPI_MAKE_CALL" texts and TAPI_CALL records by function
// code) and tells its subscribers (SIGNAL subscriptions) of call changes. TAPI's line messages
// reach it as TAPI_LINE_MESSAGE records posted by the owner of the TAPI application.
//
// Everything happens on the thread, in the idle step (every 50 ms while the line is open):
// call states first (a call's change is applied only 200 ms after its previous one), replies
// next, then the operation in progress, one step a pass. TAPI is reached through
// IVyTapiLineApi (tsp/tapi_line_api_win32.h).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <tapi.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "threads/win_thread.h"
#include "tsp/call_flags.h"
#include "tsp/tapi_calls_manager.h"
#include "tsp/tapi_line_api_win32.h"
#include "tsp/tapi_line_message.h"

constexpr int K_VYDT_TAPI_LINE = 48;

// Fills the slot of data type 48 with the line client's record operations (create: a client
// without a context, no auto-delete; copy: CopyFrom). Calling it again changes nothing.
void VyRegisterTapiLineType();

// What the owner of the TAPI application gives each line client.
struct CVyTapiAppContext {
    HLINEAPP app = 0;
    DWORD deviceCount = 0;
    DWORD apiVersion = 0x20002;
    DWORD callbackInstance = 0;
};

// Operations of the client (0 idle).
enum teVyLineOperation : std::uint32_t {
    K_VYLINEOP_IDLE = 0,
    K_VYLINEOP_MAKECALL = 1,
    K_VYLINEOP_OFFERING = 2,
    K_VYLINEOP_CONFERENCE = 3,
    K_VYLINEOP_HOLD = 4,
    K_VYLINEOP_TRANSFER = 5,
    K_VYLINEOP_ANSWER = 7,
    K_VYLINEOP_SWAPHOLD = 8,
    K_VYLINEOP_REMOVEFROMCONF = 9,
    K_VYLINEOP_REDIRECT = 10,
};

class CVyData;

class CVyTAPILine : public CVyWinThread {
public:
    static constexpr DWORD K_TICK_MS = 50;
    static constexpr std::uint32_t K_REPLY_WAIT_MS = 3000;   // timer 2
    static constexpr std::uint32_t K_STOP_WAIT_MS = 10000;   // timer 6
    static constexpr std::uint64_t K_STATE_SPACING_MS = 200;
    // Capability buffers grow at most to this size: TAPI's answers come from outside.
    static constexpr std::uint32_t K_MAX_CAPS_BYTES = 64 * 1024;
    static constexpr std::uint32_t K_LINE_STATUS_STOPPED = 15;

    // name: the TAPI line's name (and the thread's). api null: tapi32.
    CVyTAPILine(CVyMsgDistributor* distributor, std::uint16_t messageId, const std::string& name,
                const CVyTapiAppContext* context, IVyTapiLineApi* api = nullptr);
    ~CVyTAPILine() override;

    // The record form (data type 48): what a copy by type takes over of another client.
    bool CopyFrom(const CVyTAPILine& other);

    // Set before the start: the request to confirm once the line is open (11) or not (10);
    // the client owns it.
    void SetStartRequest(CVyMessage* request) { m_kept = request; }
    void SetMonitorOnly(bool monitorOnly) { m_monitorOnly = monitorOnly; }
    void SetDisplayName(const std::string& name) { m_displayName = name; }

    // ---- for tests and the owner (the thread's own state; read after it has settled)
    std::uint32_t GetDeviceId() const { return m_deviceId; }
    std::uint32_t GetLineHandle() const { return m_line; }
    std::uint32_t GetOperation() const { return m_operation; }
    std::uint32_t GetStep() const { return m_step; }
    std::size_t GetSubscriptionCount() const { return m_subscriptions.size(); }

protected:
    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    VyResult OnVyMsgSignal(CVyMessage* message) override;
    BOOL RunDoSomething() override;

private:
    // ---- start
    bool FindDevice();
    VyResult ReadDevCaps(DWORD deviceId);
    VyResult ReadAddressCaps();
    bool OpenLine();
    void ConfirmStart(bool opened);

    // ---- the idle step
    void ManageCalls();
    void TakeReplies();
    void TakeCommands();
    void TakeCommand(CVyMessage* message);
    void TakeCallCommand(CVyMessage*& message);
    void RunOperation();
    void StepMakeCall();
    void StepHold();
    void StepAnswer();
    void StepSwapHold();
    void StepOffering();
    void StepCompleteTransfer();
    // The common waiting step: ends the operation when every request is answered or timer 2 ran out.
    void StepAwaitReplies();
    void EndOperation();
    bool CheckStop();

    // ---- call control
    VyResult MakeCall(const std::string& number);
    VyResult RedirectOrTransfer(bool redirect, const std::string& destination);
    bool Request(LONG answer, std::uint32_t call, std::uint32_t operation);
    CVyTAPICall* FindConnectedCall(const std::string& exceptNumber = std::string());
    bool IsHeld(const CVyTAPICall& call) const;
    // making: the make call's hold, which writes its trace line.
    void HoldConnectedCalls(bool making = false);
    void ConfirmKept(bool succeeded, std::uint32_t newCall);
    void ForgetCall(std::uint32_t handle);

    // ---- trace lines: "<name>\t[<address>] : " and the text
    std::string Who() const;
    void Trace(const char* method, const std::string& text) { TraceLine(method, text); }
    void TraceCallState(const char* format, const CVyTAPICall& call, const char* origin);

    // ---- notification
    VyResult AddSubscription(CVyMessage* message);
    void RemoveSubscription(CVyMessage* message);
    void NotifyCall(const CVyTAPICall& call);
    void NotifyCallsManager();
    void NotifyLineStatus(std::uint32_t status);
    // Posts a copy of the subscription carrying record (of dataType): FALSE when the post failed.
    bool PostToSubscriber(CVyMessage* subscription, std::int32_t kind, std::int32_t dataType,
                          const std::function<void(CVyData*)>& fill);

    const CVyTapiAppContext* m_context;
    IVyTapiLineApi* m_api;
    std::deque<CVyMessage*> m_inbound;
    CVyMessage* m_kept = nullptr;
    CVyTAPICallsManager m_calls;
    CVyTAPIRequestMap m_requests;
    // When each call last changed state (the test clock); absent: no change yet.
    std::map<std::uint32_t, std::uint64_t> m_lastChange;
    HLINEAPP m_app = 0;
    DWORD m_deviceCount = 0;
    DWORD m_apiVersion = 0;
    std::uint32_t m_deviceId = 0;
    std::uint32_t m_line = 0;
    std::uint32_t m_newCall = 0;
    std::uint32_t m_makeCallRequestId = 0;
    DWORD m_negotiatedVersion = 0;
    std::vector<unsigned char> m_devCaps;
    std::vector<unsigned char> m_addressCaps;
    UINT_PTR m_timer = 0;
    std::uint16_t m_notifyMessageId = 0;
    std::uint32_t m_notifyTargetId = 0;
    CVyTAPICall m_command;
    std::uint32_t m_operation = K_VYLINEOP_IDLE;
    std::uint32_t m_step = 0;
    std::string m_number;
    CVyGDIStyleCallFeature m_addressFeatures;
    std::string m_displayName;
    std::vector<CVyMessage*> m_subscriptions;
    std::set<std::uint32_t> m_ownCalls;
    bool m_monitorOnly = false;
    bool m_stopping = false;
};
