// The TSP manager's TSPI requests: the provider-level ones it answers itself and the hand-over
// of line and call requests to their threads.
#include "tsp/tsp_manager_win32.h"

#include <cwchar>

#include "threads/message.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/call_manager_win32.h"
#include "tsp/call_thread_win32.h"
#include "tsp/line_names.h"
#include "tsp/line_thread_win32.h"
#include "tsp/tapi_text_win32.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kGenericDialogCommand = 8;
constexpr DWORD kSelectLine = 1;  // LINECALLSELECT_LINE
constexpr DWORD kSelectCall = 4;  // LINECALLSELECT_CALL
constexpr DWORD kTransferModeConference = 2;  // LINETRANSFERMODE_CONFERENCE
constexpr const wchar_t* kLineDeviceClass = L"tapi/line";

const LONG kOperationFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);

// A thread that has quit or is about to: nothing posted to it now would be worked.
bool IsEnding(const CVyWinThread& thread) {
    const std::uint32_t state = thread.GetRunState();
    return state == K_VYRUNSTATE_QUITTING || state == K_VYRUNSTATE_EXITED;
}

bool IsActiveForTransfer(std::uint32_t state) {
    return state == K_VYLINECALLSTATE_CONNECTED || state == K_VYLINECALLSTATE_RINGBACK ||
           state == K_VYLINECALLSTATE_BUSY || state == K_VYLINECALLSTATE_PROCEEDING;
}

}  // namespace

// ---- look-ups

bool CVyTSPManagerSNOM::WithLine(std::uint32_t lineHandle, const std::function<void(CVyTSPLineSNOM&)>& visit) {
    if (lineHandle == 0) {
        return false;
    }
    auto lock = m_lines.LockWorkers();
    CVyWinThread* worker = nullptr;
    if (VyFailed(m_lines.FindWorker(VyCallThreadName(lineHandle), worker)) || worker == nullptr) {
        return false;
    }
    visit(*static_cast<CVyTSPLineSNOM*>(worker));
    return true;
}

void CVyTSPManagerSNOM::ForEachLine(const std::function<void(CVyTSPLineSNOM&)>& visit) {
    auto lock = m_lines.LockWorkers();
    CVyPoolPosition position = m_lines.GetStartPosition();
    std::string name;
    CVyWinThread* worker = nullptr;
    while (!position.IsEnd()) {
        if (m_lines.GetNextWorker(position, name, worker) && worker != nullptr) {
            visit(*static_cast<CVyTSPLineSNOM*>(worker));
        }
    }
}

bool CVyTSPManagerSNOM::WithLineOfDevice(std::uint32_t deviceId, const std::function<void(CVyTSPLineSNOM&)>& visit) {
    bool found = false;
    ForEachLine([&](CVyTSPLineSNOM& line) {
        if (!found && line.GetDeviceId() == deviceId) {
            found = true;
            visit(line);
        }
    });
    return found;
}

bool CVyTSPManagerSNOM::WithCall(std::uint32_t callHandle,
                                 const std::function<void(CVyTSPLineSNOM&, CVyTSPCallSNOM&)>& visit) {
    if (callHandle == 0) {
        return false;
    }
    bool found = false;
    const std::string name = VyCallThreadName(callHandle);
    ForEachLine([&](CVyTSPLineSNOM& line) {
        if (found) {
            return;
        }
        auto calls = line.LockCalls();
        CVyTSPCallSNOM* call = nullptr;
        if (VySucceeded(line.GetCallByName(name, call)) && call != nullptr) {
            found = true;
            visit(line, *call);
        }
    });
    return found;
}

VyResult CVyTSPManagerSNOM::GetLineDeviceId(HDRVLINE hdLine, DWORD& deviceId) {
    deviceId = 0;
    const bool found = WithLine(VyLineHandleOf(hdLine), [&](CVyTSPLineSNOM& line) { deviceId = line.GetDeviceId(); });
    return found ? K_VYRES_OK : K_VYRES_NOTINLIST;
}

// ---- dispatch

