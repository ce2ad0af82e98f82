// The TSP manager's thread: its start and end, its messages, the idle work (outstanding
// requests, the enumeration wait, the stop), completions and adopted call managers. The TSPI
// requests are in tsp_dispatch_win32.cpp, the line set and the routing of call records in
// tsp_routing_win32.cpp.
#include "tsp/tsp_manager_win32.h"

#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "foundation/product_info.h"
#include "net/socket_data.h"
#include "platform/common_controls_win32.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/call_handles.h"
#include "tsp/call_manager_win32.h"
#include "tsp/line_thread_win32.h"
#include "tsp/server_port.h"
#include "tsp/server_port_win32.h"
#include "tsp/stop_notice.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kConfirmationCommand = 2;
constexpr std::int32_t kNoticeSubcommand = 5;
// The number every adopted call manager carries in its name.
constexpr unsigned kAdoptionNumber = 0;

const LONG kOperationFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);

}  // namespace

CVyTSPManagerSNOM::CVyTSPManagerSNOM(CVyMsgDistributor* distributor, CVyTSPCallbackGate* gate)
    : CVyWinThreadPool(distributor, K_VYTHREAD_TSP_MANAGER_ID, K_VYTSP_MAX_CALLMGRS, "TSP_MANAGER",
                       K_VYTSP_CALLMGR_BASE_ID, K_VYTSP_CALLMGR_ID_STEP, K_DEFAULT_KILL_TIMEOUT_MS, FALSE),
      m_lines(distributor),
      m_gate(gate != nullptr ? gate : &CVyTSPCallbackGate::Process()),
      m_serverPortPath(CVyProductInfo(K_VYDELIVERABLE_PROVIDER).GetVersionPath()) {
    SetTimerPeriod(K_IDLE_TICK_MS);
}

CVyTSPManagerSNOM::~CVyTSPManagerSNOM() {
    StopAndWaitForEnd();
}

void CVyTSPManagerSNOM::SetServerPortKey(HKEY root, const std::string& path) {
    m_serverPortRoot = root;
    m_serverPortPath = path;
}

BOOL CVyTSPManagerSNOM::Start(DWORD waitMs) {
    if (!CreateThread()) {
        return FALSE;
    }
    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    while (GetRunState() < K_VYRUNSTATE_RUNNING) {
        if (::GetTickCount64() >= deadline || HasEnded()) {
            return GetRunState() >= K_VYRUNSTATE_RUNNING;
        }
        ::Sleep(1);
    }
    return TRUE;
}

// ---- start and end

BOOL CVyTSPManagerSNOM::VyInitInstance() {
    VyInitCommonControls();
    std::uint32_t port = K_VYTSP_DEFAULT_SERVER_PORT;
    VyReadServerPort(m_serverPortRoot, m_serverPortPath, port);
    m_serverPort = port;
    if (VyFailed(m_lines.MakeIdSlots())) {
        return FALSE;
    }
    m_lines.SetServerPort(port);
    return CVyWinThreadPool::VyInitInstance();
}

void CVyTSPManagerSNOM::VyExitInstance() {
    m_lines.InitateKillAll();
    m_outstanding.clear();
    m_pendingEnumeration.Reset();
    CVyWinThreadPool::VyExitInstance();
}

// ---- messages

VyResult CVyTSPManagerSNOM::OnVyMsgRequest(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_TAPI_CALL:
            return OnCallRecord(message);
        case K_VYDT_TSP_ASYNC_COMPLETION:
            return OnCompletion(message);
        default:
            return ReleaseNotHandled(message);
    }
}

VyResult CVyTSPManagerSNOM::OnVyMsgConf(CVyMessage* message) {
    if (message->GetCommand() != kConfirmationCommand) {
        return ReleaseNotHandled(message);
    }
    switch (message->GetDataType()) {
        case K_VYDT_TAPI_CALL:
            return OnCallRecord(message);
        case K_VYDT_TAPI_LINEDATA_MANAGER:
            return OnLineSet(message);
        default:
            return ReleaseNotHandled(message);
    }
}

