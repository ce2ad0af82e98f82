#include "phone/phone_worker_win32.h"

#include "foundation/clock.h"
#include "net/socket_data.h"
#include "net/socket_owner.h"
#include "phone/phone_requests.h"
#include "phone/phone_setup.h"
#include "threads/message.h"
#include "threads/trace.h"
#include "foundation/text.h"
#include "phone/page_readers.h"
#include "phone/sip/sip_trace_mgr_win32.h"
#include "threads/record_types.h"

namespace {

constexpr const char* kParsePhoneReply = "CVyWThrdAPPsnomVOXphone::ParsePhoneReply()";
constexpr const char* kInitInstance = "CVyWThrdAPPsnomVOXphone::VyInitInstance()";

// Command and subcommand of the worker's messages to the connection manager.
constexpr std::int32_t kSocketDataCommand = 1;
constexpr std::int32_t kSocketDataSubcommand = 5;

void Release(CVyMessage*& message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    message = nullptr;
}

}  // namespace

CVyWThrdAPPsnomVOXphone::CVyWThrdAPPsnomVOXphone()
    : CVyWinThread(nullptr, 0, nullptr, FALSE),
      m_connMgrId(K_VYTHREAD_CONMGR_ID) {}

CVyWThrdAPPsnomVOXphone::~CVyWThrdAPPsnomVOXphone() {
    Release(m_pendingRequest);
    Release(m_preparedRequest);
}

CVyMessage* CVyWThrdAPPsnomVOXphone::TakePendingRequest() {
    CVyMessage* message = m_pendingRequest;
    m_pendingRequest = nullptr;
    return message;
}

void CVyWThrdAPPsnomVOXphone::TakeProfileEndpoints() {
    m_phoneEndpoint = m_profile.PhoneEndpoint();
    m_listenPort = m_profile.GetHostPort();
}

// ---- requests

