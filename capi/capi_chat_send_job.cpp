#include "capi/capi_chat_send_job.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "threads/message.h"

CVyCAPIJobDataChatSend::CVyCAPIJobDataChatSend() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_CHAT_SEND) {
    Timers().CreateTimer(1, 11, 0);
    Timers().CreateTimer(2, 4, 0);
    m_queue.reset(new (std::nothrow) CVyCAPIChatSendQueue());
    if (m_queue != nullptr) m_queue->SetOwner(this);
}

CVyCAPIJobDataChatSend::~CVyCAPIJobDataChatSend() {
    m_current = nullptr;
    m_queue.reset();
}

bool CVyCAPIJobDataChatSend::CopyFrom(const CVyCAPIJobData& other) {
    if (!CVyCAPIJobData::CopyFrom(other)) return false;
    const auto& send = static_cast<const CVyCAPIJobDataChatSend&>(other);
    m_destination = send.m_destination;
    m_thirdText = send.m_thirdText;
    m_holdTime = send.m_holdTime;
    m_payload = send.m_payload;
    m_payloadLength = send.m_payloadLength;
    m_sentCount = send.m_sentCount;
    return true;
}

void CVyCAPIJobDataChatSend::SetHoldTime(std::uint32_t milliseconds) {
    m_holdTime = std::min(std::max(milliseconds, K_CAPICHATSEND_HOLD_MIN_MS), K_CAPICHATSEND_HOLD_MAX_MS);
}

VyResult CVyCAPIJobDataChatSend::SetPayload(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < K_CAPICHATSEND_PAYLOAD_MIN || size > K_CAPICHATSEND_PAYLOAD_MAX) return K_VYRES_FAIL;
    m_payload.fill(0);
    std::memcpy(m_payload.data(), data, size);
    m_payloadLength = static_cast<std::uint32_t>(size);
    return K_VYRES_OK;
}

VyResult CVyCAPIJobDataChatSend::Step() {
    if (GetApplId() != 0) ReadReceived();
    return StateMachine();
}

// ---- received messages: only those of the sender's own connection.

VyResult CVyCAPIJobDataChatSend::HandleConfirmation(CVyCAPIMessage* received) {
    if (!StartHandling(received)) return GetResult();
    CVyCAPIMessage& work = WorkMessage();
    work.ParseIdentifierAndInfo(received->GetWire(), received->GetTotalLength());
    const std::uint32_t info = work.infoOrReason;
    if (received->GetCommand() == K_CAPI_CMD_LISTEN) {
        // Only the confirmation of a LISTEN_REQ this job sent (it sends none of its own).
        if (received->GetMessageNumber() != GetMessageNumber()) return GetResult();
        SetLastInfo(info);
        received->handled = 1;
        if (info != K_CAPI_NOERROR) return SetResult(K_VYRES_CAPIFAILED);
        if (GetParent() != nullptr) GetParent()->SetListenConfirmed(1);
        return GetResult();
    }
    CLChConnection* found = nullptr;
    if (Connections().FindByMessageNumber(received->GetMessageNumber(), found) != K_VYRES_OK ||
        found->AsPlci() == nullptr) {
        return SetResult(K_VYRES_NONEFOUND);
    }
    CLChPLCI* connection = found->AsPlci();
    switch (received->GetCommand()) {
        case K_CAPI_CMD_CONNECT:
            connection->Message().infoOrReason = info;
            if (info != K_CAPI_NOERROR) {
                connection->SetState(K_CLCH_IDLE);
            } else if (connection->GetState() == K_CLCH_CONNECT_SENT) {
                connection->SetState(K_CLCH_OUTGOING);
                connection->Message().plci = work.plci;
            } else {
                SetResult(K_VYRES_NONEFOUND);
            }
            break;
        case K_CAPI_CMD_DISCONNECT:
            connection->Message().infoOrReason = info;
            if (info == K_CAPI_NOERROR) connection->SetState(K_CLCH_CLEARING);
            break;
        case K_CAPI_CMD_FACILITY: {
            SetLastInfo(info);
            const std::uint8_t* wire = received->GetWire();
            const std::uint32_t selector =
                received->GetTotalLength() >= 16 ? static_cast<std::uint32_t>(wire[14] | (wire[15] << 8)) : 0;
            if (selector == connection->Message().facility.selector) {
                connection->Message().facility.jobValue = info;
            } else {
                SetResult(K_VYRES_NONEFOUND);
            }
            break;
        }
        default: return SetResult(K_VYRES_NONEFOUND);
    }
    received->handled = 1;
    return GetResult();
}

