#include "jobs/job_data.h"

#include <string>

#include "data/record_factory.h"
#include "data/record_xml.h"
#include "foundation/ip_text.h"
#include "foundation/small_records.h"
#include "jobs/direct_connect.h"
#include "jobs/direct_sender.h"
#include "jobs/job_owner.h"
#include "jobs/local_identity.h"
#include "net/socket_data.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kLoopbackText = "127.0.0.1";
constexpr const char* kStateTraceMethod = "CVyIMSGJobData::SetState()";

// Requests and information of the jobs carry these header words.
constexpr std::int32_t kInfoSubtype = 1;
constexpr std::int32_t kInfoSecondWord = 5;

std::string DottedText(std::uint32_t address) {
    CVyIPv4Address text;
    text.SetAddress(address);
    return text.GetText();
}

// Frees a record that no message took, the way its type requires.
void FreeRecord(CVyData* record, std::int32_t dataType) {
    CVyDataTypeOps ops;
    if (record != nullptr && VyFindDataType(dataType, ops) && ops.destroy != nullptr) {
        ops.destroy(record);
    }
}

// Where a job of mode 1 or 3/4 sends: the chosen address text (or host name) and port.
struct CDestination {
    std::string host;
    std::uint32_t port = 0;
};

// own: the endpoint the job sends to (its address taken as the peer's), other: the job's
// endpoint on this side; a peer on this computer is reached on the loopback address.
CDestination DestinationOf(std::uint32_t peerAddress, const CVyComputerIdent& own, const CVyComputerIdent& other) {
    CDestination destination;
    destination.port = own.GetPort();
    if (peerAddress == 0) {
        destination.host = own.GetName();
    } else if (peerAddress == other.GetAddress()) {
        destination.host = kLoopbackText;
    } else {
        destination.host = DottedText(peerAddress);
    }
    return destination;
}

}  // namespace

CVyIMSGJobData::CVyIMSGJobData(eVyJobDataType jobType) : m_jobType(jobType) {
    m_timerSet1.CreateTimer(K_VYJOB_TIMER_REPLY, K_VYJOB_TIMER_REPLY_DEFAULT_S, 0);
}

CVyIMSGJobData::~CVyIMSGJobData() { DetachCarryingMessage(); }

void CVyIMSGJobData::AddClientAddress(const std::string& addressText) {
    if (m_clientEndpoint.GetAddress() == 0) {
        m_clientEndpoint.SetAddressText(addressText);
    }
}

std::uint32_t CVyIMSGJobData::GetPeerAddress() const {
    return m_remoteAddress != 0 ? m_remoteAddress : m_clientEndpoint.GetAddress();
}

CVyMsgDistributor* CVyIMSGJobData::GetDistributor() const {
    return m_owner != nullptr ? m_owner->GetJobDistributor() : nullptr;
}

void CVyIMSGJobData::SetState(std::int32_t state) { SetStates(state, m_subState); }

void CVyIMSGJobData::SetStates(std::int32_t state, std::int32_t subState) {
    if (state == m_state && subState == m_subState) {
        return;
    }
    if (state != m_state) {
        m_previousState = m_state;
        m_state = state;
    }
    if (subState != m_subState) {
        m_previousSubState = m_subState;
        m_subState = subState;
    }
    TraceStateChange();
}

void CVyIMSGJobData::TraceStateChange() {
    if (!VyTraceWanted(m_logThreadId)) {
        return;
    }
    const std::string text =
        VyTraceFormat("[%x] %s(%d) - State: %s:%s <<< %s:%s\n", static_cast<unsigned>(m_ownerId), GetJobTypeName(),
                      static_cast<int>(m_jobId), VyJobStateName(m_state), VyJobSubStateName(m_subState),
                      VyJobStateName(m_previousState), VyJobSubStateName(m_previousSubState));
    VyPostTraceLine(GetDistributor(), m_ownerId, m_logThreadId, NextSequenceNumber(), kStateTraceMethod, text);
}