VyResult CVyTSPManagerSNOM::OnRequest(CVyMessage* message) {
    CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData());
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    m_lines.KillAllEnded();
    record->SetResult(kOperationFailed);
    switch (record->GetFunctionId()) {
        case K_VYTSPFN_LINEGETCALLINFO:
        case K_VYTSPFN_LINECLOSECALL:
        case K_VYTSPFN_LINEDROP:
        case K_VYTSPFN_LINEGETCALLSTATUS:
        case K_VYTSPFN_LINEANSWER:
        case K_VYTSPFN_LINEREDIRECT:
        case K_VYTSPFN_LINEBLINDTRANSFER:
        case K_VYTSPFN_LINEHOLD:
        case K_VYTSPFN_LINEUNHOLD:
            return SetLastResult(ForwardToCall(message, *record, VyCallHandleOf(record->hdCall)));
        case K_VYTSPFN_LINESWAPHOLD:
            // The held call is the one that swaps (it takes the request only while held).
            return SetLastResult(ForwardToCall(message, *record, VyCallHandleOf(record->hdHeldCall)));
        case K_VYTSPFN_LINESETSTATUSMESSAGES:
        case K_VYTSPFN_LINEMAKECALL:
        case K_VYTSPFN_LINEFORWARD:
        case K_VYTSPFN_LINEGETADDRESSSTATUS:
            return SetLastResult(ForwardToLine(message, *record, VyLineHandleOf(record->hdLine)));
        case K_VYTSPFN_LINESETUPTRANSFER:
        case K_VYTSPFN_LINEDIAL:
            return SetLastResult(ForwardToLineOfCall(message, *record, VyCallHandleOf(record->hdCall)));
        case K_VYTSPFN_LINECOMPLETETRANSFER:
            return SetLastResult(LineCompleteTransfer(message, *record));
        case K_VYTSPFN_PROVIDERINIT:
            ProviderInit(*record);
            break;
        case K_VYTSPFN_PROVIDERENUMDEVICES:
            ProviderEnumDevices(*record);
            break;
        case K_VYTSPFN_LINEGETDEVCAPS:
            LineGetDevCaps(*record);
            break;
        case K_VYTSPFN_LINEOPEN:
            LineOpen(*record);
            break;
        case K_VYTSPFN_LINECLOSE:
            LineClose(*record);
            break;
        case K_VYTSPFN_LINEGETNUMADDRESSIDS:
            LineGetNumAddressIDs(*record);
            break;
        case K_VYTSPFN_PROVIDERSHUTDOWN:
            BeginStop();
            Settle(*record, 0);
            break;
        case K_VYTSPFN_LINEGETID:
            LineGetID(*record);
            break;
        case K_VYTSPFN_PROVIDERCREATELINEDEVICE:
            ProviderCreateLineDevice(*record);
            break;
        case K_VYTSPFN_PROVIDERGENERICDIALOGDATA:
            ProviderGenericDialogData(*record);
            break;
        default:
            Settle(*record, kOperationFailed);
            break;
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

// ---- hand-over

VyResult CVyTSPManagerSNOM::Forward(CVyMessage* message, CVyTSPFuncData& record, std::uint16_t targetId) {
    VyResult posted = K_VYRES_NOTINLIST;
    if (targetId != 0) {
        KeepOutstanding(record);
        posted = message->Post(targetId, GetMessageId(), GetDistributor(),
                               static_cast<std::uint32_t>(IncrementSequenceCounter()), false, false);
    }
    if (VyFailed(posted)) {
        Settle(record, kOperationFailed);
        CVyMessage::ReleaseMessage(message);
    }
    return posted;
}

VyResult CVyTSPManagerSNOM::ForwardToLine(CVyMessage* message, CVyTSPFuncData& record, std::uint32_t lineHandle) {
    // The post happens under the line manager's lock: the line cannot be reaped in between.
    VyResult result = K_VYRES_NOTINLIST;
    const bool found = WithLine(lineHandle, [&](CVyTSPLineSNOM& line) {
        result = Forward(message, record, IsEnding(line) ? 0 : line.GetMessageId());
    });
    return found ? result : Forward(message, record, 0);
}

VyResult CVyTSPManagerSNOM::ForwardToCall(CVyMessage* message, CVyTSPFuncData& record, std::uint32_t callHandle) {
    VyResult result = K_VYRES_NOTINLIST;
    const bool found = WithCall(callHandle, [&](CVyTSPLineSNOM&, CVyTSPCallSNOM& call) {
        result = Forward(message, record, call.IsQuitting() ? 0 : call.GetMessageId());
    });
    return found ? result : Forward(message, record, 0);
}

VyResult CVyTSPManagerSNOM::ForwardToLineOfCall(CVyMessage* message, CVyTSPFuncData& record,
                                                std::uint32_t callHandle) {
    VyResult result = K_VYRES_NOTINLIST;
    const bool found = WithCall(callHandle, [&](CVyTSPLineSNOM& line, CVyTSPCallSNOM&) {
        result = Forward(message, record, IsEnding(line) ? 0 : line.GetMessageId());
    });
    return found ? result : Forward(message, record, 0);
}

// ---- provider-level requests

void CVyTSPManagerSNOM::ProviderInit(CVyTSPFuncData& record) {
    m_tspiVersion = record.dwTSPIVersion;
    m_permanentProviderId = record.dwPermanentProviderID;
    m_lineDeviceIdBase = record.dwLineDeviceIDBase;
    m_phoneDeviceIdBase = record.dwPhoneDeviceIDBase;
    m_completionProc = record.lpfnCompletionProc;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lpdwTSPIOptions != nullptr) {
            *record.lpdwTSPIOptions = 0;
        }
    }
    const bool firstInit = !m_devicesAssigned;
    if (firstInit) {
        // TAPI gave ids for the lines enumeration reported; lines beyond them are new to TAPI.
        m_set.NumberLines(record.dwLineDeviceIDBase, record.dwNumLines);
        m_devicesAssigned = true;
    }
    Settle(record, 0);
    if (firstInit) {
        for (std::uint32_t temporaryId : m_set.TemporaryIds()) {
            SendLineCreate(temporaryId);
        }
    }
}