VyResult CVyCAPIJobDataChatSend::OnIndication(CVyCAPIMessage* received) {
    if (!StartHandling(received)) return GetResult();
    CVyCAPIMessage& work = WorkMessage();
    const std::uint8_t* wire = received->GetWire();
    const std::size_t length = received->GetTotalLength();
    const std::uint16_t number = received->GetMessageNumber();
    auto own = [this](std::uint32_t plci) -> CLChPLCI* {
        CLChConnection* found = nullptr;
        if (Connections().FindByPlci(plci, found) != K_VYRES_OK || found == nullptr) return nullptr;
        return found->AsPlci();
    };
    switch (received->GetCommand()) {
        case K_CAPI_CMD_CONNECT_ACTIVE: {
            work.ParseConnectActiveInd(wire, length);
            CLChPLCI* connection = own(work.plci);
            if (connection == nullptr) return SetResult(K_VYRES_NONEFOUND);
            connection->Message().SetMessageNumber(number);
            received->handled = 1;
            SendConnectActiveResp(connection);
            connection->SetState(K_CLCH_ACTIVE);
            return GetResult();
        }
        case K_CAPI_CMD_DISCONNECT: {
            work.ParseIdentifierAndInfo(wire, length);
            CLChPLCI* connection = own(work.plci);
            // Another job's call: its indication stays for that job.
            if (connection == nullptr) return SetResult(K_VYRES_NONEFOUND);
            connection->Message().SetMessageNumber(number);
            connection->Message().infoOrReason = work.infoOrReason;
            received->handled = 1;
            SendDisconnectResp(connection);
            connection->SetState(K_CLCH_IDLE);
            SetLastInfo(0);
            return GetResult();
        }
        case K_CAPI_CMD_INFO: {
            work.ParseInfoInd(wire, length);
            CLChPLCI* connection = own(work.plci);
            if (connection == nullptr) return SetResult(K_VYRES_NONEFOUND);
            connection->Message().SetMessageNumber(number);
            received->handled = 1;
            return SendInfoResp(connection->Message());
        }
        case K_CAPI_CMD_FACILITY: {
            work.ParseFacilityInd(wire, length);
            CLChPLCI* connection = own(work.plci);
            if (connection == nullptr) return SetResult(K_VYRES_NONEFOUND);
            CVyCAPIMessage& message = connection->Message();
            message.SetMessageNumber(number);
            message.facility.address = work.facility.address;
            message.facility.selector = work.facility.selector;
            message.facility.function = work.facility.function;
            message.facility.reason = work.facility.reason;
            received->handled = 1;
            if (SendFacilityResp(connection) != K_VYRES_OK || work.facility.reason != K_CAPI_NOERROR) return GetResult();
            // The supplementary service is told by its function (the selector is always 3).
            switch (work.facility.function) {
                case K_CAPI_SS_HOLD: connection->SetState(K_CLCH_HELD); break;
                case K_CAPI_SS_RETRIEVE: connection->SetState(K_CLCH_ACTIVE); break;
                case K_CAPI_SS_ECT: connection->SetState(K_CLCH_TRANSFERRED); break;
                default: break;
            }
            return GetResult();
        }
        // An incoming call is never the sender's: it stays for the job that takes it.
        default: return SetResult(K_VYRES_NONEFOUND);
    }
}

// ---- the state machine

VyResult CVyCAPIJobDataChatSend::StateMachine() {
    SetResult(K_VYRES_OK);
    switch (GetState()) {
        case K_CAPIJOB_STATE_START: return StepStart();
        case K_CAPICHATSEND_STATE_RUNNING: return StepRunning();
        case K_CAPICHATSEND_STATE_HOLDING: return StepHolding();
        case K_CAPIJOB_STATE_REFUSED: return RefuseRequestAndClose();
        case K_CAPIJOB_STATE_ENDING: return StepEnding();
        case K_CAPIJOB_STATE_CLOSING: return StepClosing();
        case K_CAPIJOB_STATE_ENDED: return GetResult();
        default: return SetResult(K_VYRES_FAIL);
    }
}

VyResult CVyCAPIJobDataChatSend::StepStart() {
    CVyCAPIManager* parent = GetParent();
    if (parent == nullptr || m_queue == nullptr) return SetResult(K_VYRES_POINTER);
    if (Connections().Borrow(parent->PlciPool(), 1, false) != K_VYRES_OK) {
        SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_ACCEPTED, false);
    SetApplId(parent->applId);
    SetState(K_CAPICHATSEND_STATE_RUNNING);
    return GetResult();
}

void CVyCAPIJobDataChatSend::TakeMessages() {
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        queue.RemoveAtPosition();
        const std::int32_t code = message->GetCode();
        if (code == K_VYMSG_CODE_ENDED || code == K_VYMSG_CODE_SHUTDOWN) {
            CVyMessage::ReleaseMessage(message);
            SetState(K_CAPIJOB_STATE_ENDING);
            continue;
        }
        if (message->GetDataType() == K_VYDT_CAPI_JOBDATA_CHAT_SEND && message->GetData() != nullptr) {
            auto* job = static_cast<CVyCAPIJobDataChatSend*>(VyCapiJobOf(message->GetData()));
            const std::uint32_t lifetime =
                K_CAPICHATSEND_LIFETIME_STEP_MS * static_cast<std::uint32_t>(m_queue->GetTotalCount()) +
                K_CAPICHATSEND_LIFETIME_BASE_MS;
            job->Timers().SetTimeout(K_CAPICHATSEND_TIMER_LIFETIME, 0, lifetime);
            // Queued, the job belongs to the queue; refused, it goes with its message.
            if (m_queue->Enqueue(job, true) == K_VYRES_OK) message->SetData(nullptr);
        }
        CVyMessage::ReleaseMessage(message);
    }
}

