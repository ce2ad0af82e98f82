#include "capi/capi_job.h"

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "data/record_factory.h"
#include "foundation/small_records.h"
#include "jobs/job_owner.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"

namespace {

// Header words of the framework messages the CAPI jobs post.
constexpr std::int32_t kCommand = 1;
constexpr std::int32_t kSubcommand = 5;
// The 16-bit word of a FACILITY_CONF after its PLCI and Info: the facility selector.
constexpr std::size_t kFacilityConfSelectorAt = 14;

std::uint16_t WordAt(const CVyCAPIMessage& message, std::size_t at) {
    const std::uint8_t* wire = message.GetWire();
    return static_cast<std::uint16_t>(wire[at] | (wire[at + 1] << 8));
}

void DeleteRecord(std::int32_t dataType, CVyData* record) {
    CVyDataTypeOps ops;
    if (record != nullptr && VyFindDataType(dataType, ops) && ops.destroy != nullptr) ops.destroy(record);
}

}  // namespace

bool VyIsCapiJobType(std::int32_t dataType) {
    return dataType == K_VYDT_CAPI_JOBDATA_DIAL || dataType == K_VYDT_CAPI_JOBDATA_CTI_LISTEN ||
           dataType == K_VYDT_CAPI_JOBDATA_CAPISERVER || dataType == K_VYDT_CAPI_JOBDATA_CHAT_SEND ||
           dataType == K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER || dataType == K_VYDT_CAPI_JOBDATA_ROOT;
}

CVyCAPIJobData* VyCapiJobOfMessage(const CVyMessage* message) {
    if (message == nullptr || message->GetData() == nullptr || !VyIsCapiJobType(message->GetDataType())) {
        return nullptr;
    }
    return VyCapiJobOf(message->GetData());
}

CVyCAPIJobData::CVyCAPIJobData(std::int32_t jobType, CVyCAPIManager* parent) : m_jobType(jobType) {
    Reset();
    m_parent = parent;
}

CVyCAPIJobData::~CVyCAPIJobData() = default;

void CVyCAPIJobData::Reset() {
    m_result = K_VYRES_OK;
    m_endpointIds[0] = m_endpointIds[1] = 0;
    m_furtherValues[0] = m_furtherValues[1] = 0;
    m_ownId = 0;
    m_state = m_previousState = 0;
    m_subState = m_previousSubState = 0;
    m_applId = 0;
    m_lastInfo = 0;
    m_messageNumber = 0;
    m_receivePosition = 0;
    m_listenMode = 0;
    m_dataB3IndCount = 0;
    m_stopFlag = 0;
    m_receivedDataPosition = -1;
    m_owner = nullptr;
    m_request.reset();
    m_lastReceived = nullptr;
    m_parent = nullptr;
    m_notificationFlags[0] = m_notificationFlags[1] = 0;
    m_timers.RemoveAll();
    m_connections.Clear();
    m_secondTimers.RemoveAll();
    m_texts[2].clear();
    m_texts[3].clear();
    for (std::uint32_t& word : m_incomingCall) word = 0;
}

bool CVyCAPIJobData::CopyFrom(const CVyCAPIJobData& other) {
    if (other.m_jobType != m_jobType) return false;
    m_parent = other.m_parent;
    m_endpointIds[0] = other.m_endpointIds[0];
    m_endpointIds[1] = other.m_endpointIds[1];
    m_furtherValues[0] = other.m_furtherValues[0];
    m_furtherValues[1] = other.m_furtherValues[1];
    m_ownId = other.m_ownId;
    m_result = other.m_result;
    m_owner = other.m_owner;
    m_ownerId = other.m_ownerId;
    m_sequence = other.m_sequence == &other.m_ownSequence ? &m_ownSequence : other.m_sequence;
    m_ownSequence = other.m_ownSequence;
    m_applId = other.m_applId;
    m_lastInfo = other.m_lastInfo;
    m_state = other.m_state;
    m_previousState = other.m_previousState;
    m_subState = other.m_subState;
    m_previousSubState = other.m_previousSubState;
    m_request.reset();
    if (other.m_request != nullptr) {
        CVyMessage* copy = nullptr;
        if (other.m_request->CloneHeader(copy) == K_VYRES_OK) m_request.reset(copy);
    }
    m_messageNumber = other.m_messageNumber;
    m_notificationFlags[0] = other.m_notificationFlags[0];
    m_notificationFlags[1] = other.m_notificationFlags[1];
    m_receivePosition = other.m_receivePosition;
    for (int i = 0; i < 4; ++i) m_texts[i] = other.m_texts[i];
    m_listenMode = other.m_listenMode;
    m_receivedDataPosition = other.m_receivedDataPosition;
    m_dataB3IndCount = other.m_dataB3IndCount;
    for (int i = 0; i < 5; ++i) m_incomingCall[i] = other.m_incomingCall[i];
    return true;
}

