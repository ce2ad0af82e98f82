#include "pipes/pipe_manager.h"

#include <new>

#include "threads/distributor.h"
#include "threads/message.h"

CVyWThrdPIPEManager::CVyWThrdPIPEManager(CVyMsgDistributor* distributor)
    : CVyWinThread(distributor, K_VYTHREAD_PIPE_MANAGER_ID, K_VYTHREAD_PIPE_MANAGER_NAME, FALSE) {
    SetIdRouting(TRUE);
}

CVyWThrdPIPEManager::~CVyWThrdPIPEManager() {
    for (auto& worker : m_workers) {
        if (!worker) continue;
        if (worker->GetThreadHandle() != nullptr && !worker->HasEnded()) {
            worker->StopThread(0);
            if (!worker->WaitExitRetry(1, K_VYPIPE_MANAGER_KILL_MS) && !worker->HasEnded()) {
                // Never delete a thread object whose thread still runs.
                worker.release();
                continue;
            }
        }
        worker.reset();
    }
}

BOOL CVyWThrdPIPEManager::VyInitInstance() {
    SetTimerId(::SetTimer(nullptr, 0, K_VYPIPE_MANAGER_STEP_MS, nullptr));
    return TRUE;
}

void CVyWThrdPIPEManager::VyExitInstance() {
    if (GetTimerId() != 0) ::KillTimer(nullptr, GetTimerId());
    SetTimerId(0);
}

VyResult CVyWThrdPIPEManager::OnVyMsgRequest(CVyMessage* message) { return HandlePipeRecord(message); }

VyResult CVyWThrdPIPEManager::OnVyMsgInfo(CVyMessage* message) { return HandlePipeRecord(message); }

VyResult CVyWThrdPIPEManager::HandlePipeRecord(CVyMessage* message) {
    CVyPIPEData* record = message->GetDataType() == K_VYDT_PIPEDATA
                              ? static_cast<CVyPIPEData*>(message->GetData())
                              : nullptr;
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    switch (record->GetDirection()) {
        case K_VYPIPE_DIRECTION_SEND: {
            CVyWThrdPIPE* worker = FindWorker(record->GetPipeName());
            // Sender and sequence number stay as they are.
            if (worker == nullptr || worker->HasEnded() ||
                VyFailed(CVyMessage::DeliverMessage(message, worker->GetMessageId(), GetDistributor(), false))) {
                CVyMessage::ReleaseMessage(message);
            }
            return SetLastResult(K_VYRES_OK);
        }
        case K_VYPIPE_DIRECTION_OPEN_CLIENT:
            if (message->GetKind() == K_VYMSG_KIND_REQUEST) return OpenClient(message, *record);
            break;
        case K_VYPIPE_DIRECTION_OPEN_SERVER:
            return OpenServer(message, *record);
        default:
            break;
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyWThrdPIPEManager::OpenClient(CVyMessage* message, CVyPIPEData& record) {
    if (GetRunState() == K_VYRUNSTATE_PIPE_CLIENT || FindWorker(record.GetPipeName()) != nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    std::unique_ptr<CVyWThrdPIPE> client(
        new (std::nothrow) CVyWThrdPIPEClient(record.GetPipeName(), record.GetPipeClientModuleName()));
    CVyMessage* pending = nullptr;
    if (!client || VyFailed(message->Clone(pending))) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    client->SetTargetId(message->GetSenderId());
    client->SetPendingRequest(pending);
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(StartWorker(std::move(client)));
}

VyResult CVyWThrdPIPEManager::OpenServer(CVyMessage* message, CVyPIPEData& record) {
    const std::string& pipeName = record.GetPeerIdentity().GetName();
    if (GetRunState() == K_VYRUNSTATE_PIPE_CLIENT || pipeName.empty() || FindWorker(pipeName) != nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    std::unique_ptr<CVyWThrdPIPE> server(new (std::nothrow) CVyWThrdPIPEServer(pipeName));
    if (!server) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    server->SetTargetId(message->GetSenderId());
    if (message->GetKind() == K_VYMSG_KIND_REQUEST) {
        CVyMessage* pending = nullptr;
        if (VySucceeded(message->Clone(pending))) server->SetPendingRequest(pending);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(StartWorker(std::move(server)));
}

VyResult CVyWThrdPIPEManager::StartWorker(std::unique_ptr<CVyWThrdPIPE> worker) {
    for (std::size_t slot = 0; slot < m_workers.size(); ++slot) {
        if (m_workers[slot]) continue;
        const auto id = static_cast<std::uint16_t>(K_VYPIPE_WORKER_BASE_ID + slot * K_VYPIPE_WORKER_ID_STEP);
        worker->SetDistributor(GetDistributor(), id);
        worker->SetPoolIndex(static_cast<std::uint32_t>(slot));
        if (!worker->CreateThread()) return K_VYRES_FAIL;  // the worker is deleted on return
        m_workers[slot] = std::move(worker);
        CountWorkers();
        return K_VYRES_OK;
    }
    return K_VYRES_FULL;
}

CVyWThrdPIPE* CVyWThrdPIPEManager::FindWorker(const std::string& pipeName) const {
    for (const auto& worker : m_workers) {
        if (worker && worker->GetPipeName() == pipeName) return worker.get();
    }
    return nullptr;
}

void CVyWThrdPIPEManager::DeleteEndedWorkers() {
    for (auto& worker : m_workers) {
        if (worker && worker->HasEnded()) worker.reset();
    }
    CountWorkers();
}

void CVyWThrdPIPEManager::CountWorkers() {
    std::size_t count = 0;
    for (const auto& worker : m_workers) count += worker ? 1 : 0;
    m_workerCount.store(count);
}

void CVyWThrdPIPEManager::Quit() {
    if (GetTimerId() != 0) ::KillTimer(nullptr, GetTimerId());
    SetTimerId(0);
    SetRunState(K_VYRUNSTATE_QUITTING);
    ::PostQuitMessage(0);
}

VyResult CVyWThrdPIPEManager::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    if (GetRunState() == K_VYRUNSTATE_QUITTING) return SetLastResult(K_VYRES_OK);
    DeleteEndedWorkers();
    if (GetWorkerCount() == 0) {
        Quit();
        return SetLastResult(K_VYRES_OK);
    }
    if (GetRunState() != K_VYRUNSTATE_PIPE_CLIENT) {
        for (const auto& worker : m_workers) {
            if (!worker || worker->HasEnded()) continue;
            CVyMessage* kill = nullptr;
            if (!CVyMessage::NewMessage(kill)) continue;
            kill->Init(K_VYMSG_KIND_INFO, nullptr, 0, K_VYMSG_CMD_KILLTHREAD, 0, 0);
            kill->Post(worker->GetMessageId(), GetMessageId(), GetDistributor(),
                       static_cast<std::uint32_t>(IncrementSequenceCounter()), true, false);
        }
        SetRunState(K_VYRUNSTATE_PIPE_CLIENT);
    }
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWThrdPIPEManager::RunDoSomething() {
    if (GetRunState() == K_VYRUNSTATE_QUITTING) return FALSE;
    DeleteEndedWorkers();
    if (GetRunState() == K_VYRUNSTATE_PIPE_CLIENT && GetWorkerCount() == 0) Quit();
    return FALSE;
}