VyResult CVyIMSGJobData::StepByMode(std::int32_t mode) {
    switch (mode) {
        case K_VYJOBMODE_SERVER:
            return SetLastResult(StateMachineServer());
        case K_VYJOBMODE_CLIENT:
            return SetLastResult(StateMachineClient());
        case K_VYJOBMODE_STANDALONE:
            return SetLastResult(StateMachineClientStandAlone());
        default:
            return SetLastResult(K_VYRES_NOMODE);
    }
}

VyResult CVyIMSGJobData::Enqueue(CVyMessagePtr& message) {
    const VyResult result = m_queue.Add(message.get(), false);
    if (result == K_VYRES_OK) {
        message.release();
    }
    return result;
}

void CVyIMSGJobData::DetachCarryingMessage() {
    CVyMessage* carrier = m_carryingMessage;
    m_carryingMessage = nullptr;
    if (carrier != nullptr && CVyMessage::IsLive(carrier) && carrier->GetData() == VyJobAsData(this)) {
        carrier->SetData(nullptr);
    }
}

void CVyIMSGJobData::CleanUp() {
    m_queue.ReleaseAll();
    DetachCarryingMessage();
}

VyResult CVyIMSGJobData::StepEnding() {
    switch (m_state) {
        case K_VYJOBSTATE_CLEANUP:
            CleanUp();
            SetState(K_VYJOBSTATE_ENDED);
            return K_VYRES_OK;
        case K_VYJOBSTATE_SHUTDOWN:
            SetState(K_VYJOBSTATE_CLEANUP);
            return K_VYRES_OK;
        default:
            return K_VYRES_BADSTATE;
    }
}

void CVyIMSGJobData::CopyIdentityFrom(const CVyIMSGJobData& source) {
    m_jobId = source.m_jobId;
    m_idTarget = source.m_idTarget;
    m_idSource = source.m_idSource;
    m_peerReference = source.m_peerReference;
    m_loginName = source.m_loginName;
    m_owner = source.m_owner;
    m_ownerId = source.m_ownerId;
    m_connectionMode = source.m_connectionMode;
    m_serverEndpoint = source.m_serverEndpoint;
    m_clientEndpoint = source.m_clientEndpoint;
    m_remoteAddress = source.m_remoteAddress;
}

void CVyIMSGJobData::CopyBaseFrom(const CVyIMSGJobData& source) {
    CopyIdentityFrom(source);
    m_messageType = source.m_messageType;
    m_attribute = source.m_attribute;
    m_lastResult = source.m_lastResult;
    m_secondWord = source.m_secondWord;
    m_state = source.m_state;
    m_previousState = source.m_previousState;
    m_subState = source.m_subState;
    m_previousSubState = source.m_previousSubState;
    m_waiting = source.m_waiting;
    m_suppressXMLWriting = source.m_suppressXMLWriting;
    *m_sequenceCounter = *source.m_sequenceCounter;
}

VyResult CVyIMSGJobData::SerializeToText() {
    m_xmlText.clear();
    m_document.Clear();
    CVyXMLData* root = m_document.GetOrCreateRoot();
    if (root == nullptr) {
        return K_VYRES_POINTER;
    }
    CVyXMLData* envelope = nullptr;
    VyResult result = VyDataCreateRecordNode(envelope, &m_document, root, K_VYJOB_ENVELOPE_ELEMENT, nullptr);
    if (VyFailed(result)) {
        return result;
    }
    const std::pair<const char*, std::string> fields[] = {
        {"messagetype", std::to_string(m_messageType)},
        {"attribute", std::to_string(m_attribute)},
        {"idtarget", std::to_string(m_idTarget)},
        {"idsource", std::to_string(m_idSource)},
    };
    result = VyDataAddAttribute(m_document, envelope, K_VYJOB_ENVELOPE_TYPE, GetJobTypeName());
    for (const auto& [name, value] : fields) {
        if (VySucceeded(result)) {
            result = VyDataAddField(m_document, envelope, name, value);
        }
    }
    if (VySucceeded(result)) {
        result = WriteToXML(envelope);
    }
    if (VySucceeded(result)) {
        result = root->BuildText();
    }
    if (VyFailed(result)) {
        return result;
    }
    m_xmlText = root->GetText();
    return K_VYRES_OK;
}

