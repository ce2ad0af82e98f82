// The worker's call control: make call and drop through the start page's form, key presses,
// CSTA requests, the text on the phone's screen, the forwarding settings of the prefs page,
// and the request queue that carries them out one at a time in the idle states.
//
// The queue holds call records and forwarding requests that wait for a page (with hidden
// tags the form must carry the tag of a fresh read) and the string commands of the server
// thread. Only one request waits for a page at a time (the pending kind); the wait is
// bounded: the page is asked for once more, then the waiting request is answered and leaves
// the queue, so that nothing behind it is blocked for good. Key presses go at least 200 ms
// apart, measured from the last key, CSTA or text-screen request.
//
// A make call is answered when the phone reports its outgoing call (or FAILED when a newer
// make call replaces it, or after 10 s without one); a drop is answered once its post went.
#include "phone/phone_worker_win32.h"

#include "data/call.h"
#include "data/voip_profile.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "net/socket_data.h"
#include "phone/action_urls.h"
#include "phone/forwarding.h"
#include "phone/phone_commands.h"
#include "phone/phone_requests.h"
#include "phone/sip/sip_trace_mgr_win32.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kDispatch = "CVyWThrdAPPsnomVOXphone::DispatchPhonePostCommand()";
constexpr const char* kRequestQueue = "CVyWThrdAPPsnomVOXphone::RunRequestQueueStep()";
constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kSubcommand = 5;
// The SIP-trace manager's id above the worker's.
constexpr std::uint16_t kSipTraceOffset = 1;

CVyDataCall* CallOf(CVyMessage* message) {
    return message != nullptr && message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL
               ? VyRecordAs<CVyDataCall>(message->GetData())
               : nullptr;
}

CVyCTIPhoneNumberHandler* ForwardingOf(CVyMessage* message) {
    return message != nullptr && message->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER
               ? VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData())
               : nullptr;
}

bool IsMakeCall(const CVyDataCall* call) {
    return call != nullptr && call->RemoteNumber().GetState() == K_VYPHONESTATE_ALERTING_OUT;
}

bool IsDrop(const CVyDataCall* call) {
    return call != nullptr && call->RemoteNumber().GetState() == K_VYPHONESTATE_DISCONNECTED;
}

bool IsForwarding(const CVyMessage* message) {
    return message != nullptr && message->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER;
}

}  // namespace

// ---- slots

VyResult CVyWThrdAPPsnomVOXphone::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetCommand() != kCommand) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL) {
        OnCallRecordRequest(message);
    } else if (message->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER) {
        OnForwardingRequest(message);
    } else {
        CVyMessage::ReleaseMessage(message);
    }
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdAPPsnomVOXphone::OnCallRecordRequest(CVyMessage* message) {
    const CVyDataCall* call = CallOf(message);
    if (!IsMakeCall(call) && !IsDrop(call)) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    // Outside the idle states the worker is still setting its phone up.
    if (!IsIdleState()) {
        RefuseRequest(message);
        return;
    }
    if (VyFailed(PageQueueStep(message, false)) && !m_requestQueue.Contains(message)) RefuseRequest(message);
}

void CVyWThrdAPPsnomVOXphone::OnForwardingRequest(CVyMessage* message) {
    if (ForwardingOf(message) == nullptr) {
        SetLastResult(K_VYRES_POINTER);
        AnswerRequest(message, K_VYMSG_CODE_FAILED);
        return;
    }
    // A lock asks for nothing to be changed.
    if (message->GetCode() == K_VYMSG_CODE_LOCK) {
        AnswerRequest(message, K_VYMSG_CODE_SUCCEEDED);
        return;
    }
    if (VyFailed(PageQueueStep(message, true)) && !m_requestQueue.Contains(message)) {
        AnswerRequest(message, K_VYMSG_CODE_FAILED);
    }
}

void CVyWThrdAPPsnomVOXphone::AnswerRequest(CVyMessage* message, std::int32_t code) {
    if (message == nullptr) return;
    if (message->GetKind() != K_VYMSG_KIND_REQUEST || GetDistributor() == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return;
    }
    message->SetCode(code);
    message->Confirm(GetMessageId(), GetDistributor(), true);
}

void CVyWThrdAPPsnomVOXphone::RefuseRequest(CVyMessage* message) {
    if (message != nullptr && message->GetKind() == K_VYMSG_KIND_REQUEST) ::Sleep(K_VYPHONE_REFUSE_DELAY_MS);
    AnswerRequest(message, K_VYMSG_CODE_REFUSED);
}

