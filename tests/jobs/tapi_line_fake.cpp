/*
 * Plays the line side of the TAPI jobs. Receive takes each message over and sorts it by data type:
 * line records go to ReceiveLine, call records are stored and, for a make-call request, answered
 * through the distributor. The make-call also leaves its sender and job behind, which SendUpdate
 * later uses as its address. The mutex guards the recorded lists and that address, so a test can
 * read them while messages arrive on another thread.
 */
#include "tapi_line_fake.h"

#include "data/record_factory.h"
#include "jobs/job_root.h"
#include "jobs/job_tapi_dial.h"
#include "tsp/tsp_record_types.h"

namespace {

bool SetLineName(CVyData* record, const std::string& name) {
    VyRecordAs<CTapiLineRecord>(record)->name = name;
    return true;
}

std::string GetLineName(const CVyData* record) { return VyRecordAs<CTapiLineRecord>(record)->name; }

}  // namespace

CTAPILineFake::CTAPILineFake(CVyMsgDistributor* distributor, std::uint16_t id) : m_distributor(distributor), m_id(id) {
    VyRegisterDataType(K_VYJOBROOT_TAPI_LINE_TYPE, VyDataTypeOpsOf<CTapiLineRecord>());
    VySetTapiLineNaming(&SetLineName, &GetLineName);
}

void CTAPILineFake::LeaveUnanswered(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unanswered.insert(line);
}

std::vector<std::string> CTAPILineFake::Registered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

int CTAPILineFake::Stops() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stops;
}

void CTAPILineFake::ReceiveLine(CVyMessagePtr message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before the kind check below, which would drop a stop because it is an INFO.
    if (message->GetKind() == K_VYMSG_KIND_INFO && message->GetCommand() == 3) {
        ++m_stops;
        return;
    }
    if (message->GetKind() != K_VYMSG_KIND_REQUEST || message->GetData() == nullptr) {
        return;
    }
    const std::string name = GetLineName(message->GetData());
    // Recorded before the unanswered check, so Registered() lists the silent lines too.
    m_registered.push_back(name);
    if (m_unanswered.count(name) != 0) {
        return;
    }
    // The line's answer: the request confirmed back to its sender, its record naming the line.
    message->SetKind(K_VYMSG_KIND_CONFIRMATION);
    message->SetCode(K_VYMSG_CODE_ACCEPTED);
    VyPostOwned(std::move(message), 0, m_id, m_distributor, 0);
}

void CTAPILineFake::Receive(CVyMessage* message) {
    // Owns the message from here on, so the early returns need no cleanup; the raw pointer stays
    // usable while owned holds it.
    CVyMessagePtr owned(message);
    if (message->GetDataType() == K_VYJOBROOT_TAPI_LINE_TYPE) {
        ReceiveLine(std::move(owned));
        return;
    }
    if (message->GetDataType() != K_VYDT_TAPI_CALL || message->GetData() == nullptr) {
        return;
    }
    const CVyTAPICall call = *VyRecordAs<CVyTAPICall>(message->GetData());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        // The call is already stored, so drops and silent make-calls still show in Calls(). They
        // leave the last sender and job as they were.
        if (m_silent || call.function != K_VYTAPIFUNC_MAKECALL || message->GetKind() != K_VYMSG_KIND_REQUEST) {
            return;
        }
        m_lastSender = message->GetSenderId();
        m_lastJob = message->GetSourceRef();
    }
    CVyMessagePtr answer = VyNewMessageWithData(K_VYDT_TAPI_CALL);
    CVyTAPICall* record = VyRecordAs<CVyTAPICall>(answer->GetData());
    *record = call;
    // The handle starts at 0, so make-calls are refused until SetAnswer gives another one.
    record->hCall = m_hCall;
    answer->SetKindCommand(K_VYMSG_KIND_CONFIRMATION, 1, 5);
    answer->SetCode(m_hCall != 0 ? K_VYMSG_CODE_ACCEPTED : K_VYMSG_CODE_REFUSED);
    // A confirmation goes back to the request's sender with the references turned round.
    answer->SetSenderId(message->GetSenderId());
    answer->SetReferences(message->GetDestinationRef(), message->GetSourceRef(), message->GetAuxValue());
    answer->SetSequenceNumber(message->GetSequenceNumber());
    VyPostOwned(std::move(answer), 0, m_id, m_distributor, 0);
}

// Needs an earlier make-call that was not silenced: before one, receiver and job are both 0. The
// handle is the one set now, even if the call was answered with another.
void CTAPILineFake::SendUpdate(std::uint32_t state, std::uint32_t seconds) {
    CVyMessagePtr update = VyNewMessageWithData(K_VYDT_TAPI_CALL);
    CVyTAPICall* record = VyRecordAs<CVyTAPICall>(update->GetData());
    record->hCall = m_hCall;
    record->state = state;
    record->stateTime.Set(seconds, 0);
    update->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    std::lock_guard<std::mutex> lock(m_mutex);
    update->SetReferences(m_lastJob, 0, 0);
    VyPostOwned(std::move(update), m_lastSender, m_id, m_distributor, 0);
}

std::vector<CVyTAPICall> CTAPILineFake::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<CVyTAPICall> CTAPILineFake::Drops() const {
    std::vector<CVyTAPICall> drops;
    // Calls() locks and returns a copy. Taking the lock here as well would deadlock, as std::mutex
    // is not recursive.
    for (const CVyTAPICall& call : Calls()) {
        if (call.function == K_VYTAPIFUNC_DROP) drops.push_back(call);
    }
    return drops;
}