VyResult CVyIMSGJobData::SendToPeer(const std::string* payload) {
    CDestination destination;
    switch (m_connectionMode) {
        case K_VYJOBMODE_UNSET:
            return K_VYRES_NOMODE;
        case K_VYJOBMODE_SERVER:
            destination = DestinationOf(GetPeerAddress(), m_clientEndpoint, m_serverEndpoint);
            break;
        case K_VYJOBMODE_CLIENT:
        case K_VYJOBMODE_STANDALONE:
            destination = DestinationOf(m_serverEndpoint.GetAddress(), m_serverEndpoint, m_clientEndpoint);
            break;
        default:
            return K_VYRES_BADSTATE;
    }
    if (destination.host.empty() || destination.port == 0 || destination.port > 65535) {
        return K_VYRES_FAIL;
    }
    const VyResult serialised = SerializeToText();
    if (VyFailed(serialised)) {
        return serialised;
    }
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_CONMGR_SOCKETDATA);
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVySocketData* record = VySocketDataOf(message->GetData());
    std::uint32_t address = 0;
    const bool dotted = VyParseDottedAddress(destination.host, address);
    record->SetRequest(dotted ? destination.host : std::string(), destination.port,
                       payload != nullptr ? *payload : m_xmlText, K_VYJOB_PEER_SEND_MS);
    if (!dotted) {
        record->GetRemote().SetName(destination.host);
    }
    record->SetOperation(K_VYSOCKOP_SEND);
    message->SetKindCommand(K_VYMSG_KIND_INFO, kInfoSubtype, kInfoSecondWord);
    return Post(std::move(message), K_VYTHREAD_CONMGR_ID);
}

VyResult CVyIMSGJobData::SendDirect(const std::string& host, std::uint32_t port, const std::string* payload) {
    if (host.empty() || port == 0 || port > 65535) {
        return K_VYRES_FAIL;
    }
    return VyGetDirectSender().Send(host, port, payload != nullptr ? *payload : m_xmlText,
                                    K_VYDIRECTSEND_CONNECT_TIMEOUT_MS);
}

void CVyIMSGJobData::PostStatusText(const std::string& text) {
    if (m_owner == nullptr || text.empty()) {
        return;
    }
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_LOGDATA);
    if (message == nullptr) {
        return;
    }
    VyRecordAs<LOGDATA>(message->GetData())->text = text;
    message->SetKindCommand(K_VYMSG_KIND_INFO, kInfoSubtype, kInfoSecondWord);
    Post(std::move(message), K_VYTHREAD_SERVICE_DIALOG_ID);
}

VyResult CVyIMSGJobData::PostFrom(CVyMessagePtr message, std::uint16_t receiverId, std::uint16_t senderId) {
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    return VyPostOwned(std::move(message), receiverId, senderId, GetDistributor(), NextSequenceNumber());
}

CVyMessagePtr CVyIMSGJobData::NewJobMessage(std::int32_t kind, std::int32_t dataType, std::int32_t subtype,
                                            std::int32_t secondWord, std::int32_t code, std::uint32_t headerValue,
                                            std::uint32_t thirdValue) const {
    CVyMessagePtr message = dataType != 0 ? VyNewMessageWithData(dataType) : VyNewMessage();
    if (message != nullptr) {
        message->SetKindCommand(kind, subtype, secondWord);
        message->SetCode(code);
        message->SetReferences(headerValue, m_jobId, thirdValue);
    }
    return message;
}