void CVyTSPManagerSNOM::ProviderEnumDevices(CVyTSPFuncData& record) {
    m_permanentProviderId = record.dwPermanentProviderID;
    m_lineCreateProc = record.lpfnLineCreateProc;
    m_phoneCreateProc = record.lpfnPhoneCreateProc;
    m_hProvider = record.hProvider;
    if (m_pendingEnumeration) {
        // One enumeration waits already: this one is not left to run into its time-out.
        Settle(record, kOperationFailed);
        return;
    }
    // The idle work answers it, once the line set has come or the wait is over.
    m_pendingEnumeration = CVyTSPFuncDataRef::Share(&record);
}

void CVyTSPManagerSNOM::LineGetDevCaps(CVyTSPFuncData& record) {
    if (record.lpLineDevCaps == nullptr) {
        Settle(record, kOperationFailed);
        return;
    }
    const CVyTAPILineData* line = m_set.FindByDeviceId(record.dwDeviceID);
    if (line == nullptr || line->lineName.empty()) {
        Settle(record, static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL));
        return;
    }
    const std::u16string name = VyAnsiToTapiText(line->lineName);
    LONG result = kOperationFailed;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen()) {
            result = static_cast<LONG>(VyWriteLineDevCaps(record.lpLineDevCaps, m_caps, name));
        }
    }
    Settle(record, result);
}

std::unique_ptr<CVyTSPLineSNOM> CVyTSPManagerSNOM::MakeLine() {
    if (m_lineFactory) {
        return m_lineFactory();
    }
    return std::unique_ptr<CVyTSPLineSNOM>(new (std::nothrow) CVyTSPLineSNOM());
}

void CVyTSPManagerSNOM::LineOpen(CVyTSPFuncData& record) {
    if (m_stopping) {
        Settle(record, kOperationFailed);
        return;
    }
    std::unique_ptr<CVyTSPLineSNOM> line = MakeLine();
    if (!line) {
        record.SetStatus(K_VYRES_NOMEMORY);
        Settle(record, static_cast<LONG>(K_VYLINEERR_NOMEM));
        return;
    }
    const std::uint32_t handle = VyNextCallHandle();
    line->SetHandle(handle);
    line->SetServerPort(m_serverPort);
    line->SetHtLine(record.htLine);
    line->SetEventProc(record.lpfnEventProc);
    line->SetDeviceId(record.dwDeviceID);
    line->SetServerId(m_peerId);
    const std::string name = line->GetName();
    if (VyFailed(m_lines.AddWorker(line.get()))) {
        record.SetStatus(K_VYRES_DUPLICATE);
        Settle(record, kOperationFailed);
        return;
    }
    CVyTSPLineSNOM* opened = line.release();  // the line manager's from here on
    opened->AttachLock(m_lockTable != nullptr ? m_lockTable : &m_ownLocks);
    const CVyTAPILineData* known = m_set.FindByDeviceId(record.dwDeviceID);
    if (known == nullptr) {
        // Its id goes back to the pool with it: a failed open costs no line.
        m_lines.DeleteWorker(name);
        record.SetStatus(K_VYRES_NOTFOUND);
        Settle(record, kOperationFailed);
        return;
    }
    opened->SetLineName(known->lineName);
    opened->SetAddressPart(VyLineAddressPart(known->addressText));
    opened->SetPhoneKey(VyLinePhoneKey(known->lineName));
    if (!opened->CreateThread() || !opened->IsSignalled(K_LINE_START_WAIT_MS)) {
        // A line that did not get going is told to quit; the idle work reaps it.
        opened->PostQuit(0);
        Settle(record, kOperationFailed);
        return;
    }
    bool written = false;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lphdLine != nullptr) {
            *record.lphdLine = VyHdLineOf(handle);
            written = true;
        }
    }
    if (!written) {
        // Nobody waits for the line any more: it must not stay open unseen.
        opened->StopThread(0);
        return;
    }
    Settle(record, 0);
}

