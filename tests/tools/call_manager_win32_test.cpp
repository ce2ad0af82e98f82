// The call manager: hand-over of requests by call handle, reaping, refused starts, and the
// manager that runs as a thread of its own.
#include <gtest/gtest.h>

#include "call_fixture_win32.h"
#include "threads/record_types.h"
#include "threads/thread_stop.h"

namespace {

// Checks the call manager in two forms. The fixture's manager has no thread and is driven by
// direct calls from the test, so its result codes and worker count can be checked at once. An
// adopted manager has its own message id and thread and gets its work as posted messages, so its
// effects are awaited through Eventually or the request record's WaitDone. In both forms a request
// finds its call by handle, and one that finds none is still answered, so that nobody waits for it
// in vain. Tests with an adopted manager end by stopping it and waiting for its thread.
constexpr std::uint16_t kAdoptedId = 0x1000;

class CallManagerTest : public CallFixture {
protected:
    // A call manager that runs as a thread, as the TSP manager adopts one.
    std::unique_ptr<CVyTSPCallManagerSNOM> StartAdopted(std::uint32_t maximum) {
        // The manager takes 0x1000 for itself and its calls get ids from 0x1001 on, which keeps
        // them apart from the fixture's line and calls at 0x4C00 and above.
        auto adopted = std::make_unique<CVyTSPCallManagerSNOM>(&distributor, kAdoptedId, maximum, "CALL_0",
                                                              kAdoptedId + 1, 0);
        // A created thread is not yet a running one. Waiting for the running state ensures that
        // the first message posted by the test meets a manager at work.
        if (!adopted->CreateThread() ||
            !Eventually([&] { return adopted->GetRunState() == K_VYRUNSTATE_RUNNING; })) {
            return nullptr;
        }
        return adopted;
    }
    VyResult PostTo(std::uint16_t id, CVyMessage* message) {
        return message->Post(id, 0, &distributor, 1, true, false);
    }
    static CVyMessage* NameMessage(const char* text) {
        CVyMessage* message = nullptr;
        if (!CVyMessage::NewMessageWithData(message, K_VYDT_CSTRING)) return nullptr;
        *VyRecordAs<std::string>(message->GetData()) = text;
        // Init gets the very record that NewMessageWithData attached, so the text written into it
        // stays with the message.
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_CSTRING, 1, 5, 0);
        return message;
    }
};

