#include "phone/phone_pool_win32.h"

#include <memory>
#include <new>

#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "phone/phone_worker_win32.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr const char* kCreateWorker = "CVyWThrdPoolAPPsnomVOXphone::CreateWorker()";
constexpr std::int32_t kProfileCommand = 1;
constexpr DWORD kStartWaitMs = 10000;
constexpr DWORD kStartPollMs = 2;

const CVySnomPhoneProfile* ProfileOf(const CVyMessage* message) {
    if (message->GetDataType() != static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE)) return nullptr;
    return VyRecordAs<CVySnomPhoneProfile>(message->GetData());
}

}  // namespace

CVyWThrdPoolAPPsnomVOXphone::CVyWThrdPoolAPPsnomVOXphone(CVyMsgDistributor* distributor)
    : CVyWinThreadPool(distributor, K_VYTHREAD_PHONE_POOL_ID, K_VYPHONE_POOL_CAPACITY, K_VYTHREAD_PHONE_POOL_NAME,
                       K_VYPHONE_WORKER_BASE_ID, K_VYPHONE_WORKER_ID_STEP, 0, FALSE) {}

BOOL CVyWThrdPoolAPPsnomVOXphone::VyInitInstance() {
    m_startTime = VyNowMs();
    return CVyWinThreadPool::VyInitInstance();
}

VyResult CVyWThrdPoolAPPsnomVOXphone::Refuse(CVyMessage* message, VyResult result) {
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(result);
}

VyResult CVyWThrdPoolAPPsnomVOXphone::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetCommand() != kProfileCommand) return Refuse(message, K_VYRES_NOTHANDLED);
    return OnProfileMessage(message);
}

VyResult CVyWThrdPoolAPPsnomVOXphone::OnVyMsgInfo(CVyMessage* message) {
    if (message->GetCommand() == kProfileCommand) return OnProfileMessage(message);
    if (message->GetCommand() != K_VYPHONE_POOL_CMD_STOP) return Refuse(message, K_VYRES_NOTHANDLED);
    switch (message->GetDataType()) {
        case K_VYDT_VYCSTRING:
            return StopWorkerNamed(message);
        case K_VYDT_INFODATA:
        case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
            return Refuse(message, K_VYRES_OK);
        default:
            return Refuse(message, K_VYRES_NOTHANDLED);
    }
}

VyResult CVyWThrdPoolAPPsnomVOXphone::OnVyMsgConf(CVyMessage* message) { return Refuse(message, K_VYRES_NOTHANDLED); }

VyResult CVyWThrdPoolAPPsnomVOXphone::OnProfileMessage(CVyMessage* message) {
    switch (message->GetDataType()) {
        case static_cast<std::int32_t>(K_VYDATATYPE_SNOM_PHONE_PROFILE):
            return CreateWorker(message);
        case K_VYDT_INFODATA:
        case K_VYDT_VYCSTRING:
            return Refuse(message, K_VYRES_OK);
        default:
            return Refuse(message, K_VYRES_NOTHANDLED);
    }
}

VyResult CVyWThrdPoolAPPsnomVOXphone::CreateWorker(CVyMessage* message) {
    KillAllEnded();
    const CVySnomPhoneProfile* profile = ProfileOf(message);
    VyResult result = K_VYRES_POINTER;
    if (profile != nullptr) {
        std::unique_ptr<CVyWThrdAPPsnomVOXphone> worker(new (std::nothrow) CVyWThrdAPPsnomVOXphone());
        result = worker ? K_VYRES_OK : K_VYRES_NOMEMORY;
        if (worker) {
            worker->SetName(profile->GetIdentifier().c_str());
            worker->SetProfile(*profile);
            result = AddWorker(worker.get());
        }
        if (VySucceeded(result)) {
            worker->SetPendingRequest(message);
            const float share = static_cast<float>(GetWorkerCount()) / static_cast<float>(K_VYPHONE_POOL_CAPACITY);
            worker->SetStartDelayFactor(share);
            worker->SetPoolStartTime(m_startTime);
            if (worker->CreateThread()) {
                TraceLine(kCreateWorker, VyTraceFormat("<%s> started >%s< Id(%04x)", GetName().c_str(),
                                                       worker->GetName().c_str(), worker->GetMessageId()));
                worker.release();
                return SetLastResult(K_VYRES_OK);
            }
            // The thread did not start: the message is the pool's again, the worker goes.
            worker->TakePendingRequest();
            const std::uint32_t id = worker->GetMessageId();
            ForgetWorker(worker.get());
            FreeSlot(id);
            result = K_VYRES_FAIL;
        }
    }
    if (message->GetKind() == K_VYMSG_KIND_REQUEST) {
        message->SetCode(K_VYMSG_CODE_REFUSED);
        message->Confirm(GetMessageId(), GetDistributor(), true);
    } else {
        CVyMessage::ReleaseMessage(message);
    }
    return SetLastResult(result);
}

VyResult CVyWThrdPoolAPPsnomVOXphone::StopWorkerNamed(CVyMessage* message) {
    const CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
    std::string name;
    if (text != nullptr) name = text->GetData().empty() ? text->GetIdentifier() : text->GetData();
    CVyMessage::ReleaseMessage(message);
    CVyWinThread* worker = nullptr;
    const VyResult found = FindWorker(name, worker);
    if (VyFailed(found)) return SetLastResult(found);
    // Only a running worker is asked; one on its way out is left to end.
    if (worker->GetRunState() == K_VYRUNSTATE_RUNNING) StopWorker(name);
    return SetLastResult(K_VYRES_OK);
}

VyResult VyStartPhonePool(CVyWThrdPoolAPPsnomVOXphone*& slot, CVyMsgDistributor* distributor) {
    if (slot != nullptr) {
        if (!slot->HasEnded()) return K_VYRES_OK;
        // A pool from an earlier start has ended: make room for a new one.
        std::unique_ptr<CVyWThrdPoolAPPsnomVOXphone> ended(slot);
        slot = nullptr;
    }
    std::unique_ptr<CVyWThrdPoolAPPsnomVOXphone> pool(new (std::nothrow) CVyWThrdPoolAPPsnomVOXphone(distributor));
    if (!pool) return K_VYRES_NOMEMORY;
    if (!pool->CreateThread()) return K_VYRES_FAIL;
    // Profiles may be posted once the pool is registered, which its start-up does.
    const ULONGLONG deadline = ::GetTickCount64() + kStartWaitMs;
    while (pool->GetRunState() < K_VYRUNSTATE_RUNNING && !pool->HasEnded() && ::GetTickCount64() < deadline) {
        ::Sleep(kStartPollMs);
    }
    if (pool->HasEnded()) return K_VYRES_FAIL;
    slot = pool.release();
    return K_VYRES_OK;
}

VyResult VyDeletePhonePool(CVyWThrdPoolAPPsnomVOXphone*& slot) {
    CVyWThrdPoolAPPsnomVOXphone* pool = slot;
    slot = nullptr;
    if (pool == nullptr) return K_VYRES_OK;
    if (pool->GetThreadHandle() != nullptr && !pool->HasEnded()) {
        pool->StopThread(0);
        if (!pool->WaitExitRetry(K_VYPHONE_POOL_STOP_WAITS, K_VYPHONE_POOL_STOP_WAIT_MS) && !pool->HasEnded()) {
            return K_VYRES_STOPTIMEOUT;
        }
    }
    delete pool;
    return K_VYRES_OK;
}
