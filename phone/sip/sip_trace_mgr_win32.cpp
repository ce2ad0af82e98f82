#include "phone/sip/sip_trace_mgr_win32.h"

#include <new>
#include <set>

#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "net/socket_data.h"
#include "net/socket_owner.h"
#include "phone/phone_worker_win32.h"
#include "phone/sip/sip_trace_requests.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kHandleTraceReply = "CVyWThrdAPPsnomVphoneSIPTraceMgr::HandleTraceReply()";

// Command of the messages the manager takes and sends, and of the confirmations it reads.
constexpr std::int32_t kRequestCommand = 1;
constexpr std::int32_t kConfirmationCommand = 2;
constexpr std::int32_t kSocketDataSubcommand = 5;
// Reply tags of the page read and of the clear.
constexpr std::int32_t kTagRead = 3;
constexpr std::int32_t kTagClear = 1;
// Paces of the poll road.
constexpr std::uint32_t kFirstStepMs = 100;
constexpr std::uint32_t kClearingStepMs = 10;
constexpr std::uint32_t kPollingStepMs = 50;
constexpr std::uint32_t kFirstRetryMs = 200;
constexpr std::uint32_t kRetryMs = 400;
constexpr UINT kThreadTimerMs = 100;

void Release(CVyMessage*& message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    message = nullptr;
}

}  // namespace

CVyWThrdAPPsnomVphoneSIPTraceMgr::CVyWThrdAPPsnomVphoneSIPTraceMgr(CVyMsgDistributor* distributor, std::uint16_t id,
                                                                   const std::string& workerName)
    : CVyWinThread(distributor, id, (workerName + K_VYSIPTRACE_NAME_SUFFIX).c_str(), FALSE) {
    SetIdRouting(TRUE);
}

CVyWThrdAPPsnomVphoneSIPTraceMgr::~CVyWThrdAPPsnomVphoneSIPTraceMgr() { Release(m_pendingRequest); }

// ---- slots