void CVyCAPIJobData::SetState(std::int32_t state) {
    m_previousState = m_state;
    m_state = state;
}

bool CVyCAPIJobData::StartHandling(CVyCAPIMessage* received) {
    if (received == nullptr) {
        SetResult(K_VYRES_POINTER);
        return false;
    }
    if (received->handled != 0) return false;
    m_lastReceived = received;
    m_work.Clear();
    return true;
}

void CVyCAPIJobData::SetSubState(std::int32_t subState) {
    m_previousSubState = m_subState;
    m_subState = subState;
}

void CVyCAPIJobData::SetRequestMessage(CVyMessage* message) {
    if (message != nullptr && message->GetData() == VyCapiJobAsData(this)) message->SetData(nullptr);
    m_request.reset(message);
}

std::uint16_t CVyCAPIJobData::NextMessageNumber() {
    if (m_parent == nullptr) return ++m_messageNumber;
    m_messageNumber = m_parent->NextMessageNumber();
    return m_messageNumber;
}

std::string CVyCAPIJobData::DigitsOf(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

// ---- framework messages

CVyMsgDistributor* CVyCAPIJobData::Distributor() const {
    return m_owner != nullptr ? m_owner->GetJobDistributor() : nullptr;
}

VyResult CVyCAPIJobData::PostMessage(CVyMessagePtr message, std::uint16_t receiverId, std::uint32_t sequence) {
    return SetResult(VyPostOwned(std::move(message), receiverId, m_ownerId, Distributor(), sequence));
}

CVyData* CVyCAPIJobData::CopyOfThisJob() const {
    CVyDataTypeOps ops;
    if (!VyFindDataType(m_jobType, ops) || ops.create == nullptr || ops.copy == nullptr) return nullptr;
    CVyData* copy = ops.create();
    if (copy == nullptr) return nullptr;
    if (!ops.copy(*VyCapiJobAsData(const_cast<CVyCAPIJobData*>(this)), *copy)) {
        if (ops.destroy != nullptr) ops.destroy(copy);
        return nullptr;
    }
    return copy;
}

VyResult CVyCAPIJobData::StartUnderParent(std::int32_t next) {
    if (GetParent() == nullptr) return SetResult(K_VYRES_POINTER);
    SetApplId(GetParent()->applId);
    SetState(next);
    return GetResult();
}

VyResult CVyCAPIJobData::RefuseRequestAndClose() {
    if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_REFUSED, false);
    SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}

VyResult CVyCAPIJobData::PostStatusText(const std::string& text) {
    if (m_owner == nullptr) return K_VYRES_OK;
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_LOGDATA);
    if (message == nullptr) return SetResult(K_VYRES_NOMEMORY);
    VyRecordAs<LOGDATA>(message->GetData())->text = text;
    message->SetKindCommand(K_VYMSG_KIND_INFO, kCommand, kSubcommand);
    message->SetReferences(0, m_ownId, 0);
    return PostMessage(std::move(message), K_VYTHREAD_SERVICE_DIALOG_ID, NextSequenceNumber());
}

