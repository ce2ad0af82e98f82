/*
 * Carries out CAPI calls that arrive as function records in messages and posts the executed record
 * back with its return value. StepServing takes one message per step, Execute guards the record
 * and CallEntry picks the entry point. The job holds at most one ApplID, which a register call
 * obtains and a release call or the closing state gives up. A wait-for-signal request is held in
 * m_pendingReply while Step polls for a message; the message found is stored in m_fetched before
 * the answer goes out, and the next get-message call takes it from there.
 */
#include "capi/capi_server_job.h"

#include <algorithm>
#include <cstring>

#include "capi/capi_func_data.h"
#include "capi/capi_manager.h"
#include "capi/capi_record_types.h"
#include "capi/capi_results.h"
#include "data/record_factory.h"
#include "threads/message.h"

namespace {

// A CAPI message starts with its total length, low byte first: bytes 1A 00 mean 26 bytes.
std::uint16_t LengthWord(const void* message) {
    const auto* bytes = static_cast<const std::uint8_t*>(message);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

CVyCAPIJobDataCAPIServer::CVyCAPIJobDataCAPIServer() : CVyCAPIJobData(K_VYDT_CAPI_JOBDATA_CAPISERVER) {
    Timers().CreateTimer(1, 11, 0);
    Timers().CreateTimer(2, 4, 0);
}

// The request itself becomes the answer, so its record travels back with it. The message must not
// be null and is given away here.
void CVyCAPIJobDataCAPIServer::PostBack(CVyMessagePtr message) {
    message->SetKind(K_VYMSG_KIND_CONFIRMATION);
    PostMessage(std::move(message), 0, NextSequenceNumber());
}

VyResult CVyCAPIJobDataCAPIServer::Step() {
    CVyCAPIManager* parent = GetParent();
    // Polled only while a wait request is held, once per step. CAPI_GET_MESSAGE returns at once
    // when the queue is empty, so the thread is not blocked by the wait.
    if (GetApplId() != 0 && m_pendingReply != nullptr && parent != nullptr && parent->entryPoints.getMessage != nullptr) {
        void* message = nullptr;
        if (parent->entryPoints.getMessage(GetApplId(), &message) == K_CAPI_NOERROR && message != nullptr) {
            // Limited to the size of a record's message area, because the get-message call later
            // copies all of m_fetched into such an area.
            const std::size_t length = std::min<std::size_t>(LengthWord(message), K_CAPIFUNCDATA_MESSAGE_BYTES);
            const auto* bytes = static_cast<const std::uint8_t*>(message);
            // The bytes are copied because CAPI keeps a message valid only until the application's
            // next CAPI_GET_MESSAGE.
            m_fetched.assign(bytes, bytes + length);
            m_hasFetched = true;
            // Posted after the message is stored, so that the get-message call which follows the
            // answer finds it. The move empties m_pendingReply, which also stops the polling.
            PostBack(std::move(m_pendingReply));
        }
    }
    return StateMachine();
}

VyResult CVyCAPIJobDataCAPIServer::StateMachine() {
    SetResult(K_VYRES_OK);
    switch (GetState()) {
        case K_CAPIJOB_STATE_START:
            if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_ACCEPTED, false);
            SetState(K_CAPISERVER_STATE_SERVING);
            return GetResult();
        case K_CAPISERVER_STATE_SERVING: return StepServing();
        case K_CAPIJOB_STATE_REFUSED:
            if (GetRequestMessage() != nullptr) ConfirmRequest(GetRequestMessage(), K_VYMSG_CODE_REFUSED, false);
            SetState(K_CAPIJOB_STATE_CLOSING);
            return GetResult();
        case K_CAPIJOB_STATE_ENDING:
            // The job stays in this state, step after step, until the check answers 1.
            if (CheckConnections() == 1) SetState(K_CAPIJOB_STATE_CLOSING);
            return GetResult();
        case K_CAPIJOB_STATE_CLOSING: return StepClosing();
        default: return SetResult(K_VYRES_NONEFOUND);
    }
}

VyResult CVyCAPIJobDataCAPIServer::StepServing() {
    CVyMessage* head = MessageQueue().GetHead();
    if (head == nullptr) return GetResult();
    // Removed from the queue and owned here, so the early returns below free the message without
    // an answer.
    MessageQueue().Remove(head);
    CVyMessagePtr message(head);
    if (message->GetDataType() != K_VYDT_CAPI_FUNCDATA) {
        // A shutdown goes through the ending state, where the connections are checked first; a
        // function record with the ended code goes straight to closing.
        if (message->GetCode() == K_VYMSG_CODE_SHUTDOWN) SetState(K_CAPIJOB_STATE_ENDING);
        return GetResult();
    }
    if (message->GetCode() == K_VYMSG_CODE_ENDED) {
        SetState(K_CAPIJOB_STATE_CLOSING);
        return GetResult();
    }
    if (message->GetData() == nullptr) return GetResult();
    CVyCAPIFuncData& record = *VyRecordAs<CVyCAPIFuncData>(message->GetData());
    const bool waitForSignal = record.GetType() == K_CAPIFUNC_WAIT_FOR_SIGNAL;
    Execute(record);
    const VyResult executed = GetResult();
    // Written after the call so that the sender learns the ApplID a register call obtained; after
    // a successful release it is 0. Later calls must bring this number back, as Registered
    // compares it.
    record.SetApplicationId(GetApplId());
    if (waitForSignal && executed == K_VYRES_OK) {
        if (m_pendingReply == nullptr) {
            message->SetKind(K_VYMSG_KIND_CONFIRMATION);
            m_pendingReply = std::move(message);
            return GetResult();
        }
        // One answer may wait; the newer request is answered at once.
        record.Abort();
    }
    PostBack(std::move(message));
    return SetResult(executed);
}

VyResult CVyCAPIJobDataCAPIServer::StepClosing() {
    CVyCAPIManager* parent = GetParent();
    if (GetApplId() != 0 && parent != nullptr && parent->entryPoints.release != nullptr) {
        // The ApplID is cleared even when the driver reports an error, so closing tries the
        // release once and then ends. After a successful release call it is already 0 and this
        // block is skipped.
        if (parent->entryPoints.release(GetApplId()) != K_CAPI_NOERROR) SetResult(K_VYRES_CAPIFAILED);
        SetApplId(0);
    }
    Connections().ReturnAllBorrowed();
    SetState(K_CAPIJOB_STATE_ENDED);
    return GetResult();
}

bool CVyCAPIJobDataCAPIServer::Registered(const CVyCAPIFuncData& record) const {
    // The test for 0 is needed because, before registration, a record with application ID 0 would
    // otherwise match the job's own 0.
    return GetApplId() != 0 && GetApplId() == record.GetApplicationId();
}

// Two answers leave this method: the returned CAPI code, which goes into the record, and the job's
// result, which tells whether the call could be made. An empty queue gives code 0x1104 with result
// K_VYRES_OK, and the record is not aborted. A refused call returns 0, the same value as
// K_CAPI_NOERROR, so only the result shows the refusal.
std::uint32_t CVyCAPIJobDataCAPIServer::CallEntry(CVyCAPIFuncData& record) {
    CVyCAPIManager* parent = GetParent();
    if (parent == nullptr) {
        SetResult(K_VYRES_POINTER);
        return 0;
    }
    const CVyCAPIEntryPoints& entry = parent->entryPoints;
    const auto missing = [this]() {
        SetResult(K_VYRES_POINTER);
        return 0u;
    };
    switch (record.GetType()) {
        case K_CAPIFUNC_REGISTER: {
            if (GetApplId() != 0) return SetResult(K_VYRES_FAIL), 0u;
            if (entry.registerApplication == nullptr) return missing();
            // Borrowed before registering, so that a lack of connections shows before the driver
            // has given out an ApplID; a failed registration returns it.
            const VyResult borrowed = Connections().Borrow(parent->PlciPool(), 1, false);
            if (borrowed != K_VYRES_OK) return SetResult(borrowed), 0u;
            std::uint32_t applId = 0;
            const std::uint32_t code = entry.registerApplication(
                std::min(record.GetMessageBufferSize(), K_CAPISERVER_MAX_MESSAGE_BUFFER),
                std::min(record.GetMaxLogicalConnection(), K_CAPISERVER_MAX_LOGICAL_CONNECTIONS),
                std::min(record.GetMaxBDataBlocks(), K_CAPISERVER_MAX_BDATA_BLOCKS),
                std::min(record.GetMaxBDataLen(), K_CAPISERVER_MAX_BDATA_LEN), &applId);
            if (code == K_CAPI_NOERROR) {
                SetApplId(applId);
            } else {
                Connections().ReturnAllBorrowed();
            }
            return code;
        }
        case K_CAPIFUNC_RELEASE: {
            if (!Registered(record)) return SetResult(K_VYRES_FAIL), 0u;
            if (entry.release == nullptr) return missing();
            const std::uint32_t code = entry.release(GetApplId());
            // When the driver refuses, the ApplID and the connection are kept, so StepClosing can
            // still release them.
            if (code == K_CAPI_NOERROR) {
                SetApplId(0);
                Connections().ReturnAllBorrowed();
            }
            return code;
        }
        case K_CAPIFUNC_PUT_MESSAGE: {
            if (!Registered(record)) return SetResult(K_VYRES_FAIL), 0u;
            if (entry.putMessage == nullptr) return missing();
            const std::uint16_t length = record.GetMessageLength();
            // The entry point receives only an address and no size, so the length has to be
            // checked before the call.
            if (length < K_CAPIFUNCDATA_MESSAGE_MIN || length > K_CAPIFUNCDATA_MESSAGE_MAX) {
                return SetResult(K_VYRES_FAIL), 0u;
            }
            return entry.putMessage(GetApplId(), record.MessageBytes());
        }
        case K_CAPIFUNC_GET_MESSAGE: {
            if (!Registered(record)) return SetResult(K_VYRES_FAIL), 0u;
            // A message that Step already took from the driver comes first; it is older than what
            // the driver still holds, so the order is kept.
            if (m_hasFetched) {
                std::memcpy(record.MessageBytes(), m_fetched.data(), m_fetched.size());
                m_hasFetched = false;
                m_fetched.clear();
                return K_CAPI_NOERROR;
            }
            if (entry.getMessage == nullptr) return missing();
            void* message = nullptr;
            const std::uint32_t code = entry.getMessage(GetApplId(), &message);
            if (code != K_CAPI_NOERROR) return code;
            if (message == nullptr) return SetResult(K_VYRES_POINTER), code;
            const std::size_t length = std::min<std::size_t>(LengthWord(message), K_CAPIFUNCDATA_MESSAGE_BYTES);
            std::memcpy(record.MessageBytes(), message, length);
            return code;
        }
        // No entry point is called: success only tells StepServing to hold the request back until
        // Step has fetched a message.
        case K_CAPIFUNC_WAIT_FOR_SIGNAL:
            if (GetApplId() == 0) return SetResult(K_VYRES_FAIL), 0u;
            return K_CAPI_NOERROR;
        case K_CAPIFUNC_GET_MANUFACTURER:
            if (entry.getManufacturer == nullptr) return missing();
            return entry.getManufacturer(reinterpret_cast<char*>(record.NameBytes()));
        case K_CAPIFUNC_GET_VERSION: {
            if (entry.getVersion == nullptr) return missing();
            // Preset to 0, so the record gets zeros for numbers the entry point does not fill in.
            std::uint32_t v[4] = {0, 0, 0, 0};
            const std::uint32_t code = entry.getVersion(&v[0], &v[1], &v[2], &v[3]);
            record.SetCapiMajor(v[0]);
            record.SetCapiMinor(v[1]);
            record.SetManufacturerMajor(v[2]);
            record.SetManufacturerMinor(v[3]);
            return code;
        }
        case K_CAPIFUNC_GET_SERIAL_NUMBER:
            if (entry.getSerialNumber == nullptr) return missing();
            return entry.getSerialNumber(reinterpret_cast<char*>(record.NameBytes()));
        case K_CAPIFUNC_PROFILE:
            if (entry.getProfile == nullptr) return missing();
            return entry.getProfile(record.NameBytes(), record.GetController());
        case K_CAPIFUNC_INSTALLED:
            if (entry.installed == nullptr) return missing();
            return entry.installed();
        default: SetResult(K_VYRES_FAIL); return 0;
    }
}

VyResult CVyCAPIJobDataCAPIServer::Execute(CVyCAPIFuncData& record) {
    SetResult(K_VYRES_OK);
    // A set return flag marks a record that has already been through here. It is refused and
    // aborted instead of running its call a second time; the flag is set below on success and
    // failure alike.
    if (record.GetFlagReturn() != 0) {
        SetResult(K_VYRES_FAIL);
    } else {
        record.SetReturnValue(CallEntry(record));
    }
    if (GetResult() != K_VYRES_OK) record.Abort();
    record.SetFlagReturn(1);
    return GetResult();
}