void CVyTSPManagerSNOM::LineClose(CVyTSPFuncData& record) {
    // A line that is still starting or already stopping is asked as well (the pool's own stop
    // only takes running threads): the close is answered once the line has gone.
    if (!WithLine(VyLineHandleOf(record.hdLine), [](CVyTSPLineSNOM& line) { line.StopThread(0); })) {
        Settle(record, 0);
        return;
    }
    // Answered by the idle work once the line has ended.
    KeepOutstanding(record);
}

void CVyTSPManagerSNOM::LineGetNumAddressIDs(CVyTSPFuncData& record) {
    if (!WithLine(VyLineHandleOf(record.hdLine), [](CVyTSPLineSNOM&) {})) {
        Settle(record, kOperationFailed);
        return;
    }
    LONG result = kOperationFailed;
    {
        CVyTSPCallerAccess access(record);
        if (access.IsOpen() && record.lpdwNumAddressIDs != nullptr) {
            *record.lpdwNumAddressIDs = m_caps.numAddresses;
            result = 0;
        }
    }
    Settle(record, result);
}

void CVyTSPManagerSNOM::LineGetID(CVyTSPFuncData& record) {
    std::uint32_t deviceId = m_caps.deviceIdAnswer;
    if (record.dwSelect == kSelectLine) {
        WithLine(VyLineHandleOf(record.hdLine), [&](CVyTSPLineSNOM& line) { deviceId = line.GetDeviceId(); });
    } else if (record.dwSelect == kSelectCall) {
        WithCall(VyCallHandleOf(record.hdCall),
                 [&](CVyTSPLineSNOM& line, CVyTSPCallSNOM&) { deviceId = line.GetDeviceId(); });
    }
    LONG result = kOperationFailed;
    {
        CVyTSPCallerAccess access(record);
        // Only the line's own device class is served, spelt exactly.
        if (access.IsOpen() && record.lpDeviceID != nullptr && record.lpszDeviceClass != nullptr &&
            std::wcscmp(record.lpszDeviceClass, kLineDeviceClass) == 0) {
            result = static_cast<LONG>(VyWriteDeviceIdString(record.lpDeviceID, deviceId));
        }
    }
    Settle(record, result);
}

void CVyTSPManagerSNOM::ProviderCreateLineDevice(CVyTSPFuncData& record) {
    const bool renumbered =
        record.dwTempID <= 0xFFFFFFFFu &&
        VySucceeded(m_set.Renumber(static_cast<std::uint32_t>(record.dwTempID), record.dwDeviceID));
    Settle(record, renumbered ? 0 : kOperationFailed);
}

void CVyTSPManagerSNOM::ProviderGenericDialogData(CVyTSPFuncData& record) {
    Settle(record, 0);
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessage(message)) {
        return;
    }
    message->Init(K_VYMSG_KIND_INFO, nullptr, 0, kGenericDialogCommand, 0, 0);
    message->Post(m_peerId, GetMessageId(), GetDistributor(), static_cast<std::uint32_t>(IncrementSequenceCounter()),
                  true, false);
}

VyResult CVyTSPManagerSNOM::LineCompleteTransfer(CVyMessage* message, CVyTSPFuncData& record) {
    struct CSide {
        bool found = false;
        std::uint32_t state = 0;
        std::string number;
        std::uint16_t callId = 0;
        std::uint16_t lineId = 0;
    };
    const auto look = [this](HDRVCALL hdCall) {
        CSide side;
        side.found = WithCall(VyCallHandleOf(hdCall), [&](CVyTSPLineSNOM& line, CVyTSPCallSNOM& call) {
            side.state = call.GetTapiState();
            side.number = call.GetKeyText();
            side.callId = call.IsQuitting() ? 0 : call.GetMessageId();
            side.lineId = IsEnding(line) ? 0 : line.GetMessageId();
        });
        return side;
    };
    const CSide first = look(record.hdCall);
    const CSide consult = look(record.hdConsultCall);
    LONG refusal = 0;
    bool swapped = false;
    if (!first.found || !consult.found) {
        refusal = static_cast<LONG>(K_VYLINEERR_INVALCALLHANDLE);
    } else if (VyIsHeldCallState(first.state) && IsActiveForTransfer(consult.state)) {
        swapped = false;
    } else if (VyIsHeldCallState(consult.state) && IsActiveForTransfer(first.state)) {
        swapped = true;
    } else {
        refusal = static_cast<LONG>(K_VYLINEERR_INVALCALLSTATE);
    }
    if (refusal != 0) {
        Settle(record, refusal);
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_OK;
    }
    // The active call carries the transfer out; the held one's number is where it goes.
    const CSide& active = swapped ? first : consult;
    const CSide& held = swapped ? consult : first;
    record.text = held.number;
    if (record.dwTransferMode != kTransferModeConference) {
        return Forward(message, record, active.callId);
    }
    if (swapped) {
        std::swap(record.hdCall, record.hdConsultCall);
    }
    // The line of the calls sets the conference up.
    return Forward(message, record, held.lineId);
}