VyResult CVyCAPIJobData::AnswerRequest(CVyMessage* request, std::int32_t code, bool keepJobData) {
    if (request == nullptr) return SetResult(K_VYRES_POINTER);
    // The job may be the request's record; it must outlive the answer.
    if (request->GetData() == VyCapiJobAsData(this)) {
        if (!keepJobData || request->GetKind() != K_VYMSG_KIND_REQUEST) request->SetData(nullptr);
    }
    CVyMessagePtr owned(request);
    if (owned->GetKind() != K_VYMSG_KIND_REQUEST) return SetResult(K_VYRES_FAIL);
    if (!keepJobData && owned->GetData() != nullptr) {
        DeleteRecord(owned->GetDataType(), owned->GetData());
        owned->SetData(nullptr);
    }
    owned->SetCode(code);
    owned->SetDestinationRef(m_ownId);
    CVyMsgDistributor* distributor = Distributor();
    if (distributor == nullptr) return SetResult(K_VYRES_POINTER);
    return SetResult(owned.release()->Confirm(m_ownerId, distributor, true));
}

VyResult CVyCAPIJobData::ConfirmRequest(const CVyMessage* request, std::int32_t code, bool withJobData) {
    if (request == nullptr || request->GetKind() != K_VYMSG_KIND_REQUEST) return SetResult(K_VYRES_FAIL);
    CVyMessage* clone = nullptr;
    if (request->CloneHeader(clone) != K_VYRES_OK) return SetResult(K_VYRES_NOMEMORY);
    CVyMessagePtr owned(clone);
    if (withJobData) {
        CVyData* copy = CopyOfThisJob();
        if (copy == nullptr) return SetResult(K_VYRES_NOMEMORY);
        owned->SetData(copy);
        owned->SetDataType(m_jobType);
    }
    owned->SetCode(code);
    // Confirm swaps the references: the requester's job becomes the target, this job the source.
    owned->SetDestinationRef(m_ownId);
    CVyMsgDistributor* distributor = Distributor();
    if (distributor == nullptr) return SetResult(K_VYRES_POINTER);
    return SetResult(owned.release()->Confirm(m_ownerId, distributor, true));
}

VyResult CVyCAPIJobData::PostRequestInfo(const CVyMessage* request, std::uint16_t receiverId, std::int32_t code,
                                         std::uint32_t* counter, bool withJobData) {
    if (request == nullptr || request->GetKind() != K_VYMSG_KIND_REQUEST) return SetResult(K_VYRES_FAIL);
    CVyMessage* clone = nullptr;
    if (request->CloneHeader(clone) != K_VYRES_OK) return SetResult(K_VYRES_NOMEMORY);
    CVyMessagePtr owned(clone);
    if (withJobData) {
        CVyData* copy = CopyOfThisJob();
        if (copy == nullptr) return SetResult(K_VYRES_NOMEMORY);
        VyCapiJobOf(copy)->ExchangeEndpointIds();
        owned->SetData(copy);
        owned->SetDataType(m_jobType);
    }
    owned->SetKind(K_VYMSG_KIND_INFO);
    owned->SetCode(code);
    // Addressed to the requester's job, from this one.
    owned->SetReferences(request->GetSourceRef(), m_ownId, request->GetAuxValue());
    const std::uint32_t sequence = counter != nullptr ? ++*counter : NextSequenceNumber();
    return PostMessage(std::move(owned), receiverId, sequence);
}

bool CVyCAPIJobData::DrainQueueForShutdown() {
    bool shutdown = false;
    CVyMessage* message = nullptr;
    for (bool more = m_queue.First(message); more; more = m_queue.Next(message)) {
        if (message->GetCode() == K_VYMSG_CODE_SHUTDOWN) shutdown = true;
    }
    m_queue.ReleaseAll();
    return shutdown;
}

// ---- CAPI requests and responses

VyResult CVyCAPIJobData::Put(const CVyCAPIMessage& message, VyResult built) {
    if (built != K_VYRES_OK) return SetResult(built);
    if (m_parent == nullptr || m_parent->entryPoints.putMessage == nullptr) return SetResult(K_VYRES_POINTER);
    m_lastInfo = m_parent->entryPoints.putMessage(m_applId, const_cast<std::uint8_t*>(message.GetWire()));
    return SetResult(m_lastInfo == K_CAPI_NOERROR ? K_VYRES_OK : K_VYRES_CAPIFAILED);
}