VyResult CVyTSPManagerSNOM::OnVyMsgInfo(CVyMessage* message) {
    if (message->GetCommand() != kCommand) {
        return ReleaseNotHandled(message);
    }
    switch (message->GetDataType()) {
        case K_VYDT_TSP_FUNCDATA:
            return OnRequest(message);
        case K_VYDT_TAPI_CALL:
            return OnCallRecord(message);
        case K_VYDT_TAPI_LINEDATA_MANAGER:
            return OnLineSet(message);
        case K_VYDT_CONMGR_SOCKETDATA:
            return OnSocketData(message);
        case K_VYDT_CTI_PHONENUMBER_HANDLER:
            return OnPhoneNumbers(message);
        case K_VYDT_CSTRING:
            return AdoptNamedCallManager(message);
        case K_VYDT_TSPMGR_CALL:
            return AdoptCallManager(message);
        case K_VYDT_INFODATA:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_OK);
        default:
            return ReleaseNotHandled(message);
    }
}

VyResult CVyTSPManagerSNOM::OnCompletion(CVyMessage* message) {
    auto* completion =
        message->GetData() != nullptr ? VyRecordAs<CVyTSPAsyncCompletion>(message->GetData()) : nullptr;
    if (completion == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    std::int32_t code = K_VYMSG_CODE_FAILED;
    if (!m_completionsClosed && m_completionProc != nullptr && VySucceeded(completion->Send(m_completionProc))) {
        code = K_VYMSG_CODE_SUCCEEDED;
    }
    message->SetCode(code);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

// ---- idle work

BOOL CVyTSPManagerSNOM::RunDoSomething() {
    KillAllEnded();
    m_lines.KillAllEnded();
    CheckOutstanding();
    if (m_stopping) {
        if (GetRunState() != K_VYRUNSTATE_QUITTING && m_lines.GetWorkerCount() == 0) {
            FinishStop();
        }
        return FALSE;
    }
    StepEnumeration();
    return FALSE;
}

void CVyTSPManagerSNOM::KeepOutstanding(CVyTSPFuncData& record) {
    COutstanding kept;
    kept.record = CVyTSPFuncDataRef::Share(&record);
    kept.sinceMs = VyNowMs();
    m_outstanding.push_back(std::move(kept));
}

void CVyTSPManagerSNOM::CheckOutstanding() {
    const std::uint64_t now = VyNowMs();
    for (auto kept = m_outstanding.begin(); kept != m_outstanding.end();) {
        CVyTSPFuncData& record = *kept->record;
        if (!record.IsAnswered() && !record.IsAbandoned()) {
            if (now - kept->sinceMs >= K_REQUEST_EXPIRY_S * 1000ull) {
                // Nobody answered: the entry point gets its failure.
                record.Fail(kOperationFailed);
            } else if (record.GetFunctionId() == K_VYTSPFN_LINECLOSE &&
                       !WithLine(VyLineHandleOf(record.hdLine), [](CVyTSPLineSNOM&) {})) {
                // The line has gone: its close is done.
                Settle(record, 0);
            } else {
                ++kept;
                continue;
            }
        }
        kept = m_outstanding.erase(kept);
    }
}

void CVyTSPManagerSNOM::StepEnumeration() {
    if (!m_pendingEnumeration) {
        return;
    }
    if (!m_enumerationTimer.IsRunning()) {
        m_enumerationTimer.Restart(0, K_ENUMERATION_WAIT_MS);
        return;
    }
    if (m_enumerationTimer.HasExpired() != 0 || m_lineListArrived) {
        m_enumerationTimer.Stop();
        CVyTSPFuncDataRef record = std::move(m_pendingEnumeration);
        m_pendingEnumeration.Reset();
        AnswerEnumeration(*record);
    }
}

void CVyTSPManagerSNOM::AnswerEnumeration(CVyTSPFuncData& record) {
    const std::uint32_t lines = m_set.CountForEnumeration(m_devicesAssigned);
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen()) {
            if (record.lpdwNumLines != nullptr) {
                *record.lpdwNumLines = lines;
            }
            if (record.lpdwNumPhones != nullptr) {
                *record.lpdwNumPhones = 0;
            }
        }
    }
    Settle(record, 0);
}