// ---- requests to the phone

VyResult CVyWThrdAPPsnomVOXphone::BuildPostMessage(CVyMessage*& message, const std::string& text) {
    message = nullptr;
    if (m_phoneEndpoint.GetAddress() == 0) return K_VYRES_FAIL;
    const VyResult result = NewRequestMessage(message, text, K_VYPHONE_TAG_POST, m_localEndpoint);
    if (VyFailed(result)) return result;
    m_replyReader.Reset();
    m_closeAfterReply = 1;
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::PostIndexRequest(CVyMessage*& message, const std::string& number,
                                                   std::uint32_t line, bool hangUp) {
    message = nullptr;
    if (!IsIdleState() || m_phoneEndpoint.GetAddress() == 0) return K_VYRES_FAIL;
    if (GetDistributor() == nullptr) return K_VYRES_POINTER;
    std::string body;
    const CVyPhonePageValues& values = m_pageValues;
    const VyResult built =
        hangUp ? VyBuildHangupBody(number, values.hangUpButton, line, values.hiddenTag, values.useHiddenTags, body)
               : VyBuildDialBody(number, values.dialButton, line, values.hiddenTag, values.useHiddenTags, body);
    if (VyFailed(built)) return K_VYRES_FAIL;
    const VyResult result = BuildPhonePostRequest(message, "/index.htm", body, m_localEndpoint, "/index.htm");
    if (VySucceeded(result)) VySocketDataOfMessage(message)->SetConnectWhenMissing(1);
    return result;
}

VyResult CVyWThrdAPPsnomVOXphone::PostKeyRequest(CVyMessage*& message, const std::string& key) {
    message = nullptr;
    std::string body;
    if (VyFailed(VyBuildKeyBody(key, body))) return K_VYRES_FAIL;
    const VyResult result = BuildPhonePostRequest(message, "/command.htm", body, m_localEndpoint, "/index.htm");
    if (VySucceeded(result)) VySocketDataOfMessage(message)->SetConnectWhenMissing(1);
    return result;
}

VyResult CVyWThrdAPPsnomVOXphone::PostCstaRequest(CVyMessage*& message, const std::string& payload) {
    message = nullptr;
    std::string body;
    if (VyFailed(VyBuildCstaBody(payload, body)) || GetDistributor() == nullptr) return K_VYRES_FAIL;
    const std::string text = VyBuildPhonePostHeadAs("/csta", m_phoneEndpoint.GetAddressText(), m_authValue,
                                                    body.size(), "/index.htm", "text/xml", "\n") +
                             body;
    const VyResult result = BuildPostMessage(message, text);
    if (VySucceeded(result)) VySocketDataOfMessage(message)->SetConnectWhenMissing(1);
    return result;
}

VyResult CVyWThrdAPPsnomVOXphone::SendTextScreen(const std::string& payload, const std::string& identityAddress) {
    if (!IsIdleState()) return K_VYPHONE_RES_WRONG_STATE;
    if (m_phoneEndpoint.GetAddress() == 0) return K_VYPHONE_RES_NO_ENDPOINT;
    if (GetDistributor() == nullptr) return K_VYRES_POINTER;
    const std::size_t mark = payload.find(K_VYPHONE_FIELD_MARK);
    const std::string target = payload.substr(0, mark);
    const std::string text = mark == std::string::npos ? std::string() : payload.substr(mark + 1);
    if (!VyIsTextScreenTarget(target)) return K_VYRES_FAIL;
    // The datagram goes from the UDP port of the listening port's number: a port of this
    // worker's own that the phone knows already.
    CVyComputerIdent local = m_localEndpoint;
    local.SetPort(m_advertisedEndpoint.GetPort());
    // A Call-ID and branch of their own for every message: the phone's SIP stack drops a
    // repeated one as a retransmission.
    const std::uint64_t unique = (VyNowMs() << 16) ^ (++m_textScreenCount << 4) ^ GetMessageId();
    const std::string message = VyBuildTextScreenMessage(target, text, local.GetAddressText(), local.GetPort(),
                                                         VyMakeTextScreenIds(unique, identityAddress));
    CVyMessage* request = nullptr;
    if (!CVyMessage::NewMessageWithData(request, K_VYDT_CONMGR_SOCKETDATA)) return K_VYRES_NOMEMORY;
    request->Init(K_VYMSG_KIND_INFO, request->GetData(), K_VYDT_CONMGR_SOCKETDATA, kCommand, kSubcommand, 0);
    CVySocketData* record = VySocketDataOfMessage(request);
    record->SetRequest(m_phoneEndpoint.GetAddressText(), K_VYPHONE_SIP_PORT, message, K_VYPHONE_REQUEST_MS);
    record->GetLocal() = local;
    record->SetOperation(K_VYSOCKOP_SEND);
    record->SetOwnerId(GetMessageId());
    record->SetDatagram(1);
    record->SetUdpTimerSwitch(1);
    record->SetConnectWhenMissing(0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    if (VyFailed(request->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false))) {
        return K_VYPHONE_RES_POST_FAILED;
    }
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::SendRequestStep(CVyMessage* message, bool keepCopy) {
    if (message == nullptr) return K_VYRES_POINTER;
    if (!IsIdleState() || GetDistributor() == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return K_VYRES_FAIL;
    }
    CVyMessage* copy = nullptr;
    if (keepCopy && VyFailed(message->Clone(copy))) copy = nullptr;
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    const VyResult posted = message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false);
    if (VyFailed(posted)) {
        if (copy != nullptr) CVyMessage::ReleaseMessage(copy);
        return posted;
    }
    if (copy != nullptr) KeepPreparedRequest(copy);
    AwaitReply();
    return K_VYRES_OK;
}

void CVyWThrdAPPsnomVOXphone::AwaitReply() {
    m_replyAwaited = true;
    m_replyTimer.Restart(0, K_VYPHONE_REPLY_WAIT_MS);
}

bool CVyWThrdAPPsnomVOXphone::IsReplyAwaited() {
    if (m_replyAwaited && m_replyTimer.HasExpired() != 0) m_replyAwaited = false;
    return m_replyAwaited;
}

void CVyWThrdAPPsnomVOXphone::SendDeferredHangUps() {
    CVyMessage* message = nullptr;
    while (!IsReplyAwaited() && (message = m_deferredHangUps.GetHead()) != nullptr) {
        m_deferredHangUps.Remove(message);
        HangUpAtOnce(message);
    }
}

void CVyWThrdAPPsnomVOXphone::HangUpAtOnce(CVyMessage* message) {
    const CVyDataCall* call = CallOf(message);
    // While a reply is awaited, or the settings page is read again, the hang-up waits (the
    // next idle step sends it).
    const bool wait = m_state == K_VYPHONE_STATE_SETTINGS_REREAD || (m_state == K_VYPHONE_STATE_IDLE && IsReplyAwaited());
    if (IsDrop(call) && wait && VySucceeded(m_deferredHangUps.Add(message, false))) return;
    bool sent = false;
    if (IsDrop(call) && IsIdleState()) {
        CVyMessage* request = nullptr;
        if (VySucceeded(PostHangupRequest(request, call->RemoteNumber().GetNumber(), call->GetIdNumber()))) {
            sent = VySucceeded(SendRequestStep(request, false));
        }
    }
    if (!sent && message->GetKind() == K_VYMSG_KIND_REQUEST) {
        RefuseRequest(message);
        return;
    }
    CVyMessage::ReleaseMessage(message);
}

// ---- make call and drop

VyResult CVyWThrdAPPsnomVOXphone::PageQueueStep(CVyMessage* given, bool forwarding) {
    CVyMessage* message = given != nullptr ? given : m_requestQueue.GetHead();
    if (forwarding ? ForwardingOf(message) == nullptr : CallOf(message) == nullptr) return K_VYRES_FAIL;
    if (message != m_requestQueue.GetHead() && VyFailed(m_requestQueue.Add(message, false))) return K_VYRES_FAIL;
    // Another request waits for its page, or for its reply, or the settings page is read
    // again: this one waits in the queue (the idle step takes it up).
    if (m_pendingKind != K_VYPHONE_PENDING_NONE || IsReplyAwaited() || m_state == K_VYPHONE_STATE_SETTINGS_REREAD) {
        return K_VYRES_OK;
    }
    if (m_pageValues.useHiddenTags == 0) {
        if (forwarding) {
            CarryOutForwarding(message);
        } else {
            CarryOutCallRecord(message);
        }
        return K_VYRES_OK;
    }
    if (!StartPageWait(message)) {
        // A page that cannot be asked for refuses the call record, fails the forwarding.
        m_requestQueue.Remove(message);
        if (forwarding) {
            AnswerRequest(message, K_VYMSG_CODE_FAILED);
        } else {
            RefuseRequest(message);
        }
    }
    return K_VYRES_OK;
}

void CVyWThrdAPPsnomVOXphone::CarryOutCallRecord(CVyMessage* message) {
    m_requestQueue.Remove(message);
    CVyDataCall* call = CallOf(message);
    const bool makeCall = IsMakeCall(call);
    CVyMessage* request = nullptr;
    VyResult result = K_VYRES_FAIL;
    if (makeCall) {
        result = PostDialRequest(request, call->RemoteNumber().GetNumber(), call->GetIdNumber());
    } else if (IsDrop(call)) {
        result = PostHangupRequest(request, call->RemoteNumber().GetNumber(), call->GetIdNumber());
    }
    if (VySucceeded(result)) {
        // The next request reads the index page again.
        m_pageFlags.index = 0;
        result = SendRequestStep(request, true);
    }
    if (VyFailed(result)) {
        RefuseRequest(message);
        return;
    }
    if (!makeCall) {
        // A drop is done once its post went; no callback completes it.
        AnswerRequest(message, K_VYMSG_CODE_SUCCEEDED);
        return;
    }
    if (m_useActionUrlData == 0) {
        // The trace page tells the call: the SIP-trace manager answers the make call when it
        // sees the phone's INVITE.
        const auto manager = static_cast<std::uint16_t>(GetMessageId() + kSipTraceOffset);
        if (VyFailed(message->Post(manager, message->GetSenderId(), GetDistributor(), message->GetSequenceNumber(),
                                   false, false))) {
            AnswerRequest(message, K_VYMSG_CODE_FAILED);
        }
        return;
    }
    // A newer make call replaces one still waiting, which hears that it failed.
    AnswerPendingMakeCall(K_VYMSG_CODE_FAILED);
    message->SetCode(K_VYMSG_CODE_ACCEPTED);
    m_pendingRequest = message;
    m_makeCallPending = true;
    m_makeCallTimer.Restart(K_VYPHONE_MAKECALL_WAIT_S, 0);
}

void CVyWThrdAPPsnomVOXphone::AnswerPendingMakeCall(std::int32_t code) {
    if (!m_makeCallPending) return;
    CVyMessage* pending = m_pendingRequest;
    m_pendingRequest = nullptr;
    m_makeCallPending = false;
    m_makeCallTimer.Stop();
    AnswerRequest(pending, code);
}

bool CVyWThrdAPPsnomVOXphone::CompletePendingMakeCall(const std::string& callId, const std::string& cstaId) {
    if (!m_makeCallPending || m_pendingRequest == nullptr) return false;
    if (CVyDataCall* call = CallOf(m_pendingRequest)) {
        call->SetComment(callId);
        call->SetCompanyName(cstaId);
        call->RemoteNumber().SetFlagData(m_useActionUrlData);
    }
    AnswerPendingMakeCall(K_VYMSG_CODE_ACCEPTED);
    return true;
}

void CVyWThrdAPPsnomVOXphone::CheckPendingMakeCall() {
    if (m_makeCallPending && m_makeCallTimer.HasExpired() != 0) AnswerPendingMakeCall(K_VYMSG_CODE_FAILED);
}

// ---- the page wait

VyResult CVyWThrdAPPsnomVOXphone::SendWaitPageGet() {
    CVyMessage* get = nullptr;
    const VyResult built = IsForwarding(m_pageWaiter) ? BuildPrefsGet(get) : BuildIndexGet(get);
    if (VyFailed(built)) return built;
    return SendRequestStep(get, true);
}

bool CVyWThrdAPPsnomVOXphone::StartPageWait(CVyMessage* waiter) {
    const bool prefs = IsForwarding(waiter);
    int& flag = prefs ? m_pageFlags.prefs : m_pageFlags.index;
    m_savedPageRead = flag;
    flag = 0;
    m_pageWaiter = waiter;
    m_pendingKind = K_VYPHONE_PENDING_PAGE;
    m_pendingRetried = false;
    m_pendingTimer.Restart(K_VYPHONE_PENDING_WAIT_S, 0);
    if (VySucceeded(SendWaitPageGet())) return true;
    flag = m_savedPageRead;
    m_pageWaiter = nullptr;
    m_pendingKind = K_VYPHONE_PENDING_NONE;
    m_pendingTimer.Stop();
    return false;
}

void CVyWThrdAPPsnomVOXphone::CarryOutPageWaiter() {
    CVyMessage* waiter = m_pageWaiter;
    m_pageWaiter = nullptr;
    m_pendingKind = K_VYPHONE_PENDING_NONE;
    m_pendingTimer.Stop();
    if (waiter == nullptr || !m_requestQueue.Contains(waiter)) return;
    if (IsForwarding(waiter)) {
        CarryOutForwarding(waiter);
    } else {
        CarryOutCallRecord(waiter);
    }
}

void CVyWThrdAPPsnomVOXphone::CheckPageWait() {
    if (m_pendingKind != K_VYPHONE_PENDING_PAGE || m_pendingTimer.HasExpired() == 0) return;
    if (!m_pendingRetried && m_pageWaiter != nullptr) {
        // The page is asked for once more before the request is given up.
        m_pendingRetried = true;
        m_pendingTimer.Restart(K_VYPHONE_PENDING_WAIT_S, 0);
        if (VySucceeded(SendWaitPageGet())) return;
    }
    CVyMessage* waiter = m_pageWaiter;
    m_pageWaiter = nullptr;
    m_pendingKind = K_VYPHONE_PENDING_NONE;
    m_pendingTimer.Stop();
    (IsForwarding(waiter) ? m_pageFlags.prefs : m_pageFlags.index) = m_savedPageRead;
    if (waiter == nullptr || !m_requestQueue.Remove(waiter)) return;
    TraceLine(kRequestQueue, VyTraceFormat("<%s> page for a waiting request not read", GetName().c_str()));
    if (IsForwarding(waiter)) {
        AnswerRequest(waiter, K_VYMSG_CODE_FAILED);
    } else {
        RefuseRequest(waiter);
    }
}

// ---- forwarding

void CVyWThrdAPPsnomVOXphone::CarryOutForwarding(CVyMessage* message) {
    m_requestQueue.Remove(message);
    const CVyCTIPhoneNumberHandler* list = ForwardingOf(message);
    VyResult result = K_VYRES_POINTER;
    if (list != nullptr) {
        m_forwarding.CopyFrom(*list);
        m_forwarding.SetValue(list->GetValue());
        result = WriteForwarding();
    }
    AnswerRequest(message, VySucceeded(result) ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
}

VyResult CVyWThrdAPPsnomVOXphone::WriteForwarding() {
    CVyPhonePageValues& values = m_pageValues;
    VyWriteForwarding(m_forwarding, values.prefs);
    const std::string body =
        VyBuildPrefsBody(values.prefs, values.hiddenTag, values.useHiddenTags, values.settingsSubmit);
    const std::string text = VyBuildPhonePostHeadAs("/prefs.htm", m_phoneEndpoint.GetAddressText(), m_authValue,
                                                    body.size(), "/prefs.htm", "application/x-www-form-urlencoded",
                                                    "\r\n") +
                             body;
    CVyMessage* request = nullptr;
    const VyResult built = BuildPostMessage(request, text);
    if (VyFailed(built)) return built;
    return SendRequestStep(request, true);
}

void CVyWThrdAPPsnomVOXphone::ReadForwardingFromPrefs() { VyReadForwarding(m_pageValues.prefs, m_forwarding); }

void CVyWThrdAPPsnomVOXphone::TakeForwardingCallback(const CVyActionCallback& callback) {
    // The values the phone sent replace those of the pages; what the pages do not show is
    // read but not posted back later.
    CVyPageValues merged = m_pageValues.prefs;
    for (const auto& pair : callback.query) {
        if (m_pageValues.prefs.Has(pair.first)) m_pageValues.prefs.Set(pair.first, pair.second);
        if (m_pageValues.settings.Has(pair.first)) m_pageValues.settings.Set(pair.first, pair.second);
        merged.Set(pair.first, pair.second);
    }
    VyReadForwarding(merged, m_forwarding);
    ReportForwarding();
}

void CVyWThrdAPPsnomVOXphone::ReportForwarding() {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CTI_PHONENUMBER_HANDLER)) return;
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_CTI_PHONENUMBER_HANDLER, kCommand, kSubcommand, 0);
    auto* list = VyRecordAs<CVyCTIPhoneNumberHandler>(message->GetData());
    list->CopyFrom(m_forwarding);
    list->SetValue(m_forwarding.GetValue());
    list->SetIdentifier(GetName());
    PostReport(message, K_VYTHREAD_TSP_SERVER_ID);
}