VyResult CVyCAPIJobData::SendListenReq(std::uint32_t controller, std::uint32_t infoMask, std::uint32_t cipMask) {
    m_work.Clear();
    m_work.controller = controller;
    m_work.applId = m_applId;
    m_work.infoMask = infoMask;
    m_work.cipValue = cipMask;
    return Put(m_work, m_work.BuildListenReq(NextMessageNumber()));
}

VyResult CVyCAPIJobData::SendConnectReq(CLChPLCI* connection, std::uint32_t cipValue, const std::string& calledNumber,
                                        const std::string& callingNumber) {
    if (connection == nullptr) return SetResult(K_VYRES_POINTER);
    CVyCAPIMessage& message = connection->Message();
    message.callingPartyNumber.Set(callingNumber, 0, 0, 0, 0);
    message.calledPartyNumber.Set(calledNumber, 0, 0);
    message.cipValue = cipValue;
    message.controller = connection->GetController();
    message.applId = m_applId;
    if (Put(message, message.BuildConnectReq(NextMessageNumber())) == K_VYRES_OK) {
        connection->SetState(K_CLCH_CONNECT_SENT);
    }
    return m_result;
}

VyResult CVyCAPIJobData::SendConnectResp(CVyCAPIMessage& message) {
    if (message.reject != 0) {
        message.connectedNumber.Clear();
    } else {
        message.connectedNumber.Set(GetOwnNumber(), 0, 0, 0, 0);
    }
    message.applId = m_applId;
    return Put(message, message.BuildConnectResp(message.GetMessageNumber()));
}

VyResult CVyCAPIJobData::SendOn(CLChConnection* connection, Builder build, bool request) {
    if (connection == nullptr) return SetResult(K_VYRES_POINTER);
    CVyCAPIMessage& message = connection->Message();
    message.applId = m_applId;
    const std::uint16_t number = request ? NextMessageNumber() : message.GetMessageNumber();
    return Put(message, (message.*build)(number));
}

VyResult CVyCAPIJobData::SendConnectActiveResp(CLChPLCI* connection) {
    return SendOn(connection, &CVyCAPIMessage::BuildConnectActiveResp, false);
}

VyResult CVyCAPIJobData::SendConnectB3Resp(CLChNCCI* connection) {
    if (SendOn(connection, &CVyCAPIMessage::BuildConnectB3Resp, false) == K_VYRES_OK) {
        connection->stateWords[0] = connection->Message().reject != 0 ? K_CLCH_B3_REFUSED : K_CLCH_B3_RESP_SENT;
    }
    return m_result;
}

VyResult CVyCAPIJobData::SendConnectB3ActiveResp(CLChNCCI* connection) {
    return SendOn(connection, &CVyCAPIMessage::BuildConnectB3ActiveResp, false);
}

VyResult CVyCAPIJobData::SendDataB3Resp(CVyCAPIMessage& message) {
    message.applId = m_applId;
    return Put(message, message.BuildDataB3Resp(message.GetMessageNumber()));
}

VyResult CVyCAPIJobData::SendDisconnectReq(CLChPLCI* connection) {
    if (SendOn(connection, &CVyCAPIMessage::BuildDisconnectReq, true) == K_VYRES_OK) {
        connection->SetState(K_CLCH_CLEARING);
    }
    return m_result;
}

VyResult CVyCAPIJobData::SendDisconnectResp(CLChPLCI* connection) {
    return SendOn(connection, &CVyCAPIMessage::BuildDisconnectResp, false);
}

VyResult CVyCAPIJobData::SendDisconnectB3Resp(CLChNCCI* connection) {
    if (SendOn(connection, &CVyCAPIMessage::BuildDisconnectB3Resp, false) == K_VYRES_OK) {
        connection->stateWords[0] = K_CLCH_B3_IDLE;
    }
    return m_result;
}

VyResult CVyCAPIJobData::SendFacilityReq(CLChPLCI* connection, std::uint32_t function, std::uint32_t otherPlci) {
    if (connection == nullptr) return SetResult(K_VYRES_POINTER);
    CVyCAPIMessage& message = connection->Message();
    message.facility.selector = K_CAPI_FACILITY_SELECTOR_SUPPLEMENTARY;
    message.facility.function = function;
    message.facility.otherPlci = function == K_CAPI_SS_ECT ? otherPlci : 0;
    message.facility.address = message.plci;
    return SendOn(connection, &CVyCAPIMessage::BuildFacilityReq, true);
}

