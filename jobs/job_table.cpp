#include "jobs/job_table.h"

#include <cstdio>
#include <vector>

#include "foundation/small_records.h"
#include "jobs/job_data.h"
#include "jobs/job_owner.h"
#include "jobs/message_owner.h"
#include "threads/distributor.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"
#include "threads/trace.h"

namespace {

constexpr const char* kCountTypeWord = "CJobDataType";
constexpr const char* kCountWord = "Count";
// How many ids Add draws at most to find one that no filed job has.
constexpr int kIdAttempts = 1000;

// One "<word>|<number>" half of a count text: true with the number when the word matches
// and the number reads with "%d".
bool ReadCountHalf(const std::string& half, const char* word, int& number) {
    const std::size_t bar = half.find('|');
    if (bar == std::string::npos || half.compare(0, bar, word) != 0) {
        return false;
    }
    return std::sscanf(half.c_str() + bar + 1, "%d", &number) == 1;
}

}  // namespace

CVyIMSGJobDataHandler::CVyIMSGJobDataHandler() : m_cursor(m_jobs.end()) {}

CVyIMSGJobDataHandler::~CVyIMSGJobDataHandler() {
    for (auto& [id, job] : m_jobs) {
        if (job->GetJobTable() == this) {
            job->SetJobTable(nullptr);
        }
    }
}

std::uint32_t CVyIMSGJobDataHandler::NextJobId() const {
    CVyMsgDistributor* distributor = m_owner != nullptr ? m_owner->GetJobDistributor() : nullptr;
    return distributor != nullptr ? distributor->NextSequenceNumber() : 0;
}

void CVyIMSGJobDataHandler::Add(CVyIMSGJobData* job) {
    if (job == nullptr) {
        return;
    }
    ResetEnumeration();
    // Once the counter has wrapped an id may still be in use: replacing its job would lose
    // that job, so such ids are passed over.
    std::uint32_t id = NextJobId();
    for (int attempt = 0; attempt < kIdAttempts && id != 0 && m_jobs.count(id) != 0; ++attempt) {
        id = NextJobId();
    }
    job->SetJobId(id);
    if (job->GetIdTarget() == 0) {
        job->SetIdTarget(id);
    }
    job->SetJobTable(this);
    job->SetOwnerThread(m_owner, m_ownerId);
    job->SetConnectionMode(m_connectionMode);
    m_jobs[id] = job;
    m_jobsByType[job->GetJobType()][id] = job;
    ++m_counts[job->GetJobType()];
    AnnounceAllCounts();
}

CVyIMSGJobData* CVyIMSGJobDataHandler::Find(std::uint32_t jobId) const {
    const auto found = m_jobs.find(jobId);
    return found != m_jobs.end() ? found->second : nullptr;
}

const CVyJobMap* CVyIMSGJobDataHandler::GetJobsOfType(std::int32_t type) const {
    const auto found = m_jobsByType.find(type);
    return found != m_jobsByType.end() ? &found->second : nullptr;
}

std::uint32_t CVyIMSGJobDataHandler::GetJobCount(std::int32_t type) const {
    if (type == 0) {
        return static_cast<std::uint32_t>(m_jobs.size());
    }
    const CVyJobMap* jobs = GetJobsOfType(type);
    return jobs != nullptr ? static_cast<std::uint32_t>(jobs->size()) : 0;
}

std::uint32_t CVyIMSGJobDataHandler::GetCount(std::int32_t type) const {
    const auto found = m_counts.find(type);
    return found != m_counts.end() ? found->second : 0;
}

int CVyIMSGJobDataHandler::BeginEnumeration(std::int32_t type) {
    m_enumerated = type == 0 ? &m_jobs : GetJobsOfType(type);
    if (m_enumerated == nullptr || m_enumerated->empty()) {
        const bool opened = m_enumerated != nullptr;
        ResetEnumeration();
        return opened ? 1 : 0;
    }
    m_cursor = m_enumerated->begin();
    return 1;
}

CVyIMSGJobData* CVyIMSGJobDataHandler::GetNextJob() {
    if (m_enumerated == nullptr || m_cursor == m_enumerated->end()) {
        ResetEnumeration();
        return nullptr;
    }
    CVyIMSGJobData* job = m_cursor->second;
    ++m_cursor;
    return job;
}

CVyIMSGJobData* CVyIMSGJobDataHandler::GetFirstJob(std::int32_t type) {
    return BeginEnumeration(type) != 0 ? GetNextJob() : nullptr;
}

void CVyIMSGJobDataHandler::ResetEnumeration() {
    m_enumerated = nullptr;
    m_cursor = m_jobs.end();
}

void CVyIMSGJobDataHandler::MarkAllForShutdown() {
    for (auto& [id, job] : m_jobs) {
        switch (job->GetState()) {
            case K_VYJOBSTATE_CLEANUP:
            case K_VYJOBSTATE_ENDED:
            case K_VYJOBSTATE_SHUTDOWN:
            case K_VYJOBSTATE_REFUSED:
                continue;
            default:
                break;
        }
        if (job->GetJobType() != K_VYJBDT_TP_ROOT) {
            job->SetState(K_VYJOBSTATE_SHUTDOWN);
        }
    }
}

