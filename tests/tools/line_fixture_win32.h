// The bed of the line tests: the test clock, a distributor and the process lock table, the
// stand-ins of the server thread (2165) and the TSP manager (2136, passing completions to the
// callback recorder through the callback gate), and the line manager pool in which lines are
// made and started as the TSP manager's lineOpen does. Requests reach a line as the TSP
// manager forwards them, and the fixture plays the entry point around them: it opens the
// request in the gate before and ends it after, as the request methods do.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "tools/callback_recorder_win32.h"
#include "tools/server_stand_in_win32.h"
#include "tools/tsp_manager_stand_in_win32.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/call_manager_win32.h"
#include "tsp/call_thread_win32.h"
#include "tsp/line_manager_win32.h"
#include "tsp/line_thread_win32.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_record_types.h"

constexpr DWORD kLineWaitMs = CVyStandInThread::K_WAIT_MS;
constexpr LONG kNoAnswer = 0x7EADBEEF;

template <typename Condition>
bool LineEventually(Condition condition, DWORD milliseconds = kLineWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(2);
    }
    return true;
}

using FillLineRequest = std::function<void(CVyTSPFuncData&)>;

class LineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterTspLayerTypes();
        CVyTSPCallbackGate::Process().Open();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        manager.SetCompletionProc(&CVyCallbackRecorder::Completion);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(manager.Start());
        ASSERT_EQ(lines.MakeIdSlots(), K_VYRES_OK);
    }
    void TearDown() override {
        lines.InitateKillAll();
        // Calls still waiting for a confirmation that never comes end with their stop time.
        EXPECT_TRUE(LineEventually([&] {
            clock.Advance(1000);
            lines.KillAllEnded();
            return lines.GetWorkerCount() == 0;
        }));
    }

    // A line opened as the TSP manager opens one; null on failure.
    CVyTSPLineSNOM* StartLine(std::uint16_t serverId = K_VYTHREAD_TSP_SERVER_ID) {
        auto line = std::make_unique<CVyTSPLineSNOM>();
        line->SetHandle(VyNextCallHandle());
        line->SetHtLine(HtLine());
        line->SetEventProc(&CVyCallbackRecorder::LineEvent);
        line->SetDeviceId(3);
        line->SetServerId(serverId);
        line->SetLineName("phone1:201");
        line->SetAddressPart("201");
        line->SetPhoneKey("phone1");
        if (VyFailed(line->AttachLock(&locks)) || VyFailed(lines.AddWorker(line.get()))) return nullptr;
        CVyTSPLineSNOM* started = line.release();  // the pool's
        if (!started->CreateThread() || !started->IsSignalled(kLineWaitMs)) return nullptr;
        return started;
    }
    static HTAPILINE HtLine() {
        return reinterpret_cast<HTAPILINE>(static_cast<std::uintptr_t>(0x5100));
    }

    static CVyTSPFuncDataRef NewRequest(TSPFunctionId function, DRV_REQUESTID requestId,
                                        const FillLineRequest& fill = nullptr) {
        CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
        record->SetFunctionId(function);
        record->dwRequestID = requestId;
        if (fill) fill(*record);
        return record;
    }
    // Posts the request to the line as the TSP manager forwards one: the post's result.
    VyResult PostToLine(CVyTSPLineSNOM* line, const CVyTSPFuncDataRef& record) {
        CVyMessage* message = nullptr;
        if (!CVyMessage::NewMessage(message)) return K_VYRES_NOMEMORY;
        record->AddRef();
        message->Init(K_VYMSG_KIND_INFO, VyTSPFuncDataAsRecord(record.Get()), K_VYDT_TSP_FUNCDATA, 1, 5, 0);
        return message->Post(line->GetMessageId(), K_VYTHREAD_TSP_MANAGER_ID, &distributor, 1, true, false);
    }
    // The entry point's part: the request id opened in the gate, the request posted and
    // waited for, and what the entry point returns to TAPI.
    LONG Ask(CVyTSPLineSNOM* line, const CVyTSPFuncDataRef& record) {
        const DRV_REQUESTID requestId = record->dwRequestID;
        CVyTSPCallbackGate& gate = CVyTSPCallbackGate::Process();
        if (requestId != 0) gate.BeginRequest(requestId);
        LONG answer = kNoAnswer;
        if (VySucceeded(PostToLine(line, record)) && record->WaitDone(kLineWaitMs)) {
            answer = record->GetResult();
        }
        return requestId != 0 ? gate.EndRequest(requestId, answer) : answer;
    }
    LONG Ask(CVyTSPLineSNOM* line, TSPFunctionId function, DRV_REQUESTID requestId,
             const FillLineRequest& fill = nullptr) {
        return Ask(line, NewRequest(function, requestId, fill));
    }

    // lineMakeCall to the number: what it returns; the new call's handle in hdCall.
    LONG MakeCall(CVyTSPLineSNOM* line, DRV_REQUESTID requestId, const wchar_t* number, HDRVCALL& hdCall,
                  std::uintptr_t htCall = 0x6000) {
        hdCall = nullptr;
        return Ask(line, K_VYTSPFN_LINEMAKECALL, requestId, [&](CVyTSPFuncData& r) {
            r.lpszDestAddress = number;
            r.htCall = reinterpret_cast<HTAPICALL>(htCall + requestId);
            r.lphdCall = &hdCall;
        });
    }
    // Waits until the request's one completion has come: its result, kNoAnswer if none.
    LONG CompletionOf(DRV_REQUESTID requestId) {
        LONG result = kNoAnswer;
        return recorder.WaitCompletion(requestId, &result) ? result : kNoAnswer;
    }
    CVyTSPCallSNOM* CallOf(CVyTSPLineSNOM* line, HDRVCALL hdCall) {
        CVyTSPCallSNOM* call = nullptr;
        line->GetCallManager()->FindCallByHandle(VyCallHandleOf(hdCall), call);
        return call;
    }

    CVyManualClock clock{1000};
    CVyScopedClock scopedClock{clock};
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CVyCallbackRecorder recorder;
    CVyServerStandIn server{&distributor};
    CVyTSPManagerStandIn manager{&distributor};
    CVyTSPLineManagerSNOM lines{&distributor};
};
