// The request methods against a stand-in TSP manager: answers, silence, late answers,
// expiry on the test clock, a full handler and the asynchronous contract.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/clock.h"
#include "request_stand_in.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_line_event.h"

namespace {

constexpr std::uint32_t kLongWaitMs = 15000;
const LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);

template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongWaitMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::pair<DRV_REQUESTID, LONG>> g_completions;
void CALLBACK RecordCompletion(DRV_REQUESTID id, LONG result) {
    g_completions.emplace_back(id, result);
}

class RequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_completions.clear();
        requests.SetRequestWaitMs(kLongWaitMs);
    }

    CStandInManager manager;
    CVyTSPCallbackGate gate;
    CTestRequests requests{manager.Distributor(), &gate};
};

}  // namespace

TEST_F(RequestsTest, AnAnsweredRequestReturnsTheRecordsResult) {
    manager.SetAnswer([](CVyTSPFuncData& record) {
        EXPECT_EQ(record.GetFunctionId(), K_VYTSPFN_LINEOPEN);
        EXPECT_EQ(record.dwDeviceID, 3u);
        {
            CVyTSPCallerAccess access(record);
            if (access.IsOpen()) *record.lphdLine = reinterpret_cast<HDRVLINE>(0x1234);
        }
        record.SetResult(0);
        record.Complete();
        return true;
    });
    HDRVLINE line = nullptr;
    LONG result = 77;
    EXPECT_EQ(requests.LineOpen(&result, 3, nullptr, &line, 0x20002, nullptr), K_VYRES_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(line), 0x1234u);
    EXPECT_EQ(requests.lastResult, K_VYRES_OK);
}

TEST_F(RequestsTest, WithoutAnAnswerTheShortenedWaitEndsWithOperationFailed) {
    manager.SetAnswer([](CVyTSPFuncData&) { return true; });
    requests.SetRequestWaitMs(20);
    LONG result = 77;
    EXPECT_EQ(requests.LineClose(&result, nullptr), K_VYRES_FAIL);
    EXPECT_EQ(result, kFailed);
}

TEST_F(RequestsTest, WithoutAnAnswerTheManagersExpiryEndsTheWaitAfter60s) {
    CVyManualClock clock(5000);
    CVyScopedClock installed(clock);
    manager.SetAnswer([](CVyTSPFuncData&) { return false; });
    LONG result = 77;
    std::thread entry([&] { requests.LineGetDevCaps(&result, 0, 0x20002, 0, nullptr); });
    ASSERT_TRUE(WaitFor([&] { return manager.HandledCount() == 1; }));
    clock.Advance(59999);
    EXPECT_EQ(requests.GetHandler().FailOlderThan(60), 0u);
    clock.Advance(1);
    EXPECT_EQ(requests.GetHandler().FailOlderThan(60), 1u);
    entry.join();
    EXPECT_EQ(result, kFailed);
    EXPECT_EQ(requests.lastResult, K_VYRES_OK);
}

TEST_F(RequestsTest, AShortTimerRecordExpiresInTheNextEntrysReap) {
    CVyManualClock clock(5000);
    CVyScopedClock installed(clock);
    manager.SetAnswer([](CVyTSPFuncData&) { return false; });
    LONG first = 77;
    std::thread entry([&] { requests.LineSetStatusMessages(&first, nullptr, 1, 2); });
    ASSERT_TRUE(WaitFor([&] { return manager.HandledCount() == 1; }));
    clock.Advance(60000);
    // Another entry point reaps first; the message still carries the expired record.
    requests.SetRequestWaitMs(10);
    LONG second = 77;
    requests.LineClose(&second, nullptr);
    entry.join();
    EXPECT_EQ(first, kFailed);
    EXPECT_EQ(second, kFailed);
}

TEST_F(RequestsTest, ALateAnswerChangesNoByteOfTheCallersBuffer) {
    std::atomic<bool> waiterGone{false};
    std::atomic<bool> wroteThrough{false};
    manager.SetAnswer([&](CVyTSPFuncData& record) {
        WaitFor([&] { return waiterGone.load(); });
        {
            CVyTSPCallerAccess access(record);
            if (access.IsOpen()) {
                std::memset(record.lpdwNumAddressIDs, 0xAB, sizeof(DWORD));
                wroteThrough = true;
            }
        }
        EXPECT_FALSE(record.SetResult(0));
        EXPECT_FALSE(record.Complete());
        return true;
    });
    requests.SetRequestWaitMs(10);
    DWORD buffer = 0x01020304;
    LONG result = 77;
    EXPECT_EQ(requests.LineGetNumAddressIDs(&result, nullptr, &buffer), K_VYRES_FAIL);
    waiterGone = true;
    ASSERT_TRUE(WaitFor([&] { return manager.HandledCount() == 1; }));
    EXPECT_FALSE(wroteThrough.load());
    EXPECT_EQ(buffer, 0x01020304u);
    EXPECT_EQ(result, kFailed);
}

TEST_F(RequestsTest, ARecordAMessageStillCarriesSurvivesReaping) {
    manager.SetAnswer([](CVyTSPFuncData&) { return false; });
    requests.SetRequestWaitMs(10);
    LONG result = 0;
    requests.LineClose(&result, nullptr);
    ASSERT_TRUE(WaitFor([&] { return manager.HandledCount() == 1; }));
    requests.GetHandler().Reap();
    // The waiter let go, but the kept message still holds the record: it stays listed.
    ASSERT_EQ(requests.GetHandler().GetCount(), 1u);
    CVyTSPFuncDataHandler::Position position = requests.GetHandler().GetStartPosition();
    {
        CVyTSPFuncDataRef record = requests.GetHandler().GetNext(position);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->IsAbandoned());
        EXPECT_EQ(record->GetRefCount(), 3u);  // the list, the message and this reference
    }
    manager.ReleaseKept();
    requests.GetHandler().Reap();
    EXPECT_EQ(requests.GetHandler().GetCount(), 0u);
}

