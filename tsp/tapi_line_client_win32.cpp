#include "tsp/tapi_line_client_win32.h"

#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "foundation/clock.h"
#include "foundation/small_records.h"
#include "threads/message.h"
#include "threads/data_types.h"
#include "threads/record_types.h"
#include "threads/thread_stop.h"
#include "threads/trace.h"
#include "tsp/call_constants.h"
#include "tsp/line_error_names.h"
#include "tsp/tapi_buffer.h"
#include "tsp/tapi_line_data.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint32_t kTimerReply = 2;
constexpr std::uint32_t kTimerStop = 6;
constexpr std::int32_t kSignalAdd = 1;
constexpr std::int32_t kSignalRemove = 3;
constexpr DWORD kDevCapsMin = 1292;
constexpr DWORD kAddressCapsMin = 1252;
constexpr int kCapsReads = 4;
constexpr int kAddressTries = 10;   // every 50 ms for 500 ms
constexpr DWORD kAddressPauseMs = 50;
constexpr int kOpenTries = 4;
constexpr DWORD kOpenPauseMs = 100;
constexpr DWORD kLineFeatureMakeCall = 0x8;
constexpr DWORD kStringFormatAscii = 1;
constexpr DWORD kPrivilegeMonitor = 2;
constexpr DWORD kPrivilegeOwner = 4;
constexpr DWORD kMediaInteractiveVoice = 4;
constexpr DWORD kTransferModeTransfer = 1;
constexpr DWORD kTransferModeConference = 2;
// LINEDEVCAPS and LINEADDRESSCAPS members read here.
constexpr std::uint32_t kNeededSize = 4;
constexpr std::uint32_t kUsedSize = 8;
constexpr std::uint32_t kLineNameSize = 32;
constexpr std::uint32_t kLineNameOffset = 36;
constexpr std::uint32_t kStringFormat = 40;
constexpr std::uint32_t kLineFeatures = 236;
constexpr std::uint32_t kAddressCallFeatures = 108;
// LINECALLFEATURE_ values.
constexpr std::uint32_t kFeatureAnswer = 0x4;
constexpr std::uint32_t kFeatureCompleteTransfer = 0x20;
constexpr std::uint32_t kFeatureRemoveFromConf = 0x800;
constexpr std::uint32_t kFeatureSwapHold = 0x4000000;
constexpr std::uint32_t kFeatureUnhold = 0x8000000;
// TAPI_CALL function codes.
enum : std::uint32_t {
    kFuncHold = 1,
    kFuncMakeCall = 3,
    kFuncConference = 4,
    kFuncDrop = 5,
    kFuncTransfer = 6,
    kFuncRedirect = 7,
    kFuncBlindTransfer = 8,
    kFuncAnswer = 10,
    kFuncSwapHold = 11,
    kFuncRemoveFromConf = 12,
};
constexpr const char* kMakeCallCommand = "TAPI_MAKE_CALL";
constexpr const char* kMakeConferenceCommand = "TAPI_MAKE_CONFERENCE";

// The name of a call state for the trace lines.
const char* CallStateName(std::uint32_t state) {
    static const std::pair<std::uint32_t, const char*> kNames[] = {
        {0x1, "LINECALLSTATE_IDLE"},          {0x2, "LINECALLSTATE_OFFERING"},
        {0x4, "LINECALLSTATE_ACCEPTED"},      {0x8, "LINECALLSTATE_DIALTONE"},
        {0x10, "LINECALLSTATE_DIALING"},      {0x20, "LINECALLSTATE_RINGBACK"},
        {0x40, "LINECALLSTATE_BUSY"},         {0x80, "LINECALLSTATE_SPECIALINFO"},
        {0x100, "LINECALLSTATE_CONNECTED"},   {0x200, "LINECALLSTATE_PROCEEDING"},
        {0x400, "LINECALLSTATE_ONHOLD"},      {0x800, "LINECALLSTATE_CONFERENCED"},
        {0x1000, "LINECALLSTATE_ONHOLDPENDCONF"}, {0x2000, "LINECALLSTATE_ONHOLDPENDTRANSFER"},
        {0x4000, "LINECALLSTATE_DISCONNECTED"}, {0x8000, "LINECALLSTATE_UNKNOWN"},
    };
    for (const auto& name : kNames) {
        if (name.first == state) return name.second;
    }
    return "LINECALLSTATE_?";
}

// The name of a TAPI_CALL function code for the trace lines; the number for others.
std::string FunctionName(std::uint32_t function) {
    switch (function) {
        case 1: return "HOLD";
        case 3: return "MAKECALL";
        case 4: return "ADDTOCONFERENCE";
        case 5: return "DROP";
        case 6: return "COMPLETETRANSFER";
        case 7: return "REDIRECT";
        case 8: return "BLINDTRANSFER";
        case 10: return "ANSWER";
        case 11: return "SWAPHOLD";
        case 12: return "REMOVEFROMCONFERENCE";
        default: return std::to_string(function);
    }
}

template <typename T>
T* RecordOf(CVyMessage* message) {
    return message != nullptr && message->GetData() != nullptr ? VyRecordAs<T>(message->GetData()) : nullptr;
}

// A capability buffer of bytes bytes, zero-filled, dwTotalSize set; one large enough is kept.
void Prepare(std::vector<unsigned char>& buffer, DWORD bytes) {
    if (buffer.size() < bytes) {
        buffer.assign(bytes, 0);
    } else {
        std::memset(buffer.data(), 0, buffer.size());
    }
    VyTapiWriteWord(buffer.data(), 0, static_cast<std::uint32_t>(buffer.size()));
}

}  // namespace

CVyTAPILine::CVyTAPILine(CVyMsgDistributor* distributor, std::uint16_t messageId, const std::string& name,
                         const CVyTapiAppContext* context, IVyTapiLineApi* api)
    : CVyWinThread(distributor, messageId, name.c_str(), FALSE),
      m_context(context),
      m_api(api != nullptr ? api : &VyTapi32LineApi()) {
    // Messages for the client's id are taken before any other handling of the queue.
    SetIdRouting(TRUE);
    GetTimers().CreateTimer(kTimerReply, 0, K_REPLY_WAIT_MS);
    GetTimers().CreateTimer(kTimerStop, 0, K_STOP_WAIT_MS);
}