VyResult CVyCAPIJobData::SendFacilityResp(CLChPLCI* connection) {
    return SendOn(connection, &CVyCAPIMessage::BuildFacilityResp, false);
}

VyResult CVyCAPIJobData::SendInfoResp(CVyCAPIMessage& message) {
    message.applId = m_applId;
    return Put(message, message.BuildInfoResp(message.GetMessageNumber()));
}

int CVyCAPIJobData::CheckConnections() {
    const std::vector<CLChConnection*> busy = m_connections.GetBusyObjects();
    if (busy.empty()) return 1;
    for (CLChConnection* object : busy) {
        CLChPLCI* connection = object->AsPlci();
        if (connection == nullptr) continue;
        connection->GetNcciPool().ResetAll();
        if (connection->GetTimers().HasExpired(K_CLCH_TIMER_LIFE)) {
            connection->SetState(connection->GetState() == K_CLCH_TRANSFERRED ? K_CLCH_ACTIVE : K_CLCH_IDLE);
        }
        bool requested = false;
        switch (connection->GetState()) {
            case K_CLCH_IDLE: m_connections.GiveBack(connection); break;
            case K_CLCH_OUTGOING:
            case K_CLCH_ACTIVE:
                if (connection->HasStateChanged(true)) {
                    SendDisconnectReq(connection);
                    requested = true;
                }
                break;
            case K_CLCH_HELD:
            case K_CLCH_TRANSFERRED:
                if (connection->HasStateChanged(true)) {
                    SendFacilityReq(connection, K_CAPI_SS_RETRIEVE, 0);
                    requested = true;
                }
                break;
            default: break;
        }
        if (requested) connection->GetTimers().SetTimeoutAndStart(K_CLCH_TIMER_LIFE, K_CLCH_TIMER_LIFE_SECONDS, 0);
    }
    return 0;
}

// ---- received messages

VyResult CVyCAPIJobData::ReadReceived() {
    SetResult(K_VYRES_OK);
    if (m_parent == nullptr) return SetResult(K_VYRES_POINTER);
    CVyCAPIReceivedList* list = nullptr;
    if (m_parent->ReceivedQueues().FindList(m_applId, list) != K_VYRES_OK) return SetResult(K_VYRES_FAIL);
    CVyCAPIReceivedList::Position position = CVyCAPIReceivedList::K_NO_POSITION;
    if (list->FindFirstNewer(m_receivePosition, position) != K_VYRES_OK) return m_result;
    while (CVyCAPIMessage* received = list->GetNext(position)) {
        switch (received->GetSubcommand()) {
            case K_CAPI_SUB_CONF: HandleConfirmation(received); break;
            case K_CAPI_SUB_IND: OnIndication(received); break;
            default: SetResult(K_VYRES_FAIL); break;
        }
        m_receivePosition = received->receiveNumber;
    }
    return m_result;
}

CLChPLCI* CVyCAPIJobData::BusyPlci(std::uint32_t plci) {
    CLChConnection* found = nullptr;
    if (m_connections.FindByPlci(plci, found) != K_VYRES_OK || found == nullptr) return nullptr;
    return found->AsPlci();
}

CLChPLCI* CVyCAPIJobData::ParentPlci(std::uint32_t plci) {
    CLChConnection* found = nullptr;
    if (m_parent == nullptr || m_parent->PlciPool().FindByPlci(plci, found) != K_VYRES_OK || found == nullptr) {
        return nullptr;
    }
    return found->AsPlci();
}

VyResult CVyCAPIJobData::HandleRootConfirmation(CVyCAPIMessage* received) {
    if (received == nullptr) return SetResult(K_VYRES_POINTER);
    if (received->handled != 0) return m_result;
    m_lastReceived = received;
    if (received->GetCommand() != K_CAPI_CMD_LISTEN || received->GetMessageNumber() != m_messageNumber) {
        return m_result;
    }
    m_work.Clear();
    m_work.ParseIdentifierAndInfo(received->GetWire(), received->GetTotalLength());
    m_lastInfo = m_work.infoOrReason;
    received->handled = 1;
    // A refused LISTEN leaves the controller deaf: only Info 0 counts as listening.
    if (m_lastInfo == K_CAPI_NOERROR && m_parent != nullptr) m_parent->SetListenConfirmed(1);
    return m_result;
}

