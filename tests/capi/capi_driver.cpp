#include "capi_driver.h"

#include <algorithm>

#include "capi/capi_results.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

CCapiDriver::CCapiDriver(CVyMsgDistributor* distributor, CVyCAPIControllerFake& fake)
    : m_distributor(distributor), m_fake(fake) {
    CVyCAPIControllerFake::Bind(m_manager.entryPoints);
}

CCapiDriver::~CCapiDriver() {
    for (auto& job : m_jobs) m_manager.RemoveJob(job.get());
    m_jobs.clear();
}

void CCapiDriver::RegisterApplication() {
    std::uint32_t applId = 0;
    m_manager.entryPoints.registerApplication(2048, 2, 7, 2048, &applId);
    m_manager.applId = applId;
    CVyCAPIReceivedList* list = nullptr;
    m_manager.ReceivedQueues().MakeAndAdd(applId, list);
}

CVyCAPIJobData* CCapiDriver::File(std::unique_ptr<CVyCAPIJobData> job, CVyMessage* request) {
    CVyCAPIJobData* filed = job.get();
    filed->SetParent(&m_manager);
    filed->SetOwnerThread(this, K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
    filed->SetOwnId(m_nextId++);
    filed->SetRequestMessage(request);
    m_manager.AddJob(static_cast<std::uint32_t>(filed->GetJobType()), filed);
    m_jobs.push_back(std::move(job));
    return filed;
}

bool CCapiDriver::IsFiled(const CVyCAPIJobData* job) const {
    return std::any_of(m_jobs.begin(), m_jobs.end(), [job](const auto& held) { return held.get() == job; });
}

void CCapiDriver::Receive(CVyMessage* message) {
    if (message->GetKind() == K_VYMSG_KIND_REQUEST && message->GetDestinationRef() == 0) {
        if (CVyCAPIJobData* job = VyCapiJobOfMessage(message)) {
            File(std::unique_ptr<CVyCAPIJobData>(job), message);
            return;
        }
    }
    for (auto& job : m_jobs) {
        if (job->GetOwnId() == message->GetDestinationRef()) {
            if (job->MessageQueue().Add(message, false) != K_VYRES_OK) CVyMessage::ReleaseMessage(message);
            return;
        }
    }
    CVyMessage::ReleaseMessage(message);
}

std::size_t CCapiDriver::ReceivedCount() {
    CVyCAPIReceivedList* list = nullptr;
    return m_manager.ReceivedQueues().FindList(m_manager.applId, list) == K_VYRES_OK ? list->GetCount() : 0;
}

void CCapiDriver::FetchReceived() {
    CVyCAPIReceivedList* list = nullptr;
    if (m_manager.applId == 0 || m_manager.ReceivedQueues().FindList(m_manager.applId, list) != K_VYRES_OK) return;
    void* raw = nullptr;
    while (m_manager.entryPoints.getMessage(m_manager.applId, &raw) == K_CAPI_NOERROR && raw != nullptr) {
        const auto* bytes = static_cast<const std::uint8_t*>(raw);
        const std::size_t length = static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
        auto message = std::make_unique<CVyCAPIMessage>();
        message->ParseIdentifierAndInfo(bytes, length);
        if (bytes[4] == K_CAPI_CMD_DATA_B3 && bytes[5] == K_CAPI_SUB_IND && length >= K_CAPI_DATA_B3_IND_LENGTH64) {
            // The controller lives in this process: Data64 is an address here, valid until the
            // next GET_MESSAGE, so the bytes are copied now.
            std::uint64_t address = 0;
            for (int i = 7; i >= 0; --i) address = (address << 8) | bytes[K_CAPI_DATA_B3_IND_DATA64_AT + i];
            const std::size_t size = static_cast<std::size_t>(bytes[16] | (bytes[17] << 8));
            message->SetReceivedData(reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(address)), size);
        }
        message->receiveNumber = ++m_receiveNumber;
        list->Append(message);
    }
}

void CCapiDriver::AnswerUnhandled() {
    CVyCAPIReceivedList* list = nullptr;
    if (m_manager.ReceivedQueues().FindList(m_manager.applId, list) != K_VYRES_OK) return;
    std::uint64_t passed = m_receiveNumber;
    for (auto& job : m_jobs) {
        if (job->GetApplId() == m_manager.applId) passed = std::min(passed, job->GetReceivePosition());
    }
    auto position = list->GetHeadPosition();
    while (CVyCAPIMessage* received = list->GetNext(position)) {
        if (received->receiveNumber > passed || received->handled != 0) continue;
        if (received->GetSubcommand() != K_CAPI_SUB_IND) continue;
        CVyCAPIMessage answer;
        answer.ParseIdentifierAndInfo(received->GetWire(), received->GetTotalLength());
        answer.applId = m_manager.applId;
        if (received->GetCommand() == K_CAPI_CMD_CONNECT) {
            answer.reject = 1;
            answer.BuildConnectResp(received->GetMessageNumber());
        } else if (received->GetCommand() == K_CAPI_CMD_DISCONNECT) {
            answer.BuildDisconnectResp(received->GetMessageNumber());
        } else {
            continue;
        }
        m_manager.entryPoints.putMessage(m_manager.applId, const_cast<std::uint8_t*>(answer.GetWire()));
        received->handled = 1;
        m_fallbacks.push_back(received->GetCommand());
    }
    list->DeleteUpTo(passed);
}

void CCapiDriver::Pass() {
    FetchReceived();
    std::vector<CVyCAPIJobData*> jobs;
    for (auto& job : m_jobs) jobs.push_back(job.get());
    for (CVyCAPIJobData* job : jobs) job->Step();
    AnswerUnhandled();
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->GetState() == K_CAPIJOB_STATE_ENDED) {
            m_manager.RemoveJob(it->get());
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}
