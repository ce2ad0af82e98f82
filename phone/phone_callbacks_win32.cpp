// The worker's callback road: the requests the phone makes to its action URLs, checked,
// read one connection at a time and turned into reports for the provider server thread.
#include "phone/phone_worker_win32.h"

#include <algorithm>
#include <memory>

#include "data/call.h"
#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "foundation/cstring.h"
#include "foundation/small_records.h"
#include "foundation/text.h"
#include "net/socket_data.h"
#include "phone/action_urls.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kCallbacks = "CVyWThrdAPPsnomVOXphone::HandleActionUrlRequest()";
constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kSubcommand = 5;
// The SIP-trace manager's id above the worker's.
constexpr std::uint16_t kSipTraceOffset = 1;

std::string ConnectionKey(const CVySocketData& piece) {
    return piece.GetRemote().GetAddressText() + ":" + std::to_string(piece.GetRemote().GetPort()) + ">" +
           std::to_string(piece.GetLocal().GetPort());
}

// Whether a received piece can be the first of a GET request: its bytes, in any case, begin
// "GET " (a piece shorter than that: the start of it).
bool StartsGetRequest(const std::string& text) {
    static const std::string kGet = "get ";
    if (text.empty()) return false;
    const std::size_t length = std::min(text.size(), kGet.size());
    return VyToLowerCopy(text.substr(0, length)) == kGet.substr(0, length);
}

CVyMessage* NewInfo(int type) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, type)) return nullptr;
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), type, kCommand, kSubcommand, 0);
    return message;
}

}  // namespace

bool CVyWThrdAPPsnomVOXphone::IsPhonePeer(const CVyComputerIdent& peer) {
    if (m_phoneEndpoint.GetAddress() != 0 && peer.GetAddress() == m_phoneEndpoint.GetAddress()) return true;
    // Once per peer: a scan must not flood the trace.
    if (m_refusedPeers.insert(peer.GetAddress()).second) {
        TraceLine(kCallbacks, VyTraceFormat("<%s> callback from %s refused", GetName().c_str(),
                                            peer.GetAddressText().c_str()));
    }
    return false;
}

void CVyWThrdAPPsnomVOXphone::QueueCallbackRequest(const std::string& rawTarget) {
    if (!m_setupDone) return;
    m_callbackRequests.push_back(rawTarget);
}

void CVyWThrdAPPsnomVOXphone::CloseConnection(const CVyComputerIdent& remote, const CVyComputerIdent& local) {
    CVyMessage* message = NewInfo(K_VYDT_CONMGR_SOCKETDATA);
    if (message == nullptr) return;
    CVySocketData* record = VySocketDataOfMessage(message);
    record->GetRemote() = remote;
    record->GetLocal() = local;
    record->SetOperation(K_VYSOCKOP_CLOSE);
    record->SetOwnerId(GetMessageId());
    PostConMgrRequestInfo(message);
}

void CVyWThrdAPPsnomVOXphone::TakeCallbackPiece(const CVySocketData& piece) {
    if (!IsPhonePeer(piece.GetRemote())) {
        CloseConnection(piece.GetRemote(), piece.GetLocal());
        return;
    }
    const std::string key = ConnectionKey(piece);
    // The rest of a connection given up already is passed over until its close. The phone
    // may open a later connection from the same port once that one is closed: a piece that
    // starts a GET is the start of a new request, not the rest of an old one.
    const auto closed = std::find(m_closedCallbacks.begin(), m_closedCallbacks.end(), key);
    if (closed != m_closedCallbacks.end()) {
        if (!StartsGetRequest(piece.GetTextPayload())) return;
        m_closedCallbacks.erase(closed);
    }
    auto found = m_callbackReaders.find(key);
    if (found == m_callbackReaders.end()) {
        CCallbackConnection connection;
        connection.reader.reset(new CVyHTMLGetHeaderAndBody(K_VYHTTP_MAX_REQUEST_BYTES));
        connection.age.Restart(K_VYPHONE_CALLBACK_WAIT_S, 0);
        connection.remote = piece.GetRemote();
        connection.local = piece.GetLocal();
        found = m_callbackReaders.emplace(key, std::move(connection)).first;
    }
    CVyHTMLGetHeaderAndBody& reader = *found->second.reader;
    const VyResult added = reader.AddData(piece.GetTextPayload());
    if (VySucceeded(added) && reader.IsComplete() == 0) return;
    // Whole, unreadable or too large: the connection is done with. Only a GET is a callback.
    if (VySucceeded(added) && reader.GetHeader().IsRequest() && VyToLowerCopy(reader.GetHeader().GetMethod()) == "get") {
        QueueCallbackRequest(reader.GetHeader().GetRawTarget());
    }
    ForgetCallbackConnection(found);
}

void CVyWThrdAPPsnomVOXphone::ForgetCallbackConnection(std::map<std::string, CCallbackConnection>::iterator found) {
    CloseConnection(found->second.remote, found->second.local);
    m_closedCallbacks.push_back(found->first);
    if (m_closedCallbacks.size() > K_VYPHONE_CLOSED_CALLBACKS_KEPT) m_closedCallbacks.pop_front();
    m_callbackReaders.erase(found);
}

void CVyWThrdAPPsnomVOXphone::DropStaleCallbacks() {
    for (auto it = m_callbackReaders.begin(); it != m_callbackReaders.end();) {
        if (it->second.age.HasExpired() == 0 && !it->second.age.IsExpired()) {
            ++it;
            continue;
        }
        ForgetCallbackConnection(it++);
    }
}