VyResult CVyCAPIJobData::HandleConnectionConfirmation(CVyCAPIMessage* received) {
    if (received == nullptr) return SetResult(K_VYRES_POINTER);
    if (received->handled != 0) return m_result;
    m_lastReceived = received;
    m_work.Clear();
    m_work.ParseIdentifierAndInfo(received->GetWire(), received->GetTotalLength());
    const std::uint32_t info = m_work.infoOrReason;
    switch (received->GetCommand()) {
        case K_CAPI_CMD_CONNECT: {
            m_lastInfo = info;
            CLChConnection* found = nullptr;
            if (m_connections.FindByMessageNumber(received->GetMessageNumber(), found) != K_VYRES_OK) return m_result;
            CLChPLCI* connection = found->AsPlci();
            if (connection == nullptr) return m_result;
            connection->Message().infoOrReason = info;
            if (info == K_CAPI_NOERROR) {
                if (connection->GetState() == K_CLCH_CONNECT_SENT) {
                    connection->SetState(K_CLCH_OUTGOING);
                    connection->Message().plci = m_work.plci;
                } else {
                    SetResult(K_VYRES_NONEFOUND);
                }
            }
            break;
        }
        case K_CAPI_CMD_DISCONNECT: {
            m_lastInfo = info;
            CLChPLCI* connection = BusyPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            connection->Message().infoOrReason = info;
            connection->SetState(K_CLCH_CLEARING);
            break;
        }
        case K_CAPI_CMD_LISTEN:
            if (m_listenMode != 1) return m_result;
            m_lastInfo = info;
            if (info != K_CAPI_NOERROR) {
                SetResult(K_VYRES_CAPIFAILED);
            } else {
                if (m_parent != nullptr) m_parent->SetListenConfirmed(1);
                m_listenMode = 2;
            }
            break;
        case K_CAPI_CMD_FACILITY: {
            m_lastInfo = info;
            CLChPLCI* connection = ParentPlci(m_work.plci & 0xFFFF);
            if (connection == nullptr) return m_result;
            const std::uint32_t selector =
                received->GetTotalLength() >= kFacilityConfSelectorAt + 2 ? WordAt(*received, kFacilityConfSelectorAt) : 0;
            if (selector == connection->Message().facility.selector) {
                connection->Message().facility.jobValue = info;
            } else {
                SetResult(K_VYRES_NONEFOUND);
            }
            break;
        }
        case K_CAPI_CMD_CONNECT_B3: {
            m_lastInfo = info;
            CLChNCCI* ncci = nullptr;
            if (m_connections.FindNcciByMessageNumber(received->GetMessageNumber(), nullptr, ncci) != K_VYRES_OK) {
                return m_result;
            }
            ncci->result = info;
            ncci->Message().ncci = m_work.plci;
            if (info != K_CAPI_NOERROR) {
                ncci->stateWords[0] = K_CLCH_B3_IDLE;
            } else if (ncci->stateWords[0] != K_CLCH_B3_ACTIVE) {
                ncci->stateWords[0] = K_CLCH_B3_RESP_SENT;
            }
            break;
        }
        case K_CAPI_CMD_DATA_B3: {
            // NCCI, data handle (16-bit), Info.
            m_lastInfo = received->GetTotalLength() >= 16 ? WordAt(*received, 14) : 0;
            m_work.ncci = m_work.plci;
            CLChNCCI* ncci = nullptr;
            if (m_connections.FindNcciByNcci(m_work.ncci, nullptr, ncci) != K_VYRES_OK) return m_result;
            const std::uint32_t handle = received->GetTotalLength() >= 16 ? WordAt(*received, 12) : 0;
            CLChB3Data* block = nullptr;
            if (ncci->GetListTwo().FindByHandle(handle, block) != K_VYRES_OK || block == nullptr) return m_result;
            block->SetGotConfirmation(true);
            block->SetNcciAndHandle(block->GetNcci(), block->GetHandle(), m_lastInfo);
            break;
        }
        default: return m_result;
    }
    received->handled = 1;
    return m_result;
}

