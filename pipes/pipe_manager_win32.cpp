#include "pipes/pipe_manager.h"

#include <new>

#include "threads/distributor.h"
#include "threads/message.h"

CVyWThrdPIPEManager::CVyWThrdPIPEManager(CVyMsgDistributor* distributor)
    : CVyWinThreadPool(distributor, K_VYTHREAD_PIPE_MANAGER_ID, K_VYPIPE_MAX_WORKERS, K_VYTHREAD_PIPE_MANAGER_NAME,
                       K_VYPIPE_WORKER_BASE_ID, K_VYPIPE_WORKER_ID_STEP, K_VYPIPE_MANAGER_KILL_MS, FALSE) {
    SetTimerPeriod(K_VYPIPE_MANAGER_STEP_MS);
    SetIdRouting(TRUE);
}

CVyWThrdPIPEManager::~CVyWThrdPIPEManager() {
    // Before the manager's own part goes: its thread routes through it until it has ended.
    StopAndWaitForEnd();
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
            CVyWThrdPIPE* worker = FindPipeThread(record->GetPipeName());
            // Sender and sequence number stay as they are.
            if (worker == nullptr ||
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
    if (IsKilling()) return RefuseRequest(message);
    if (!ReplaceClosedWorker(record.GetPipeName())) {
        // A connection to that pipe runs already: no answer.
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    auto* client = new (std::nothrow) CVyWThrdPIPEClient(record.GetPipeName(), record.GetPipeClientModuleName());
    CVyMessage* pending = nullptr;
    if (client == nullptr || VyFailed(message->Clone(pending))) {
        delete client;
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    client->SetTargetId(message->GetSenderId());
    client->SetPendingRequest(pending);
    CVyMessage::ReleaseMessage(message);
    return StartWorker(client);
}

VyResult CVyWThrdPIPEManager::OpenServer(CVyMessage* message, CVyPIPEData& record) {
    const std::string pipeName = record.GetPeerIdentity().GetName();
    if (IsKilling()) return RefuseRequest(message);
    if (pipeName.empty() || !ReplaceClosedWorker(pipeName)) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    auto* server = new (std::nothrow) CVyWThrdPIPEServer(pipeName);
    if (server == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    server->SetTargetId(message->GetSenderId());
    if (message->GetKind() == K_VYMSG_KIND_REQUEST) {
        CVyMessage* pending = nullptr;
        if (VySucceeded(message->Clone(pending))) server->SetPendingRequest(pending);
    }
    CVyMessage::ReleaseMessage(message);
    return StartWorker(server);
}

VyResult CVyWThrdPIPEManager::StartWorker(CVyWThrdPIPE* worker) {
    VyResult added = AddWorker(worker);
    if (added == K_VYRES_FAIL) {
        // Full: threads that have ended since the last pass make room.
        KillAllEnded();
        added = AddWorker(worker);
    }
    if (VyFailed(added)) {
        RefusePending(worker);
        delete worker;
        return SetLastResult(added);
    }
    if (!worker->StartRegistered()) {
        // The thread never ran: the pool deletes the object at once (the name is copied, as
        // it lives in the object).
        RefusePending(worker);
        const std::string name = worker->GetPipeName();
        DeleteWorker(name);
        return SetLastResult(K_VYRES_FAIL);
    }
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdPIPEManager::RefusePending(CVyWThrdPIPE* worker) {
    CVyMessage* pending = worker->TakePendingRequest();
    if (pending != nullptr) RefuseRequest(pending);
}

VyResult CVyWThrdPIPEManager::RefuseRequest(CVyMessage* message) {
    if (message->GetKind() != K_VYMSG_KIND_REQUEST) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    message->SetCode(K_VYMSG_CODE_FAILED);
    return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
}

bool CVyWThrdPIPEManager::ReplaceClosedWorker(const std::string& pipeName) {
    CVyWinThread* existing = nullptr;
    if (VyFailed(FindWorker(pipeName, existing))) return true;
    if (existing == nullptr) return false;
    // Every worker of this pool is a pipe thread.
    auto* worker = static_cast<CVyWThrdPIPE*>(existing);
    if (!worker->HasEnded() && !(worker->IsClosing() && worker->WaitExit(K_VYPIPE_CLOSING_WAIT_MS))) return false;
    return VySucceeded(DeleteWorker(pipeName));
}

CVyWThrdPIPE* CVyWThrdPIPEManager::FindPipeThread(const std::string& pipeName) {
    CVyWinThread* worker = nullptr;
    if (VyFailed(FindWorker(pipeName, worker)) || worker == nullptr || worker->HasEnded()) return nullptr;
    // Every worker of this pool is a pipe thread.
    return static_cast<CVyWThrdPIPE*>(worker);
}