TEST_F(RequestsTest, AFullHandlerRefusesTheRequest) {
    std::vector<CVyTSPFuncDataRef> held(257);
    for (auto& record : held) ASSERT_EQ(requests.GetHandler().CreateAndAdd(record), K_VYRES_OK);
    LONG result = 77;
    EXPECT_EQ(requests.LineClose(&result, nullptr), K_VYRES_NOMEMORY);
    EXPECT_EQ(result, kFailed);
    EXPECT_EQ(manager.HandledCount(), 0u);
}

TEST_F(RequestsTest, NoDistributorNoRequest) {
    CTestRequests orphan(nullptr, &gate);
    LONG result = 77;
    EXPECT_EQ(orphan.LineClose(&result, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(result, kFailed);
}

TEST_F(RequestsTest, AFailedPostKeepsItsCodeForThreeFunctions) {
    CVyLockTable locks;
    CVyMsgDistributor empty(&manager);
    empty.Init(&locks);
    CTestRequests unreachable(&empty, &gate);
    LONG result = 77;
    EXPECT_EQ(unreachable.LineClose(&result, nullptr), K_VYRES_FAIL);
    const VyResult own = unreachable.LineGetCallInfo(&result, nullptr, nullptr);
    EXPECT_NE(own, K_VYRES_OK);
    EXPECT_EQ(result, kFailed);
}

TEST_F(RequestsTest, AnAsynchronousRequestIsCompletedExactlyOnce) {
    manager.SetAnswer([](CVyTSPFuncData& record) {
        record.SetResult(static_cast<LONG>(record.dwRequestID));
        record.Complete();
        return true;
    });
    LONG result = 0;
    ASSERT_EQ(requests.LineDrop(&result, 21, nullptr, nullptr, 0), K_VYRES_OK);
    EXPECT_EQ(result, 21);
    CVyTSPAsyncCompletion completion(&gate);
    completion.dwRequestID = 21;
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_OK);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);
    EXPECT_EQ(g_completions.size(), 1u);
}

TEST_F(RequestsTest, ARequestThatReturnedAnErrorOrWasAbandonedIsNeverCompleted) {
    manager.SetAnswer([](CVyTSPFuncData& record) {
        record.SetResult(static_cast<LONG>(0x8000001Cu));
        record.Complete();
        return true;
    });
    LONG result = 0;
    requests.LineHold(&result, 22, nullptr);
    EXPECT_EQ(result, static_cast<LONG>(0x8000001Cu));

    manager.SetAnswer([](CVyTSPFuncData&) { return true; });
    requests.SetRequestWaitMs(10);
    requests.LineUnhold(&result, 23, nullptr);
    EXPECT_EQ(result, kFailed);

    CVyTSPAsyncCompletion completion(&gate);
    for (DRV_REQUESTID id : {22u, 23u}) {
        completion.dwRequestID = id;
        EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL) << id;
    }
    EXPECT_TRUE(g_completions.empty());
}

TEST_F(RequestsTest, ACompletionBeforeTheWaitEndsMakesTheEntryReturnTheRequestId) {
    manager.SetAnswer([&](CVyTSPFuncData& record) {
        CVyTSPAsyncCompletion completion(&gate);
        completion.dwRequestID = record.dwRequestID;
        completion.Send(&RecordCompletion);
        // No answer: the wait runs out after the completion went out.
        return true;
    });
    requests.SetRequestWaitMs(50);
    LONG result = 0;
    EXPECT_EQ(requests.LineAnswer(&result, 24, nullptr, nullptr, 0), K_VYRES_OK);
    EXPECT_EQ(result, 24);
    EXPECT_EQ(g_completions.size(), 1u);
    EXPECT_EQ(gate.GetOpenRequestCount(), 0u);
}

TEST_F(RequestsTest, ParametersTravelIntoTheirFields) {
    std::atomic<int> checked{0};
    manager.SetAnswer([&](CVyTSPFuncData& record) {
        if (record.GetFunctionId() == K_VYTSPFN_LINEFORWARD) {
            EXPECT_EQ(record.bAllAddresses, 0);
            EXPECT_EQ(record.dwAddressID, 2u);
            EXPECT_EQ(record.dwNumRingsNoAnswer, 5u);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record.htCall), 0x77u);
            ++checked;
        } else if (record.GetFunctionId() == K_VYTSPFN_PROVIDERINIT) {
            EXPECT_EQ(record.dwLineDeviceIDBase, 10u);
            EXPECT_EQ(record.dwNumLines, 4u);
            EXPECT_EQ(record.lpfnCompletionProc, &RecordCompletion);
            ++checked;
        }
        record.SetResult(0);
        record.Complete();
        return true;
    });
    LONG result = 1;
    requests.LineForward(&result, 31, nullptr, 0, 2, nullptr, 5, reinterpret_cast<HTAPICALL>(0x77), nullptr, nullptr);
    EXPECT_EQ(result, 31);
    requests.ProviderInit(&result, 0x20002, 1, 10, 0, 4, 0, &RecordCompletion, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(checked.load(), 2);
}
