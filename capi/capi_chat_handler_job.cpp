/*
 * Drives a chat receiver as two nested state machines: the job states set up the LISTEN, run and
 * shut down, while the sub-states of RUNNING follow one call from its arrival to its clearing.
 * Waiting means staying in a state until a later step finds the condition met or a timer expired.
 * A mark on the connection and a tag on its B3 connection let later steps find the same call
 * again. The read position in the received stream is kept between steps and must move together
 * with the blocks deleted from the list.
 */
#include "capi/capi_chat_handler_job.h"

#include <cstring>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "threads/message.h"

namespace {

// The LISTEN_REQ of the chat handler: controller 1, no Info, any match and 3.1 kHz audio.
constexpr std::uint32_t kListenController = 1;
constexpr std::uint32_t kListenInfoMask = 0;
constexpr std::uint32_t kListenCipMask = 0x11;
// Timer 1 bounds the wait for the LISTEN confirmation.
constexpr std::uint32_t kTimerListen = 1;
// Whole blocks before a position above this are dropped.
constexpr std::int32_t kKeepBehind = 256;

}  // namespace

CVyCAPIJobDataChat2Handler::CVyCAPIJobDataChat2Handler() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER) {
    Timers().CreateTimer(kTimerListen, 11, 0);
    Timers().CreateTimer(2, 4, 0);
    // SubIdle sets this timer anew from m_holdTime for each call it takes, so a changed hold time
    // counts from the next call on.
    SecondTimers().CreateTimer(K_CAPICHAT_TIMER_HOLD, 0, K_CAPICHAT_HOLD_DEFAULT_MS);
    SecondTimers().CreateTimer(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
}

bool CVyCAPIJobDataChat2Handler::CopyFrom(const CVyCAPIJobData& other) {
    if (!CVyCAPIJobData::CopyFrom(other)) return false;
    const auto& handler = static_cast<const CVyCAPIJobDataChat2Handler&>(other);
    m_texts[0] = handler.m_texts[0];
    m_texts[1] = handler.m_texts[1];
    m_payload = handler.m_payload;
    m_payloadLength = handler.m_payloadLength;
    m_holdTime = handler.m_holdTime;
    return true;
}

VyResult CVyCAPIJobDataChat2Handler::SetPayload(const std::uint8_t* data, std::size_t size) {
    if ((data == nullptr && size > 0) || size > K_CAPICHAT_PAYLOAD_MAX) return K_VYRES_FAIL;
    m_payload.fill(0);
    if (size > 0) std::memcpy(m_payload.data(), data, size);
    m_payloadLength = static_cast<std::uint32_t>(size);
    return K_VYRES_OK;
}

VyResult CVyCAPIJobDataChat2Handler::Step() {
    ReadReceived();
    return StateMachine();
}

VyResult CVyCAPIJobDataChat2Handler::StateMachine() {
    // Each pass starts from K_VYRES_OK, so a code left by an earlier step does not linger while a
    // state only waits.
    SetResult(K_VYRES_OK);
    switch (GetState()) {
        case K_CAPIJOB_STATE_START: return StartUnderParent(K_CAPICHAT_STATE_LISTEN);
        case K_CAPICHAT_STATE_LISTEN: return StepListen();
        case K_CAPICHAT_STATE_CONFIRM: return StepConfirm();
        case K_CAPICHAT_STATE_RUNNING: return StepRunning();
        case K_CAPIJOB_STATE_REFUSED: return RefuseRequestAndClose();
        case K_CAPIJOB_STATE_ENDING: return StepEnding();
        case K_CAPIJOB_STATE_CLOSING: return StepClosing();
        case K_CAPIJOB_STATE_ENDED: return GetResult();
        default: return SetResult(K_VYRES_NONEFOUND);
    }
}

VyResult CVyCAPIJobDataChat2Handler::StepListen() {
    CVyCAPIManager* parent = GetParent();
    // The sent mark lives in the manager, so no second LISTEN_REQ goes out when one was already
    // sent. If sending fails, the state stays LISTEN and the next step tries again.
    if (parent->GetListenSent() == 0) {
        parent->RefreshControllerProfiles();
        if (SendListenReq(kListenController, kListenInfoMask, kListenCipMask) != K_VYRES_OK) {
            return SetResult(K_VYRES_NONEFOUND);
        }
        parent->SetListenSent(1);
        ListenMode() = 1;
    }
    Timers().Start(kTimerListen);
    SetState(K_CAPICHAT_STATE_CONFIRM);
    return GetResult();
}

VyResult CVyCAPIJobDataChat2Handler::StepConfirm() {
    if (GetParent()->GetListenConfirmed() == 0) {
        // A refused or lost confirmation must not keep the requester waiting for ever.
        if (Timers().HasExpired(kTimerListen) != 0) SetState(K_CAPIJOB_STATE_REFUSED);
        return GetResult();
    }
    // The request message is kept after this answer, because ReadPackets addresses its
    // notifications by it.
    if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_ACCEPTED, false);
    Timers().Stop(kTimerListen);
    ListenMode() = 2;
    ReceivedDataPosition() = 0;
    SetSubState(K_CAPICHAT_SUB_IDLE);
    SetState(K_CAPICHAT_STATE_RUNNING);
    return SetResult(K_VYRES_OK);
}