// ---- the request queue

int CVyWThrdAPPsnomVOXphone::RunRequestQueueStep() {
    // Commands that waited too long go; a request among them hears that it failed.
    CVyMessage* message = nullptr;
    for (bool more = m_requestQueue.First(message); more; more = m_requestQueue.Next(message)) {
        if (message == nullptr || message == m_pageWaiter || message->GetTimer().HasExpired() == 0) continue;
        CVyMessage* expired = m_requestQueue.RemoveAtPosition();
        if (expired->GetKind() == K_VYMSG_KIND_REQUEST) {
            AnswerRequest(expired, K_VYMSG_CODE_FAILED);
        } else {
            CVyMessage::ReleaseMessage(expired);
        }
    }
    if (m_preparedRequest != nullptr && m_preparedTimer.HasExpired() != 0) {
        CVyMessage::ReleaseMessage(m_preparedRequest);
        m_preparedRequest = nullptr;
    }
    CVyMessage* head = m_requestQueue.GetHead();
    if (head == nullptr) return 0;
    const std::int32_t type = head->GetDataType();
    if (type == K_VYDT_TP_DTHDLR_DATACALL || type == K_VYDT_CTI_PHONENUMBER_HANDLER) {
        // Worked off by the page readers; one that waits behind a page wait now gets its turn.
        if (m_pendingKind == K_VYPHONE_PENDING_NONE && m_state == K_VYPHONE_STATE_IDLE && !IsReplyAwaited()) {
            PageQueueStep(nullptr, type == K_VYDT_CTI_PHONENUMBER_HANDLER);
        }
        return 1;
    }
    if (type == K_VYDT_VYCSTRING) {
        // Only the text screen sends nothing that a page read in flight could mix with.
        const auto* command = VyRecordAs<CVyCString>(head->GetData());
        const bool textScreen = command != nullptr && command->GetIdentifier() == K_VYPHONE_CMD_TEXTSCREEN;
        if (!textScreen && (m_state != K_VYPHONE_STATE_IDLE || IsReplyAwaited())) return 1;
        if (DispatchPhonePostCommand(head) != 0) m_requestQueue.RemoveAndRelease(head);
        return 1;
    }
    m_requestQueue.RemoveAndRelease(head);
    return 1;
}