void CVyIMSGJobDataHandler::AnnounceAllCounts() {
    for (const auto& [type, count] : m_counts) {
        AnnounceCount(type);
    }
}

int CVyIMSGJobDataHandler::AnnounceCount(std::int32_t type) {
    if (m_announce == 0) {
        return 1;
    }
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_INFODATA);
    if (message == nullptr) {
        return 0;
    }
    std::string text;
    FormatCount(text, type);
    VyRecordAs<INFODATA>(message->GetData())->Set(K_VYJOBTABLE_ANNOUNCE_NAME, text);
    message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_INFODATA, 1, 0, K_VYMSG_CODE_UNSPECIFIED);
    CVyMsgDistributor* distributor = m_owner != nullptr ? m_owner->GetJobDistributor() : nullptr;
    VyPostOwned(std::move(message), K_VYTHREAD_SERVICE_DIALOG_ID, m_ownerId, distributor, ++*m_sequenceCounter);
    return 1;
}

int CVyIMSGJobDataHandler::FormatCount(std::string& text, std::int32_t type) const {
    const auto found = m_counts.find(type);
    if (found == m_counts.end()) {
        return 0;
    }
    text = std::string(kCountTypeWord) + "|" + std::to_string(type) + "#" + kCountWord + "|" +
           std::to_string(found->second);
    return 1;
}

int CVyIMSGJobDataHandler::ParseCount(const std::string& text) {
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos) {
        return 0;
    }
    int type = 0;
    int count = 0;
    if (!ReadCountHalf(text.substr(0, hash), kCountTypeWord, type) ||
        !ReadCountHalf(text.substr(hash + 1), kCountWord, count) || count < 0) {
        return 0;
    }
    m_counts[type] = static_cast<std::uint32_t>(count);
    return 1;
}

int CVyIMSGJobDataHandler::Remove(CVyIMSGJobData* job) {
    if (job == nullptr) {
        return 0;
    }
    const auto found = m_jobs.find(job->GetJobId());
    if (found == m_jobs.end() || found->second != job) {
        return 0;
    }
    ResetEnumeration();
    m_jobs.erase(found);
    const std::int32_t type = job->GetJobType();
    const auto subTable = m_jobsByType.find(type);
    if (subTable != m_jobsByType.end()) {
        subTable->second.erase(job->GetJobId());
        if (subTable->second.empty()) {
            m_jobsByType.erase(subTable);
        }
    }
    std::uint32_t& count = m_counts[type];
    if (count > 0) {
        --count;
    }
    job->SetJobTable(nullptr);
    AnnounceAllCounts();
    return 1;
}

int CVyIMSGJobDataHandler::RemoveAndKill(CVyIMSGJobData* job) {
    if (Remove(job) == 0) {
        return 0;
    }
    TraceRemoval(*job);
    delete job;
    return 1;
}

void CVyIMSGJobDataHandler::RemoveAndKillAll() {
    std::vector<CVyIMSGJobData*> jobs;
    jobs.reserve(m_jobs.size());
    for (const auto& [id, job] : m_jobs) {
        jobs.push_back(job);
    }
    for (CVyIMSGJobData* job : jobs) {
        RemoveAndKill(job);
    }
}

void CVyIMSGJobDataHandler::TraceRemoval(const CVyIMSGJobData& job) {
    if (!VyTraceWanted(job.GetLogThreadId())) {
        return;
    }
    CVyMsgDistributor* distributor = m_owner != nullptr ? m_owner->GetJobDistributor() : nullptr;
    VyPostTraceLine(distributor, m_ownerId, job.GetLogThreadId(), ++*m_sequenceCounter, K_VYJOBTABLE_REMOVE_TRACE,
                    VyTraceFormat("[%x] %s(%d) Removed and Killed\n", static_cast<unsigned>(m_ownerId),
                                  job.GetJobTypeName(), static_cast<int>(job.GetJobId())));
}

void CVyIMSGJobDataHandler::Signal() {
    if (m_signalEvent != nullptr) {
        m_signalEvent->Set();
    }
}

int CVyIMSGJobDataHandler::WaitForSignal(std::uint32_t milliseconds) {
    return m_signalEvent != nullptr ? m_signalEvent->Wait(milliseconds) : 0;
}

int CVyIMSGJobDataHandler::CreateSignal(teSignalNameId number) {
    if (m_signals.count(number) != 0) {
        return 0;
    }
    std::unique_ptr<CVyJobSignal> signal = CVyJobSignal::Create(false);
    if (signal == nullptr) {
        return 0;
    }
    m_signals[number] = std::move(signal);
    return 1;
}

int CVyIMSGJobDataHandler::SetSignal(teSignalNameId number) {
    const auto found = m_signals.find(number);
    return found != m_signals.end() && found->second->Set() ? 1 : 0;
}

int CVyIMSGJobDataHandler::ResetSignal(teSignalNameId number) {
    const auto found = m_signals.find(number);
    return found != m_signals.end() && found->second->Reset() ? 1 : 0;
}

int CVyIMSGJobDataHandler::TestSignal(teSignalNameId number, std::uint32_t milliseconds) {
    const auto found = m_signals.find(number);
    return found != m_signals.end() ? found->second->Wait(milliseconds) : 0;
}
