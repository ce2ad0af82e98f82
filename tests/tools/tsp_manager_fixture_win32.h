// The bed of the TSP manager tests: the test clock, a distributor and the process lock table,
// the real TSP manager (2136) beside the server stand-in (2165), the TSP base whose request
// methods play the entry points, and the callback recorder as TAPI's callbacks. A line set is
// sent by the stand-in as the server sends one; requests that block until the test clock
// moves run on a thread of their own while the fixture moves the clock.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "tools/callback_recorder_win32.h"
#include "tools/server_stand_in_win32.h"
#include "tsp/call_constants.h"
#include "tsp/call_handles.h"
#include "tsp/tsp_base_win32.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_line_event.h"
#include "tsp/tsp_manager_win32.h"
#include "tsp/tsp_record_types.h"

constexpr DWORD kManagerWaitMs = CVyStandInThread::K_WAIT_MS;
constexpr LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
// Where the tests keep the manager's "ServerPort": a key of this test process, since the test
// processes run side by side and share one registry.
inline const std::string& TestPortKey() {
    static const std::string key = "Software\\VyTests\\TSPManager_" + std::to_string(::GetCurrentProcessId());
    return key;
}

template <typename Condition>
bool ManagerEventually(Condition condition, DWORD milliseconds = kManagerWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(2);
    }
    return true;
}

struct TestLine {
    const char* name;     // identifier and line name
    const char* address;  // user "@" host ":" port
    std::int32_t serverDeviceId;
};

// A line set as the server sends it: its own handles and device numbers.
inline CVyTAPILineDataManager LineSet(const std::vector<TestLine>& lines) {
    CVyTAPILineDataManager set;
    std::uint32_t handle = 0x700;
    for (const TestLine& l : lines) {
        CVyTAPILineData* line = nullptr;
        if (set.CreateLine(line, l.name) != K_VYRES_OK) continue;
        line->lineName = l.name;
        line->addressText = l.address;
        line->hLine = ++handle;
        line->deviceId = l.serverDeviceId;
    }
    return set;
}

const std::vector<TestLine> kTwoLines = {{"P1: Office", "201@127.0.0.1:5060", 1},
                                         {"P1: Front_Desk", "202@127.0.0.1:5060", 2}};

class TspManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterTspLayerTypes();
        CVyTSPCallbackGate::Process().Open();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(server.Start());
        base.SetDistributor(&distributor, 0);
        ASSERT_EQ(base.AttachLock(&locks), K_VYRES_OK);
        manager = std::make_unique<CVyTSPManagerSNOM>(&distributor);
        manager->SetLockTable(&locks);
        manager->SetServerPortKey(HKEY_CURRENT_USER, TestPortKey());
        Configure(*manager);
        ASSERT_TRUE(manager->Start());
    }
    void TearDown() override { StopManager(); }
    // Before the start.
    virtual void Configure(CVyTSPManagerSNOM&) {}

    // Ends the manager; calls still waiting for confirmations end with their stop times.
    void StopManager() {
        if (!manager || manager->HasEnded()) return;
        manager->StopThread(0);
        EXPECT_TRUE(ManagerEventually([&] {
            clock.Advance(1000);
            return manager->HasEnded() == TRUE;
        }));
    }

    // Runs the request on a thread of its own and moves the test clock by stepMs until it has
    // returned: its result.
    LONG WhileClockMoves(const std::function<LONG()>& request, std::uint64_t stepMs = 200) {
        std::future<LONG> answer = std::async(std::launch::async, request);
        const ULONGLONG deadline = ::GetTickCount64() + kManagerWaitMs;
        while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            if (::GetTickCount64() >= deadline) return 0x7EADBEEF;
            clock.Advance(stepMs);
        }
        return answer.get();
    }

    LONG Enumerate(DWORD& lines, DWORD& phones) {
        lines = phones = 0xFFFF;
        return WhileClockMoves([&] {
            LONG result = 0;
            base.ProviderEnumDevices(&result, 7, &lines, &phones, Provider(), &CVyCallbackRecorder::LineEvent,
                                     nullptr);
            return result;
        });
    }
    LONG Init(DWORD deviceIdBase, DWORD numLines, DWORD* options = nullptr) {
        LONG result = 0;
        base.ProviderInit(&result, 0x20002, 7, deviceIdBase, 0, numLines, 0, &CVyCallbackRecorder::Completion, options);
        return result;
    }
    // Enumerates once (nothing yet), sends the set and enumerates again: the lines TAPI was
    // told of.
    DWORD Announce(const std::vector<TestLine>& lines) {
        DWORD count = 0, phones = 0;
        EXPECT_EQ(Enumerate(count, phones), 0);
        EXPECT_EQ(server.SendLineSet(K_VYTHREAD_TSP_MANAGER_ID, LineSet(lines)), K_VYRES_OK);
        EXPECT_EQ(Enumerate(count, phones), 0);
        return count;
    }
    // Announces and numbers the lines from the base.
    void Ready(const std::vector<TestLine>& lines, DWORD deviceIdBase = 0) {
        const DWORD count = Announce(lines);
        ASSERT_EQ(count, lines.size());
        ASSERT_EQ(Init(deviceIdBase, count), 0);
    }
    LONG Open(DWORD deviceId, HDRVLINE& hdLine, std::uintptr_t htLine = 0x5100) {
        hdLine = nullptr;
        LONG result = 0;
        base.LineOpen(&result, deviceId, reinterpret_cast<HTAPILINE>(htLine), &hdLine, 0x20002,
                      &CVyCallbackRecorder::LineEvent);
        return result;
    }
    LONG MakeCall(HDRVLINE hdLine, DRV_REQUESTID requestId, const wchar_t* number, HDRVCALL& hdCall) {
        hdCall = nullptr;
        LONG result = 0;
        base.LineMakeCall(&result, requestId, hdLine, HtCall(requestId), &hdCall, number, 0, nullptr);
        return result;
    }
    static HTAPICALL HtCall(DRV_REQUESTID requestId) {
        return reinterpret_cast<HTAPICALL>(static_cast<std::uintptr_t>(0x6000 + requestId));
    }
    static HPROVIDER Provider() { return reinterpret_cast<HPROVIDER>(static_cast<std::uintptr_t>(0x4711)); }

    // Posts the record straight to the manager, as the request methods do, and waits: its
    // result, kNoAnswer when none came. For the record's status word, which the request
    // methods keep to themselves.
    static constexpr LONG kNoAnswer = 0x7EADBEEF;
    LONG AskManager(const CVyTSPFuncDataRef& record) {
        CVyMessage* message = nullptr;
        if (!CVyMessage::NewMessage(message)) return kNoAnswer;
        record->AddRef();
        message->Init(K_VYMSG_KIND_INFO, VyTSPFuncDataAsRecord(record.Get()), K_VYDT_TSP_FUNCDATA, 1, 5, 0);
        if (message->Post(K_VYTHREAD_TSP_MANAGER_ID, 0, &distributor, 1, true, false) != K_VYRES_OK) return kNoAnswer;
        return record->WaitDone(kManagerWaitMs) ? record->GetResult() : kNoAnswer;
    }

    // Waits until the call of htCall has been reported in the state.
    bool WaitCallState(HTAPICALL htCall, DWORD state) {
        return recorder.WaitFor([&](const std::vector<CVyCallbackSeen>& seen) {
            for (const CVyCallbackSeen& s : seen) {
                if (s.kind == K_VYCALLBACK_LINEEVENT && s.message == K_VYLINE_CALLSTATE && s.htCall == htCall &&
                    s.param1 == state) {
                    return true;
                }
            }
            return false;
        });
    }
    LONG CompletionOf(DRV_REQUESTID requestId) {
        LONG result = kNoAnswer;
        return recorder.WaitCompletion(requestId, &result) ? result : kNoAnswer;
    }

    CVyManualClock clock{1000};
    CVyScopedClock scopedClock{clock};
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CVyCallbackRecorder recorder;
    CVyServerStandIn server{&distributor};
    CVyTSPBase base;
    std::unique_ptr<CVyTSPManagerSNOM> manager;
};
