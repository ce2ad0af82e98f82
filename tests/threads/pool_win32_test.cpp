// The thread pool: ids from its range, workers by name, reaping of ended workers, the kill
// of all workers with its deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "test_thread_win32.h"
#include "threads/thread_stop.h"
#include "threads/win_thread_pool.h"

namespace {

constexpr std::uint16_t kPoolId = K_VYTHREAD_PHONE_POOL_ID;
constexpr std::uint32_t kBase = 0x4000;

// A worker that ignores kill messages: only a direct quit ends its loop.
class CStubbornWorker : public CTestThread {
public:
    using CTestThread::CTestThread;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
};

template <typename Condition>
bool Eventually(Condition condition) {
    return WaitUntilTrue(condition);
}

// A pool that records what its idle passes answer while it is killing.
class CRecordingPool : public CVyWinThreadPool {
public:
    using CVyWinThreadPool::CVyWinThreadPool;
    std::vector<BOOL> KillingAnswers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

protected:
    BOOL RunDoSomething() override {
        const BOOL answer = CVyWinThreadPool::RunDoSomething();
        if (IsKilling() && GetRunState() != K_VYRUNSTATE_QUITTING) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_answers.push_back(answer);
        }
        return answer;
    }

private:
    std::mutex m_mutex;
    std::vector<BOOL> m_answers;
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK); }

    std::unique_ptr<CVyWinThreadPool> NewPool(std::uint32_t maximum, std::uint32_t base, std::int32_t step,
                                              std::uint32_t killTimeout = 0) {
        return std::make_unique<CVyWinThreadPool>(&distributor, kPoolId, maximum, "POOL", base, step, killTimeout,
                                                  FALSE);
    }
    // Starts the pool's thread and waits until it runs (its slots exist then).
    static bool StartPool(CVyWinThreadPool& pool) {
        return pool.CreateThread() && Eventually([&] { return pool.GetRunState() == K_VYRUNSTATE_RUNNING; });
    }

    CFakeRecordTypes types{42};
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
};

TEST_F(PoolTest, BaseBelow1024GivesNoSlotsAndNoWorkerJoins) {
    auto pool = NewPool(2, 1000, 1);
    EXPECT_EQ(pool->MakeIdSlots(), K_VYRES_FAIL);
    auto* worker = new CTestThread(nullptr, 1);
    EXPECT_EQ(pool->AddWorker(worker), K_VYRES_FAIL);
    EXPECT_EQ(pool->GetWorkerCount(), 0u);
    delete worker;
}

