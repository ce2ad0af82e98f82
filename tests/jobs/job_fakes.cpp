#include "job_fakes.h"

#include <set>

#include "data/call.h"
#include "foundation/small_records.h"
#include "jobs/job_records.h"
#include "jobs/job_text.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

CReceived Describe(const CVyMessage& message) {
    CReceived seen;
    seen.kind = message.GetKind();
    seen.command = message.GetCommand();
    seen.subcommand = message.GetSubCommand();
    seen.dataType = message.GetDataType();
    seen.code = message.GetCode();
    seen.sender = message.GetSenderId();
    seen.sequence = message.GetSequenceNumber();
    seen.destinationRef = message.GetDestinationRef();
    seen.sourceRef = message.GetSourceRef();
    seen.auxValue = message.GetAuxValue();
    const CVyData* record = message.GetData();
    if (record == nullptr) {
        return seen;
    }
    switch (message.GetDataType()) {
        case K_VYDT_CSTRING:
            seen.text = *VyRecordAs<std::string>(record);
            break;
        case K_VYDT_INFODATA:
            seen.name = VyRecordAs<INFODATA>(record)->name;
            seen.text = VyRecordAs<INFODATA>(record)->value;
            break;
        case K_VYDT_LOGDATA:
            seen.text = VyRecordAs<LOGDATA>(record)->text;
            break;
        case K_VYDT_BUFF_1024:
            seen.name = VyRecordAs<BUFF_1024>(record)->GetName();
            seen.text = VyRecordAs<BUFF_1024>(record)->GetText();
            break;
        case K_VYDT_TP_DTHDLR_DATACALL: {
            const CVyDataCall* call = VyRecordAs<CVyDataCall>(record);
            seen.callNumber = call->RemoteNumber().GetNumber();
            seen.callState = call->RemoteNumber().GetState();
            seen.number = static_cast<std::uint32_t>(call->GetWord());
            break;
        }
        case K_VYDT_CONMGR_SOCKETDATA: {
            const CVySocketData* send = VyRecordAs<CVySocketData>(record);
            seen.text = send->GetTextPayload();
            seen.name = send->GetRemote().GetAddress() != 0 ? send->GetRemote().GetAddressText()
                                                            : send->GetRemote().GetName();
            seen.number = send->GetRemotePort();
            break;
        }
        default:
            break;
    }
    return seen;
}

bool HasHeader(const CReceived& seen, const CRequestHeader& header) {
    return seen.kind == header.kind && seen.command == header.command && seen.subcommand == header.subcommand &&
           seen.destinationRef == header.destinationRef && seen.sourceRef == header.sourceRef &&
           seen.auxValue == header.auxValue;
}

// ---- recorder.

void CRecorder::Receive(CVyMessage* message) { Keep(message); }

CVyMessage* CRecorder::Keep(CVyMessage* message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.push_back(Describe(*message));
    m_kept.emplace_back(message);
    return message;
}

std::vector<CReceived> CRecorder::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::size_t CRecorder::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

void CRecorder::WithKept(const std::function<void(const std::vector<CVyMessagePtr>&)>& look) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    look(m_kept);
}

// ---- answering fake.

void CAnsweringFake::Script(std::int32_t dataType, std::vector<CAnswer> answers, std::int32_t secondWord) {
    std::lock_guard<std::mutex> lock(m_scriptMutex);
    const ScriptKey key{dataType, secondWord};
    m_scripts[key] = std::move(answers);
    m_next[key] = 0;
}

void CAnsweringFake::Receive(CVyMessage* message) {
    CVyMessage* kept = Keep(message);
    if (kept->GetKind() != K_VYMSG_KIND_REQUEST) {
        return;
    }
    CAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        ScriptKey key{kept->GetDataType(), kept->GetSubCommand()};
        auto script = m_scripts.find(key);
        if (script == m_scripts.end()) {
            key.second = -1;
            script = m_scripts.find(key);
        }
        if (script == m_scripts.end() || script->second.empty()) {
            return;
        }
        std::size_t& next = m_next[key];
        answer = script->second[std::min(next, script->second.size() - 1)];
        ++next;
    }
    CVyMessage* reply = nullptr;
    if (VyFailed(kept->Clone(reply))) {
        return;
    }
    CVyMessagePtr owned(reply);
    if (answer.makeRecord) {
        DeleteDataByType(reply);
        reply->SetData(answer.makeRecord());
        if (answer.dataType != 0) {
            reply->SetDataType(answer.dataType);
        }
    }
    reply->SetCode(answer.code);
    reply->SetKind(K_VYMSG_KIND_CONFIRMATION);
    owned.release()->Post(0, m_id, m_distributor, 0, true, false);
}

// ---- wire.

void CWireFake::Route(std::uint32_t port, std::uint16_t ownerId) {
    std::lock_guard<std::mutex> lock(m_routeMutex);
    m_routes[port] = ownerId;
}

std::vector<VyResult> CWireFake::ReadResults() const {
    std::lock_guard<std::mutex> lock(m_routeMutex);
    return m_readResults;
}