CVyTAPILine::~CVyTAPILine() {
    if (GetThreadHandle() != nullptr && !HasEnded()) {
        VyStopThreadAndWaitEnd(*this, K_STOP_WAIT_MS + K_REPLY_WAIT_MS);
    }
    for (CVyMessage* message : m_inbound) CVyMessage::ReleaseMessage(message);
    for (CVyMessage* message : m_subscriptions) CVyMessage::ReleaseMessage(message);
    if (m_kept != nullptr) CVyMessage::ReleaseMessage(m_kept);
}

// ---- start and end

BOOL CVyTAPILine::VyInitInstance() {
    if (m_context == nullptr || m_context->app == 0) {
        ConfirmStart(false);
        Trace("CVyTAPILine::VyInitInstance", Who() + "FAILED");
        return FALSE;
    }
    m_app = m_context->app;
    m_deviceCount = m_context->deviceCount;
    m_apiVersion = m_context->apiVersion;
    const bool opened = FindDevice() && VySucceeded(ReadAddressCaps()) && OpenLine();
    ConfirmStart(opened);
    Trace("CVyTAPILine::VyInitInstance", Who() + (opened ? "OK" : "FAILED"));
    if (!opened) {
        return FALSE;
    }
    m_calls.hLine = m_line;
    m_calls.identifier = GetName();
    m_timer = ::SetTimer(nullptr, 0, K_TICK_MS, nullptr);
    return CVyWinThread::VyInitInstance();
}

