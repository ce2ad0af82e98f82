// The phone state machine of the worker: from nothing to an idle, programmed phone, then the
// idle work and the periodic settings re-read; and the worker's confirmation slot, whose
// answers the machine waits for.
#include "phone/phone_worker_win32.h"

#include "data/phone_profile.h"
#include "foundation/clock.h"
#include "net/local_address_win32.h"
#include "net/socket_data.h"
#include "phone/action_urls.h"
#include "phone/phone_forms.h"
#include "phone/phone_requests.h"
#include "phone/phone_setup.h"
#include "phone/sip/sip_trace_mgr_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kStateMachine = "CVyWThrdAPPsnomVOXphone::RunPhoneStateMachine()";
constexpr std::int32_t kSocketDataCommand = 1;
constexpr std::int32_t kLookupCommand = 2;
constexpr std::int32_t kSubcommand = 5;
// The address the listen request names as its far end.
constexpr const char* kListenRemote = "127.0.0.1";

}  // namespace

// ---- requests of the set-up

VyResult CVyWThrdAPPsnomVOXphone::PostConMgrRequest(CVyMessage* message) {
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false);
}

VyResult CVyWThrdAPPsnomVOXphone::SendListenRequest(std::int32_t operation) {
    if (GetDistributor() == nullptr) return K_VYRES_FAIL;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) return K_VYRES_NOMEMORY;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, kSocketDataCommand, kSubcommand,
                  0);
    CVySocketData* record = VySocketDataOfMessage(message);
    if (operation == K_VYSOCKOP_LISTEN) {
        record->SetRequest(kListenRemote, m_advertisedEndpoint.GetPort(), std::string(), K_VYPHONE_REQUEST_MS);
    } else {
        record->GetLocal().SetPort(m_advertisedEndpoint.GetPort());
    }
    record->SetOperation(operation);
    record->SetOwnerId(GetMessageId());
    record->SetOwnerCookie(K_VYPHONE_TAG_POST);
    record->AddFlags(K_VYPHONE_REQUEST_FLAGS);
    return PostConMgrRequest(message);
}

VyResult CVyWThrdAPPsnomVOXphone::SendProbe() {
    if (m_phoneEndpoint.GetAddress() == 0 || GetDistributor() == nullptr) return K_VYRES_FAIL;
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) return K_VYRES_NOMEMORY;
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, kSocketDataCommand, kSubcommand,
                  0);
    CVySocketData* record = VySocketDataOfMessage(message);
    record->SetRequest(m_phoneEndpoint.GetAddressText(), m_phoneEndpoint.GetPort(), std::string(),
                       K_VYPHONE_REQUEST_MS);
    record->GetLocal() = m_localEndpoint;
    record->SetOperation(K_VYSOCKOP_CONNECT);
    record->SetOwnerId(GetMessageId());
    record->SetOwnerCookie(K_VYPHONE_TAG_SETUP_PAGE);
    record->AddFlags(K_VYPHONE_REQUEST_FLAGS);
    m_probeConfirmed = 0;
    return PostConMgrRequest(message);
}