TEST_F(PoolTest, WorkersGetIdsFromTheRangeAndThePoolsSettings) {
    auto pool = NewPool(3, kBase, 16);
    ASSERT_EQ(pool->MakeIdSlots(), K_VYRES_OK);
    EXPECT_EQ(pool->MakeIdSlots(), K_VYRES_FAIL);  // once only
    EXPECT_EQ(pool->GetLastId(), static_cast<std::int32_t>(kBase + 16 * 3 - 1));
    const std::uint16_t expectedIds[] = {0x4000, 0x4010, 0x4020};
    for (int i = 0; i < 3; ++i) {
        auto* worker = new CTestThread(nullptr, static_cast<std::uint16_t>(i + 1));
        worker->SetAutoDelete(TRUE);
        ASSERT_EQ(pool->AddWorker(worker), K_VYRES_OK);
        EXPECT_EQ(worker->GetMessageId(), expectedIds[i]);
        EXPECT_EQ(worker->GetDistributor(), &distributor);
        EXPECT_TRUE(worker->IsIdRouting());
        EXPECT_EQ(worker->GetPoolIndex(), static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(worker->GetOwningPool(), pool.get());
        EXPECT_FALSE(worker->IsAutoDelete());  // the pool deletes it
    }
    std::uint32_t id = 0;
    EXPECT_FALSE(pool->FindFreeSlot(id));
    EXPECT_EQ(pool->FreeSlot(0x4010), K_VYRES_OK);
    ASSERT_TRUE(pool->FindFreeSlot(id));
    EXPECT_EQ(id, 0x4010u);
    EXPECT_EQ(pool->FreeSlot(0x4011), K_VYRES_FAIL);  // not one of the pool's ids
}

TEST_F(PoolTest, FullPoolAndDuplicateNameAreRefused) {
    auto pool = NewPool(2, kBase, 1);
    ASSERT_EQ(pool->MakeIdSlots(), K_VYRES_OK);
    auto* first = new CTestThread(nullptr, 1);
    ASSERT_EQ(pool->AddWorker(first), K_VYRES_OK);
    CTestThread sameName(nullptr, 1);
    EXPECT_EQ(pool->AddWorker(&sameName), K_VYRES_DUPLICATE);
    EXPECT_EQ(pool->AddWorker(nullptr), K_VYRES_POINTER);
    ASSERT_EQ(pool->AddWorker(new CTestThread(nullptr, 2)), K_VYRES_OK);
    CTestThread third(nullptr, 3);
    EXPECT_EQ(pool->AddWorker(&third), K_VYRES_FAIL);
    EXPECT_EQ(pool->GetWorkerCount(), 2u);
}

TEST_F(PoolTest, NameOperationsAnswerWithTheirCodes) {
    auto pool = NewPool(4, kBase, 1);
    ASSERT_EQ(pool->MakeIdSlots(), K_VYRES_OK);
    auto* a = new CTestThread(nullptr, 1);
    auto* b = new CTestThread(nullptr, 2);
    ASSERT_EQ(pool->AddWorker(a), K_VYRES_OK);
    ASSERT_EQ(pool->AddWorker(b), K_VYRES_OK);

    CVyWinThread* found = nullptr;
    EXPECT_EQ(pool->FindWorker("TEST_2", found), K_VYRES_OK);
    EXPECT_EQ(found, b);
    EXPECT_EQ(pool->FindWorker("NONE", found), K_VYRES_NOTINLIST);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(pool->StopWorker("TEST_1"), K_VYRES_FAIL);  // not running
    EXPECT_EQ(pool->StopWorker("NONE"), K_VYRES_NOTINLIST);
    EXPECT_EQ(pool->DeleteWorker("NONE"), K_VYRES_NOTINLIST);

    // The walk visits the workers by name.
    std::vector<std::string> names;
    CVyPoolPosition position = pool->GetStartPosition();
    std::string name;
    CVyWinThread* worker = nullptr;
    while (!position.IsEnd()) {
        EXPECT_TRUE(pool->GetNextWorker(position, name, worker));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TEST_1", "TEST_2"}));

    // Forgetting keeps the id taken and hands the object back to the caller.
    EXPECT_EQ(pool->ForgetWorker(b), K_VYRES_OK);
    EXPECT_EQ(pool->ForgetWorker(b), K_VYRES_FAIL);
    EXPECT_EQ(pool->ForgetWorker(nullptr), K_VYRES_POINTER);
    delete b;
    std::uint32_t id = 0;
    ASSERT_TRUE(pool->FindFreeSlot(id));
    EXPECT_EQ(id, kBase + 2);

    // Deleting a worker that never ran frees its id.
    EXPECT_EQ(pool->DeleteWorker("TEST_1"), K_VYRES_OK);
    ASSERT_TRUE(pool->FindFreeSlot(id));
    EXPECT_EQ(id, kBase);
    EXPECT_EQ(pool->GetWorkerCount(), 0u);
}

TEST_F(PoolTest, WorkerRunsUnderItsPoolIdAndIsReapedAfterItEndsAndItsIdIsReused) {
    auto pool = NewPool(2, kBase, 16);
    ASSERT_TRUE(StartPool(*pool));
    auto* worker = new CTestThread(nullptr, 1);
    worker->useMessageMap = false;  // only the pool's id routing brings messages in
    ASSERT_EQ(pool->AddWorker(worker), K_VYRES_OK);
    const std::uint16_t id = worker->GetMessageId();
    ASSERT_TRUE(worker->Start());
    EXPECT_TRUE(distributor.IsRegistered(id));

    CVyMessage* info = NewTestMessage(K_VYMSG_KIND_INFO, 1);
    ASSERT_EQ(info->Post(id, 2000, &distributor, 9, true, false), K_VYRES_OK);
    ASSERT_TRUE(worker->WaitSeen(1));
    EXPECT_EQ(worker->Seen()[0].sequence, 9u);

    // It ends by itself; the pool's next idle pass deletes it and frees its id.
    ASSERT_EQ(worker->StopThread(0), K_VYRES_OK);
    CVyWinThread* found = nullptr;
    ASSERT_TRUE(Eventually([&] { return pool->FindWorker("TEST_1", found) == K_VYRES_NOTINLIST; }));
    auto* next = new CTestThread(nullptr, 2);
    ASSERT_EQ(pool->AddWorker(next), K_VYRES_OK);
    EXPECT_EQ(next->GetMessageId(), id);
    ASSERT_TRUE(next->Start());
    EXPECT_TRUE(distributor.IsRegistered(id));

    ASSERT_EQ(pool->StopThread(kTestWaitMs), K_VYRES_OK);
}

TEST_F(PoolTest, WorkerFoundUnderTheLockStaysUntilTheLockIsGiven) {
    auto pool = NewPool(2, kBase, 1);
    ASSERT_TRUE(StartPool(*pool));
    auto* worker = new CTestThread(nullptr, 1);
    ASSERT_EQ(pool->AddWorker(worker), K_VYRES_OK);
    ASSERT_TRUE(worker->Start());
    {
        auto held = pool->LockWorkers();
        CVyWinThread* found = nullptr;
        ASSERT_EQ(pool->FindWorker("TEST_1", found), K_VYRES_OK);
        ASSERT_EQ(found->StopThread(kTestWaitMs), K_VYRES_OK);
        ::Sleep(300);  // idle passes of the pool come and go
        EXPECT_EQ(found->GetRunState(), K_VYRUNSTATE_EXITED);  // still a live object
        EXPECT_EQ(pool->GetWorkerCount(), 1u);
    }
    CVyWinThread* found = nullptr;
    EXPECT_TRUE(Eventually([&] { return pool->FindWorker("TEST_1", found) == K_VYRES_NOTINLIST; }));
    ASSERT_EQ(pool->StopThread(kTestWaitMs), K_VYRES_OK);
}

TEST_F(PoolTest, KillStopsEveryWorkerAndThePoolQuitsAfterTheLastIsDeleted) {
    auto pool = NewPool(3, kBase, 1);
    ASSERT_TRUE(StartPool(*pool));
    std::vector<CTestThread*> workers;
    for (int i = 1; i <= 3; ++i) {
        auto* worker = new CTestThread(nullptr, static_cast<std::uint16_t>(i));
        ASSERT_EQ(pool->AddWorker(worker), K_VYRES_OK);
        ASSERT_TRUE(worker->Start());
        workers.push_back(worker);
    }
    ASSERT_EQ(pool->StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_TRUE(pool->IsKilling());
    EXPECT_EQ(pool->GetWorkerCount(), 0u);  // all reaped before the pool quit
    EXPECT_EQ(pool->GetKillDeadline().GetTimeout(), 10000u * 17 / 10);
    for (std::uint16_t id = kBase; id < kBase + 3; ++id) {
        EXPECT_FALSE(distributor.IsRegistered(id));
    }
}

TEST_F(PoolTest, KillRequestIsConfirmedOnceAfterThePoolEnded) {
    auto pool = NewPool(2, kBase, 1);
    ASSERT_TRUE(StartPool(*pool));
    CTestThread requester(&distributor, 2050);
    ASSERT_TRUE(requester.Start());
    CVyMessage* kill = NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD);
    ASSERT_EQ(kill->Post(kPoolId, 2050, &distributor, 77, true, false), K_VYRES_OK);
    ASSERT_TRUE(pool->WaitExitRetry(10, 1000));
    ASSERT_TRUE(requester.WaitSeen(1));
    ::Sleep(100);
    const auto seen = requester.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(seen[0].command, K_VYMSG_CMD_KILLTHREAD);
    EXPECT_EQ(seen[0].sender, kPoolId);
    EXPECT_EQ(seen[0].sequence, 77u);
}

TEST_F(PoolTest, WorkersThatNeverEndLetThePoolQuitAtTheDeadlineWithoutDeletingThem) {
    CVyManualClock clock(1000);
    CVyScopedClock installed(clock);
    auto pool = NewPool(3, kBase, 1);
    ASSERT_TRUE(StartPool(*pool));
    std::vector<CStubbornWorker*> workers;
    for (int i = 1; i <= 3; ++i) {
        auto* worker = new CStubbornWorker(nullptr, static_cast<std::uint16_t>(i));
        ASSERT_EQ(pool->AddWorker(worker), K_VYRES_OK);
        ASSERT_TRUE(worker->Start());
        workers.push_back(worker);
    }
    // The third worker is held inside a handler: not even a direct quit ends it.
    CStubbornWorker* held = workers[2];
    held->holdInRequest = true;
    held->CloseGate();
    CVyMessage* request = NewTestMessage(K_VYMSG_KIND_REQUEST, 1);
    ASSERT_EQ(request->Post(held->GetMessageId(), 2000, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(held->WaitInsideGate());

    ASSERT_EQ(pool->StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(Eventually([&] { return pool->IsKilling(); }));
    EXPECT_EQ(pool->GetKillDeadline().GetTimeout(), 17000u);
    clock.Advance(16999);
    ::Sleep(300);  // a few idle passes of the pool
    EXPECT_FALSE(pool->HasEnded());
    clock.Advance(1);
    ASSERT_TRUE(pool->WaitExitRetry(10, 1000));

    // At the deadline the first two were told to quit directly; they have ended by now.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(workers[i]->WaitEnded(100, 50)) << i;
    }
    EXPECT_FALSE(held->HasEnded());
    pool.reset();  // deletes the ended two, leaves the one that still runs
    EXPECT_FALSE(held->HasEnded());
    held->OpenGate();
    EXPECT_TRUE(held->WaitEnded(100, 50));
    delete held;
}

TEST_F(PoolTest, KillingPoolWaitsForItsWorkersWithoutSpinning) {
    CVyManualClock clock(1000);
    CVyScopedClock installed(clock);  // the deadline stays ahead
    CRecordingPool pool(&distributor, kPoolId, 2, "POOL", kBase, 1, 0, FALSE);
    ASSERT_TRUE(StartPool(pool));
    auto* worker = new CStubbornWorker(nullptr, 1);
    ASSERT_EQ(pool.AddWorker(worker), K_VYRES_OK);
    ASSERT_TRUE(worker->Start());

    ASSERT_EQ(pool.StopThread(0), K_VYRES_OK);
    // The pool's timer brings these passes; a pass that asked for another would spin.
    ASSERT_TRUE(Eventually([&] { return pool.KillingAnswers().size() >= 3; }));
    for (BOOL answer : pool.KillingAnswers()) EXPECT_EQ(answer, FALSE);
    EXPECT_FALSE(pool.HasEnded());

    clock.Advance(10000 * 13 / 10);
    ASSERT_TRUE(pool.WaitExitRetry(10, 1000));
    EXPECT_TRUE(worker->WaitEnded(100, 50));  // told to quit directly at the deadline
}

// A pool whose thread can be held inside a request handler. Like every derived pool, it
// stops its thread in its own destructor, before its own part goes.
class CHeldPool : public CVyWinThreadPool {
public:
    CHeldPool(CVyMsgDistributor* distributor, std::uint16_t id, HANDLE gate)
        : CVyWinThreadPool(distributor, id, 1, "HELD_POOL", kBase, 1, 1, FALSE), m_gate(gate) {}
    ~CHeldPool() override { StopAndWaitForEnd(); }
    CVyHandle inside{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override {
        CVyMessage::ReleaseMessage(message);
        ::SetEvent(inside.Get());
        ::WaitForSingleObject(m_gate, INFINITE);
        return SetLastResult(K_VYRES_OK);
    }

private:
    const HANDLE m_gate;  // owned by the test, outlives the pool
};

TEST_F(PoolTest, PoolDeletedWhileItsThreadIsBusyFreesNothingBeforeTheThreadHasEnded) {
    CVyHandle gate(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    auto* pool = new CHeldPool(&distributor, kPoolId, gate.Get());
    ASSERT_TRUE(StartPool(*pool));
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1)->Post(kPoolId, 2000, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_EQ(::WaitForSingleObject(pool->inside.Get(), kTestWaitMs), WAIT_OBJECT_0);
    HANDLE copy = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), pool->GetThreadHandle(), ::GetCurrentProcess(), &copy, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    CVyHandle poolThread(copy);

    std::atomic<bool> endedBeforeGone{false};
    std::atomic<bool> gone{false};
    std::thread owner([&] {
        delete pool;
        endedBeforeGone = ::WaitForSingleObject(poolThread.Get(), 0) == WAIT_OBJECT_0;
        gone = true;
    });
    ::Sleep(300);  // the pool thread is still held: the destructor must still wait
    EXPECT_FALSE(gone.load());
    ::SetEvent(gate.Get());
    owner.join();
    EXPECT_TRUE(endedBeforeGone.load());
}

TEST_F(PoolTest, OwnerLetsAStuckThreadGoAndDeletesAnEndedOne) {
    auto stuck = std::make_unique<CTestThread>(&distributor, 2190);
    stuck->holdInRequest = true;
    stuck->CloseGate();
    ASSERT_TRUE(stuck->Start());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1)->Post(2190, 2000, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(stuck->WaitInsideGate());
    CTestThread* left = stuck.get();

    EXPECT_FALSE(VyStopAndDeleteThread(stuck, 50));
    EXPECT_EQ(stuck, nullptr);       // the owner holds it no more
    EXPECT_FALSE(left->HasEnded());  // and its object is still there for its thread
    left->OpenGate();
    EXPECT_TRUE(left->WaitExit(kTestWaitMs));  // the kill asked for meanwhile ends it
    delete left;

    auto ends = std::make_unique<CTestThread>(&distributor, 2191);
    ASSERT_TRUE(ends->Start());
    EXPECT_TRUE(VyStopAndDeleteThread(ends, kTestWaitMs));
    EXPECT_EQ(ends, nullptr);
}

}  // namespace