void CVyWThrdAPPsnomVOXphone::HandleActionUrlRequest(const std::string& rawTarget) {
    CVyActionCallback callback;
    VyReadActionCallback(rawTarget, callback);
    if (!callback.hasCallId) {
        // Forwarding events carry no call id; they are taken in the idle states only (the
        // phone calls ForwardOn right after a prefs post, often while the settings page is
        // read again: dropping it there loses the forwarding the phone now holds).
        if (IsIdleState() && (callback.path == "/ForwardOn" || callback.path == "/ForwardOff")) {
            TakeForwardingCallback(callback);
        }
        return;
    }
    const std::string& path = callback.path;
    const auto report = [&](bool newCall, bool outgoing, std::uint32_t state, std::uint16_t receiver) {
        ReportCall(callback.localUri, callback.remoteUri, callback.callId, callback.cstaId, newCall, outgoing, state,
                   receiver);
    };
    if (m_useActionUrlData != 0) {
        if (path == "/HoldCall") {
            report(false, false, K_VYPHONESTATE_HOLD, K_VYTHREAD_TSP_SERVER_ID);
        } else if (path == "/UnholdCall" || path == "/ConnectedCall") {
            report(false, false, K_VYPHONESTATE_CONNECTED, K_VYTHREAD_TSP_SERVER_ID);
        } else if (path == "/DisConnectedCall") {
            report(false, false, K_VYPHONESTATE_IDLE, K_VYTHREAD_TSP_SERVER_ID);
        } else if (path == "/OutgoingCall") {
            m_lastOutgoingCallId = callback.callId;
            // The call a make call placed answers that make call; any other is new.
            if (!CompletePendingMakeCall(callback.callId, callback.cstaId)) {
                report(true, true, K_VYPHONESTATE_UNSPECIFIED, K_VYTHREAD_TSP_SERVER_ID);
            }
        } else if (path == "/IncomingCall") {
            report(true, false, K_VYPHONESTATE_UNSPECIFIED, K_VYTHREAD_TSP_SERVER_ID);
        }
        return;
    }
    // The trace page tells the call states: the SIP-trace manager gets the call's ids.
    const auto traceManager = static_cast<std::uint16_t>(GetMessageId() + kSipTraceOffset);
    report(false, path == "/OutgoingCall", K_VYPHONESTATE_UNSPECIFIED, traceManager);
    if (path == "/OutgoingCall") {
        m_lastOutgoingCallId = callback.callId;
        CompletePendingMakeCall(callback.callId, callback.cstaId);
    }
    if (path == "/IncomingCall") SendSipTrigger();
}

// ---- reports

VyResult CVyWThrdAPPsnomVOXphone::PostReport(CVyMessage* message, std::uint16_t receiver) {
    if (message == nullptr) return K_VYRES_NOMEMORY;
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    // A report that cannot be posted is released; nothing is retried.
    return message->Post(receiver, GetMessageId(), GetDistributor(), sequence, true, false);
}

void CVyWThrdAPPsnomVOXphone::ReportCall(const std::string& localUri, const std::string& remoteUri,
                                        const std::string& callId, const std::string& cstaId, bool newCall,
                                        bool outgoing, std::uint32_t state, std::uint16_t receiver) {
    CVyMessage* message = NewInfo(K_VYDT_TP_DTHDLR_DATACALL);
    if (message == nullptr) return;
    auto* call = VyRecordAs<CVyDataCall>(message->GetData());
    const std::string number = VyCallbackNumber(remoteUri, outgoing);
    CVyCTIPhoneNumber& remote = call->RemoteNumber();
    remote.SetNumber(number);
    remote.SetIdentifier("@" + number);
    remote.SetCategory(K_VYPHONECAT_OFFICE_VOIP);
    if (!newCall) remote.SetState(state);
    remote.SetFlagData(m_useActionUrlData);
    call->SetCallOut(outgoing ? 1 : 0);
    call->SetNumberInt(localUri);
    call->SetComment(callId);
    call->SetCompanyName(cstaId);
    call->SetNewCallMark(newCall ? 1 : 0);
    PostReport(message, receiver);
}

void CVyWThrdAPPsnomVOXphone::SendSipTrigger() {
    CVyMessage* message = NewInfo(K_VYDT_VYCSTRING);
    if (message == nullptr) return;
    VyRecordAs<CVyCString>(message->GetData())->Set(K_VYPHONE_SIP_TRIGGER, std::string());
    PostReport(message, static_cast<std::uint16_t>(GetMessageId() + kSipTraceOffset));
}

void CVyWThrdAPPsnomVOXphone::ReportProfile() {
    CVyMessage* message = NewInfo(static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE));
    if (message == nullptr) return;
    VyRecordAs<CVySnomPhoneProfile>(message->GetData())->CopyFrom(m_profile);
    PostReport(message, K_VYTHREAD_TSP_SERVER_ID);
}

void CVyWThrdAPPsnomVOXphone::ReportSpecialFlags() {
    CVyMessage* message = NewInfo(K_VYDT_INFODATA);
    if (message == nullptr) return;
    VyRecordAs<INFODATA>(message->GetData())->Set(K_VYPHONE_SPECIAL_BOOLS_NAME, m_specialBools);
    PostReport(message, K_VYTHREAD_TSP_SERVER_ID);
}