VyResult CVyCAPIJobDataChat2Handler::StepRunning() {
    CVyMessageList& queue = MessageQueue();
    CVyMessage* message = nullptr;
    for (bool more = queue.First(message); more; more = queue.Next(message)) {
        const std::int32_t code = message->GetCode();
        // Other messages stay in the queue. The stop is just noted here and its message becomes
        // the request to answer; SubIdle acts on it, so a call in progress is finished first.
        if (code != K_VYMSG_CODE_ENDED && code != K_VYMSG_CODE_SHUTDOWN) continue;
        queue.RemoveAtPosition();
        SetRequestMessage(message);
        StopFlag() = 1;
    }
    switch (GetSubState()) {
        case K_CAPICHAT_SUB_IDLE: SubIdle(); break;
        case K_CAPICHAT_SUB_CALL_UP: SubCallUp(); break;
        case K_CAPICHAT_SUB_RECEIVING: SubReceiving(); break;
        case K_CAPICHAT_SUB_CLEARING: SubClearing(); break;
        case K_CAPICHAT_SUB_CLEARED: SubCleared(); break;
        default: SetResult(K_VYRES_NOMODE); break;
    }
    return GetResult();
}

VyResult CVyCAPIJobDataChat2Handler::StepEnding() {
    if (CheckConnections() == 1) SetState(K_CAPIJOB_STATE_CLOSING);
    return GetResult();
}

VyResult CVyCAPIJobDataChat2Handler::StepClosing() {
    Connections().ReturnAllBorrowed();
    SetState(K_CAPIJOB_STATE_ENDED);
    return GetResult();
}

// ---- the calls

CLChPLCI* CVyCAPIJobDataChat2Handler::Marked() {
    for (CLChConnection* object : Connections().GetBusyObjects()) {
        CLChPLCI* connection = object->AsPlci();
        if (connection != nullptr && connection->Marker() == K_CAPICHAT_MARK) return connection;
    }
    return nullptr;
}

CLChNCCI* CVyCAPIJobDataChat2Handler::FirstB3(CLChPLCI* connection) {
    if (connection == nullptr) return nullptr;
    CLChConnection* found = nullptr;
    // The tagged B3 connection is preferred. SubCallUp tags the one it picked, so later steps keep
    // to it even if others become busy.
    if (connection->GetNcciPool().FindByTag(K_CAPICHAT_MARK, found) == K_VYRES_OK && found->AsNcci() != nullptr) {
        return found->AsNcci();
    }
    const std::vector<CLChConnection*> busy = connection->GetNcciPool().GetBusyObjects();
    return busy.empty() ? nullptr : busy.front()->AsNcci();
}

