#include "job_bench.h"

#include "jobs/job_records.h"
#include "net/socket_data.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/tsp_record_types.h"

CBenchPoster::~CBenchPoster() {
    for (auto& [id, message] : m_queue) {
        CVyMessage::ReleaseMessage(message);
    }
}

bool CBenchPoster::Post(const CVyMsgDistributeData&, std::uint32_t messageNumber, std::uintptr_t,
                        std::intptr_t lParam) {
    m_queue.emplace_back(static_cast<std::uint16_t>(messageNumber), reinterpret_cast<CVyMessage*>(lParam));
    return true;
}

bool CBenchPoster::Take(std::uint16_t& receiverId, CVyMessage*& message) {
    if (m_queue.empty()) {
        return false;
    }
    receiverId = m_queue.front().first;
    message = m_queue.front().second;
    m_queue.pop_front();
    return true;
}

CJobBench::CJobBench() {
    VyRegisterThreadLayerTypes();
    VyRegisterSocketDataType();
    VyRegisterTspLayerTypes();
    VyRegisterJobRecords();
    m_distributor.Init(&m_lockTable);
    m_directSender.distributor = &m_distributor;
    VySetDirectSender(&m_directSender);
}

CJobBench::~CJobBench() {
    VySetDirectSender(nullptr);
    // Owners first: their jobs' last messages still go into the queue, released with it.
    m_ownedCores.clear();
    std::uint16_t id = 0;
    CVyMessage* message = nullptr;
    while (m_poster.Take(id, message)) {
        CVyMessage::ReleaseMessage(message);
    }
    m_distributor.ReleaseLocks();
}

void CJobBench::Attach(std::uint16_t id, IReceiverCore& core) {
    m_cores[id] = &core;
    m_distributor.RegisterThread(id, 10000u + id, "BENCH_" + std::to_string(id));
}

CRecorder& CJobBench::Recorder(std::uint16_t id) {
    auto recorder = std::make_unique<CRecorder>();
    CRecorder& made = *recorder;
    m_ownedCores.push_back(std::move(recorder));
    Attach(id, made);
    return made;
}

CAnsweringFake& CJobBench::Answering(std::uint16_t id) {
    auto fake = std::make_unique<CAnsweringFake>(&m_distributor, id);
    CAnsweringFake& made = *fake;
    m_ownedCores.push_back(std::move(fake));
    Attach(id, made);
    return made;
}

CWireFake& CJobBench::Wire() {
    auto wire = std::make_unique<CWireFake>(&m_distributor);
    CWireFake& made = *wire;
    m_ownedCores.push_back(std::move(wire));
    Attach(K_VYTHREAD_CONMGR_ID, made);
    return made;
}

CJobOwnerStandIn& CJobBench::Owner(std::uint16_t id, std::int32_t mode) {
    auto owner = std::make_unique<CJobOwnerStandIn>(&m_distributor, id, mode);
    CJobOwnerStandIn& made = *owner;
    m_ownedCores.push_back(std::move(owner));
    Attach(id, made);
    return made;
}

std::size_t CJobBench::Pump() {
    std::size_t delivered = 0;
    std::uint16_t id = 0;
    CVyMessage* message = nullptr;
    while (m_poster.Take(id, message)) {
        const auto core = m_cores.find(id);
        if (core == m_cores.end()) {
            CVyMessage::ReleaseMessage(message);
            continue;
        }
        core->second->Receive(message);
        ++delivered;
    }
    return delivered;
}