BOOL CVyWThrdAPPsnomVphoneSIPTraceMgr::VyInitInstance() {
    Release(m_pendingRequest);
    SetTimerId(::SetTimer(nullptr, 0, kThreadTimerMs, nullptr));
    m_nextPoll = VyFirstTracePoll(m_nextPoll, VyNowMs(), m_phase);
    m_stepTimer.Restart(0, kFirstStepMs);
    return TRUE;
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::VyExitInstance() {
    if (GetTimerId() != 0) {
        ::KillTimer(nullptr, GetTimerId());
        SetTimerId(0);
    }
    // Whoever waits for the make call hears that it will not come.
    FailPendingRequest();
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetCommand() != kRequestCommand || message->GetDataType() != K_VYDT_TP_DTHDLR_DATACALL ||
        VyRecordAs<CVyDataCall>(message->GetData()) == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    FailPendingRequest();
    m_pendingRequest = message;
    m_pendingSinceMs = VyNowMs();
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::OnVyMsgConf(CVyMessage* message) {
    const CVyComputerIdent* endpoint = message->GetCommand() == kConfirmationCommand &&
                                               message->GetDataType() == K_VYDT_COMPUTERIDENT
                                           ? VyRecordAs<CVyComputerIdent>(message->GetData())
                                           : nullptr;
    if (endpoint != nullptr) m_localEndpoint.SetAddress(endpoint->GetAddress());
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::OnVyMsgInfo(CVyMessage* message) {
    if (message->GetCommand() != kRequestCommand || message->GetDataType() != K_VYDT_CONMGR_SOCKETDATA) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    const CVySocketDataPtr piece = VyTakeSocketData(message);
    CVyMessage::ReleaseMessage(message);
    if (piece != nullptr) HandleTraceReply(*piece);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWThrdAPPsnomVphoneSIPTraceMgr::RunDoSomething() {
    RunSipTraceStateMachine();
    FollowSipDialogs();
    // A make call that no INVITE took within its time is answered as failed.
    if (m_pendingRequest != nullptr && VyNowMs() - m_pendingSinceMs >= K_VYSIPTRACE_MAKECALL_WAIT_MS) {
        FailPendingRequest();
    }
    return FALSE;
}

// ---- the poll road

bool CVyWThrdAPPsnomVphoneSIPTraceMgr::IsConMgrRegistered() const {
    return GetDistributor() != nullptr && GetDistributor()->IsRegistered(K_VYTHREAD_CONMGR_ID);
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::RunSipTraceStateMachine() {
    if (!m_stepTimer.IsRunning()) {
        if (!m_stepTimer.IsExpired()) m_stepTimer.Restart(0, 1);
        if (!m_stepTimer.IsExpired()) return;
    } else if (m_stepTimer.HasExpired() == 0) {
        return;
    }
    switch (m_pollState) {
        case K_VYSIPTRACE_STATE_START:
            NextStep(kClearingStepMs);
            if (!IsConMgrRegistered()) break;
            m_localPort = GetMessageId() + K_VYSIPTRACE_PORT_BASE;
            m_retryTimer.Restart(0, kFirstRetryMs);
            m_pollState = m_clearValue.empty() ? K_VYSIPTRACE_STATE_POLL
                          : m_useHiddenTag != 0 ? K_VYSIPTRACE_STATE_TAG_READ
                                                : K_VYSIPTRACE_STATE_CLEAR;
            break;
        case K_VYSIPTRACE_STATE_TAG_READ:
        case K_VYSIPTRACE_STATE_CLEAR:
            if (m_pollState == K_VYSIPTRACE_STATE_TAG_READ) {
                RequestTracePage();
            } else {
                ClearTracePage();
            }
            m_requestOutstanding = 1;
            NextStep(kClearingStepMs);
            m_retryTimer.Restart(0, kRetryMs);
            m_pollState = m_pollState == K_VYSIPTRACE_STATE_TAG_READ ? K_VYSIPTRACE_STATE_TAG_WAIT
                                                                     : K_VYSIPTRACE_STATE_CLEAR_WAIT;
            break;
        case K_VYSIPTRACE_STATE_TAG_WAIT:
        case K_VYSIPTRACE_STATE_CLEAR_WAIT: {
            const bool reading = m_pollState == K_VYSIPTRACE_STATE_TAG_WAIT;
            NextStep(kClearingStepMs);
            if (m_requestOutstanding == 0) {
                m_pollState = reading ? K_VYSIPTRACE_STATE_CLEAR : K_VYSIPTRACE_STATE_POLL;
            } else if (m_retryTimer.HasExpired() != 0 || m_retryTimer.IsExpired()) {
                m_pollState = reading ? K_VYSIPTRACE_STATE_TAG_READ : K_VYSIPTRACE_STATE_CLEAR;
            }
            break;
        }
        case K_VYSIPTRACE_STATE_POLL:
            Poll();
            NextStep(kPollingStepMs);
            break;
        default:
            NextStep(kPollingStepMs);
            break;
    }
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::Poll() {
    const std::uint64_t now = VyNowMs();
    if (now < m_nextPoll) return;
    m_nextPoll = VyNextTracePoll(m_nextPoll, now);
    if (m_requestOutstanding != 0) {
        if (++m_unanswered >= K_VYSIPTRACE_UNANSWERED_WARN) {
            WarnOwner();
            m_unanswered = 0;
        }
    } else {
        m_unanswered = 0;
    }
    RequestTracePage();
    m_requestOutstanding = 1;
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::WarnOwner() {
    if (m_ownerId == 0) return;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING)) return;
    CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
    if (text == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    text->Set(K_VYSIPTRACE_WARN_IDENTIFIER, K_VYSIPTRACE_WARN_TEXT);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, kRequestCommand, 0, 0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    message->Post(m_ownerId, GetMessageId(), GetDistributor(), sequence, true, false);
}

CVyMessage* CVyWThrdAPPsnomVphoneSIPTraceMgr::NewRequestMessage(const std::string& text, std::int32_t replyTag) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) return nullptr;
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, kRequestCommand,
                  kSocketDataSubcommand, 0);
    CVySocketData* record = VySocketDataOfMessage(message);
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return nullptr;
    }
    record->SetRequest(m_phoneEndpoint.GetAddressText(), m_phoneEndpoint.GetPort(), text, K_VYPHONE_REQUEST_MS);
    record->GetLocal() = m_localEndpoint;
    record->GetLocal().SetPort(m_localPort);
    record->SetOperation(K_VYSOCKOP_SEND);
    record->SetOwnerId(GetMessageId());
    record->SetOwnerCookie(replyTag);
    record->AddFlags(K_VYPHONE_REQUEST_FLAGS);
    return message;
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::PostToConMgr(CVyMessage* message) {
    if (message == nullptr) return SetLastResult(K_VYRES_FAIL);
    m_replyReader.Reset();
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    const VyResult posted = message->Post(K_VYTHREAD_CONMGR_ID, GetMessageId(), GetDistributor(), sequence, true, false);
    return SetLastResult(VySucceeded(posted) ? K_VYRES_OK : K_VYRES_FAIL);
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::RequestTracePage() {
    if (m_phoneEndpoint.GetAddress() == 0 || GetDistributor() == nullptr) return SetLastResult(K_VYRES_FAIL);
    return PostToConMgr(
        NewRequestMessage(VyBuildTraceGetText(m_phoneEndpoint.GetAddressText(), m_authValue), kTagRead));
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::ClearTracePage() {
    if (m_clearValue.empty() || m_phoneEndpoint.GetAddress() == 0 || GetDistributor() == nullptr) {
        return SetLastResult(K_VYRES_FAIL);
    }
    const std::string body = VyBuildTraceClearBody(m_hiddenTag, m_useHiddenTag, m_clearValue);
    return PostToConMgr(
        NewRequestMessage(VyBuildTraceClearText(m_phoneEndpoint.GetAddressText(), m_authValue, body), kTagClear));
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::HandleTraceReply(const CVySocketData& piece) {
    if (piece.GetOperation() != K_VYSOCKOP_SEND && piece.GetOperation() != K_VYSOCKOP_RECEIVED) return;
    if (m_replyReader.IsComplete() == 0) m_replyReader.AddData(piece.GetTextPayload());
    if (m_replyReader.IsComplete() == 0) return;
    if (m_replyReader.GetHeader().GetStatusCode() == K_VYPHONE_STATUS_UNAUTHORIZED) {
        // Counts as no answer, except that the read for the hidden tag goes again.
        if (m_pollState == K_VYSIPTRACE_STATE_TAG_WAIT) m_pollState = K_VYSIPTRACE_STATE_TAG_READ;
        if (!m_refusalTraced) {
            m_refusalTraced = true;
            TraceLine(kHandleTraceReply, VyTraceFormat("<%s> trace page refused: check user login", GetName().c_str()));
        }
    } else {
        const std::string& body = m_replyReader.GetBody();
        std::string tag;
        if (VyFindHiddenTag(body, tag) != 0) m_hiddenTag = tag;
        if (m_pollState == K_VYSIPTRACE_STATE_POLL && m_replyReader.IsBodyReadable()) ParseTracePage(body);
        m_requestOutstanding = 0;
        if (piece.GetLocalPort() != 0) m_localPort = piece.GetLocalPort();
        NextStep(VyTraceStepAfterReply(m_stepTimer.GetElapsed()));
    }
    m_replyReader.Reset();
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::ParseTracePage(const std::string& page) {
    VyParseTracePage(page, m_sessionBuffer, m_localTime != nullptr ? *m_localTime : VySystemLocalTime());
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::ParseTraceHeadLine(const std::string& head, CVyNTPTime& time,
                                                              std::int32_t& direction) const {
    return VyParseTraceHeadLine(head, time, direction, m_localTime != nullptr ? *m_localTime : VySystemLocalTime());
}

// ---- the dialogs

void CVyWThrdAPPsnomVphoneSIPTraceMgr::FollowSipDialogs() {
    m_sessionBuffer.PurgeProcessed();
    m_sessionBuffer.PurgeOlderThan(K_VYSIP_MESSAGE_MAX_AGE_MS);
    auto position = m_sessionBuffer.GetStartPosition();
    std::string callId;
    CVySIPMessageList* list = nullptr;
    std::set<std::string> stepped;
    while (m_sessionBuffer.GetNextDialog(position, callId, list) != 0) {
        StepSipDialog(*list, callId);
        stepped.insert(callId);
    }
    // A dialog whose last message ended the call reports DISCONNECTED and IDLE without
    // waiting for a message that may never come.
    CVySIPMessageList none;
    for (auto& machine : m_dialogs) {
        const std::int32_t state = machine.second->GetState();
        if ((state == K_VYSIPDLG_ENDED || state == K_VYSIPDLG_FINISHED) && stepped.count(machine.first) == 0) {
            machine.second->AdvanceSipDialogState(none);
        }
    }
    for (auto machine = m_dialogs.begin(); machine != m_dialogs.end();) {
        if (machine->second->GetState() != K_VYSIPDLG_CLOSED) {
            ++machine;
            continue;
        }
        machine = m_dialogs.erase(machine);
        m_sessionBuffer.PurgeProcessed();
    }
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::StepSipDialog(CVySIPMessageList& list, const std::string& callId) {
    auto found = m_dialogs.find(callId);
    if (found == m_dialogs.end()) {
        std::unique_ptr<CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine> machine(
            new (std::nothrow) CVyWThrdAPPsnomVphoneSIPTraceMgrStateMachine(callId, this, 1));
        if (!machine) return;
        found = m_dialogs.emplace(callId, std::move(machine)).first;
    }
    found->second->AdvanceSipDialogState(list);
}

// ---- what the machines need

VyResult CVyWThrdAPPsnomVphoneSIPTraceMgr::ReportCall(std::unique_ptr<CVyDataCall> call) {
    CVyMessage* message = nullptr;
    if (!call || GetDistributor() == nullptr || !CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL)) {
        return K_VYRES_FAIL;
    }
    CVyDataCall* record = VyRecordAs<CVyDataCall>(message->GetData());
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_FAIL;
    }
    call->CopyTo(record);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, kRequestCommand, 0, 0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return message->Post(K_VYTHREAD_TSP_SERVER_ID, GetMessageId(), GetDistributor(), sequence, true, false);
}

bool CVyWThrdAPPsnomVphoneSIPTraceMgr::ConfirmPendingMakeCall(const std::string& callId) {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    if (request == nullptr) return false;
    CVyDataCall* call = VyRecordAs<CVyDataCall>(request->GetData());
    if (call != nullptr) call->SetComment(callId);
    request->SetCode(K_VYMSG_CODE_SUCCEEDED);
    return VySucceeded(request->Confirm(GetMessageId(), GetDistributor(), true));
}

void CVyWThrdAPPsnomVphoneSIPTraceMgr::FailPendingRequest() {
    CVyMessage* request = m_pendingRequest;
    m_pendingRequest = nullptr;
    if (request == nullptr) return;
    request->SetCode(K_VYMSG_CODE_FAILED);
    if (GetDistributor() == nullptr) {
        CVyMessage::ReleaseMessage(request);
        return;
    }
    request->Confirm(GetMessageId(), GetDistributor(), true);
}

// ---- creation by the worker

VyResult VyStartSipTraceManager(std::unique_ptr<CVyWThrdAPPsnomVphoneSIPTraceMgr>& manager,
                                CVyMsgDistributor* distributor, std::uint16_t workerId,
                                const std::string& workerName, const CVyComputerIdent& phoneEndpoint,
                                const CVyComputerIdent& workerLocalEndpoint, std::uint64_t nextPoll, float phase,
                                const std::string& clearValue, int useHiddenTag, const std::string& authValue) {
    manager.reset();
    std::unique_ptr<CVyWThrdAPPsnomVphoneSIPTraceMgr> made(new (std::nothrow) CVyWThrdAPPsnomVphoneSIPTraceMgr(
        distributor, static_cast<std::uint16_t>(workerId + K_VYPHONE_SIP_TRACE_ID_OFFSET), workerName));
    if (!made) return K_VYRES_NOMEMORY;
    CVyComputerIdent local = workerLocalEndpoint;
    local.SetPort(workerLocalEndpoint.GetPort() + 1);
    made->SetPhoneEndpoint(phoneEndpoint);
    made->SetLocalEndpoint(local);
    made->SetNextPoll(nextPoll);
    made->SetPhase(phase);
    made->SetClearValue(clearValue);
    made->SetOwnerId(workerId);
    made->SetUseHiddenTag(useHiddenTag);
    made->SetAuthValue(authValue);
    if (!made->CreateThread()) return K_VYRES_FAIL;
    manager = std::move(made);
    return K_VYRES_OK;
}