bool CVyCAPIJobDataChat2Handler::TimerRanOut() {
    const bool hold = SecondTimers().HasExpired(K_CAPICHAT_TIMER_HOLD) != 0;
    const bool guard = SecondTimers().HasExpired(K_CAPICHAT_TIMER_GUARD) != 0;
    return hold || guard;
}

void CVyCAPIJobDataChat2Handler::BackToIdle(bool stopGuard) {
    SecondTimers().Stop(K_CAPICHAT_TIMER_HOLD);
    if (stopGuard) SecondTimers().Stop(K_CAPICHAT_TIMER_GUARD);
    Connections().ReturnAllBorrowed();
    SetSubState(K_CAPICHAT_SUB_IDLE);
}

void CVyCAPIJobDataChat2Handler::StartClearing() {
    SecondTimers().Stop(K_CAPICHAT_TIMER_HOLD);
    SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
    SetSubState(K_CAPICHAT_SUB_CLEARING);
}

void CVyCAPIJobDataChat2Handler::SubIdle() {
    // A stop takes effect here, between calls, and is tested before a new call is picked up.
    if (StopFlag() != 0) {
        AnswerRequest(TakeRequestMessage(), K_VYMSG_CODE_ENDED, false);
        SetResult(K_VYRES_OK);
        SetState(K_CAPIJOB_STATE_ENDING);
        return;
    }
    for (CLChConnection* object : Connections().GetBusyObjects()) {
        CLChPLCI* connection = object->AsPlci();
        if (connection == nullptr || connection->Marker() != 0 || connection->GetState() != K_CLCH_ACTIVE) continue;
        // The hold time counts from the call coming up, not from the first packet; the guard gives
        // the B3 connection 1000 ms to follow.
        SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_HOLD, 0, m_holdTime);
        SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
        connection->Marker() = K_CAPICHAT_MARK;
        // A new call brings a new receive list: its bytes are read from the start.
        ReceivedDataPosition() = 0;
        SetSubState(K_CAPICHAT_SUB_CALL_UP);
        return;
    }
}

void CVyCAPIJobDataChat2Handler::SubCallUp() {
    CLChPLCI* connection = Marked();
    if (connection == nullptr || connection->GetState() == K_CLCH_IDLE) {
        BackToIdle(true);
        return;
    }
    if (connection->GetState() == K_CLCH_ACTIVE) {
        CLChNCCI* b3 = FirstB3(connection);
        if (b3 != nullptr && b3->stateWords[0] == K_CLCH_B3_ACTIVE) {
            SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
            b3->SetTag(K_CAPICHAT_MARK);
            SetSubState(K_CAPICHAT_SUB_RECEIVING);
        }
    }
    // Tested last, so an expired hold time overrides a change to RECEIVING made in the same pass.
    if (TimerRanOut()) StartClearing();
}

void CVyCAPIJobDataChat2Handler::SubReceiving() {
    CLChPLCI* connection = Marked();
    if (connection == nullptr) {
        BackToIdle(true);
        return;
    }
    CLChNCCI* b3 = FirstB3(connection);
    const bool b3Up = b3 != nullptr && b3->stateWords[0] == K_CLCH_B3_ACTIVE;
    // The connection has already left ACTIVE, so this branch sends no disconnect; CLEARED waits
    // for IDLE under a fresh guard.
    if (connection->GetState() != K_CLCH_ACTIVE) {
        SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
        SetSubState(K_CAPICHAT_SUB_CLEARED);
    } else if (!b3Up) {
        StartClearing();
    } else {
        ReadPackets(b3);
    }
    // ReadPackets stops the guard, so the hold time is what ends a call that stays up.
    if (TimerRanOut()) StartClearing();
}