VyResult CVyCAPIJobData::AcceptCall(CLChPLCI* connection, CVyCAPIMessage* received) {
    connection->SetState(K_CLCH_ACCEPTING);
    connection->Message().reject = 0;
    received->handled = 1;
    if (SendConnectResp(connection->Message()) == K_VYRES_OK) connection->SetState(K_CLCH_CONNECT_RESP_SENT);
    return m_result;
}

VyResult CVyCAPIJobData::HandleConnectInd(CVyCAPIMessage* received) {
    m_work.ParseConnectInd(received->GetWire(), received->GetTotalLength());
    const std::string called = DigitsOf(m_work.calledPartyNumber.GetDigits());
    const std::string own = DigitsOf(GetOwnNumber());
    if (CLChPLCI* connection = BusyPlci(m_work.plci)) {
        connection->Message() = m_work;
        return AcceptCall(connection, received);
    }
    if (m_state != K_CAPIJOB_STATE_TAKING_CALLS || own != called || m_parent == nullptr) return m_result;
    if (m_connections.Borrow(m_parent->PlciPool(), 1, false) != K_VYRES_OK) return m_result;
    CLChConnection* taken = nullptr;
    if (m_connections.Take(taken) != K_VYRES_OK || taken->AsPlci() == nullptr) {
        m_connections.ReturnAllBorrowed();
        return m_result;
    }
    CLChPLCI* connection = taken->AsPlci();
    SetCallerNumber(m_work.callingPartyNumber.GetDigits());
    connection->Message() = m_work;
    return AcceptCall(connection, received);
}

