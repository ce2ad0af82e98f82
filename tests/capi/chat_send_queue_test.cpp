// The chat-send queue: one FIFO per destination, the active list of heads served turn by
// turn, the limits, expiry and ownership of the queued jobs.
#include "capi/chat_send_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capi/capi_chat_send_job.h"
#include "foundation/clock.h"

namespace {

// Counts the jobs destroyed, so ownership shows.
int g_destroyed = 0;

class CCountedJob : public CVyCAPIJobDataChatSend {
public:
    explicit CCountedJob(const std::string& destination) { SetDestinationNumber(destination); }
    ~CCountedJob() override { ++g_destroyed; }
};

class ChatSendQueue : public ::testing::Test {
protected:
    ChatSendQueue() { g_destroyed = 0; }
    CVyCAPIJobDataChatSend* Job(const std::string& destination) { return new CCountedJob(destination); }
    // Enqueues a new job for destination; the job (queued) or null (refused, deleted).
    CVyCAPIJobDataChatSend* Add(const std::string& destination, VyResult expected = K_VYRES_OK) {
        CVyCAPIJobDataChatSend* job = Job(destination);
        EXPECT_EQ(queue.Enqueue(job, false), expected);
        if (expected == K_VYRES_OK) return job;
        delete job;
        return nullptr;
    }
    std::vector<CVyCAPIJobDataChatSend*> Active() const { return queue.ActiveList().Jobs(); }

    CVyManualClock clock{1000};
    CVyScopedClock installed{clock};
    CVyCAPIChatSendQueue queue;
};

}  // namespace

TEST_F(ChatSendQueue, TheActiveListHoldsEachDestinationsHeadAndDequeuingBringsTheNext) {
    CVyCAPIJobDataChatSend* a1 = Add("A");
    CVyCAPIJobDataChatSend* a2 = Add("A");
    CVyCAPIJobDataChatSend* a3 = Add("A");
    CVyCAPIJobDataChatSend* b1 = Add("B");
    EXPECT_EQ(queue.GetTotalCount(), 4u);
    EXPECT_EQ(Active(), (std::vector<CVyCAPIJobDataChatSend*>{a1, b1}));

    EXPECT_EQ(queue.Dequeue(a1), K_VYRES_OK);
    delete a1;
    EXPECT_EQ(Active(), (std::vector<CVyCAPIJobDataChatSend*>{b1, a2}));
    EXPECT_EQ(queue.FindList("A")->Jobs(), (std::vector<CVyCAPIJobDataChatSend*>{a2, a3}));

    // Turn by turn: the walk alternates between the destinations.
    queue.GetActiveHeadPosition();
    std::vector<CVyCAPIJobDataChatSend*> turns;
    for (int i = 0; i < 4; ++i) {
        CVyCAPIJobDataChatSend* next = nullptr;
        ASSERT_TRUE(queue.GetNextActiveWithWrap(next));
        turns.push_back(next);
    }
    EXPECT_EQ(turns, (std::vector<CVyCAPIJobDataChatSend*>{b1, a2, b1, a2}));
}

TEST_F(ChatSendQueue, TheOnlyJobsListGoesAndALaterJobMakesANewOne) {
    CVyCAPIJobDataChatSend* a1 = Add("A");
    CVyCAPIJobDataChatSend* b1 = Add("B");
    EXPECT_EQ(queue.DequeueAndDelete(a1), K_VYRES_OK);
    EXPECT_EQ(a1, nullptr);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(queue.FindList("A"), nullptr);
    EXPECT_EQ(queue.GetDestinationCount(), 1u);
    EXPECT_EQ(Active(), (std::vector<CVyCAPIJobDataChatSend*>{b1}));

    CVyCAPIJobDataChatSend* a2 = Add("A");
    ASSERT_NE(queue.FindList("A"), nullptr);
    EXPECT_EQ(Active(), (std::vector<CVyCAPIJobDataChatSend*>{b1, a2}));
}

TEST_F(ChatSendQueue, The52ndJobOfADestinationAndThe52ndDestinationAreRefused) {
    for (int i = 0; i < 51; ++i) Add("A");
    Add("A", K_VYRES_FAIL);
    EXPECT_EQ(queue.FindList("A")->GetCount(), 51u);
    for (int i = 1; i < 51; ++i) Add("D" + std::to_string(i));
    EXPECT_EQ(queue.GetDestinationCount(), 51u);
    Add("D51", K_VYRES_FAIL);
    EXPECT_EQ(queue.GetDestinationCount(), 51u);
    // An existing destination still takes jobs.
    Add("D1");
}

TEST_F(ChatSendQueue, DequeuingAJobThatIsNotQueuedSaysWhy) {
    std::unique_ptr<CVyCAPIJobDataChatSend> stray(Job("A"));
    EXPECT_EQ(queue.Dequeue(stray.get()), K_VYRES_FAIL);  // no list for A
    Add("A");
    EXPECT_EQ(queue.Dequeue(stray.get()), K_VYRES_NOTFOUND);  // A's list does not hold it
    EXPECT_EQ(queue.Dequeue(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(queue.GetTotalCount(), 1u);
}

TEST_F(ChatSendQueue, ASweepDeletesSeveralExpiredJobsOfOneList) {
    // Lifetimes 1 s, 5 s, 1 s, 1 s for A and 1 s for B: after 2 s only A's second job is left.
    const std::uint32_t lifetimes[] = {1000, 5000, 1000, 1000};
    std::vector<CVyCAPIJobDataChatSend*> a;
    for (std::uint32_t ms : lifetimes) {
        CVyCAPIJobDataChatSend* job = Job("A");
        job->Timers().SetTimeout(K_CAPICHATSEND_TIMER_LIFETIME, 0, ms);
        ASSERT_EQ(queue.Enqueue(job, true), K_VYRES_OK);
        a.push_back(job);
    }
    CVyCAPIJobDataChatSend* b = Job("B");
    b->Timers().SetTimeout(K_CAPICHATSEND_TIMER_LIFETIME, 0, 1000);
    ASSERT_EQ(queue.Enqueue(b, true), K_VYRES_OK);

    clock.Advance(2000);
    queue.SweepExpired();
    EXPECT_EQ(g_destroyed, 4);
    EXPECT_EQ(queue.GetTotalCount(), 1u);
    EXPECT_EQ(queue.FindList("B"), nullptr);
    EXPECT_EQ(Active(), (std::vector<CVyCAPIJobDataChatSend*>{a[1]}));
}

TEST_F(ChatSendQueue, DestroyingTheQueueDeletesItsJobs) {
    {
        CVyCAPIChatSendQueue local;
        for (const char* destination : {"A", "A", "B"}) ASSERT_EQ(local.Enqueue(Job(destination), false), K_VYRES_OK);
    }
    EXPECT_EQ(g_destroyed, 3);
}
