#include "tsp/tapi_line_client_win32.h"

#include <cstring>
#include <functional>

#include "foundation/clock.h"
#include "foundation/small_records.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_stop.h"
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
        return FALSE;
    }
    m_app = m_context->app;
    m_deviceCount = m_context->deviceCount;
    m_apiVersion = m_context->apiVersion;
    const bool opened = FindDevice() && VySucceeded(ReadAddressCaps()) && OpenLine();
    ConfirmStart(opened);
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
        }
        const auto last = m_lastChange.find(call->hCall);
        if (last != m_lastChange.end() && now - last->second < K_STATE_SPACING_MS) {
            ++entry;  // applied on a later pass, in arrival order
            continue;
        }
        m_lastChange[call->hCall] = now;
        call->SetState(state->state);
        call->features.SetStyleValue(state->features);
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
                return;  // held back by the 200 ms rule; it is applied on a later pass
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
    if (VyFailed(m_calls.FindCall(call, record->hCall))) {
        // Only a make call may name a call the client does not know.
        if (record->function == kFuncMakeCall && !record->calledNumber.empty()) {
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
    switch (function) {
        case kFuncHold:
            m_operation = K_VYLINEOP_HOLD;
            break;
        case kFuncMakeCall:
            m_number = !call->calledNumber.empty() ? call->calledNumber : call->callingNumber;
            m_operation = K_VYLINEOP_MAKECALL;
            break;
        case kFuncConference:
            if (m_addressFeatures.IsStyleSet(kFeatureCompleteTransfer)) m_operation = K_VYLINEOP_CONFERENCE;
            break;
        case kFuncDrop:
            m_api->Drop(call->hCall);
            break;
        case kFuncTransfer:
            if (m_addressFeatures.IsStyleSet(kFeatureCompleteTransfer)) m_operation = K_VYLINEOP_TRANSFER;
            break;
        case kFuncRedirect:
            RedirectOrTransfer(true, destination);
            break;
        case kFuncBlindTransfer:
            RedirectOrTransfer(false, destination);
            break;
        case kFuncAnswer:
            if (call->features.IsStyleSet(kFeatureAnswer)) m_operation = K_VYLINEOP_ANSWER;
            break;
        case kFuncSwapHold:
            if (FindConnectedCall() != nullptr) {
                if (m_addressFeatures.IsStyleSet(kFeatureSwapHold)) m_operation = K_VYLINEOP_SWAPHOLD;
            } else if (m_addressFeatures.IsStyleSet(kFeatureUnhold)) {
                m_operation = K_VYLINEOP_HOLD;
            }
            break;
        case kFuncRemoveFromConf:
            if (m_addressFeatures.IsStyleSet(kFeatureRemoveFromConf)) m_operation = K_VYLINEOP_REMOVEFROMCONF;
            break;
        default:
            break;
    }
}

void CVyTAPILine::RunOperation() {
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
        case K_VYLINEOP_TRANSFER: {
            // The held call of the command joins (or is transferred to) the first connected call.
            CVyTAPICall* held = nullptr;
            CVyTAPICall* active = FindConnectedCall();
            const bool conference = m_operation == K_VYLINEOP_CONFERENCE;
            if (m_calls.GetCallCount() > 1 && VySucceeded(m_calls.FindCall(held, m_command.hCall)) && IsHeld(*held) &&
                active != nullptr && (conference || !active->origin.IsStyleSet(0x40)) &&
                (!conference || !m_requests.HasRequestForCall(held->hCall))) {
                std::uint32_t joined = 0;
                const LONG answer = m_api->CompleteTransfer(active->hCall, held->hCall, &joined,
                                                            conference ? kTransferModeConference : kTransferModeTransfer);
                if (Request(answer, held->hCall, conference ? K_VYTAPIOP_ADDTOCONFERENCE : K_VYTAPIOP_COMPLETETRANSFER)) {
                    GetTimers().Start(kTimerReply);
                    m_step = 1;
                    break;
                }
            }
            EndOperation();
            break;
        }
        default:
            SetLastResult(K_VYRES_FAIL);
            EndOperation();
            break;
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

void CVyTAPILine::HoldConnectedCalls() {
    CVyTAPICallsManager::Position position = m_calls.GetFirstPosition();
    while (CVyTAPICall* call = m_calls.GetNextCall(position)) {
        if (call->state == K_VYLINECALLSTATE_CONNECTED && call->calledNumber != m_number &&
            !m_requests.HasRequestForCall(call->hCall)) {
            Request(m_api->Hold(call->hCall), call->hCall, K_VYTAPIOP_HOLD);
        }
    }
}

void CVyTAPILine::StepMakeCall() {
    if (m_step == 0) {
        HoldConnectedCalls();
        if (!m_requests.AllAnswered()) {
            return;
        }
        m_requests.DeleteAllRequests();
        CVyTAPICall* command = nullptr;
        if (VySucceeded(m_calls.FindCall(command, m_command.hCall)) && IsHeld(*command)) {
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
    message->SetKind(K_VYMSG_KIND_INFO);
    m_subscriptions.push_back(message);
    return K_VYRES_OK;
}

void CVyTAPILine::RemoveSubscription(CVyMessage* message) {
    for (auto held = m_subscriptions.begin(); held != m_subscriptions.end();) {
        if ((*held)->GetSenderId() == message->GetSenderId() && (*held)->GetDataType() == message->GetDataType() &&
            (*held)->GetDestinationRef() == message->GetDestinationRef()) {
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