VyResult CVyCAPIJobData::HandleIndication(CVyCAPIMessage* received) {
    if (received == nullptr) return SetResult(K_VYRES_POINTER);
    if (received->handled != 0) return m_result;
    m_lastReceived = received;
    const std::uint8_t* wire = received->GetWire();
    const std::size_t length = received->GetTotalLength();
    const std::uint16_t number = received->GetMessageNumber();
    m_work.Clear();
    switch (received->GetCommand()) {
        case K_CAPI_CMD_CONNECT: return HandleConnectInd(received);
        case K_CAPI_CMD_CONNECT_ACTIVE: {
            m_work.ParseConnectActiveInd(wire, length);
            CLChPLCI* connection = BusyPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            connection->Message().SetMessageNumber(number);
            connection->Message().connectedNumber = m_work.connectedNumber;
            connection->SetState(K_CLCH_ACTIVE);
            received->handled = 1;
            return SendConnectActiveResp(connection);
        }
        case K_CAPI_CMD_DISCONNECT: {
            m_work.ParseIdentifierAndInfo(wire, length);
            CLChPLCI* connection = BusyPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            connection->Message().SetMessageNumber(number);
            m_lastInfo = m_work.infoOrReason;
            connection->Message().infoOrReason = m_work.infoOrReason;
            connection->SetState(K_CLCH_DISCONNECTED);
            received->handled = 1;
            if (SendDisconnectResp(connection) == K_VYRES_OK) connection->SetState(K_CLCH_IDLE);
            return m_result;
        }
        case K_CAPI_CMD_INFO: {
            m_work.ParseInfoInd(wire, length);
            CLChPLCI* connection = ParentPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            connection->Message().SetMessageNumber(number);
            received->handled = 1;
            if (m_work.infoNumber >= K_CAPI_INFO_MESSAGE_TYPE_FIRST && m_work.infoNumber <= K_CAPI_INFO_MESSAGE_TYPE_LAST) {
                connection->Message().infoNumber = m_work.infoNumber;
            }
            return SendInfoResp(connection->Message());
        }
        case K_CAPI_CMD_FACILITY: {
            m_work.ParseFacilityInd(wire, length);
            CLChPLCI* connection = BusyPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            CVyCAPIMessage& message = connection->Message();
            message.SetMessageNumber(number);
            message.facility.address = m_work.facility.address;
            message.facility.selector = m_work.facility.selector;
            message.facility.function = m_work.facility.function;
            message.facility.reason = m_work.facility.reason;
            m_lastInfo = m_work.facility.reason;
            received->handled = 1;
            if (SendFacilityResp(connection) != K_VYRES_OK || m_lastInfo != K_CAPI_NOERROR) return m_result;
            switch (m_work.facility.function) {
                case K_CAPI_SS_HOLD: connection->SetState(K_CLCH_HELD); break;
                case K_CAPI_SS_RETRIEVE: connection->SetState(K_CLCH_ACTIVE); break;
                case K_CAPI_SS_ECT: {
                    connection->SetState(K_CLCH_TRANSFERRED);
                    CLChConnection* second = nullptr;
                    if (m_connections.FindByTag(2, second) == K_VYRES_OK && second->AsPlci() != nullptr) {
                        second->AsPlci()->SetState(K_CLCH_TRANSFERRED);
                    }
                    break;
                }
                default: break;
            }
            return m_result;
        }
        case K_CAPI_CMD_CONNECT_B3: {
            m_work.ParseConnectB3Ind(wire, length);
            CLChPLCI* connection = BusyPlci(m_work.plci);
            if (connection == nullptr) return m_result;
            CLChConnection* taken = nullptr;
            if (connection->GetNcciPool().Take(taken) != K_VYRES_OK || taken->AsNcci() == nullptr) {
                return SetResult(K_VYRES_NONEFOUND);
            }
            CLChNCCI* ncci = taken->AsNcci();
            received->handled = 1;
            ncci->stateWords[0] = K_CLCH_B3_INDICATED;
            ncci->Message().ncci = m_work.ncci;
            ncci->Message().reject = 0;
            ncci->Message().SetMessageNumber(number);
            if (SendConnectB3Resp(ncci) != K_VYRES_OK) return SetResult(K_VYRES_NONEFOUND);
            ncci->stateWords[0] = K_CLCH_B3_RESP_SENT;
            return m_result;
        }
        case K_CAPI_CMD_CONNECT_B3_ACTIVE: {
            m_work.ParseNcciAndNcpi(wire, length);
            CLChNCCI* ncci = nullptr;
            if (m_connections.FindNcciByNcci(m_work.ncci, nullptr, ncci) != K_VYRES_OK) return m_result;
            ncci->Message().SetMessageNumber(number);
            received->handled = 1;
            if (SendConnectB3ActiveResp(ncci) != K_VYRES_OK) return SetResult(K_VYRES_NONEFOUND);
            ncci->stateWords[0] = K_CLCH_B3_ACTIVE;
            return m_result;
        }
        case K_CAPI_CMD_DISCONNECT_B3: {
            m_work.ParseDisconnectB3Ind(wire, length);
            CLChNCCI* ncci = nullptr;
            if (m_connections.FindNcciByNcci(m_work.ncci, nullptr, ncci) != K_VYRES_OK) return m_result;
            ncci->Message().SetMessageNumber(number);
            m_lastInfo = m_work.infoOrReason;
            ncci->stateWords[1] = m_work.infoOrReason;
            received->handled = 1;
            if (SendDisconnectB3Resp(ncci) == K_VYRES_OK) m_lastInfo = 0;
            return m_result;
        }
        case K_CAPI_CMD_DATA_B3: {
            m_work.ParseNcciAndNcpi(wire, length);
            CLChNCCI* ncci = nullptr;
            if (m_connections.FindNcciByNcci(m_work.ncci, nullptr, ncci) != K_VYRES_OK) return m_result;
            CLChB3Data* block = nullptr;
            if (ncci->GetListOne().NewBlock(block) != K_VYRES_OK) return m_result;
            // The bytes were copied in when the message was listed.
            m_work.ParseDataB3Ind(wire, length, block, received->GetReceivedData(), received->GetReceivedDataSize());
            ncci->Message().SetMessageNumber(number);
            ncci->Message().dataHandle = m_work.dataHandle;
            received->handled = 1;
            ++m_dataB3IndCount;
            return SendDataB3Resp(ncci->Message());
        }
        default: return m_result;
    }
}