void CWireFake::Receive(CVyMessage* message) {
    CVyMessage* kept = Keep(message);
    const CVySocketData* record = VySocketDataOfMessage(kept);
    if (record == nullptr) {
        return;
    }
    if (record->GetOperation() == K_VYSOCKOP_CONNECT && kept->GetKind() == K_VYMSG_KIND_REQUEST) {
        CVyMessage* reply = nullptr;
        if (VySucceeded(kept->Clone(reply))) {
            if (m_connectLocalPort != 0) {
                VySocketDataOfMessage(reply)->GetRemote().SetPort(m_connectLocalPort);
            }
            reply->SetCode(K_VYMSG_CODE_SUCCEEDED);
            reply->Confirm(K_VYTHREAD_CONMGR_ID, m_distributor, true);
        }
        return;
    }
    if (record->GetOperation() == K_VYSOCKOP_SEND) {
        Carry(*record);
    }
}

VyResult CarryJobText(CVyMsgDistributor* distributor, const std::string& text, std::uint16_t ownerId) {
    CVyJobPtr job;
    const VyResult read = VyJobFromText(text, kLoopbackAddress, job);
    if (job == nullptr || ownerId == 0) {
        return read;
    }
    CVyMessagePtr message = VyNewMessage();
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    const std::int32_t type = job->GetJobType();
    const std::uint32_t target = job->GetIdTarget();
    const std::int32_t kind = job->GetMessageType();
    message->Init(kind, VyJobAsData(job.release()), type, 1, 5, 0);
    message->SetReferences(target, 0, 0);
    // Delivered as it came: a posted CONFIRMATION would go back to its sender instead.
    message->SetSenderId(K_VYTHREAD_CONMGR_ID);
    message->SetSequenceNumber(kCarriedSequence);
    CVyMessage* carried = message.release();
    if (VyFailed(CVyMessage::DeliverMessage(carried, ownerId, distributor, false))) {
        CVyMessage::ReleaseMessage(carried);
    }
    return read;
}

void CWireFake::Carry(const CVySocketData& record) {
    std::uint16_t ownerId = 0;
    {
        std::lock_guard<std::mutex> lock(m_routeMutex);
        const auto route = m_routes.find(record.GetRemotePort());
        ownerId = route != m_routes.end() ? route->second : 0;
    }
    const VyResult read = CarryJobText(m_distributor, record.GetTextPayload(), ownerId);
    std::lock_guard<std::mutex> lock(m_routeMutex);
    m_readResults.push_back(read);
}

// ---- owner of a job table.

CJobOwnerStandIn::CJobOwnerStandIn(CVyMsgDistributor* distributor, std::uint16_t id, std::int32_t mode)
    : m_distributor(distributor), m_id(id) {
    m_table.SetOwnerThread(this, id);
    m_table.SetConnectionMode(mode);
    m_table.SetAnnounce(1);
    m_table.SetSignalEvent(CVyJobSignal::Create(false));
    m_table.CreateSignal(K_VYSIGNAL_LOGGEDON);
    m_table.CreateSignal(K_VYSIGNAL_CONNECTREQUESTED);
}

CJobOwnerStandIn::~CJobOwnerStandIn() { m_table.RemoveAndKillAll(); }

VyResult CJobOwnerStandIn::Step(CVyIMSGJobData& job) {
    const VyResult result = job.StepByMode(m_table.GetConnectionMode());
    std::lock_guard<std::mutex> lock(m_recordMutex);
    m_steps.push_back({job.GetJobId(), job.GetState(), result});
    return result;
}

void CJobOwnerStandIn::StepAll() {
    std::vector<std::uint32_t> ids;
    for (CVyIMSGJobData* job = m_table.GetFirstJob(0); job != nullptr; job = m_table.GetNextJob()) {
        ids.push_back(job->GetJobId());
    }
    for (std::uint32_t id : ids) {
        if (CVyIMSGJobData* job = m_table.Find(id)) {
            Step(*job);
        }
    }
    for (std::uint32_t id : ids) {
        CVyIMSGJobData* job = m_table.Find(id);
        if (job != nullptr && job->GetState() == K_VYJOBSTATE_ENDED) {
            m_table.RemoveAndKill(job);
            std::lock_guard<std::mutex> lock(m_recordMutex);
            m_removed.push_back(id);
        }
    }
}

std::vector<CStepRecord> CJobOwnerStandIn::Steps() const {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_steps;
}

std::vector<std::uint32_t> CJobOwnerStandIn::Removed() const {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return m_removed;
}

std::vector<std::int32_t> CJobOwnerStandIn::StatesOf(std::uint32_t jobId) const {
    std::lock_guard<std::mutex> lock(m_recordMutex);
    std::vector<std::int32_t> states;
    for (const CStepRecord& step : m_steps) {
        if (step.jobId == jobId) {
            states.push_back(step.state);
        }
    }
    return states;
}

void CJobOwnerStandIn::Receive(CVyMessage* message) {
    CVyMessagePtr owned(message);
    CVyIMSGJobData* carried = VyJobOfMessage(message);
    CVyIMSGJobData* target = message->GetDestinationRef() != 0 ? m_table.Find(message->GetDestinationRef()) : nullptr;
    if (target != nullptr && (carried == nullptr || carried->GetJobType() == target->GetJobType())) {
        target->Enqueue(owned);
        return;
    }
    if (carried != nullptr) {
        if (carried->GetMessageType() != K_VYMSG_KIND_CONFIRMATION) {
            message->SetData(nullptr);
            m_table.Add(carried);
        }
        return;
    }
    CVyIMSGJobData* root = m_table.GetActiveRootId() != 0 ? m_table.Find(m_table.GetActiveRootId()) : nullptr;
    if (root != nullptr) {
        root->Enqueue(owned);
    }
}