TEST_F(CallManagerTest, ARequestForAnEndedCallIsAnsweredAtOnceWithOperationFailed) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, K_VYLINECALLSTATE_CONNECTED);
    ASSERT_NE(call, nullptr);
    const std::uint32_t handle = call->GetHandle();
    // StopThread only asks for the end. The wait after it makes sure the call has ended while the
    // manager still lists it, which is the case this test needs.
    ASSERT_EQ(call->StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(WaitEnded(call));

    // The request is built from the saved handle because the hand-over reaps the call, after which
    // the pointer must not be used.
    CVyTSPFuncDataRef record = NewRequest(nullptr, K_VYTSPFN_LINEDROP, 61,
                                          [&](CVyTSPFuncData& r) { r.hdCall = VyHdCallOf(handle); });
    // The result code goes to whoever hands the message over, while the record carries the answer
    // for the waiting caller; both must be set.
    EXPECT_EQ(HandOver(record), K_VYRES_NOTINLIST);
    EXPECT_TRUE(record->IsAnswered());
    EXPECT_EQ(record->GetResult(), static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    EXPECT_EQ(calls.GetWorkerCount(), 0u);  // reaped on the way

    // A handle no call ever had fares the same, and so does a request naming none.
    CVyTSPFuncDataRef unknown = NewRequest(nullptr, K_VYTSPFN_LINEHOLD, 62,
                                           [](CVyTSPFuncData& r) { r.hdCall = VyHdCallOf(0xFFFFFFF0u); });
    EXPECT_EQ(HandOver(unknown), K_VYRES_NOTINLIST);
    EXPECT_EQ(unknown->GetResult(), static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
    // A request that fails at hand-over ends with its answer, so the TSP manager gets no
    // completion for it.
    EXPECT_EQ(manager.Completions().size(), 0u);
}

TEST_F(CallManagerTest, SearchesFindLiveCallsByHandleIdAndKey) {
    CVyTSPCallSNOM* call = StartCall(K_VYCALLKIND_OUTGOING, K_VYLINECALLSTATE_DIALTONE);
    ASSERT_NE(call, nullptr);
    CVyTSPCallSNOM* found = nullptr;
    EXPECT_EQ(calls.FindCallByHandle(call->GetHandle(), found), K_VYRES_OK);
    EXPECT_EQ(found, call);
    EXPECT_EQ(calls.FindCallByKey("22", found), K_VYRES_OK);
    EXPECT_EQ(found, call);
    // The key must match as a whole: "2" is the beginning of "22" and still finds nothing. The
    // failed search also resets found, which pointed to the call until now.
    EXPECT_EQ(calls.FindCallByKey("2", found), K_VYRES_FAIL);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(calls.FindCallById(0x5150, found), K_VYRES_FAIL);

    // The call takes the server's handle from its first report.
    CVyTAPICall record;
    record.hCall = call->GetHandle();
    record.foreignHandle = 0x5150;
    record.SetState(K_VYLINECALLSTATE_RINGBACK);
    ASSERT_EQ(server.SendState(call->GetMessageId(), record), K_VYRES_OK);
    // The report is handled on the call's own thread, so the new id appears some time after
    // SendState has returned.
    ASSERT_TRUE(Eventually([&] { return call->GetCallId() == 0x5150; }));
    EXPECT_EQ(calls.FindCallById(0x5150, found), K_VYRES_OK);
    EXPECT_EQ(found, call);
    EXPECT_EQ(calls.FindCallByHandle(0, found), K_VYRES_FAIL);
}

TEST_F(CallManagerTest, AFullPoolAndATakenNameStartNothing) {
    // Room for one call, with ids from 0x4D01. Both managers use the same distributor, so the
    // range must not meet the fixture's, which starts at 0x4C01.
    CVyTSPCallManagerSNOM small(&distributor, 0, 1, "", 0x4D01, 0);
    ASSERT_EQ(small.MakeIdSlots(), K_VYRES_OK);
    std::unique_ptr<CVyTSPCallSNOM> first;
    ASSERT_EQ(CVyTSPCallManagerSNOM::NewCallThread(first), K_VYRES_OK);
    first->SetHandle(VyNextCallHandle());
    const std::string firstName = first->GetName();
    ASSERT_EQ(small.StartCall(std::move(first), kWaitMs), K_VYRES_OK);

    std::unique_ptr<CVyTSPCallSNOM> second;
    ASSERT_EQ(CVyTSPCallManagerSNOM::NewCallThread(second), K_VYRES_OK);
    second->SetHandle(VyNextCallHandle());
    // The call has been moved into StartCall, so the worker count is what remains to show that the
    // refusal left the pool as it was.
    EXPECT_EQ(small.StartCall(std::move(second), kWaitMs), K_VYRES_FAIL);
    EXPECT_EQ(small.GetWorkerCount(), 1u);

    CVyTSPCallSNOM* running = StartCall(K_VYCALLKIND_OUTGOING, K_VYLINECALLSTATE_DIALTONE);
    ASSERT_NE(running, nullptr);
    std::unique_ptr<CVyTSPCallSNOM> twin;
    ASSERT_EQ(CVyTSPCallManagerSNOM::NewCallThread(twin), K_VYRES_OK);
    // The fixture's manager has room for eight and runs one call, so the name alone can be the
    // reason for this refusal.
    twin->SetName(running->GetName().c_str());
    EXPECT_EQ(calls.StartCall(std::move(twin), kWaitMs), K_VYRES_DUPLICATE);
    EXPECT_EQ(calls.GetWorkerCount(), 1u);
    EXPECT_EQ(calls.StartCall(nullptr, 0), K_VYRES_POINTER);
    // TearDown ends the calls of the fixture's manager, not those of this one.
    small.InitateKillAll();
}

TEST_F(CallManagerTest, AManagerRunningAsAThreadStartsNamedCallsOnlyWhereNameAndRoomAllow) {
    std::unique_ptr<CVyTSPCallManagerSNOM> adopted = StartAdopted(2);
    ASSERT_NE(adopted, nullptr);
    // Taken once the manager runs and before anything is posted. When the count is back at this
    // value, all four messages have been dealt with and released, those of refused calls included.
    const std::size_t liveBefore = CVyMessage::LiveCount();
    // With room for two, the first A starts, the second A meets a taken name, B fills the pool and
    // C finds no room.
    for (const char* text : {"A", "A", "B", "C"}) {
        CVyMessage* message = NameMessage(text);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(PostTo(kAdoptedId, message), K_VYRES_OK);
    }
    ASSERT_TRUE(Eventually([&] { return CVyMessage::LiveCount() == liveBefore; }));
    EXPECT_TRUE(Eventually([&] { return adopted->GetWorkerCount() == 2; }));
    CVyWinThread* worker = nullptr;
    EXPECT_EQ(adopted->FindWorker("CALL_A_", worker), K_VYRES_OK);
    EXPECT_EQ(adopted->FindWorker("CALL_B_", worker), K_VYRES_OK);
    EXPECT_EQ(adopted->FindWorker("CALL_C_", worker), K_VYRES_NOTINLIST);
    ASSERT_EQ(adopted->FindWorker("CALL_B_", worker), K_VYRES_OK);
    auto* named = static_cast<CVyTSPCallSNOM*>(worker);
    // A call started by name alone is not enabled; it has the name as its key text and the default
    // tuning value.
    EXPECT_FALSE(named->IsEnabled());
    EXPECT_EQ(named->GetKeyText(), "B");
    EXPECT_EQ(named->GetTuningValue(), CVyTSPCallManagerSNOM::K_DEFAULT_TUNING_VALUE);
    EXPECT_TRUE(VyStopThreadAndWaitEnd(*adopted, adopted->GetStopWaitMs()));
}

TEST_F(CallManagerTest, AManagerRunningAsAThreadTakesCarriedCallsAndHandsRequestsOver) {
    std::unique_ptr<CVyTSPCallManagerSNOM> adopted = StartAdopted(8);
    ASSERT_NE(adopted, nullptr);
    std::unique_ptr<CVyTSPCallSNOM> carried;
    ASSERT_EQ(CVyTSPCallManagerSNOM::NewCallThread(carried), K_VYRES_OK);
    const std::uint32_t handle = VyNextCallHandle();
    carried->SetHandle(handle);
    carried->SetTapiState(K_VYLINECALLSTATE_CONNECTED);
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    // The call itself travels as the message's data, as a bare pointer.
    message->Init(K_VYMSG_KIND_INFO, reinterpret_cast<CVyData*>(carried.get()), K_VYDT_TSP_CALL, 1, 5, 0);
    // Ownership is given up only after the post has succeeded; until then the unique_ptr would
    // still free the call.
    ASSERT_EQ(message->Post(kAdoptedId, 0, &distributor, 1, false, false), K_VYRES_OK);
    carried.release();  // the manager's now
    CVyTSPCallSNOM* found = nullptr;
    ASSERT_TRUE(Eventually([&] { return VySucceeded(adopted->FindCallByHandle(handle, found)); }));
    // A call can be found as soon as it is in the pool, which may be before its thread runs.
    ASSERT_TRUE(Eventually([&] { return found->GetRunState() == K_VYRUNSTATE_RUNNING; }));

    for (std::uint32_t target : {handle, 0xFFFFFFF1u}) {
        SCOPED_TRACE(target);
        CVyTSPFuncDataRef record = NewRequest(nullptr, K_VYTSPFN_LINEGETCALLSTATUS, 0,
                                              [&](CVyTSPFuncData& r) { r.hdCall = VyHdCallOf(target); });
        // The first word gives the total size, 14 words of 4 bytes, or 56. The fourth word, at
        // byte 12, receives the call state. The array is on the test's stack, so the wait below
        // must end before this scope does.
        std::uint32_t status[14] = {56};
        record->lpCallStatus = reinterpret_cast<LPLINECALLSTATUS>(status);
        CVyMessage* request = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessage(request));
        // One reference goes with the message; the test keeps its own to read the result
        // afterwards.
        record->AddRef();
        request->Init(K_VYMSG_KIND_REQUEST, VyTSPFuncDataAsRecord(record.Get()), K_VYDT_TSP_FUNCDATA, 1, 5, 0);
        ASSERT_EQ(PostTo(kAdoptedId, request), K_VYRES_OK);
        ASSERT_TRUE(record->WaitDone(kWaitMs));
        if (target == handle) {
            EXPECT_EQ(record->GetResult(), 0);
            EXPECT_EQ(status[3], K_VYLINECALLSTATE_CONNECTED);
        } else {
            // The post succeeded for this handle too, so the record is the one place where the
            // failure shows.
            EXPECT_EQ(record->GetResult(), static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
        }
    }
    EXPECT_TRUE(VyStopThreadAndWaitEnd(*adopted, adopted->GetStopWaitMs()));
}

}  // namespace
