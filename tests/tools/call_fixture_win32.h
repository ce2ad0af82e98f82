// The bed of the call-thread tests: the test clock, a distributor, the stand-ins of the
// server thread (2165), the TSP manager (2136) and the line, and a line's call manager whose
// own thread never starts, as a TSP line keeps it. Requests reach a call the way the TSP
// core hands them over: through the call manager, by the call's handle.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "call_line_stand_in_win32.h"
#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "tools/server_stand_in_win32.h"
#include "tools/tsp_manager_stand_in_win32.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/call_manager_win32.h"
#include "tsp/call_thread_win32.h"
#include "tsp/tsp_record_types.h"

constexpr DWORD kWaitMs = CVyStandInThread::K_WAIT_MS;
constexpr std::uint16_t kLineId = 0x4C00;
constexpr std::uint32_t kFirstCallId = kLineId + 1;

inline HTAPICALL TapiCall(std::uintptr_t value) {
    return reinterpret_cast<HTAPICALL>(value);
}

// Polls until the condition holds or the time is over; its last answer.
template <typename Condition>
bool Eventually(Condition condition, DWORD milliseconds = kWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(2);
    }
    return true;
}

// Lets the call threads take a few ticks (they look at their timers and queues every 30 ms).
inline void LetTicksPass() {
    ::Sleep(150);
}

using FillRequest = std::function<void(CVyTSPFuncData&)>;

class CallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterTspLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(manager.Start());
        ASSERT_TRUE(line.Start());
        ASSERT_EQ(calls.MakeIdSlots(), K_VYRES_OK);
        calls.SetServerId(K_VYTHREAD_TSP_SERVER_ID);
    }
    void TearDown() override {
        calls.InitateKillAll();
        // A call still waiting for a confirmation that never comes ends with its stop time.
        EXPECT_TRUE(Eventually([&] {
            clock.Advance(1000);
            calls.KillAllEnded();
            return calls.GetWorkerCount() == 0;
        }));
    }

    // A call of the kind in the state, started in the line's call manager; null on failure.
    CVyTSPCallSNOM* StartCall(std::uint32_t kind, std::uint32_t state, CVyTSPFuncData* startRequest = nullptr) {
        std::unique_ptr<CVyTSPCallSNOM> call;
        if (VyFailed(CVyTSPCallManagerSNOM::NewCallThread(call))) return nullptr;
        call->SetHandle(VyNextCallHandle());
        call->SetLine(&line);
        call->SetKind(kind);
        call->SetTapiState(state);
        call->SetHtCall(kind == K_VYCALLKIND_INCOMING ? nullptr : TapiCall(0x9000 + call->GetHandle()));
        call->SetNumbers("0301234", "22");
        call->SetKeyText("22");
        if (startRequest != nullptr) call->SetStartRequest(startRequest);
        CVyTSPCallSNOM* started = call.get();
        return VySucceeded(calls.StartCall(std::move(call), kWaitMs)) ? started : nullptr;
    }

    // A request record as an entry point fills it, for the call.
    static CVyTSPFuncDataRef NewRequest(CVyTSPCallSNOM* call, TSPFunctionId function, DRV_REQUESTID requestId,
                                        const FillRequest& fill = nullptr) {
        CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
        record->SetFunctionId(function);
        record->dwRequestID = requestId;
        record->hdCall = call != nullptr ? call->GetHdCall() : nullptr;
        // lineSwapHold reaches the held call: the call under test is named as both sides.
        record->hdActiveCall = record->hdCall;
        record->hdHeldCall = record->hdCall;
        if (fill) fill(*record);
        return record;
    }

    // Hands the request over to its call as the TSP core does: the call manager's result.
    VyResult HandOver(const CVyTSPFuncDataRef& record) {
        CVyMessage* message = nullptr;
        if (!CVyMessage::NewMessage(message)) return K_VYRES_NOMEMORY;
        record->AddRef();  // the message's own reference
        message->Init(K_VYMSG_KIND_INFO, VyTSPFuncDataAsRecord(record.Get()), K_VYDT_TSP_FUNCDATA, 1, 5, 0);
        return calls.HandOverRequest(message);
    }

    // Sends the request and waits for its answer: the answer, or a poisoned value when none
    // came in time.
    LONG Ask(CVyTSPCallSNOM* call, TSPFunctionId function, DRV_REQUESTID requestId,
             const FillRequest& fill = nullptr) {
        CVyTSPFuncDataRef record = NewRequest(call, function, requestId, fill);
        if (VyFailed(HandOver(record)) && !record->IsAnswered()) return kNoAnswer;
        return record->WaitDone(kWaitMs) ? record->GetResult() : kNoAnswer;
    }

    // The server's report of the call's state.
    void ServerSays(CVyTSPCallSNOM* call, std::uint32_t state) {
        ASSERT_EQ(server.SendState(call->GetMessageId(), call->GetHandle(), state), K_VYRES_OK);
    }
    bool WaitStates(std::size_t count) {
        return Eventually([&] { return line.States().size() >= count; });
    }
    bool WaitEnded(CVyTSPCallSNOM* call) {
        return Eventually([&] { return call->GetRunState() == K_VYRUNSTATE_EXITED && call->HasEnded(); });
    }

    static constexpr LONG kNoAnswer = 0x7EADBEEF;

    CVyManualClock clock{1000};
    CVyScopedClock scopedClock{clock};
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CVyServerStandIn server{&distributor};
    CVyTSPManagerStandIn manager{&distributor};
    CCallLineStandIn line{&distributor, kLineId};
    CVyTSPCallManagerSNOM calls{&distributor, 0, 8, "", kFirstCallId, 0};
};