int CVyWThrdAPPsnomVOXphone::DispatchPhonePostCommand(CVyMessage* message) {
    const auto* command = VyRecordAs<CVyCString>(message->GetData());
    if (command == nullptr) return 1;
    const std::string& name = command->GetIdentifier();
    const std::string& payload = command->GetData();
    const std::uint64_t now = VyNowMs();
    if (name == K_VYPHONE_CMD_KEY) {
        if (m_hasLastPost && now - m_lastPostMs < K_VYPHONE_KEY_PACING_MS) return 0;
        CVyMessage* request = nullptr;
        if (VySucceeded(PostKeyRequest(request, payload))) SendRequestStep(request, true);
    } else if (name == K_VYPHONE_CMD_CSTA) {
        CVyMessage* request = nullptr;
        if (VySucceeded(PostCstaRequest(request, payload))) SendRequestStep(request, true);
    } else if (name == K_VYPHONE_CMD_TEXTSCREEN) {
        const CVyDataVoIPprofile* identity = nullptr;
        CVyDataTypeHandler& identities = m_profile.VoIPProfiles();
        for (CVyData* record = identities.GetFirst(); record != nullptr; record = identities.GetNext()) {
            const auto* candidate = dynamic_cast<const CVyDataVoIPprofile*>(record);
            if (candidate != nullptr && candidate->GetCarriedValue1() == K_VYPHONE_TEXTSCREEN_IDENTITY) {
                identity = candidate;
                break;
            }
        }
        if (identity == nullptr) return 1;
        const VyResult sent = SendTextScreen(payload, identity->GetVoIPId());
        if (VyFailed(sent)) {
            TraceLine(kDispatch, VyTraceFormat("<%s> text screen not sent: 0x%08X", GetName().c_str(),
                                               static_cast<unsigned>(sent)));
        }
    } else {
        // Unknown commands are dropped, not left to block the queue. The SIP-trace manager's
        // warning repeats while the phone is silent: it is traced once per silence.
        const bool warning = name == K_VYSIPTRACE_WARN_IDENTIFIER;
        if (!warning || !m_traceWarningTraced) {
            TraceLine(kDispatch, VyTraceFormat("<%s> command %s dropped", GetName().c_str(), name.c_str()));
        }
        if (warning) m_traceWarningTraced = true;
        return 1;
    }
    m_lastPostMs = now;
    m_hasLastPost = true;
    return 1;
}