void CVyTAPILine::VyExitInstance() {
    m_calls.DeleteAllCalls();
    if (m_timer != 0) {
        ::KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
    if (m_line != 0) {
        m_api->Close(m_line);
        m_line = 0;
    }
    m_devCaps.clear();
    m_addressCaps.clear();
    CVyWinThread::VyExitInstance();
}

bool CVyTAPILine::FindDevice() {
    // The device ids TAPI gives may have gaps: ten times the count are looked at.
    const std::uint64_t last = static_cast<std::uint64_t>(m_deviceCount) * 10;
    for (std::uint64_t id = 0; id <= last; ++id) {
        const DWORD deviceId = static_cast<DWORD>(id);
        DWORD version = 0;
        if (m_api->NegotiateAPIVersion(m_app, deviceId, 0x10004, 0x20002, &version) != 0 || version == 0) {
            continue;
        }
        m_negotiatedVersion = version;
        if (VyFailed(ReadDevCaps(deviceId))) {
            continue;
        }
        const unsigned char* caps = m_devCaps.data();
        const std::uint32_t used = VyTapiReadWord(caps, kUsedSize);
        const std::uint32_t nameSize = VyTapiReadWord(caps, kLineNameSize);
        const std::uint32_t nameOffset = VyTapiReadWord(caps, kLineNameOffset);
        // The name is read only where it lies inside what TAPI wrote.
        if ((VyTapiReadWord(caps, kLineFeatures) & kLineFeatureMakeCall) == 0 || nameSize == 0 || nameOffset == 0 ||
            VyTapiReadWord(caps, kStringFormat) != kStringFormatAscii || used > m_devCaps.size() ||
            nameOffset > used || nameSize > used - nameOffset) {
            continue;
        }
        const char* name = reinterpret_cast<const char*>(caps + nameOffset);
        if (std::string(name, ::strnlen(name, nameSize)) == GetName()) {
            m_deviceId = deviceId;
            return true;
        }
    }
    m_devCaps.clear();
    m_deviceId = 0;
    return false;
}

VyResult CVyTAPILine::ReadDevCaps(DWORD deviceId) {
    DWORD bytes = kDevCapsMin;
    for (int read = 0; read < kCapsReads; ++read) {
        Prepare(m_devCaps, bytes);
        auto* caps = reinterpret_cast<LINEDEVCAPS*>(m_devCaps.data());
        if (m_api->GetDevCaps(m_app, deviceId, m_negotiatedVersion, caps) != 0) {
            m_devCaps.clear();
            return K_VYRES_FAIL;
        }
        const std::uint32_t needed = VyTapiReadWord(m_devCaps.data(), kNeededSize);
        if (needed <= m_devCaps.size()) {
            return K_VYRES_OK;
        }
        if (needed > K_MAX_CAPS_BYTES) {
            break;
        }
        bytes = needed;
    }
    m_devCaps.clear();
    return K_VYRES_FAIL;
}

VyResult CVyTAPILine::ReadAddressCaps() {
    DWORD bytes = kAddressCapsMin;
    for (int read = 0; read < kCapsReads; ++read) {
        Prepare(m_addressCaps, bytes);
        auto* caps = reinterpret_cast<LINEADDRESSCAPS*>(m_addressCaps.data());
        LONG answer = m_api->GetAddressCaps(m_app, m_deviceId, 0, m_negotiatedVersion, caps);
        for (int tries = 1; answer != 0 && tries < kAddressTries; ++tries) {
            ::Sleep(kAddressPauseMs);
            answer = m_api->GetAddressCaps(m_app, m_deviceId, 0, m_negotiatedVersion, caps);
        }
        if (answer != 0) {
            m_addressCaps.clear();
            return K_VYRES_FAIL;
        }
        const std::uint32_t needed = VyTapiReadWord(m_addressCaps.data(), kNeededSize);
        if (needed <= m_addressCaps.size()) {
            m_addressFeatures.SetStyleValue(VyTapiReadWord(m_addressCaps.data(), kAddressCallFeatures));
            return K_VYRES_OK;
        }
        if (needed > K_MAX_CAPS_BYTES) {
            break;
        }
        bytes = needed;
    }
    m_addressCaps.clear();
    return K_VYRES_FAIL;
}

bool CVyTAPILine::OpenLine() {
    const DWORD privileges = m_monitorOnly ? kPrivilegeMonitor : (kPrivilegeOwner | kPrivilegeMonitor);
    for (int attempt = 0; attempt < kOpenTries; ++attempt) {
        if (attempt > 0) {
            ::Sleep(kOpenPauseMs);
        }
        std::uint32_t line = 0;
        if (m_api->Open(m_app, m_deviceId, &line, m_negotiatedVersion, privileges, kMediaInteractiveVoice) == 0) {
            m_line = line;
            return true;
        }
    }
    return false;
}

void CVyTAPILine::ConfirmStart(bool opened) {
    if (m_kept == nullptr) {
        return;
    }
    CVyMessage* copy = nullptr;
    if (VySucceeded(m_kept->Clone(copy))) {
        copy->SetCode(opened ? K_VYMSG_CODE_ACCEPTED : K_VYMSG_CODE_REFUSED);
        copy->Confirm(GetMessageId(), GetDistributor(), true);
    }
    CVyMessage::ReleaseMessage(m_kept);
    m_kept = nullptr;
}

// ---- messages

VyResult CVyTAPILine::OnVyMsgRequest(CVyMessage* message) {
    m_inbound.push_back(message);
    return SetLastResult(K_VYRES_NOTHANDLED);
}

VyResult CVyTAPILine::OnVyMsgConf(CVyMessage* message) {
    m_inbound.push_back(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPILine::OnVyMsgInfo(CVyMessage* message) {
    m_inbound.push_back(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPILine::OnVyMsgSignal(CVyMessage* message) {
    switch (message->GetCommand()) {
        case kSignalAdd:
            return SetLastResult(AddSubscription(message));
        case kSignalRemove:
            RemoveSubscription(message);
            return SetLastResult(K_VYRES_OK);
        default:
            CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_OK);
    }
}

VyResult CVyTAPILine::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (m_calls.GetCallCount() > 0 && !m_stopping) {
        // The calls are dropped first; the idle step ends the thread once they have gone
        // or after 10 s.
        m_stopping = true;
        GetTimers().Start(kTimerStop);
        CVyTAPICallsManager::Position position = m_calls.GetFirstPosition();
        while (CVyTAPICall* call = m_calls.GetNextCall(position)) {
            if (call->hCall != 0) {
                m_api->Drop(call->hCall);
            }
        }
        if (message != nullptr) {
            CVyMessage::ReleaseMessage(message);
        }
        return SetLastResult(K_VYRES_OK);
    }
    NotifyLineStatus(K_LINE_STATUS_STOPPED);
    return CVyWinThread::OnVyMsgInfoKillThread(message);
}

// ---- the idle step

BOOL CVyTAPILine::RunDoSomething() {
    if (m_line == 0) {
        return FALSE;
    }
    ManageCalls();
    TakeReplies();
    if (m_operation == K_VYLINEOP_IDLE) {
        TakeCommands();
    } else {
        RunOperation();
    }
    return CheckStop() ? TRUE : FALSE;
}

bool CVyTAPILine::CheckStop() {
    if (!m_stopping) {
        return false;
    }
    CVyTimer* stop = GetTimers().Find(kTimerStop);
    if (m_calls.GetCallCount() == 0 || (stop != nullptr && stop->HasExpired() != 0)) {
        m_stopping = false;
        NotifyLineStatus(K_LINE_STATUS_STOPPED);
        CVyWinThread::OnVyMsgInfoKillThread(nullptr);
        return true;
    }
    return false;
}

void CVyTAPILine::ManageCalls() {
    const std::uint64_t now = VyNowMs();
    for (auto entry = m_inbound.begin(); entry != m_inbound.end();) {
        CVyMessage* message = *entry;
        auto* state = message->GetDataType() == K_VYDT_TAPI_LINE_MESSAGE ? RecordOf<CVyTAPILineMessage>(message)
                                                                           : nullptr;
        if (state == nullptr || state->message != K_VYLINE_MSG_CALLSTATE) {
            ++entry;
            continue;
        }
        CVyTAPICall* call = nullptr;
        if (state->deviceHandle != 0 && VyFailed(m_calls.FindCall(call, state->deviceHandle))) {
            if (VySucceeded(m_calls.CreateCall(call, state->deviceHandle))) {
                call->origin.SetStyleValue(state->origin);
                call->features.SetStyleValue(state->features);
                call->notifyMessageId = m_notifyMessageId;
                call->notifyTargetId = m_notifyTargetId;
                m_notifyMessageId = 0;
                m_notifyTargetId = 0;
                call->hLine = m_line;
                // The message's caller number is the new call's called number (else its
                // called number), its called number the calling number.
                call->calledNumber = !state->callerNumber.empty() ? state->callerNumber : state->calledNumber;
                call->callingNumber = state->calledNumber;
                call->lineName = GetName();
                TraceCallState("%s\tNEUER CALL\tPC[%p]: ClldNmb[%s] CllngNmb[%s]\n\rORG[%s]\tCH[%X] NCH[%X]\n\rCllSt[%s]",
                               *call, "CVyTAPILine::ManageCalls");
            } else {
                SetLastResult(K_VYRES_FAIL);
                m_operation = K_VYLINEOP_IDLE;
                call = nullptr;
            }
        }
        if (call == nullptr) {
            NotifyCallsManager();
            CVyMessage::ReleaseMessage(message);
            entry = m_inbound.erase(entry);
            continue;
        }
        if (m_ownCalls.count(call->hCall) != 0) {
            call->skip = 1;
            TraceCallState("%s\tCALL is from APP !\tPC[%p]: ClldNmb[%s] CllngNmb[%s]\n\rOrg[%s]\tCH[%X] NCH[%X]\n\rCllSt[%s]",
                           *call, "CVyTAPILine::ManageCalls");
        }
        const auto last = m_lastChange.find(call->hCall);
        if (last != m_lastChange.end() && now - last->second < K_STATE_SPACING_MS) {
            ++entry;  // applied on a later pass, in arrival order
            continue;
        }
        m_lastChange[call->hCall] = now;
        call->SetState(state->state);
        call->features.SetStyleValue(state->features);
        Trace("CVyTAPILine::ManageCalls",
              VyTraceFormat("%s\tLINE_CALLSTATE: ClldNmb[%s] CllngNmb[%s]\n\rORG[%s]\tCH[%X]\n\rCllSt[%s]",
                            GetName().c_str(), call->calledNumber.c_str(), call->callingNumber.c_str(),
                            call->origin.GetStyleText().c_str(), call->hCall, CallStateName(call->state)));
        NotifyCall(*call);
        NotifyCallsManager();
        const std::uint32_t handle = call->hCall;
        if (state->state == K_VYLINECALLSTATE_IDLE) {
            m_api->Deallocate(handle);
            ForgetCall(handle);
            if (m_calls.GetCallCount() == 0) {
                m_requests.DeleteAllRequests();
            }
            EndOperation();
            NotifyCallsManager();
        } else if (state->state == K_VYLINECALLSTATE_DISCONNECTED) {
            m_api->Drop(handle);
        }
        CVyMessage::ReleaseMessage(message);
        entry = m_inbound.erase(entry);
    }
}

void CVyTAPILine::ForgetCall(std::uint32_t handle) {
    m_requests.DeleteRequestsForCall(handle);
    m_ownCalls.erase(handle);
    m_lastChange.erase(handle);
    m_calls.DeleteCall(handle);
}

void CVyTAPILine::TakeReplies() {
    for (auto entry = m_inbound.begin(); entry != m_inbound.end();) {
        CVyMessage* message = *entry;
        auto* reply = message->GetDataType() == K_VYDT_TAPI_LINE_MESSAGE ? RecordOf<CVyTAPILineMessage>(message)
                                                                           : nullptr;
        if (reply == nullptr || reply->message != K_VYLINE_MSG_REPLY) {
            ++entry;
            continue;
        }
        m_requests.TakeReply(*reply);  // an unknown id changes nothing
        CVyMessage::ReleaseMessage(message);
        entry = m_inbound.erase(entry);
    }
}

void CVyTAPILine::TakeCommands() {
    // Requests of the functions carried out at once are done with once answered.
    m_requests.DeleteAnsweredRequests();
    while (!m_inbound.empty() && m_operation == K_VYLINEOP_IDLE) {
        CVyMessage* message = m_inbound.front();
        if (message->GetDataType() == K_VYDT_TAPI_LINE_MESSAGE) {
            auto* state = RecordOf<CVyTAPILineMessage>(message);
            if (state != nullptr && state->message == K_VYLINE_MSG_CALLSTATE) {
                // Held back by the 200 ms rule: applied on a later pass, or, for a ringing
                // call, taken by the offering operation.
                if (state->state == K_VYLINECALLSTATE_OFFERING) {
                    m_operation = K_VYLINEOP_OFFERING;
                    m_step = 0;
                }
                return;
            }
        }
        m_inbound.pop_front();
        TakeCommand(message);
    }
}

void CVyTAPILine::TakeCommand(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_INFODATA: {
            const INFODATA* text = RecordOf<INFODATA>(message);
            if (text != nullptr && text->name == kMakeCallCommand && !text->value.empty()) {
                m_number = text->value;
                m_notifyMessageId = message->GetSenderId();
                m_notifyTargetId = message->GetSourceRef();
                if (m_kept != nullptr) CVyMessage::ReleaseMessage(m_kept);
                m_kept = message;
                m_command = CVyTAPICall();
                m_operation = K_VYLINEOP_MAKECALL;
                m_step = 0;
                return;
            }
            if (text != nullptr && text->name == kMakeConferenceCommand) {
                m_operation = K_VYLINEOP_CONFERENCE;
                m_step = 0;
            }
            break;
        }
        case K_VYDT_TAPI_CALL:
            TakeCallCommand(message);
            break;
        default:
            break;
    }
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
}

void CVyTAPILine::TakeCallCommand(CVyMessage*& message) {
    const CVyTAPICall* record = RecordOf<CVyTAPICall>(message);
    if (record == nullptr) {
        return;
    }
    m_command = *record;
    // Redirect and blind transfer go where the command's called number says.
    const std::string destination = record->calledNumber;
    CVyTAPICall* call = nullptr;
    const bool known = VySucceeded(m_calls.FindCall(call, record->hCall));
    const char* const method = "CVyTAPILine::RunDoSomething";
    Trace(method, Who() + "Handle Msg TAPI_CALL Func(" + FunctionName(record->function) + ") - Call " +
                      (known ? "known" : "not known"));
    if (!known) {
        // Only a make call may name a call the client does not know.
        if (record->function == kFuncMakeCall && !record->calledNumber.empty()) {
            Trace(method, Who() + "#####  MAKE CALL (" + record->calledNumber + ")");
            m_number = record->calledNumber;
            m_notifyMessageId = message->GetSenderId();
            m_notifyTargetId = message->GetSourceRef();
            if (m_kept != nullptr) CVyMessage::ReleaseMessage(m_kept);
            m_kept = message;
            message = nullptr;
            m_operation = K_VYLINEOP_MAKECALL;
            m_step = 0;
        }
        return;
    }
    const std::uint32_t function = record->function;
    m_command = *call;
    m_command.function = function;
    m_step = 0;
    const std::string number = call->calledNumber;
    const auto says = [&](const char* what) { Trace(method, Who() + "###  " + what + " (" + number + ")"); };
    switch (function) {
        case kFuncHold:
            says("HOLD");
            m_operation = K_VYLINEOP_HOLD;
            break;
        case kFuncMakeCall:
            says("MAKE CALL");
            m_number = !call->calledNumber.empty() ? call->calledNumber : call->callingNumber;
            m_operation = K_VYLINEOP_MAKECALL;
            break;
        case kFuncConference:
            if (m_addressFeatures.IsStyleSet(kFeatureCompleteTransfer)) {
                says("ADD TO CONFERENCE");
                m_operation = K_VYLINEOP_CONFERENCE;
            }
            break;
        case kFuncDrop:
            says("DROP CALL");
            m_api->Drop(call->hCall);
            break;
        case kFuncTransfer:
            if (m_addressFeatures.IsStyleSet(kFeatureCompleteTransfer)) {
                says("COMPLETE TRANSFER");
                m_operation = K_VYLINEOP_TRANSFER;
            } else {
                Trace(method, Who() + "###  COMPLETE TRANSFER (" + number +
                                  ") not initiated ! Address CallFeature LINECALLFEATURE_COMPLETETRANSF not set");
            }
            break;
        case kFuncRedirect:
            says("REDIRECT");
            RedirectOrTransfer(true, destination);
            break;
        case kFuncBlindTransfer:
            says("BLIND TRANSFER");
            RedirectOrTransfer(false, destination);
            break;
        case kFuncAnswer:
            if (call->features.IsStyleSet(kFeatureAnswer)) {
                says("ANSWER");
                m_operation = K_VYLINEOP_ANSWER;
            }
            break;
        case kFuncSwapHold:
            if (FindConnectedCall() != nullptr) {
                if (m_addressFeatures.IsStyleSet(kFeatureSwapHold)) {
                    Trace(method, Who() + "###  SWAP HOLD (" + number + ") - Connected calls exist");
                    says("SWAP HOLD");
                    m_operation = K_VYLINEOP_SWAPHOLD;
                }
            } else if (m_addressFeatures.IsStyleSet(kFeatureUnhold)) {
                says("UNHOLD");
                m_operation = K_VYLINEOP_HOLD;
            }
            break;
        case kFuncRemoveFromConf:
            if (m_addressFeatures.IsStyleSet(kFeatureRemoveFromConf)) {
                says("REMOVE FROM CONFERENCE");
                m_operation = K_VYLINEOP_REMOVEFROMCONF;
            }
            break;
        default:
            break;
    }
}

void CVyTAPILine::RunOperation() {
    if (m_operation == K_VYLINEOP_OFFERING) {
        StepOffering();
        return;
    }
    if (m_step == 1 && m_operation != K_VYLINEOP_MAKECALL) {
        StepAwaitReplies();
        return;
    }
    switch (m_operation) {
        case K_VYLINEOP_MAKECALL:
            StepMakeCall();
            break;
        case K_VYLINEOP_HOLD:
            StepHold();
            break;
        case K_VYLINEOP_ANSWER:
            StepAnswer();
            break;
        case K_VYLINEOP_SWAPHOLD:
            StepSwapHold();
            break;
        case K_VYLINEOP_REDIRECT:
            // No command starts it: the redirect of the current command, waited for as the others.
            if (VySucceeded(RedirectOrTransfer(true, m_command.calledNumber))) {
                GetTimers().Start(kTimerReply);
                m_step = 1;
            } else {
                EndOperation();
            }
            break;
        case K_VYLINEOP_REMOVEFROMCONF: {
            CVyTAPICall* call = nullptr;
            if (VySucceeded(m_calls.FindCall(call, m_command.hCall)) && !m_requests.HasRequestForCall(call->hCall) &&
                Request(m_api->RemoveFromConference(call->hCall), call->hCall, K_VYTAPIOP_REMOVEFROMCONFERENCE)) {
                GetTimers().Start(kTimerReply);
                m_step = 1;
            } else {
                EndOperation();
            }
            break;
        }
        case K_VYLINEOP_CONFERENCE:
        case K_VYLINEOP_TRANSFER:
            StepCompleteTransfer();
            break;
        default:
            SetLastResult(K_VYRES_FAIL);
            EndOperation();
            break;
    }
}

void CVyTAPILine::StepCompleteTransfer() {
    // The held call of the command joins (or is transferred to) the first connected call.
    CVyTAPICall* held = nullptr;
    CVyTAPICall* active = FindConnectedCall();
    const bool conference = m_operation == K_VYLINEOP_CONFERENCE;
    const char* const method = conference ? "CVyTAPILine::RunDoSomething" : "CVyTAPILine::StateMachine_CompleteTransfer";
    if (m_calls.GetCallCount() > 1 && VySucceeded(m_calls.FindCall(held, m_command.hCall)) && IsHeld(*held) &&
        active != nullptr && (conference || !active->origin.IsStyleSet(0x40)) &&
        (!conference || !m_requests.HasRequestForCall(held->hCall))) {
        if (!conference) Trace(method, Who() + "###  COMPLETE TRANSFER calls exists");
        std::uint32_t joined = 0;
        const LONG answer = m_api->CompleteTransfer(active->hCall, held->hCall, &joined,
                                                    conference ? kTransferModeConference : kTransferModeTransfer);
        if (!conference) {
            Trace(method, Who() + (answer >= 0 ? std::string("###  COMPLETE TRANSFER lineCompleteTransfer() OK")
                                               : VyTraceFormat("###  COMPLETE TRANSFER lineCompleteTransfer() ERROR(%X)",
                                                               static_cast<unsigned>(answer))));
        }
        if (Request(answer, held->hCall, conference ? K_VYTAPIOP_ADDTOCONFERENCE : K_VYTAPIOP_COMPLETETRANSFER)) {
            GetTimers().Start(kTimerReply);
            m_step = 1;
            return;
        }
    }
    EndOperation();
}

void CVyTAPILine::StepOffering() {
    if (m_step != 0) {
        SetLastResult(K_VYRES_FAIL);
        EndOperation();
        return;
    }
    m_step = 1;
    const std::uint64_t now = VyNowMs();
    while (!m_inbound.empty()) {
        CVyMessage* message = m_inbound.front();
        m_inbound.pop_front();
        auto* state = message->GetDataType() == K_VYDT_TAPI_LINE_MESSAGE ? RecordOf<CVyTAPILineMessage>(message)
                                                                           : nullptr;
        if (state != nullptr && state->message == K_VYLINE_MSG_CALLSTATE && state->deviceHandle != 0 &&
            m_operation == K_VYLINEOP_OFFERING) {
            CVyTAPICall* call = nullptr;
            if (VyFailed(m_calls.FindCall(call, state->deviceHandle))) {
                if (VyFailed(m_calls.CreateCall(call, state->deviceHandle))) {
                    SetLastResult(K_VYRES_FAIL);
                    EndOperation();
                    call = nullptr;
                } else {
                    Trace("CVyTAPILine::StateMachine_OfferingCall",
                          VyTraceFormat("%s\tCreate NEW Call\tCLLHNDL[%X]", GetName().c_str(), state->deviceHandle));
                    call->hLine = m_line;
                    call->lineName = GetName();
                    call->origin.SetStyleValue(state->origin);
                    call->features.SetStyleValue(state->features);
                    call->calledNumber =
                        state->state == K_VYLINECALLSTATE_OFFERING ? state->calledNumber : state->callerNumber;
                }
            }
            if (call != nullptr) {
                // The state without the 200 ms rule and without notifications.
                const std::uint32_t handle = call->hCall;
                call->SetState(state->state);
                m_lastChange[handle] = now;
                if (state->state == K_VYLINECALLSTATE_IDLE) {
                    ForgetCall(handle);
                    EndOperation();
                } else if (state->state == K_VYLINECALLSTATE_DISCONNECTED) {
                    m_api->Drop(handle);
                }
            }
        }
        // Every message goes; a request among them is answered, not left waiting.
        if (message->GetKind() == K_VYMSG_KIND_REQUEST && message != m_kept) {
            message->SetCode(K_VYMSG_CODE_REFUSED);
            message->Confirm(GetMessageId(), GetDistributor(), true);
        } else {
            CVyMessage::ReleaseMessage(message);
        }
    }
}

void CVyTAPILine::StepAwaitReplies() {
    CVyTimer* reply = GetTimers().Find(kTimerReply);
    if (m_requests.AllAnswered()) {
        m_requests.DeleteAllRequests();
        EndOperation();
        return;
    }
    if (reply != nullptr && !reply->IsRunning() && !reply->IsExpired()) {
        reply->Start();
        return;
    }
    if (reply != nullptr && reply->HasExpired() != 0) {
        m_requests.DeleteAllRequests();
        EndOperation();
    }
}

void CVyTAPILine::EndOperation() {
    m_operation = K_VYLINEOP_IDLE;
    m_step = 0;
    GetTimers().Stop(kTimerReply);
}

void CVyTAPILine::HoldConnectedCalls(bool making) {
    CVyTAPICallsManager::Position position = m_calls.GetFirstPosition();
    while (CVyTAPICall* call = m_calls.GetNextCall(position)) {
        if (call->state == K_VYLINECALLSTATE_CONNECTED && call->calledNumber != m_number &&
            !m_requests.HasRequestForCall(call->hCall)) {
            if (making) {
                Trace("CVyTAPILine::StateMachine_MakingCall", Who() + "STATE IDLE - HOLD Call (" + call->calledNumber + ")");
            }
            Request(m_api->Hold(call->hCall), call->hCall, K_VYTAPIOP_HOLD);
        }
    }
}

void CVyTAPILine::StepMakeCall() {
    if (m_step == 0) {
        HoldConnectedCalls(true);
        if (!m_requests.AllAnswered()) {
            return;
        }
        m_requests.DeleteAllRequests();
        CVyTAPICall* command = nullptr;
        if (VySucceeded(m_calls.FindCall(command, m_command.hCall)) && IsHeld(*command)) {
            Trace("CVyTAPILine::StateMachine_MakingCall", Who() + "(" + m_number + ") STATE IDLE - UNHOLD Call");
            Request(m_api->Unhold(command->hCall), command->hCall, K_VYTAPIOP_UNHOLD);
        }
        m_step = 2;
        return;
    }
    if (m_step == 2) {
        if (!m_requests.AllAnswered()) {
            return;
        }
        m_requests.DeleteAllRequests();
        CVyTAPICall* existing = nullptr;
        if (VySucceeded(m_calls.FindCallByCalledNumber(existing, m_number))) {
            // The number has a call already: nothing new is placed.
            ConfirmKept(false, 0);
            EndOperation();
            return;
        }
        if (VyFailed(MakeCall(m_number))) {
            // A call that cannot be placed ends the operation, refused.
            ConfirmKept(false, 0);
            EndOperation();
            return;
        }
        m_step = 1;
        return;
    }
    // Step 1: the make call waits for its reply, without a time limit.
    if (!m_requests.AllAnswered()) {
        return;
    }
    CVyTAPIRequest* made = nullptr;
    const bool succeeded = VySucceeded(m_requests.FindRequestByOperation(made, K_VYTAPIOP_MAKECALL)) && made->result != 0;
    if (succeeded) {
        m_ownCalls.insert(m_newCall);
    }
    Trace("CVyTAPILine::StateMachine_MakingCall",
          Who() + VyTraceFormat("(%s) STATE WAITINGFOR_LINE_REPLY : Send Confirmation %s\tE[%X]", m_number.c_str(),
                                succeeded ? "ACCEPTED" : "REFUSED", made != nullptr ? made->reply : 0u));
    ConfirmKept(succeeded, succeeded ? m_newCall : 0);
    m_requests.DeleteAllRequests();
    EndOperation();
}

void CVyTAPILine::StepHold() {
    CVyTAPICall* call = nullptr;
    if (VyFailed(m_calls.FindCall(call, m_command.hCall))) {
        EndOperation();
        return;
    }
    switch (m_command.state) {
        case K_VYLINECALLSTATE_CONNECTED:
            if (Request(m_api->Hold(call->hCall), call->hCall, K_VYTAPIOP_HOLD)) {
                GetTimers().Start(kTimerReply);
                m_step = 1;
                return;
            }
            break;
        case K_VYLINECALLSTATE_ONHOLD:
            if (Request(m_api->Unhold(call->hCall), call->hCall, K_VYTAPIOP_UNHOLD)) {
                GetTimers().Start(kTimerReply);
                m_step = 1;
                return;
            }
            break;
        case K_VYLINECALLSTATE_CONFERENCED:
        case K_VYLINECALLSTATE_ONHOLDPENDCONF:
        case K_VYLINECALLSTATE_ONHOLDPENDTRANSFER:
            break;
        default:
            return;  // step 0 again on the next pass
    }
    EndOperation();
}

void CVyTAPILine::StepAnswer() {
    if (m_step == 0) {
        HoldConnectedCalls();
        m_step = 2;
        return;
    }
    if (!m_requests.AllAnswered()) {
        return;
    }
    m_requests.DeleteAllRequests();
    CVyTAPICall* call = nullptr;
    if (VySucceeded(m_calls.FindCall(call, m_command.hCall)) &&
        Request(m_api->Answer(call->hCall), call->hCall, K_VYTAPIOP_ANSWER)) {
        GetTimers().Start(kTimerReply);
        if (m_kept != nullptr) ConfirmKept(true, 0);
        // The answer's request goes now: the next pass ends the operation.
        m_requests.DeleteAllRequests();
        m_step = 1;
        return;
    }
    EndOperation();
}

void CVyTAPILine::StepSwapHold() {
    CVyTAPICall* held = nullptr;
    if (VyFailed(m_calls.FindCall(held, m_command.hCall)) || !IsHeld(*held)) {
        EndOperation();
        return;
    }
    CVyTAPICall* active = FindConnectedCall();
    bool started = false;
    if (active != nullptr && !m_requests.HasRequestForCall(held->hCall)) {
        started = Request(m_api->SwapHold(active->hCall, held->hCall), held->hCall, K_VYTAPIOP_SWAPHOLD);
    }
    if (!started) {
        started = Request(m_api->Unhold(held->hCall), held->hCall, K_VYTAPIOP_UNHOLD);
    }
    if (started) {
        GetTimers().Start(kTimerReply);
        m_step = 1;
    } else {
        EndOperation();
    }
}

// ---- call control

bool CVyTAPILine::Request(LONG answer, std::uint32_t call, std::uint32_t operation) {
    if (answer < 0) {
        SetLastResult(K_VYRES_FAIL);
        return false;
    }
    CVyTAPIRequest* request = nullptr;
    if (VySucceeded(m_requests.CreateRequest(request, static_cast<std::uint32_t>(answer)))) {
        request->lineHandle = m_line;
        request->callHandle = call;
        request->operation = operation;
    }
    return true;
}

VyResult CVyTAPILine::MakeCall(const std::string& number) {
    if (m_line == 0 || !VyMakeCallAllowed(number, m_calls.GetCallCount())) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const std::vector<unsigned char> params = VyMakeCallParams(number);
    m_newCall = 0;
    const LONG answer =
        m_api->MakeCall(m_line, &m_newCall, number, reinterpret_cast<const LINECALLPARAMS*>(params.data()));
    if (answer < 0) {
        TraceLine("CVyTAPILine::MakeCall", GetName() + "\tlineMakeCall: " + VyLineErrorName(static_cast<std::uint32_t>(answer)));
        return SetLastResult(K_VYRES_FAIL);
    }
    Request(answer, m_newCall, K_VYTAPIOP_MAKECALL);
    m_makeCallRequestId = static_cast<std::uint32_t>(answer);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTAPILine::RedirectOrTransfer(bool redirect, const std::string& destination) {
    if (m_line == 0) {
        return SetLastResult(K_VYRES_FAIL);
    }
    CVyTAPICall* call = nullptr;
    if (VyFailed(m_calls.FindCall(call, m_command.hCall)) || destination.empty() ||
        m_requests.HasRequestForCall(call->hCall)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const LONG answer =
        redirect ? m_api->Redirect(call->hCall, destination) : m_api->BlindTransfer(call->hCall, destination);
    return SetLastResult(Request(answer, call->hCall, redirect ? K_VYTAPIOP_REDIRECT : K_VYTAPIOP_BLINDTRANSFER)
                             ? K_VYRES_OK
                             : K_VYRES_FAIL);
}

CVyTAPICall* CVyTAPILine::FindConnectedCall(const std::string& exceptNumber) {
    CVyTAPICallsManager::Position position = m_calls.GetFirstPosition();
    while (CVyTAPICall* call = m_calls.GetNextCall(position)) {
        if (call->state == K_VYLINECALLSTATE_CONNECTED && (exceptNumber.empty() || call->calledNumber != exceptNumber)) {
            return call;
        }
    }
    return nullptr;
}

bool CVyTAPILine::IsHeld(const CVyTAPICall& call) const {
    return call.state == K_VYLINECALLSTATE_ONHOLD || call.state == K_VYLINECALLSTATE_ONHOLDPENDTRANSFER;
}

void CVyTAPILine::ConfirmKept(bool succeeded, std::uint32_t newCall) {
    if (m_kept == nullptr) {
        return;
    }
    CVyMessage* kept = m_kept;
    m_kept = nullptr;
    if (kept->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(kept);
        return;
    }
    if (CVyTAPICall* record = kept->GetDataType() == K_VYDT_TAPI_CALL ? RecordOf<CVyTAPICall>(kept) : nullptr) {
        if (succeeded) record->hCall = newCall;
    }
    kept->SetCode(succeeded ? K_VYMSG_CODE_ACCEPTED : K_VYMSG_CODE_REFUSED);
    kept->SetSequenceNumber(static_cast<std::uint32_t>(IncrementSequenceCounter()));
    kept->Confirm(GetMessageId(), GetDistributor(), true);
}

// ---- notification

VyResult CVyTAPILine::AddSubscription(CVyMessage* message) {
    const auto matches = [message](const CVyMessage* held) {
        return held->GetSenderId() == message->GetSenderId() && held->GetDataType() == message->GetDataType() &&
               held->GetDestinationRef() == message->GetDestinationRef();
    };
    for (const CVyMessage* held : m_subscriptions) {
        if (matches(held)) {
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_DUPLICATE;
        }
    }
    if (message->GetDataType() == K_VYDT_TAPI_CALL) {
        const CVyTAPICall* wanted = RecordOf<CVyTAPICall>(message);
        if (wanted != nullptr && wanted->hCall != 0 && !m_calls.HasCall(wanted->hCall)) {
            CVyMessage::ReleaseMessage(message);
            return K_VYRES_FAIL;
        }
    }
    const CVyTAPICall* wanted = message->GetDataType() == K_VYDT_TAPI_CALL ? RecordOf<CVyTAPICall>(message) : nullptr;
    if (wanted != nullptr && wanted->hCall != 0) {
        Trace("CVyTAPILine::AddSignalNotificationMessage",
              VyTraceFormat("%s\tAdd SIGNAL from (%d): DTTP[%s]  CLLHNDL[%X]  WMOWNR[%X]", GetName().c_str(),
                            message->GetSenderId(), message->DataTypeName(), wanted->hCall, message->GetSenderId()));
    } else {
        Trace("CVyTAPILine::AddSignalNotificationMessage",
              VyTraceFormat("%s\tAdd SIGNAL from (%d): DTTP[%s]  WMOWNR[%X]", GetName().c_str(), message->GetSenderId(),
                            message->DataTypeName(), message->GetSenderId()));
    }
    message->SetKind(K_VYMSG_KIND_INFO);
    m_subscriptions.push_back(message);
    return K_VYRES_OK;
}

void CVyTAPILine::RemoveSubscription(CVyMessage* message) {
    for (auto held = m_subscriptions.begin(); held != m_subscriptions.end();) {
        if ((*held)->GetSenderId() == message->GetSenderId() && (*held)->GetDataType() == message->GetDataType() &&
            (*held)->GetDestinationRef() == message->GetDestinationRef()) {
            Trace("CVyTAPILine::RemoveSignalNotificationMessage",
                  VyTraceFormat("%s\tRemove Notify : DTTP[%s]  WMOWNR[%X]", GetName().c_str(), (*held)->DataTypeName(),
                                (*held)->GetSenderId()));
            CVyMessage::ReleaseMessage(*held);
            held = m_subscriptions.erase(held);
        } else {
            ++held;
        }
    }
    CVyMessage::ReleaseMessage(message);
}

bool CVyTAPILine::PostToSubscriber(CVyMessage* subscription, std::int32_t kind, std::int32_t dataType,
                                   const std::function<void(CVyData*)>& fill) {
    CVyMessage* copy = nullptr;
    if (!CVyMessage::NewMessageWithData(copy, dataType)) {
        return true;  // no memory now: the subscriber stays
    }
    fill(copy->GetData());
    copy->Init(kind, copy->GetData(), dataType, subscription->GetCommand(), subscription->GetSubCommand(), 0);
    copy->SetDestinationRef(subscription->GetDestinationRef());
    return VySucceeded(copy->Post(subscription->GetSenderId(), GetMessageId(), GetDistributor(),
                                  static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false));
}

void CVyTAPILine::NotifyCall(const CVyTAPICall& call) {
    if (call.notifyMessageId != 0) {
        CVyMessage* copy = nullptr;
        if (CVyMessage::NewMessageWithData(copy, K_VYDT_TAPI_CALL)) {
            *VyRecordAs<CVyTAPICall>(copy->GetData()) = call;
            copy->Init(K_VYMSG_KIND_INFO, copy->GetData(), K_VYDT_TAPI_CALL, 1, 5, 0);
            copy->SetDestinationRef(call.notifyTargetId);
            copy->Post(call.notifyMessageId, GetMessageId(), GetDistributor(),
                       static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
        }
    }
    for (auto held = m_subscriptions.begin(); held != m_subscriptions.end();) {
        CVyMessage* subscription = *held;
        const CVyTAPICall* wanted = RecordOf<CVyTAPICall>(subscription);
        const bool wants = subscription->GetDataType() == K_VYDT_TAPI_CALL &&
                           (wanted == nullptr || wanted->hCall == 0 || wanted->hCall == call.hCall);
        if (wants) {
            Trace("CVyTAPILine::NotifyCall",
                  VyTraceFormat("%s\tSend Notify : DTTP[%s]  WMOWNR[%X]  CLLSTT[%s]", GetName().c_str(),
                                subscription->DataTypeName(), subscription->GetSenderId(), CallStateName(call.state)));
        }
        if (wants && !PostToSubscriber(subscription, K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALL,
                                       [&](CVyData* data) { *VyRecordAs<CVyTAPICall>(data) = call; })) {
            CVyMessage::ReleaseMessage(subscription);
            held = m_subscriptions.erase(held);
            continue;
        }
        ++held;
    }
}

void CVyTAPILine::NotifyCallsManager() {
    for (auto held = m_subscriptions.begin(); held != m_subscriptions.end();) {
        CVyMessage* subscription = *held;
        if (subscription->GetDataType() == K_VYDT_TAPI_CALLS_MANAGER &&
            !PostToSubscriber(subscription, K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALLS_MANAGER,
                              [&](CVyData* data) { *VyRecordAs<CVyTAPICallsManager>(data) = m_calls; })) {
            CVyMessage::ReleaseMessage(subscription);
            held = m_subscriptions.erase(held);
            continue;
        }
        ++held;
    }
}

void CVyTAPILine::NotifyLineStatus(std::uint32_t status) {
    for (auto held = m_subscriptions.begin(); held != m_subscriptions.end();) {
        CVyMessage* subscription = *held;
        if (subscription->GetDataType() == K_VYDT_TAPI_LINEDATA &&
            !PostToSubscriber(subscription, K_VYMSG_KIND_INFO, K_VYDT_TAPI_LINEDATA, [&](CVyData* data) {
                CVyTAPILineData* line = VyRecordAs<CVyTAPILineData>(data);
                line->identifier = GetName();
                line->lineName = m_displayName;
                line->hLine = m_line;
                line->deviceId = static_cast<std::int32_t>(m_deviceId);
                line->status = status;
            })) {
            CVyMessage::ReleaseMessage(subscription);
            held = m_subscriptions.erase(held);
            continue;
        }
        ++held;
    }
}

// ---- trace lines

std::string CVyTAPILine::Who() const {
    return VyTraceFormat("%s\t[%p] : ", GetName().c_str(), static_cast<const void*>(this));
}

void CVyTAPILine::TraceCallState(const char* format, const CVyTAPICall& call, const char* method) {
    Trace(method, VyTraceFormat(format, GetName().c_str(), static_cast<const void*>(&call), call.calledNumber.c_str(),
                                call.callingNumber.c_str(), call.origin.GetStyleText().c_str(), call.hCall, m_newCall,
                                CallStateName(call.state)));
}

// ---- the record form

bool CVyTAPILine::CopyFrom(const CVyTAPILine& other) {
    if (&other == this) {
        return true;
    }
    SetName(other.GetName().c_str());
    m_context = other.m_context;
    m_api = other.m_api;
    m_calls = other.m_calls;
    m_app = other.m_app;
    m_deviceCount = other.m_deviceCount;
    m_apiVersion = other.m_apiVersion;
    m_deviceId = other.m_deviceId;
    m_line = other.m_line;
    m_newCall = other.m_newCall;
    m_makeCallRequestId = other.m_makeCallRequestId;
    m_negotiatedVersion = other.m_negotiatedVersion;
    m_number = other.m_number;
    m_addressFeatures = other.m_addressFeatures;
    m_displayName = other.m_displayName;
    m_monitorOnly = other.m_monitorOnly;
    for (CVyMessage* message : m_subscriptions) CVyMessage::ReleaseMessage(message);
    m_subscriptions.clear();
    for (CVyMessage* message : other.m_subscriptions) {
        CVyMessage* copy = nullptr;
        if (VyFailed(message->Clone(copy))) {
            return false;
        }
        m_subscriptions.push_back(copy);
    }
    return true;
}

void VyRegisterTapiLineType() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* {
        return VyRecordAsData(new (std::nothrow) CVyTAPILine(nullptr, 0, std::string(), nullptr, nullptr));
    };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        return VyRecordAs<CVyTAPILine>(&destination)->CopyFrom(*VyRecordAs<CVyTAPILine>(&source));
    };
    ops.destroy = [](CVyData* record) { delete VyRecordAs<CVyTAPILine>(record); };
    VyRegisterDataType(K_VYDT_TAPI_LINE, ops);
}
