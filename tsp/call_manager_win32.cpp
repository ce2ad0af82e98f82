#include "tsp/call_manager_win32.h"

#include <new>

#include "threads/message.h"
#include "threads/record_types.h"
#include "tsp/call_handles.h"
#include "tsp/call_thread_win32.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_record_types.h"

namespace {

// The call a request names: lineSwapHold goes to the held call, the one that takes it.
std::uint32_t RequestedCallHandle(const CVyTSPFuncData& record) {
    const HDRVCALL hdCall = record.GetFunctionId() == K_VYTSPFN_LINESWAPHOLD ? record.hdHeldCall : record.hdCall;
    return VyCallHandleOf(hdCall);
}

void FailRequest(CVyTSPFuncData* record) {
    if (record != nullptr) {
        record->SetResult(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        record->Complete();
    }
}


}  // namespace

CVyTSPCallManagerSNOM::CVyTSPCallManagerSNOM() : CVyWinThreadPool(FALSE) {
    SetTimerPeriod(K_TIMER_MS);
}

CVyTSPCallManagerSNOM::CVyTSPCallManagerSNOM(CVyMsgDistributor* distributor, std::uint16_t messageId,
                                             std::uint32_t maximum, const char* name, std::uint32_t firstId,
                                             std::uint32_t shutdownWaitMs)
    : CVyWinThreadPool(distributor, messageId, maximum, name, firstId, 1, shutdownWaitMs, FALSE) {
    SetTimerPeriod(K_TIMER_MS);
}

CVyTSPCallManagerSNOM::~CVyTSPCallManagerSNOM() = default;

VyResult CVyTSPCallManagerSNOM::NewCallThread(std::unique_ptr<CVyTSPCallSNOM>& call) {
    call.reset(new (std::nothrow) CVyTSPCallSNOM());
    return call ? K_VYRES_OK : K_VYRES_NOMEMORY;
}

VyResult CVyTSPCallManagerSNOM::StartCall(std::unique_ptr<CVyTSPCallSNOM> call, DWORD waitMs) {
    if (!call) {
        return SetLastResult(K_VYRES_POINTER);
    }
    KillAllEnded();
    const VyResult added = AddWorker(call.get());
    if (VyFailed(added)) {
        return SetLastResult(added);
    }
    CVyTSPCallSNOM* started = call.release();  // the pool's from here on
    started->SetManager(this);
    started->SetServerId(m_serverId);
    const std::string name = started->GetName();
    if (!started->CreateThread()) {
        DeleteWorker(name);
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    // The call signals once it has started (it may be over again by the time we look).
    if (waitMs != 0 && !started->IsSignalled(waitMs)) {
        // A thread that never got going is told to quit; the pool reaps it once it has ended.
        started->PostQuit(0);
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    return SetLastResult(K_VYRES_OK);
}

template <typename Matches>
VyResult CVyTSPCallManagerSNOM::FindCall(Matches matches, CVyTSPCallSNOM*& call) {
    call = nullptr;
    auto lock = LockWorkers();
    CVyPoolPosition position = GetStartPosition();
    std::string name;
    CVyWinThread* worker = nullptr;
    while (!position.IsEnd()) {
        if (GetNextWorker(position, name, worker)) {
            auto* candidate = static_cast<CVyTSPCallSNOM*>(worker);
            if (matches(*candidate)) {
                call = candidate;
                return K_VYRES_OK;
            }
        }
    }
    return K_VYRES_FAIL;
}

VyResult CVyTSPCallManagerSNOM::FindCallByHandle(std::uint32_t handle, CVyTSPCallSNOM*& call) {
    if (handle == 0) {
        call = nullptr;
        return K_VYRES_FAIL;
    }
    return FindCall([handle](const CVyTSPCallSNOM& candidate) { return candidate.GetHandle() == handle; }, call);
}

VyResult CVyTSPCallManagerSNOM::FindCallById(std::uint32_t callId, CVyTSPCallSNOM*& call) {
    return FindCall([callId](const CVyTSPCallSNOM& candidate) { return candidate.GetCallId() == callId; }, call);
}

VyResult CVyTSPCallManagerSNOM::FindCallByKey(const std::string& keyText, CVyTSPCallSNOM*& call) {
    return FindCall([&keyText](const CVyTSPCallSNOM& candidate) { return candidate.GetKeyText() == keyText; }, call);
}

VyResult CVyTSPCallManagerSNOM::HandOverRequest(CVyMessage* message) {
    if (message == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    KillAllEnded();
    CVyTSPFuncData* record =
        message->GetDataType() == K_VYDT_TSP_FUNCDATA ? VyRecordAsTSPFuncData(message->GetData()) : nullptr;
    if (record == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    VyResult result = K_VYRES_NOTINLIST;
    {
        auto lock = LockWorkers();
        CVyTSPCallSNOM* call = nullptr;
        if (VySucceeded(FindCallByHandle(RequestedCallHandle(*record), call)) && !call->IsQuitting()) {
            // The same message goes on; the call answers the record from now on.
            result = message->Post(call->GetMessageId(), GetMessageId(), GetDistributor(),
                                   static_cast<std::uint32_t>(IncrementSequenceCounter()), false, false);
        }
    }
    if (VyFailed(result)) {
        FailRequest(record);
        CVyMessage::ReleaseMessage(message);
    }
    return SetLastResult(result);
}

VyResult CVyTSPCallManagerSNOM::OnVyMsgRequest(CVyMessage* message) {
    if (message->GetDataType() == K_VYDT_TSP_FUNCDATA) {
        return HandOverRequest(message);
    }
    return ReleaseNotHandled(message);
}

VyResult CVyTSPCallManagerSNOM::OnVyMsgInfo(CVyMessage* message) {
    switch (message->GetDataType()) {
        case K_VYDT_CSTRING:
            return StartNamedCall(message);
        case K_VYDT_TSP_CALL:
            return StartCarriedCall(message);
        default:
            return ReleaseNotHandled(message);
    }
}

VyResult CVyTSPCallManagerSNOM::StartNamedCall(CVyMessage* message) {
    const std::string* text = message->GetData() != nullptr ? VyRecordAs<std::string>(message->GetData()) : nullptr;
    if (text == nullptr) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_POINTER);
    }
    std::unique_ptr<CVyTSPCallSNOM> call;
    VyResult result = NewCallThread(call);
    if (VySucceeded(result)) {
        call->SetEnabled(false);
        call->SetKeyText(*text);
        call->SetName(("CALL_" + *text + "_").c_str());
        result = StartCall(std::move(call), 0);
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(result);
}

VyResult CVyTSPCallManagerSNOM::StartCarriedCall(CVyMessage* message) {
    // The message carries the object itself, which no data-type code frees: take it over.
    std::unique_ptr<CVyTSPCallSNOM> call(reinterpret_cast<CVyTSPCallSNOM*>(message->GetData()));
    message->SetData(nullptr);
    CVyMessage::ReleaseMessage(message);
    if (!call) {
        return SetLastResult(K_VYRES_POINTER);
    }
    return SetLastResult(StartCall(std::move(call), 0));
}