VyResult CVyWThrdAPPsnomVOXphone::StartAddressLookup(CVyMessage* request) {
    auto* thread = new (std::nothrow) CVyWThrdGetIPs(request);
    if (thread == nullptr) {
        CVyMessage::ReleaseMessage(request);
        return K_VYRES_NOMEMORY;
    }
    thread->SetDistributor(GetDistributor(), 0);
    if (!thread->CreateThread()) {
        delete thread;
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::SendLookup(std::uint32_t token, bool list) {
    const int type = list ? K_VYDT_COMPUTERIDENT_HANDLER : K_VYDT_COMPUTERIDENT;
    CVyMessage* request = nullptr;
    if (!CVyMessage::NewMessageWithData(request, type)) return K_VYRES_NOMEMORY;
    request->Init(K_VYMSG_KIND_REQUEST, request->GetData(), type, kLookupCommand, kSubcommand, 0);
    request->SetSenderId(GetMessageId());
    request->SetReferences(0, token, 0);
    if (token == K_VYPHONE_LOOKUP_PHONE) *VyRecordAs<CVyComputerIdent>(request->GetData()) = m_phoneEndpoint;
    return StartAddressLookup(request);
}

void CVyWThrdAPPsnomVOXphone::StartLookups() {
    m_lookupsStarted = true;
    if (m_phoneEndpoint.GetAddress() == 0 && !m_phoneEndpoint.GetName().empty()) {
        SendLookup(K_VYPHONE_LOOKUP_PHONE, false);
        ::Sleep(50);
    }
    SendLookup(K_VYPHONE_LOOKUP_HOST_NAME, false);
    SendLookup(K_VYPHONE_LOOKUP_ADDRESSES, true);
}

VyResult CVyWThrdAPPsnomVOXphone::PostAdminLogin(const std::string& path) {
    const CVyPhonePageValues& values = m_pageValues;
    const std::string body =
        VyBuildAdminLoginBody(values.hiddenTag, values.useHiddenTags, m_adminPassword, values.settingsSubmit);
    // The login is sent as the phone's index page would send it.
    CVyMessage* message = nullptr;
    VyResult result = BuildPhonePostRequest(message, path, body, m_localEndpoint, "/index.htm");
    if (VyFailed(result)) return SetLastResult(result);
    VySocketDataOfMessage(message)->SetConnectWhenMissing(1);
    return SetLastResult(PostConMgrRequestInfo(message));
}

VyResult CVyWThrdAPPsnomVOXphone::PostAdvancedSettings(const std::string& path) {
    CVyPhonePageValues& values = m_pageValues;
    const std::string body =
        VyBuildAdvancedBody(values.form, values.formPasswords, values.hiddenTag, values.useHiddenTags);
    CVyMessage* message = nullptr;
    VyResult result = BuildPhonePostRequest(message, path, body, m_localEndpoint);
    if (VyFailed(result)) return SetLastResult(result);
    return SetLastResult(PostConMgrRequestInfo(message));
}

VyResult CVyWThrdAPPsnomVOXphone::PostActionSettings() {
    const std::string body =
        VyBuildActionBody(m_actionSettings, m_pageValues.hiddenTag, m_pageValues.useHiddenTags);
    CVyMessage* message = nullptr;
    VyResult result = BuildPhonePostRequest(message, "/action.htm", body, m_advertisedEndpoint);
    if (VyFailed(result)) return SetLastResult(result);
    return SetLastResult(PostConMgrRequestInfo(message));
}

VyResult CVyWThrdAPPsnomVOXphone::PostConMgrRequestInfo(CVyMessage* message) {
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false);
}

// ---- confirmation slot

VyResult CVyWThrdAPPsnomVOXphone::OnVyMsgConf(CVyMessage* message) {
    const bool succeeded = message->GetCode() == K_VYMSG_CODE_SUCCEEDED;
    const std::int32_t type = message->GetDataType();
    if (message->GetCommand() == kSocketDataCommand && type == K_VYDT_CONMGR_SOCKETDATA) {
        const CVySocketData* record = VySocketDataOfMessage(message);
        const std::int32_t operation = record != nullptr ? record->GetOperation() : K_VYSOCKOP_NONE;
        if (operation == K_VYSOCKOP_CONNECT && message->GetCode() != K_VYMSG_CODE_ENDED) {
            m_probeConfirmed = succeeded ? 1 : 0;
            if (succeeded) {
                // The address that reaches the phone; requests keep choosing their own port.
                m_localEndpoint.SetAddressText(record->GetLocal().GetAddressText());
                // The probe's connection is not needed any more (the record's remote port
                // names the local port: the phone's endpoint is the far end).
                CloseConnection(m_phoneEndpoint, record->GetLocal());
            }
        } else if (operation == K_VYSOCKOP_LISTEN || operation == K_VYSOCKOP_CLOSE) {
            m_listenConfirmed = succeeded ? 1 : 0;
            if (operation == K_VYSOCKOP_LISTEN) m_listenerOpen = succeeded;
            if (operation == K_VYSOCKOP_CLOSE && succeeded) m_listenerOpen = false;
        }
    } else if (message->GetCommand() == kLookupCommand && type == K_VYDT_COMPUTERIDENT) {
        const auto* ident = VyRecordAs<CVyComputerIdent>(message->GetData());
        if (ident != nullptr && succeeded) {
            if (message->GetSourceRef() == K_VYPHONE_LOOKUP_PHONE && m_phoneEndpoint.GetAddress() == 0) {
                m_phoneEndpoint.SetAddress(ident->GetAddress());
            } else if (message->GetSourceRef() == K_VYPHONE_LOOKUP_HOST_NAME) {
                m_advertisedEndpoint.SetName(!ident->GetName().empty() ? ident->GetName() : ident->GetIdentifier());
            }
        }
    } else if (message->GetCommand() == kLookupCommand && type == K_VYDT_COMPUTERIDENT_HANDLER) {
        const auto* list = VyRecordAs<CVyComputerIdentList>(message->GetData());
        m_localAddresses.clear();
        CVyComputerIdentList::Position position;
        if (list != nullptr && list->GetHeadPosition(position) != 0) {
            CVyComputerIdent* ident = nullptr;
            while (list->GetNext(ident, position) != 0) {
                if (ident != nullptr) m_localAddresses.push_back(*ident);
            }
        }
        m_addressCursor = 0;
        m_addressListReceived = 1;
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

// ---- the machine

BOOL CVyWThrdAPPsnomVOXphone::RunDoSomething() {
    RunPhoneStateMachine();
    KeepCallbackWake();
    return FALSE;
}

void CVyWThrdAPPsnomVOXphone::KeepCallbackWake() {
    // Callbacks are served one a step of the idle state; a step skipped because the pace had
    // not passed yet would otherwise wait for the 100 ms timer, with nothing else to wake the
    // thread. Outside the idle state callbacks wait for the state's end, which replies bring.
    const bool waiting = !m_callbackRequests.empty() && m_state == K_VYPHONE_STATE_IDLE;
    if (waiting && m_callbackWakeTimer == 0) {
        m_callbackWakeTimer = ::SetTimer(nullptr, 0, K_VYPHONE_TICK_MS, nullptr);
    } else if (!waiting && m_callbackWakeTimer != 0) {
        ::KillTimer(nullptr, m_callbackWakeTimer);
        m_callbackWakeTimer = 0;
    }
}

bool CVyWThrdAPPsnomVOXphone::WaitIsOver() {
    if (m_stateTimer.IsRunning() && m_stateTimer.HasExpired() == 0) return false;
    m_stateTimer.Stop();
    return true;
}

bool CVyWThrdAPPsnomVOXphone::PageRead(int flag, std::int32_t retry) {
    if (flag != 0) {
        m_stateTimer.Stop();
        return true;
    }
    if (WaitIsOver()) m_state = retry;
    return false;
}

std::int32_t CVyWThrdAPPsnomVOXphone::ActionPageState() const {
    return m_pageValues.useHiddenTags != 0 ? K_VYPHONE_STATE_ACTION_GET : K_VYPHONE_STATE_ACTION_BUILD;
}

void CVyWThrdAPPsnomVOXphone::AdvanceRefresh() {
    const std::uint64_t now = VyNowMs();
    while (m_nextRefresh <= now) m_nextRefresh += K_VYPHONE_REFRESH_PERIOD_MS;
}

void CVyWThrdAPPsnomVOXphone::SendPage(VyResult (CVyWThrdAPPsnomVOXphone::*get)(), int CVyPhonePageFlags::*flag,
                                       std::uint32_t waitS, std::int32_t next) {
    m_pageFlags.replyComplete = 0;
    m_pageFlags.*flag = 0;
    (this->*get)();
    m_stateTimer.Restart(waitS, 0);
    m_state = next;
}

void CVyWThrdAPPsnomVOXphone::RunPhoneStateMachine() {
    if (!m_tickTimer.IsRunning()) {
        m_tickTimer.Restart(0, K_VYPHONE_TICK_MS);
        return;
    }
    if (m_tickTimer.HasExpired() == 0) return;
    m_tickTimer.Restart(0, K_VYPHONE_TICK_MS);
    DropStaleCallbacks();
    CheckPendingMakeCall();
    using W = CVyWThrdAPPsnomVOXphone;
    using F = CVyPhonePageFlags;
    switch (m_state) {
        case K_VYPHONE_STATE_START: StepStart(); break;
        case K_VYPHONE_STATE_LISTEN: StepListen(); break;
        case K_VYPHONE_STATE_LISTEN_WAIT: StepListenResult(); break;
        case K_VYPHONE_STATE_PROBE_AGAIN:
            SendProbe();
            m_stateTimer.Restart(0, K_VYPHONE_PROBE_WAIT_MS);
            m_state = K_VYPHONE_STATE_PROBE_WAIT;
            break;
        case K_VYPHONE_STATE_PROBE_WAIT: StepProbeResult(); break;
        case K_VYPHONE_STATE_INFO_AGAIN:
            SendPage(&W::GetInfoPage, &F::info, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_INFO_WAIT);
            break;
        case K_VYPHONE_STATE_INFO_WAIT:
            if (PageRead(m_pageFlags.info, K_VYPHONE_STATE_INFO_AGAIN)) m_state = K_VYPHONE_STATE_ADVANCED_AGAIN;
            break;
        case K_VYPHONE_STATE_ADVANCED_AGAIN:
            // A login that got no answer leaves nothing to pass over.
            m_awaitLoginReply = false;
            SendPage(&W::GetAdvancedPage, &F::advanced, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_ADVANCED_WAIT);
            break;
        case K_VYPHONE_STATE_ADVANCED_WAIT: StepAdvancedRead(); break;
        case K_VYPHONE_STATE_SETTINGS_WAIT:
            if (PageRead(m_pageFlags.settings, K_VYPHONE_STATE_SETTINGS_AGAIN)) {
                TakeSettingsRead();
                AdvanceRefresh();
                ReportSpecialFlags();
                SendPage(&W::GetPrefsPage, &F::prefs, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_PREFS_WAIT);
            }
            break;
        case K_VYPHONE_STATE_SETTINGS_AGAIN:
            SendPage(&W::GetSettingsPage, &F::settings, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_SETTINGS_WAIT);
            break;
        case K_VYPHONE_STATE_PREFS_WAIT:
            if (PageRead(m_pageFlags.prefs, K_VYPHONE_STATE_PREFS_AGAIN)) {
                SendPage(&W::GetIndexPage, &F::index, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_INDEX_WAIT);
            }
            break;
        case K_VYPHONE_STATE_PREFS_AGAIN:
            SendPage(&W::GetPrefsPage, &F::prefs, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_PREFS_WAIT);
            break;
        case K_VYPHONE_STATE_INDEX_WAIT:
            if (!PageRead(m_pageFlags.index, K_VYPHONE_STATE_INDEX_AGAIN)) break;
            if (m_useActionUrlData != 0) {
                // The callbacks tell the call states: no trace page.
                m_pageFlags.trace = 1;
                m_state = ActionPageState();
            } else {
                SendPage(&W::GetTracePage, &F::trace, K_VYPHONE_TRACE_WAIT_S, K_VYPHONE_STATE_TRACE_WAIT);
            }
            break;
        case K_VYPHONE_STATE_INDEX_AGAIN:
            SendPage(&W::GetIndexPage, &F::index, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_INDEX_WAIT);
            break;
        case K_VYPHONE_STATE_TRACE_WAIT:
            if (PageRead(m_pageFlags.trace, K_VYPHONE_STATE_TRACE_AGAIN)) m_state = ActionPageState();
            break;
        case K_VYPHONE_STATE_TRACE_AGAIN:
            SendPage(&W::GetTracePage, &F::trace, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_TRACE_WAIT);
            break;
        case K_VYPHONE_STATE_ACTION_GET:
            SendPage(&W::GetActionPage, &F::action, K_VYPHONE_PAGE_WAIT_S, K_VYPHONE_STATE_ACTION_WAIT);
            break;
        case K_VYPHONE_STATE_ACTION_WAIT:
            if (PageRead(m_pageFlags.action, K_VYPHONE_STATE_ACTION_GET)) m_state = K_VYPHONE_STATE_ACTION_BUILD;
            break;
        case K_VYPHONE_STATE_ACTION_BUILD: StepActionBuild(); break;
        case K_VYPHONE_STATE_ACTION_POSTED: StepActionPosted(); break;
        case K_VYPHONE_STATE_IDLE: StepIdle(); break;
        case K_VYPHONE_STATE_SETTINGS_REREAD: StepSettingsReread(); break;
        case K_VYPHONE_STATE_STOP: RunStopStep(); break;
        default: break;
    }
}

void CVyWThrdAPPsnomVOXphone::StepStart() {
    m_pageFlags.replyComplete = 0;
    if (GetDistributor() == nullptr || !GetDistributor()->IsRegistered(m_connMgrId)) {
        m_stateTimer.Restart(0, 400);
        return;
    }
    TakeProfileEndpoints();
    m_advertisedEndpoint.SetPort(m_listenPort);
    // The look-ups run once; a slow name look-up is waited for, not started again, until
    // their wait is over.
    StartLookups();
    m_stateTimer.Restart(K_VYPHONE_LOOKUP_WAIT_S, 0);
    m_state = K_VYPHONE_STATE_LISTEN;
}

void CVyWThrdAPPsnomVOXphone::StepListen() {
    if (m_addressListReceived != 0) {
        m_stateTimer.Stop();
        m_listenConfirmed = 0;
        if (VySucceeded(SendListenRequest(K_VYSOCKOP_LISTEN))) {
            if (!m_localAddresses.empty()) m_localEndpoint = m_localAddresses.front();
            m_addressCursor = 0;
            m_stateTimer.Restart(0, K_VYPHONE_LISTEN_WAIT_MS);
            m_state = K_VYPHONE_STATE_LISTEN_WAIT;
        }
        return;
    }
    if (WaitIsOver()) m_state = K_VYPHONE_STATE_START;
}

void CVyWThrdAPPsnomVOXphone::StepListenResult() {
    if (m_listenConfirmed != 0) {
        m_pageFlags.replyComplete = 0;
        SendProbe();
        m_stateTimer.Restart(0, K_VYPHONE_PROBE_WAIT_MS);
        m_state = K_VYPHONE_STATE_PROBE_WAIT;
        return;
    }
    if (!WaitIsOver()) return;
    m_advertisedEndpoint.SetPort(VyNextListenPort(m_advertisedEndpoint.GetPort(), m_listenPort));
    m_state = K_VYPHONE_STATE_LISTEN;
}

void CVyWThrdAPPsnomVOXphone::StepProbeResult() {
    if (m_probeConfirmed != 0) {
        m_stateTimer.Stop();
        m_localEndpoint.SetName(m_advertisedEndpoint.GetName());
        VyChooseActionUrlHost(m_localEndpoint, m_useHostName, m_actionUrlHost);
        m_advertisedEndpoint.SetAddress(m_localEndpoint.GetAddress());
        m_state = K_VYPHONE_STATE_INFO_AGAIN;
        return;
    }
    if (!WaitIsOver()) return;
    if (!m_localAddresses.empty()) {
        m_addressCursor = (m_addressCursor + 1) % m_localAddresses.size();
        m_localEndpoint = m_localAddresses[m_addressCursor];
    }
    m_state = K_VYPHONE_STATE_PROBE_AGAIN;
}

void CVyWThrdAPPsnomVOXphone::StepAdvancedRead() {
    if (m_pageFlags.advanced == 0) {
        if (WaitIsOver()) m_state = K_VYPHONE_STATE_ADVANCED_AGAIN;
        return;
    }
    if (m_pageValues.form.GetCount() > 4) {
        m_loginPosted = false;
        m_loginRefusals = 0;
        m_loginWaited = false;
        SendPage(&CVyWThrdAPPsnomVOXphone::GetSettingsPage, &CVyPhonePageFlags::settings, K_VYPHONE_PAGE_WAIT_S,
                 K_VYPHONE_STATE_SETTINGS_WAIT);
        return;
    }
    // The page shows the admin login: one login for this read of the page.
    m_pageFlags.advanced = 0;
    if (m_loginPosted) ++m_loginRefusals;
    m_loginPosted = false;
    if (m_loginRefusals >= K_VYPHONE_LOGIN_REFUSALS && !m_loginWaited) {
        if (!m_loginRefusalTraced) {
            m_loginRefusalTraced = true;
            TraceLine(kStateMachine, VyTraceFormat("<%s> admin login refused", GetName().c_str()));
        }
        // The page is read again once the wait is over; one login follows that read.
        m_loginWaited = true;
        m_stateTimer.Restart(K_VYPHONE_LOGIN_BACKOFF_S, 0);
        return;
    }
    m_loginWaited = false;
    m_loginPosted = true;
    m_awaitLoginReply = true;
    PostAdminLogin(VyAdvancedPagePath(m_pageValues.firmwareVersion));
    m_stateTimer.Restart(K_VYPHONE_PAGE_WAIT_S, 0);
}

void CVyWThrdAPPsnomVOXphone::TakeSettingsRead() {
    m_specialBools &= ~K_VYPHONE_SPECIAL_JOIN_TRANSFER;
    VyReadActionSettings(m_pageValues.settings, m_actionSettings, m_specialBools);
    const std::string host =
        m_phoneEndpoint.GetAddress() != 0 ? m_phoneEndpoint.GetAddressText() : m_phoneEndpoint.GetName();
    VyReadIdentities(m_pageValues.settings, host, m_profile);
    ReportProfile();
}

void CVyWThrdAPPsnomVOXphone::StepActionBuild() {
    VyBuildActionUrlSettings(m_actionSettings, m_advertisedEndpoint, m_useHostName, m_specialBools);
    if (m_profile.GetSuppressAutoConfig() != 0) {
        m_pageFlags.action = 1;
    } else {
        m_pageFlags.action = 0;
        PostActionSettings();
        ReportSpecialFlags();
        m_stateTimer.Restart(K_VYPHONE_PAGE_WAIT_S, 0);
    }
    m_state = K_VYPHONE_STATE_ACTION_POSTED;
}

void CVyWThrdAPPsnomVOXphone::StepActionPosted() {
    if (m_pageFlags.action == 0) {
        if (WaitIsOver()) m_state = K_VYPHONE_STATE_ACTION_BUILD;
        return;
    }
    m_stateTimer.Stop();
    // The advanced form goes back only when a value had to change, and never with the
    // phone's settings left alone.
    if (m_profile.GetSuppressAutoConfig() == 0 &&
        VyForceAdvancedValues(m_pageValues.form, 0, m_pageValues.adminLoginShown) &&
        VySucceeded(PostAdvancedSettings(VyAdvancedPagePath(m_pageValues.firmwareVersion)))) {
        // Its reply is awaited like that of any idle request: a request sent before it is in
        // shares its connection, which is closed once this reply is read, and its own reply
        // would be lost (the first settings re-read then waited its whole page wait).
        AwaitReply();
    }
    AnswerPendingRequest();
    if (m_useActionUrlData == 0) StartSipTraceManager();
    m_setupDone = true;
    m_state = K_VYPHONE_STATE_IDLE;
}

void CVyWThrdAPPsnomVOXphone::AnswerPendingRequest() {
    CVyMessage* pending = m_pendingRequest;
    m_pendingRequest = nullptr;
    if (pending == nullptr) return;
    if (pending->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(pending);
        return;
    }
    pending->SetCode(K_VYMSG_CODE_ACCEPTED);
    pending->SetSourceRef(GetMessageId());
    pending->Confirm(GetMessageId(), GetDistributor(), true);
}

void CVyWThrdAPPsnomVOXphone::ServeOneCallback() {
    if (m_callbackRequests.empty()) return;
    const std::string target = m_callbackRequests.front();
    m_callbackRequests.pop_front();
    HandleActionUrlRequest(target);
}

void CVyWThrdAPPsnomVOXphone::StepIdle() {
    CheckPageWait();
    ServeOneCallback();
    SendDeferredHangUps();
    RunRequestQueueStep();
    // The settings page is read again on the pool's grid: identities and flags stay current
    // (once the reply of a request sent is in).
    if (VyNowMs() < m_nextRefresh || IsReplyAwaited()) return;
    AdvanceRefresh();
    SendPage(&CVyWThrdAPPsnomVOXphone::GetSettingsPage, &CVyPhonePageFlags::settings, K_VYPHONE_PAGE_WAIT_S,
             K_VYPHONE_STATE_SETTINGS_REREAD);
}

void CVyWThrdAPPsnomVOXphone::StepSettingsReread() {
    // Callbacks are served while the page is read (and text-screen commands, which wait
    // for no reply); an unanswered read waits for the next turn.
    ServeOneCallback();
    RunRequestQueueStep();
    if (PageRead(m_pageFlags.settings, K_VYPHONE_STATE_IDLE)) {
        TakeSettingsRead();
        ReportSpecialFlags();
        m_state = K_VYPHONE_STATE_IDLE;
    }
}

void CVyWThrdAPPsnomVOXphone::StartSipTraceManager() {
    if (m_sipTraceManager != nullptr || GetDistributor() == nullptr) return;
    auto* manager = new (std::nothrow) CVyWThrdAPPsnomVphoneSIPTraceMgr(
        GetDistributor(), static_cast<std::uint16_t>(GetMessageId() + K_VYPHONE_SIP_TRACE_ID_OFFSET), GetName());
    if (manager == nullptr) return;
    manager->SetPhoneEndpoint(m_phoneEndpoint);
    CVyComputerIdent local = m_localEndpoint;
    local.SetPort(local.GetPort() + 1);
    manager->SetLocalEndpoint(local);
    manager->SetNextPoll(m_poolStartTime);
    manager->SetPhase(m_startDelayFactor);
    manager->SetAuthValue(m_authValue);
    manager->SetOwnerId(GetMessageId());
    manager->SetUseHiddenTag(m_pageValues.useHiddenTags);
    manager->SetClearValue(m_pageValues.clearTrace);
    if (!manager->CreateThread()) {
        TraceLine(kStateMachine, VyTraceFormat("<%s> SIP-trace manager not started", GetName().c_str()));
        delete manager;
        return;
    }
    m_sipTraceManager = manager;
}

bool CVyWThrdAPPsnomVOXphone::StopSipTraceManager(DWORD milliseconds) {
    if (m_sipTraceManager == nullptr) return true;
    if (!m_sipTraceManager->HasEnded()) {
        m_sipTraceManager->StopThread(milliseconds);
        // Its exit event comes a moment before the thread itself ends.
        if (m_sipTraceManager->GetThreadHandle() != nullptr) {
            ::WaitForSingleObject(m_sipTraceManager->GetThreadHandle(), milliseconds);
        }
    }
    return m_sipTraceManager->HasEnded() != FALSE;
}

int CVyWThrdAPPsnomVOXphone::CountLiveSubThreads() const {
    return m_sipTraceManager != nullptr && !m_sipTraceManager->HasEnded() ? 1 : 0;
}

void CVyWThrdAPPsnomVOXphone::RunStopStep() {
    const int alive = CountLiveSubThreads();
    if (!m_stateTimer.IsRunning() && !m_stateTimer.IsExpired()) m_stateTimer.Restart(K_VYPHONE_STOP_WAIT_S, 0);
    const bool waitOver = m_stateTimer.IsExpired() || m_stateTimer.HasExpired() != 0;
    if (!waitOver && (alive > 0 || m_listenConfirmed == 0)) return;
    if (!m_quitPosted) {
        m_quitPosted = true;
        CVyWinThread::OnVyMsgInfoKillThread(nullptr);
    }
    m_state = K_VYPHONE_STATE_ENDED;
}