void CVyIMSGJobData::AnswerOrDropCurrent() {
    CVyMessagePtr message(m_queue.RemoveAtPosition());
    if (message == nullptr || message->GetKind() != K_VYMSG_KIND_REQUEST) {
        return;
    }
    message->SetKind(K_VYMSG_KIND_CONFIRMATION);
    message->SetSequenceNumber(NextSequenceNumber());
    VyPostOwned(std::move(message), 0, m_ownerId, GetDistributor(), 0);
}

VyResult CVyIMSGJobData::PostRequest(std::uint16_t receiverId, std::int32_t dataType, CVyData* record,
                                     std::int32_t code, std::uint32_t headerValue, std::int32_t subtype) {
    CVyMessagePtr message = NewJobMessage(K_VYMSG_KIND_REQUEST, record != nullptr ? 0 : dataType, subtype,
                                          kInfoSecondWord, code, headerValue, m_peerReference);
    if (message == nullptr) {
        FreeRecord(record, dataType);
        return K_VYRES_NOMEMORY;
    }
    if (record != nullptr) {
        message->SetData(record);
        message->SetDataType(dataType);
    }
    return Post(std::move(message), receiverId);
}

VyResult CVyIMSGJobData::RequestData(CVyMessagePtr& reply, std::int32_t code, std::uint16_t receiverId,
                                     std::uint32_t headerValue, CVyData* record, std::int32_t dataType,
                                     std::int32_t subtype) {
    reply.reset();
    if (m_subState == K_VYJOBSUBSTATE_UNSPECIFIED) {
        const VyResult posted = PostRequest(receiverId, dataType, record, code, headerValue, subtype);
        if (VyFailed(posted)) {
            return posted;
        }
        m_timerSet1.Start(K_VYJOB_TIMER_REPLY);
        m_waiting = true;
        SetStates(m_state, K_VYJOBSUBSTATE_WAITFORDATA);
        return K_VYRES_OK;
    }
    if (m_subState != K_VYJOBSUBSTATE_WAITFORDATA) {
        FreeRecord(record, dataType);
        return K_VYRES_NOMODE;
    }
    FreeRecord(record, dataType);
    CVyMessage* answer = m_queue.FindByDataType(dataType, false);
    if (answer == nullptr) {
        m_waiting = true;
        if (m_timerSet1.HasExpired(K_VYJOB_TIMER_REPLY) != 0) {
            SetStates(m_state, K_VYJOBSUBSTATE_UNSPECIFIED);
            return K_VYRES_REPLYTIMEOUT;
        }
        return K_VYRES_OK;
    }
    m_queue.Remove(answer);
    reply.reset(answer);
    m_timerSet1.Stop(K_VYJOB_TIMER_REPLY);
    SetStates(m_state, K_VYJOBSUBSTATE_UNSPECIFIED);
    return K_VYRES_OK;
}

void CVyIMSGJobData::FillLocalIdentity() {
    IVyLocalIdentitySource& source = VyGetLocalIdentitySource();
    std::string text;
    if (source.GetUserName(text)) {
        m_loginName = text;
    }
    if (source.GetHostName(text)) {
        m_serverEndpoint.SetName(text);
    }
    std::vector<std::uint32_t> table;
    const std::uint32_t address = VySucceeded(source.GetAddressTable(table)) ? VyFirstNonZeroAddress(table) : 0;
    if (address != 0) {
        m_serverEndpoint.SetAddress(address);
    } else {
        m_serverEndpoint.SetAddressText(kLoopbackText);
    }
    m_serverEndpoint.SetPort(0);
}

void CVyIMSGJobData::FillLocalClientIdentity() {
    IVyLocalIdentitySource& source = VyGetLocalIdentitySource();
    std::string text;
    if (source.GetUserName(text)) {
        m_loginName = text;
    }
    if (source.GetHostName(text)) {
        m_clientEndpoint.SetName(text);
    }
    std::vector<std::uint32_t> table;
    const std::uint32_t address = VySucceeded(source.GetAddressTable(table)) ? VyFirstNonZeroAddress(table) : 0;
    if (address != 0) {
        AddClientAddress(DottedText(address));
    }
    AddClientAddress(kLoopbackText);
}
