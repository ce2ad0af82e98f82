// The callback gate, the line event record and the completion record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_line_event.h"

namespace {

struct Event {
    HTAPILINE line;
    HTAPICALL call;
    DWORD message;
    DWORD_PTR p1, p2, p3;
};
std::vector<Event> g_events;
std::vector<std::pair<DRV_REQUESTID, LONG>> g_completions;

void CALLBACK RecordEvent(HTAPILINE line, HTAPICALL call, DWORD message, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3) {
    g_events.push_back({line, call, message, p1, p2, p3});
}

void CALLBACK RecordCompletion(DRV_REQUESTID id, LONG result) {
    g_completions.emplace_back(id, result);
}

template <typename T>
T Handle(std::uintptr_t value) {
    return reinterpret_cast<T>(value);
}

class CallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_completions.clear();
    }
    CVyTSPCallbackGate gate;
};

}  // namespace

TEST_F(CallbackTest, LineEventSendsTheFieldsOfItsMessage) {
    CVyTSPLineEvent event(&gate);
    ASSERT_EQ(event.SetEventProc(&RecordEvent), K_VYRES_OK);
    event.htLine = Handle<HTAPILINE>(0x11);
    event.htCall = Handle<HTAPICALL>(0x22);
    event.callState = 0x100;
    event.callStateMode = 3;
    event.mediaMode = 4;
    event.hdCall = Handle<HDRVCALL>(0x33);
    event.lphtCall = Handle<LPHTAPICALL>(0x44);
    event.deviceId = 7;
    event.hProvider = Handle<HPROVIDER>(0x55);
    event.addressState1 = 8;
    event.addressState2 = 9;
    struct Case {
        DWORD message;
        std::uintptr_t line, call, p1, p2, p3;
    };
    const Case cases[] = {
        {0, 0x11, 0, 8, 9, 0},        {2, 0x11, 0x22, 0x100, 3, 4}, {3, 0x11, 0, 0, 0, 0},
        {19, 0, 0, 0x55, 7, 0},       {25, 0, 0, 7, 0, 0},          {500, 0x11, 0, 0x33, 0x44, 0},
    };
    for (const Case& c : cases) {
        g_events.clear();
        event.lineMessage = c.message;
        ASSERT_EQ(event.Send(), K_VYRES_OK) << c.message;
        ASSERT_EQ(g_events.size(), 1u) << c.message;
        const Event& e = g_events[0];
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e.line), c.line) << c.message;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e.call), c.call) << c.message;
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.p1, c.p1) << c.message;
        EXPECT_EQ(e.p2, c.p2) << c.message;
        EXPECT_EQ(e.p3, c.p3) << c.message;
    }
}

TEST_F(CallbackTest, LineEventRefusals) {
    CVyTSPLineEvent event(&gate);
    event.lineMessage = 3;
    EXPECT_EQ(event.Send(), K_VYRES_POINTER);
    EXPECT_EQ(event.SetEventProc(nullptr), K_VYRES_FAIL);
    ASSERT_EQ(event.SetEventProc(&RecordEvent), K_VYRES_OK);
    event.lineMessage = 1;
    EXPECT_EQ(event.Send(), K_VYRES_FAIL);
    event.lineMessage = 3;
    gate.Close();
    EXPECT_EQ(event.Send(), K_VYRES_FAIL);
    EXPECT_TRUE(g_events.empty());
    gate.Open();
    EXPECT_EQ(event.Send(), K_VYRES_OK);
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(CallbackTest, LineEventWithItsOwnLock) {
    CVyLockTable table;
    CVyTSPLineEvent event(&gate);
    ASSERT_EQ(event.SetEventProc(&RecordEvent), K_VYRES_OK);
    ASSERT_EQ(event.AttachLock(&table), K_VYRES_OK);
    EXPECT_EQ(table.GetCount(), 1u);
    {
        CVyTSPLineEvent copy(event);
        EXPECT_EQ(table.GetCount(), 2u);
        copy.lineMessage = 3;
        EXPECT_EQ(copy.Send(), K_VYRES_OK);
    }
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST_F(CallbackTest, CompletionPassesOncePerOpenRequest) {
    CVyTSPAsyncCompletion completion(&gate);
    completion.dwRequestID = 41;
    completion.result = 0;
    EXPECT_EQ(completion.Send(nullptr), K_VYRES_POINTER);
    // Not begun by any entry point.
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);

    gate.BeginRequest(41);
    EXPECT_EQ(gate.EndRequest(41, 41), 41);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_OK);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);
    ASSERT_EQ(g_completions.size(), 1u);
    EXPECT_EQ(g_completions[0], std::make_pair(DRV_REQUESTID{41}, LONG{0}));
    EXPECT_EQ(gate.GetOpenRequestCount(), 0u);
}

TEST_F(CallbackTest, ARequestThatFailedIsNeverCompleted) {
    CVyTSPAsyncCompletion completion(&gate);
    completion.dwRequestID = 42;
    gate.BeginRequest(42);
    const LONG failed = static_cast<LONG>(0x80000048u);
    EXPECT_EQ(gate.EndRequest(42, failed), failed);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);
    EXPECT_TRUE(g_completions.empty());
}

TEST_F(CallbackTest, ACompletionBeforeTheReturnMakesTheEntryReturnTheRequestId) {
    CVyTSPAsyncCompletion completion(&gate);
    completion.dwRequestID = 43;
    completion.result = static_cast<LONG>(0x80000048u);
    gate.BeginRequest(43);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_OK);
    EXPECT_EQ(gate.EndRequest(43, static_cast<LONG>(0x80000048u)), 43);
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);
    EXPECT_EQ(g_completions.size(), 1u);
}

TEST_F(CallbackTest, ClosingForgetsOpenRequests) {
    gate.BeginRequest(44);
    gate.Close();
    EXPECT_EQ(gate.EndRequest(44, 44), static_cast<LONG>(0x80000048u));
    gate.Open();
    CVyTSPAsyncCompletion completion(&gate);
    completion.dwRequestID = 44;
    EXPECT_EQ(completion.Send(&RecordCompletion), K_VYRES_FAIL);
}

namespace {

std::atomic<int> g_inside{0};
std::atomic<int> g_overlaps{0};

void Probe() {
    if (g_inside.fetch_add(1) != 0) g_overlaps.fetch_add(1);
    std::this_thread::yield();
    g_inside.fetch_sub(1);
}
void CALLBACK ProbeEvent(HTAPILINE, HTAPICALL, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR) { Probe(); }
void CALLBACK ProbeCompletion(DRV_REQUESTID, LONG) { Probe(); }

}  // namespace

TEST_F(CallbackTest, CallbacksFromSeveralThreadsNeverOverlap) {
    CVyLockTable table;
    // Two line records with a lock each, and completions: all share the one gate.
    auto fireEvents = [&] {
        CVyTSPLineEvent event(&gate);
        event.AttachLock(&table);
        event.SetEventProc(&ProbeEvent);
        event.lineMessage = 3;
        for (int i = 0; i < 2000; ++i) event.Send();
    };
    auto fireCompletions = [&] {
        CVyTSPAsyncCompletion completion(&gate);
        for (DRV_REQUESTID id = 1000; id < 3000; ++id) {
            gate.BeginRequest(id);
            completion.dwRequestID = id;
            completion.Send(&ProbeCompletion);
            gate.EndRequest(id, 0);
        }
    };
    std::thread a(fireEvents);
    std::thread b(fireEvents);
    std::thread c(fireCompletions);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(g_overlaps.load(), 0);
    EXPECT_EQ(gate.GetOpenRequestCount(), 0u);
}