CLChPLCI* CVyCAPIJobDataChatSend::CallConnection() {
    CLChConnection* found = nullptr;
    if (Connections().FindByTag(K_CAPICHATSEND_TAG_CALL, found) != K_VYRES_OK || found == nullptr) return nullptr;
    return found->AsPlci();
}

void CVyCAPIJobDataChatSend::FinishCurrent() {
    if (m_current != nullptr) m_queue->DequeueAndDelete(m_current);
    m_current = nullptr;
}

void CVyCAPIJobDataChatSend::GiveBack(CLChPLCI* connection) {
    connection->GetNcciPool().ResetAll();
    Connections().GiveBack(connection);
}

void CVyCAPIJobDataChatSend::SendNext() {
    if (m_pauseTimer.IsRunning()) {
        m_pauseTimer.HasExpired();
        return;
    }
    if (m_current != nullptr || m_queue->GetActiveCount() == 0) return;
    // The sender's one connection object is busy while a call is being cleared.
    if (Connections().GetIdleCount() == 0) return;
    m_queue->SweepExpired();
    CVyCAPIJobDataChatSend* next = nullptr;
    if (!m_queue->GetNextActiveWithWrap(next)) return;
    if (next == nullptr) {
        SetResult(K_VYRES_POINTER);
        return;
    }
    CLChConnection* taken = nullptr;
    if (Connections().Take(taken) != K_VYRES_OK || taken->AsPlci() == nullptr) {
        SetResult(K_VYRES_NONEFOUND);
        return;
    }
    CLChPLCI* connection = taken->AsPlci();
    connection->Message().callingPartySubaddress.Set(K_CAPI_SUBADDRESS_USER, 0, next->GetPayload(),
                                                     next->GetPayloadLength());
    if (SendConnectReq(connection, K_CAPI_CIP_TELEPHONY, next->GetDestinationNumber(), GetOwnNumber()) !=
        K_VYRES_OK) {
        // The message stays queued; the connection is free for the next try.
        const VyResult failed = GetResult();
        Connections().GiveBack(connection);
        SetResult(failed);
        return;
    }
    connection->SetTag(K_CAPICHATSEND_TAG_CALL);
    m_current = next;
    ++m_sentCount;
    m_holdTimer.Restart(0, next->GetHoldTime());
    SetState(K_CAPICHATSEND_STATE_HOLDING);
}

VyResult CVyCAPIJobDataChatSend::StepRunning() {
    TakeMessages();
    if (GetState() == K_CAPIJOB_STATE_ENDING) return GetResult();
    SendNext();
    CLChPLCI* connection = CallConnection();
    if (connection != nullptr && connection->GetState() == K_CLCH_IDLE && GetState() == K_CAPICHATSEND_STATE_RUNNING) {
        GiveBack(connection);
        FinishCurrent();
    }
    return GetResult();
}

VyResult CVyCAPIJobDataChatSend::StepHolding() {
    CLChPLCI* connection = CallConnection();
    if (connection == nullptr) {
        SetState(K_CAPICHATSEND_STATE_RUNNING);
        return GetResult();
    }
    if (connection->GetState() != K_CLCH_IDLE) {
        if (m_holdTimer.HasExpired() == 0 && !m_holdTimer.IsExpired()) return GetResult();
        // The hold time is over: the message is delivered; the call is cleared (retried on
        // the next steps while DISCONNECT_REQ fails).
        if (SendDisconnectReq(connection) == K_VYRES_OK) {
            m_holdTimer.Stop();
            SetState(K_CAPICHATSEND_STATE_RUNNING);
        }
        FinishCurrent();
        return GetResult();
    }
    const std::uint32_t reason = connection->Message().infoOrReason;
    if (reason == K_CAPI_REASON_NO_CHANNEL || reason == K_CAPI_REASON_CHANNEL_UNAVAILABLE) {
        m_pauseTimer.Restart(0, K_CAPICHATSEND_PAUSE_MS);
        m_current = nullptr;
    } else {
        FinishCurrent();
    }
    GiveBack(connection);
    SetState(K_CAPICHATSEND_STATE_RUNNING);
    return GetResult();
}

VyResult CVyCAPIJobDataChatSend::StepEnding() {
    if (CheckConnections() == 1) SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}

VyResult CVyCAPIJobDataChatSend::StepClosing() {
    Connections().ReturnAllBorrowed();
    SetState(K_CAPIJOB_STATE_ENDED);
    return GetResult();
}