VyResult CVyWThrdAPPsnomVOXphone::NewRequestMessage(CVyMessage*& message, const std::string& text,
                                                    std::int32_t replyTag, const CVyComputerIdent& localEnd) {
    message = nullptr;
    if (GetDistributor() == nullptr) return K_VYRES_FAIL;
    CVyMessage* made = nullptr;
    if (!CVyMessage::NewMessageWithData(made, K_VYDT_CONMGR_SOCKETDATA)) return K_VYRES_FAIL;
    made->Init(K_VYMSG_KIND_INFO, made->GetData(), K_VYDT_CONMGR_SOCKETDATA, kSocketDataCommand,
               kSocketDataSubcommand, 0);
    CVySocketData* record = VySocketDataOfMessage(made);
    record->SetRequest(m_phoneEndpoint.GetAddressText(), m_phoneEndpoint.GetPort(), text, K_VYPHONE_REQUEST_MS);
    record->GetLocal() = localEnd;
    record->SetOperation(K_VYSOCKOP_SEND);
    record->SetOwnerId(GetMessageId());
    record->SetOwnerCookie(replyTag);
    record->AddFlags(K_VYPHONE_REQUEST_FLAGS);
    message = made;
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::BuildPhoneGetRequest(CVyMessage*& message, const std::string& path,
                                                       std::int32_t replyTag, int closeAfterReply) {
    message = nullptr;
    if (m_phoneEndpoint.GetAddress() == 0 || path.empty()) return K_VYRES_FAIL;
    const std::string text = VyBuildPhoneGetText(path, m_phoneEndpoint.GetAddressText(), m_authValue);
    const VyResult result = NewRequestMessage(message, text, replyTag, m_localEndpoint);
    if (VyFailed(result)) return result;
    m_replyReader.Reset();
    m_closeAfterReply = closeAfterReply;
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::BuildPhonePostRequest(CVyMessage*& message, const std::string& path,
                                                        const std::string& body, const CVyComputerIdent& localEnd,
                                                        const std::string& referer) {
    message = nullptr;
    if (m_phoneEndpoint.GetAddress() == 0 || path.empty()) return K_VYRES_FAIL;
    const std::string text =
        VyBuildPhonePostText(path, m_phoneEndpoint.GetAddressText(), m_authValue, body, referer);
    const VyResult result = NewRequestMessage(message, text, K_VYPHONE_TAG_POST, localEnd);
    if (VyFailed(result)) return result;
    m_replyReader.Reset();
    m_closeAfterReply = 1;
    return K_VYRES_OK;
}

VyResult CVyWThrdAPPsnomVOXphone::SendPhoneGet(const std::string& path, std::int32_t replyTag, int closeAfterReply) {
    CVyMessage* message = nullptr;
    const VyResult built = BuildPhoneGetRequest(message, path, replyTag, closeAfterReply);
    if (VyFailed(built)) return SetLastResult(built);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return SetLastResult(message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false));
}

VyResult CVyWThrdAPPsnomVOXphone::GetAdvancedPage() {
    const char* path = m_pageValues.settings.Has("firmware_version!") ? "/advanced_network.htm" : "/advanced.htm";
    return SendPhoneGet(path, K_VYPHONE_TAG_SETUP_PAGE, 1);
}

// ---- slots

BOOL CVyWThrdAPPsnomVOXphone::VyInitInstance() {
    // The pool's creation request is not answered: the server thread learns the worker's id
    // from the worker's own reports.
    Release(m_pendingRequest);
    if (VyFailed(VyBuildPhoneAuthValue(m_profile.GetUserLogin(), m_profile.GetUserPassword(), m_authValue))) {
        TraceLine(kInitInstance, VyTraceFormat("<%s> no authorisation value", GetName().c_str()));
    }
    m_adminPassword = m_profile.GetAdminPassword();
    SetTimerId(::SetTimer(nullptr, 0, K_VYPHONE_TIMER_MS, nullptr));
    m_useHostName = m_profile.GetUseHostNameInActionUrls();
    m_useActionUrlData = m_profile.GetUseActionUrlData();
    m_nextRefresh = VyFirstPhoneRefresh(m_poolStartTime, VyNowMs(), m_startDelayFactor);
    return TRUE;
}

void CVyWThrdAPPsnomVOXphone::VyExitInstance() {
    if (GetTimerId() != 0) {
        ::KillTimer(nullptr, GetTimerId());
        SetTimerId(0);
    }
    if (m_callbackWakeTimer != 0) {
        ::KillTimer(nullptr, m_callbackWakeTimer);
        m_callbackWakeTimer = 0;
    }
    // A make call still waiting hears that it will not be placed.
    AnswerPendingMakeCall(K_VYMSG_CODE_FAILED);
    Release(m_pendingRequest);
    Release(m_preparedRequest);
    // The SIP-trace manager goes with the worker; one that does not end is kept.
    if (m_sipTraceManager != nullptr) {
        bool ended = false;
        for (int wait = 0; wait < 2 && !ended; ++wait) ended = StopSipTraceManager(K_VYPHONE_SUBTHREAD_STOP_MS);
        if (ended) {
            ::Sleep(100);
            delete m_sipTraceManager;
            m_sipTraceManager = nullptr;
        }
    }
}

VyResult CVyWThrdAPPsnomVOXphone::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    if (m_state == K_VYPHONE_STATE_STOP || m_state == K_VYPHONE_STATE_ENDED) return SetLastResult(K_VYRES_OK);
    // The listener's close is confirmed by the connection manager; without a listener there
    // is nothing to wait for.
    m_listenConfirmed = m_listenerOpen ? 0 : 1;
    if (m_listenerOpen) SendListenRequest(K_VYSOCKOP_CLOSE);
    StopSipTraceManager(K_VYPHONE_SUBTHREAD_STOP_MS);
    m_state = K_VYPHONE_STATE_STOP;
    m_stateTimer.Restart(K_VYPHONE_STOP_WAIT_S, 0);
    m_tickTimer.Restart(0, K_VYPHONE_TICK_MS);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdAPPsnomVOXphone::OnVyMsgInfo(CVyMessage* message) {
    const bool stopping = m_state == K_VYPHONE_STATE_STOP || m_state == K_VYPHONE_STATE_ENDED;
    if (!stopping && message->GetCommand() == kSocketDataCommand) {
        if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL) {
            HangUpAtOnce(message);
            return SetLastResult(K_VYRES_OK);
        }
        if (message->GetDataType() == K_VYDT_VYCSTRING) {
            // A string command waits in the request queue for at most its own 5 s.
            message->GetTimer().Restart(K_VYPHONE_COMMAND_WAIT_S, 0);
            if (VyFailed(m_requestQueue.Add(message, false))) CVyMessage::ReleaseMessage(message);
            return SetLastResult(K_VYRES_OK);
        }
    }
    if (stopping || message->GetCommand() != kSocketDataCommand ||
        message->GetDataType() != K_VYDT_CONMGR_SOCKETDATA) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    const CVySocketDataPtr piece = VyTakeSocketData(message);
    CVyMessage::ReleaseMessage(message);
    if (piece != nullptr) ParsePhoneReply(*piece);
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdAPPsnomVOXphone::ParsePhoneReply(const CVySocketData& piece) {
    if (piece.GetOperation() != K_VYSOCKOP_SEND && piece.GetOperation() != K_VYSOCKOP_RECEIVED) return;
    // What the phone's SIP stack answers to a text-screen message is not read.
    if (piece.IsDatagram() != 0) return;
    // Data that reached the listening port is a request of the phone, not a reply.
    if (m_listenerOpen && piece.GetLocalPort() == m_advertisedEndpoint.GetPort()) {
        TakeCallbackPiece(piece);
        return;
    }
    const VyResult before = m_replyReader.GetDropCode();
    const VyResult added = m_replyReader.AddData(piece.GetTextPayload());
    m_pageFlags.replyComplete = m_replyReader.IsComplete();
    if (VyFailed(added)) {
        // Once per dropped reply; never the received text.
        if (added != before) {
            TraceLine(kParsePhoneReply, VyTraceFormat("<%s> reply dropped: 0x%08X", GetName().c_str(),
                                                      static_cast<unsigned>(added)));
        }
        return;
    }
    if (m_replyReader.IsComplete() == 0) return;
    // The phone answers again: a new silence is traced again; the next request may go.
    m_traceWarningTraced = false;
    m_replyAwaited = false;
    // Reading may send the next request, which sets its own flag.
    const int closing = m_closeAfterReply;
    m_closeAfterReply = 0;
    // A GET that came on another connection is a callback as well.
    if (m_replyReader.GetHeader().IsRequest()) {
        const bool get = VyToLowerCopy(m_replyReader.GetHeader().GetMethod()) == "get";
        const std::string target = m_replyReader.GetHeader().GetRawTarget();
        m_replyReader.Reset();
        if (get && IsPhonePeer(piece.GetRemote())) QueueCallbackRequest(target);
        CloseReplyConnection(piece);
        return;
    }
    if (m_awaitLoginReply) {
        // The replies to the admin login are not read: the page is asked for again.
        m_awaitLoginReply = false;
        RetryPageRead(K_VYPHONE_STATE_ADVANCED_AGAIN);
        OnReplyComplete();
    } else {
        if (m_replyReader.IsBodyReadable()) {
            ReadPageReply();
        } else if (!m_codedReplyTraced) {
            m_codedReplyTraced = true;
            TraceLine(kParsePhoneReply,
                      VyTraceFormat("<%s> reply with a content coding is no page", GetName().c_str()));
        }
        OnReplyComplete();
    }
    m_replyReader.Reset();
    if (closing != 0) CloseReplyConnection(piece);
    // The prepared request goes after the close of the reply's connection, so that the close
    // cannot end the connection the request is sent on.
    if (m_sendPreparedAfterReply) {
        m_sendPreparedAfterReply = false;
        SendPreparedRequest();
    }
    // So does the request that waited for the page just read.
    if (m_carryOutAfterReply) {
        m_carryOutAfterReply = false;
        CarryOutPageWaiter();
    }
}

void CVyWThrdAPPsnomVOXphone::RetryPageRead(std::int32_t state) {
    m_stateTimer.Stop();
    m_state = state;
}

void CVyWThrdAPPsnomVOXphone::ReadPageReply() {
    const bool refused = m_replyReader.GetHeader().GetStatusCode() == K_VYPHONE_STATUS_UNAUTHORIZED;
    const std::string body = VyTrimCopy(m_replyReader.GetBody());
    const bool idle = m_state == K_VYPHONE_STATE_IDLE;
    CVyPhonePageFlags& flags = m_pageFlags;
    CVyPhonePageValues& values = m_pageValues;
    const auto in = [&](std::int32_t a, std::int32_t b) { return m_state == a || m_state == b; };
    // One page read: a refusal (when it is checked here) sends it back to ask again; a page
    // recognised sets its flag. TRUE when either ended the reading.
    const auto read = [&](bool checkRefusal, std::int32_t again, int& flag, bool (*reader)(const std::string&,
                                                                                        CVyPhonePageValues&)) {
        if (refused && checkRefusal) {
            RetryPageRead(again);
            return true;
        }
        if (refused || !reader(body, values)) return false;
        flag = 1;
        return true;
    };

    // The action page never ends the reading.
    if (in(K_VYPHONE_STATE_ACTION_POSTED, K_VYPHONE_STATE_ACTION_WAIT) && flags.action == 0 &&
        VyReadActionPage(body, values)) {
        flags.action = 1;
    }
    if (m_state == K_VYPHONE_STATE_INFO_WAIT && flags.info == 0 &&
        read(true, K_VYPHONE_STATE_INFO_AGAIN, flags.info, VyReadInfoPage)) {
        return;
    }
    if (in(K_VYPHONE_STATE_SETTINGS_WAIT, K_VYPHONE_STATE_SETTINGS_REREAD) && flags.settings == 0 &&
        read(true, K_VYPHONE_STATE_SETTINGS_AGAIN, flags.settings, VyReadSettingsPage)) {
        return;
    }
    // In the idle state a refused prefs or index page goes to the idle rule below.
    if (in(K_VYPHONE_STATE_PREFS_WAIT, K_VYPHONE_STATE_IDLE) && flags.prefs == 0 &&
        read(!idle, K_VYPHONE_STATE_PREFS_AGAIN, flags.prefs, VyReadPrefsPage)) {
        if (flags.prefs != 0) {
            ReadForwardingFromPrefs();
            NoteWaitedPageRead(true);
        }
        return;
    }
    if (in(K_VYPHONE_STATE_ADVANCED_WAIT, K_VYPHONE_STATE_ADVANCED_REREAD) && flags.advanced == 0 &&
        read(true, K_VYPHONE_STATE_ADVANCED_AGAIN, flags.advanced, VyReadAdvancedPage)) {
        return;
    }
    if (in(K_VYPHONE_STATE_INDEX_WAIT, K_VYPHONE_STATE_IDLE) && flags.index == 0 &&
        read(!idle, K_VYPHONE_STATE_INDEX_AGAIN, flags.index, VyReadIndexPage)) {
        if (flags.index != 0) NoteWaitedPageRead(false);
        return;
    }
    // The trace page is read whatever the status.
    if (m_state == K_VYPHONE_STATE_TRACE_WAIT && flags.trace == 0 && VyReadTracePage(body, values)) {
        flags.trace = 1;
        return;
    }
    if (!idle) return;
    // The phone refused the request the worker had prepared: it goes once more.
    if (refused && m_preparedRequest != nullptr) {
        m_sendPreparedAfterReply = true;
        return;
    }
    Release(m_preparedRequest);
}

VyResult CVyWThrdAPPsnomVOXphone::SendPreparedRequest() {
    CVyMessage* message = m_preparedRequest;
    m_preparedRequest = nullptr;
    if (message == nullptr) return K_VYRES_POINTER;
    m_closeAfterReply = 1;
    AwaitReply();
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    return message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false);
}

void CVyWThrdAPPsnomVOXphone::KeepPreparedRequest(CVyMessage* message) {
    Release(m_preparedRequest);
    m_preparedRequest = message;
    m_preparedTimer.Restart(K_VYPHONE_PREPARED_KEEP_S, 0);
}

void CVyWThrdAPPsnomVOXphone::NoteWaitedPageRead(bool prefs) {
    if (m_pendingKind != K_VYPHONE_PENDING_PAGE || m_pageWaiter == nullptr) return;
    const bool waitsForPrefs = m_pageWaiter->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER;
    if (waitsForPrefs == prefs) m_carryOutAfterReply = true;
}

void CVyWThrdAPPsnomVOXphone::CloseReplyConnection(const CVySocketData& piece) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) return;
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, kSocketDataCommand,
                  kSocketDataSubcommand, 0);
    CVySocketData* record = VySocketDataOfMessage(message);
    record->GetRemote() = piece.GetRemote();
    record->GetLocal() = piece.GetLocal();
    record->SetOperation(K_VYSOCKOP_CLOSE);
    record->SetOwnerId(GetMessageId());
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    message->Post(m_connMgrId, GetMessageId(), GetDistributor(), sequence, true, false);
}