// ---- the stop

VyResult CVyTSPManagerSNOM::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    BeginStop();
    SendStopNotice();
    return SetLastResult(K_VYRES_OK);
}

void CVyTSPManagerSNOM::BeginStop() {
    if (GetRunState() == K_VYRUNSTATE_QUITTING || m_stopping) {
        return;
    }
    m_stopping = true;
    m_lines.KillAllEnded();
    if (m_lines.GetWorkerCount() == 0) {
        FinishStop();
        return;
    }
    m_lines.InitateKillAll();
    SetRunState(K_VYRUNSTATE_STOPPING);
}

void CVyTSPManagerSNOM::FinishStop() {
    InitateKillAll();
    // Nothing may stay owed to TAPI once the manager has gone.
    if (m_completionProc != nullptr) {
        const ASYNC_COMPLETION completionProc = m_completionProc;
        m_gate->CompleteAllOpen([completionProc](DRV_REQUESTID requestId) { completionProc(requestId, kOperationFailed); });
    }
    m_completionsClosed = true;
    for (COutstanding& kept : m_outstanding) {
        // Every line has ended: a close is done, anything else failed.
        if (kept.record->GetFunctionId() == K_VYTSPFN_LINECLOSE) {
            Settle(*kept.record, 0);
        } else {
            kept.record->Fail(kOperationFailed);
        }
    }
    m_outstanding.clear();
    if (m_pendingEnumeration) {
        m_pendingEnumeration->Fail(kOperationFailed);
        m_pendingEnumeration.Reset();
    }
    CVyWinThread::OnVyMsgInfoKillThread(nullptr);
}

void CVyTSPManagerSNOM::SendStopNotice() {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING)) {
        return;
    }
    VyRecordAs<CVyCString>(message->GetData())->Set(K_VYTSP_STOP_NOTICE_IDENTIFIER, K_VYTSP_STOP_NOTICE_DATA);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, kCommand, kNoticeSubcommand, 0);
    message->Post(m_peerId, GetMessageId(), GetDistributor(), static_cast<std::uint32_t>(IncrementSequenceCounter()),
                  true, false);
}

// ---- adopted call managers

VyResult CVyTSPManagerSNOM::AdoptCallManager(CVyMessage* message) {
    // The message carries the object itself, which no data-type code frees: take it over.
    std::unique_ptr<CVyWinThread> callManager(reinterpret_cast<CVyTSPCallManagerSNOM*>(message->GetData()));
    message->SetData(nullptr);
    CVyMessage::ReleaseMessage(message);
    if (!callManager) {
        return SetLastResult(K_VYRES_POINTER);
    }
    const std::string nameText = static_cast<CVyTSPCallManagerSNOM*>(callManager.get())->GetText();
    return SetLastResult(Adopt(std::move(callManager), nameText));
}

VyResult CVyTSPManagerSNOM::AdoptNamedCallManager(CVyMessage* message) {
    const std::string* text = message->GetData() != nullptr ? VyRecordAs<std::string>(message->GetData()) : nullptr;
    if (text == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    const std::string nameText = *text;
    CVyMessage::ReleaseMessage(message);
    std::unique_ptr<CVyTSPCallManagerSNOM> callManager(new (std::nothrow) CVyTSPCallManagerSNOM());
    if (!callManager) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    callManager->SetText(nameText);
    callManager->SetServerId(m_peerId);
    return SetLastResult(Adopt(std::move(callManager), nameText));
}

VyResult CVyTSPManagerSNOM::Adopt(std::unique_ptr<CVyWinThread> callManager, const std::string& nameText) {
    KillAllEnded();
    callManager->SetName(("CALL_" + nameText + "_" + std::to_string(kAdoptionNumber)).c_str());
    const VyResult added = AddWorker(callManager.get());
    if (VyFailed(added)) {
        return added;
    }
    CVyWinThread* adopted = callManager.release();  // the pool's from here on
    if (!adopted->CreateThread()) {
        DeleteWorker(adopted->GetName());
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}

void CVyTSPManagerSNOM::Settle(CVyTSPFuncData& record, LONG result) {
    record.SetResult(result);
    record.Complete();
}
