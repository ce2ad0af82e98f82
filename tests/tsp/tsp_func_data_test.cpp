// Request records and their handler: references, the abandoned mark, keys, capacity and
// reaping.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "tsp/tsp_func_data_handler.h"
#include "tsp/tsp_ids.h"

namespace {

class FuncDataHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(handler.AttachLock(&table), K_VYRES_OK); }
    // count new records of the handler, each with the caller's reference.
    std::vector<CVyTSPFuncDataRef> AddRecords(std::size_t count) {
        std::vector<CVyTSPFuncDataRef> records(count);
        for (auto& record : records) EXPECT_EQ(handler.CreateAndAdd(record), K_VYRES_OK);
        return records;
    }

    CVyManualClock clock{1000};
    CVyScopedClock installed{clock};
    CVyLockTable table;
    CVyTSPFuncDataHandler handler;
};

}  // namespace

TEST(TspFuncData, NothingAnswersOrWritesAfterTheWaiterGaveUp) {
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    ASSERT_TRUE(record->SetResult(5));
    EXPECT_TRUE(record->Abandon());
    EXPECT_FALSE(record->SetResult(7));
    EXPECT_FALSE(record->Complete());
    EXPECT_EQ(record->GetResult(), 5);
    CVyTSPCallerAccess access(*record);
    EXPECT_FALSE(access.IsOpen());
}

TEST(TspFuncData, AnAnswerBeforeTheAbandonStands) {
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    {
        CVyTSPCallerAccess access(*record);
        EXPECT_TRUE(access.IsOpen());
    }
    record->SetResult(3);
    ASSERT_TRUE(record->Complete());
    EXPECT_FALSE(record->Abandon());
    EXPECT_EQ(record->GetResult(), 3);
    EXPECT_TRUE(record->WaitDone(0));
    EXPECT_FALSE(record->IsAbandoned());
}

TEST(TspFuncData, ACopyIsClosedToCallerMemory) {
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    record->dwRequestID = 12;
    record->text = "t";
    CVyTSPFuncDataRef copy = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData(*record));
    EXPECT_EQ(copy->dwRequestID, 12u);
    EXPECT_EQ(copy->text, "t");
    EXPECT_EQ(copy->GetRefCount(), 1u);
    EXPECT_FALSE(copy->Complete());
    EXPECT_TRUE(record->Complete());
}

TEST_F(FuncDataHandlerTest, KeysAreStoredSkipInUseValuesAndOnlyGrow) {
    CVyTSPFuncDataRef a;
    CVyTSPFuncDataRef b;
    ASSERT_EQ(handler.CreateAndAdd(a), K_VYRES_OK);
    EXPECT_EQ(a->GetHandlerKey(), 1u);
    CVyTSPFuncDataRef manual = CVyTSPFuncDataRef::Adopt(new CVyTSPFuncData());
    ASSERT_EQ(handler.AddUnderKey(manual.Get(), 2), K_VYRES_OK);
    ASSERT_EQ(handler.CreateAndAdd(b), K_VYRES_OK);
    EXPECT_EQ(b->GetHandlerKey(), 3u);
    EXPECT_EQ(handler.AddUnderKey(manual.Get(), 3), K_VYRES_DUPLICATE);

    CVyTSPFuncDataRef taken;
    ASSERT_EQ(handler.RemoveRecord(taken, a.Get()), K_VYRES_OK);
    EXPECT_EQ(taken.Get(), a.Get());
    EXPECT_EQ(handler.Remove(taken, 1), K_VYRES_NOTFOUND);
    CVyTSPFuncDataRef c;
    ASSERT_EQ(handler.CreateAndAdd(c), K_VYRES_OK);
    EXPECT_EQ(c->GetHandlerKey(), 4u);
}

TEST_F(FuncDataHandlerTest, RefusesTheRecordAfterMoreThan256) {
    std::vector<CVyTSPFuncDataRef> held = AddRecords(257);
    CVyTSPFuncDataRef refused;
    EXPECT_EQ(handler.CreateAndAdd(refused), K_VYRES_FULL);
    EXPECT_FALSE(refused);
    EXPECT_EQ(handler.GetCount(), 257u);
    EXPECT_EQ(handler.Add(nullptr), K_VYRES_FULL);
}

TEST_F(FuncDataHandlerTest, NoLockNoRecord) {
    CVyTSPFuncDataHandler unlocked;
    CVyTSPFuncDataRef record;
    EXPECT_EQ(unlocked.CreateAndAdd(record), K_VYRES_FAIL);
    EXPECT_EQ(unlocked.Reap(), K_VYRES_FAIL);
    EXPECT_EQ(handler.Add(nullptr), K_VYRES_POINTER);
}

TEST_F(FuncDataHandlerTest, ReapingKeepsWhatOthersStillHold) {
    std::vector<CVyTSPFuncDataRef> records = AddRecords(3);
    CVyTSPFuncDataRef& carried = records[1];
    CVyTSPFuncDataRef& done = records[2];
    // A message still carries this one after its waiter let go.
    CVyTSPFuncData* message = carried.Get();
    message->AddRef();
    carried.Reset();
    done.Reset();
    EXPECT_EQ(handler.Reap(), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 2u);
    EXPECT_EQ(message->GetRefCount(), 2u);
    EXPECT_EQ(message->Release(), K_VYRES_OK);
    handler.Reap();
    EXPECT_EQ(handler.GetCount(), 1u);
}

TEST_F(FuncDataHandlerTest, ExpiryFailsTheRecordButDeletesNothingHeld) {
    std::vector<CVyTSPFuncDataRef> records = AddRecords(2);
    CVyTSPFuncDataRef& quick = records[0];
    CVyTSPFuncDataRef& slow = records[1];
    quick->RestartTimer(K_VYTSPFUNCDATA_SHORT_TIMEOUT_S);
    clock.Advance(59999);
    handler.Reap();
    EXPECT_FALSE(quick->IsAnswered());
    clock.Advance(1);
    handler.Reap();
    EXPECT_EQ(handler.GetCount(), 1u);
    EXPECT_TRUE(quick->WaitDone(0));
    EXPECT_EQ(static_cast<VyResult>(quick->GetResult()), K_VYLINEERR_OPERATIONFAILED);
    // A late answer is refused.
    EXPECT_FALSE(quick->SetResult(0));
    EXPECT_EQ(quick->GetRefCount(), 1u);

    EXPECT_EQ(handler.FailOlderThan(60), 1u);
    EXPECT_TRUE(slow->IsAnswered());
    EXPECT_EQ(handler.GetCount(), 0u);
}

TEST_F(FuncDataHandlerTest, WalkHandsOutReferences) {
    std::vector<CVyTSPFuncDataRef> records = AddRecords(2);
    CVyTSPFuncDataRef& a = records[0];
    CVyTSPFuncDataRef& b = records[1];
    CVyTSPFuncDataHandler::Position position = handler.GetStartPosition();
    CVyTSPFuncDataRef first = handler.GetNext(position);
    EXPECT_EQ(first.Get(), a.Get());
    EXPECT_EQ(a->GetRefCount(), 3u);
    CVyTSPFuncDataRef second = handler.GetNext(position);
    EXPECT_EQ(second.Get(), b.Get());
    EXPECT_EQ(position, 0u);
    EXPECT_FALSE(handler.GetNext(position));
}