void CVyCAPIJobDataChat2Handler::SubClearing() {
    CLChPLCI* connection = Marked();
    if (connection == nullptr || connection->GetState() == K_CLCH_IDLE) {
        Text0().clear();
        BackToIdle(true);
        return;
    }
    if (SendDisconnectReq(connection) == K_VYRES_OK) {
        SecondTimers().SetTimeoutAndStart(K_CAPICHAT_TIMER_GUARD, 0, K_CAPICHAT_GUARD_MS);
        SetSubState(K_CAPICHAT_SUB_CLEARED);
        return;
    }
    // Not sent: tried again on the next steps until the guard runs out.
    if (SecondTimers().HasExpired(K_CAPICHAT_TIMER_GUARD) != 0) BackToIdle(false);
}

void CVyCAPIJobDataChat2Handler::SubCleared() {
    CLChPLCI* connection = Marked();
    if (connection == nullptr || connection->GetState() == K_CLCH_IDLE) {
        BackToIdle(true);
        return;
    }
    // A connection that does not reach IDLE in time is given back anyway, so the handler can go on
    // to the next call.
    if (SecondTimers().HasExpired(K_CAPICHAT_TIMER_GUARD) != 0) BackToIdle(false);
}

void CVyCAPIJobDataChat2Handler::ReadPackets(CLChNCCI* b3) {
    // The B3 connection is up, so the guard no longer applies while packets are read.
    SecondTimers().Stop(K_CAPICHAT_TIMER_GUARD);
    CLChB3DataList& list = b3->GetListOne();
    std::int32_t& position = ReceivedDataPosition();
    if (position < 0) position = 0;
    if (list.Count() > 0) {
        std::int64_t from = position;
        std::int64_t sync = 0;
        while (list.FindBytes(from, K_CAPICHAT_SYNC, K_CAPICHAT_SYNC_BYTES, sync) == K_VYRES_OK) {
            std::uint16_t length = 0;
            // The length word may not have arrived: with one block and the sync at 120, it would
            // start at 128, the stream's end. Position is left alone, so the same sync is found
            // again once another block is there.
            if (list.ReadWord(sync + K_CAPICHAT_SYNC_BYTES, length) != K_VYRES_OK) break;
            if (length > K_CAPICHAT_PAYLOAD_MAX) {
                // No chat frame is that long: not a packet; the search goes on behind it.
                from = sync + static_cast<std::int64_t>(K_CAPICHAT_SYNC_BYTES);
                position = static_cast<std::int32_t>(from);
                continue;
            }
            std::uint8_t payload[K_CAPICHAT_PAYLOAD_MAX] = {};
            // An incomplete payload also waits for a later step. With the sync at 96 and length 18
            // it covers bytes 106 to 123.
            if (length > 0 && list.ReadBytes(sync + K_CAPICHAT_SYNC_BYTES + 2, length, payload) != K_VYRES_OK) break;
            SetPayload(payload, length);
            // A sync at 96 moves the position to 128. With one block that is the end of the
            // stream, and searches fail until the next block arrives.
            position = static_cast<std::int32_t>(sync + K_CAPICHAT_PACKET_SPACING);
            const CVyMessage* request = GetRequestMessage();
            if (request != nullptr) {
                PostRequestInfo(request, request->GetSenderId(), K_VYMSG_CODE_NOTIFICATION, nullptr, true);
            }
            // One packet is taken per step; a further one already in the list is read on the next
            // step. The loop repeats only after a length that is too long.
            break;
        }
    }
    // Position and stream shift together: 300 becomes 172 after one deletion and still names the
    // same byte. On an empty list DeleteHead fails, which ends the loop.
    while (position > kKeepBehind && list.DeleteHead() == K_VYRES_OK) {
        position -= static_cast<std::int32_t>(K_CLCHB3DATA_BYTES);
    }
}
