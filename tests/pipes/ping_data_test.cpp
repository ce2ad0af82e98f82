#include "pipes/ping_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"

namespace {

constexpr std::uint16_t kOwnId = 2165;
constexpr std::uint16_t kPeerId = 2048;

// Keeps what was posted in place of a thread queue and releases it in the end.
class CRecordingPoster : public IVyMessagePoster {
public:
    ~CRecordingPoster() override {
        for (CVyMessage* message : posts) CVyMessage::ReleaseMessage(message);
    }
    bool Post(const CVyMsgDistributeData&, std::uint32_t, std::uintptr_t, std::intptr_t lParam) override {
        posts.push_back(reinterpret_cast<CVyMessage*>(lParam));
        return true;
    }
    std::vector<CVyMessage*> posts;
};

class PingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        ASSERT_EQ(distributor.RegisterThread(kPeerId, 1, "PEER"), K_VYRES_OK);
    }
    void InitServerPing() { ping.Init(&distributor, &counter, kOwnId, kPeerId, 0, 0, 60, 35, 10); }
    // The confirmation the peer's framework would send for the ping posted last.
    CVyMessage* AnswerTo(std::uint32_t sequence) {
        CVyMessage* answer = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessage(answer));
        answer->Init(K_VYMSG_KIND_CONFIRMATION, nullptr, 0, K_VYMSG_CMD_PING, 0, 0);
        answer->SetSenderId(kPeerId);
        answer->SetSequenceNumber(sequence);
        answers.push_back(answer);
        return answer;
    }
    void TearDown() override {
        for (CVyMessage* answer : answers) CVyMessage::ReleaseMessage(answer);
    }
    std::uint32_t Step(CVyMessage* message = nullptr) {
        consumed = -1;
        return ping.Step(message, &consumed);
    }

    CVyManualClock clock{5000000};
    CVyScopedClock installed{clock};
    CVyLockTable lockTable;
    CRecordingPoster poster;
    CVyMsgDistributor distributor{&poster};
    std::int32_t counter = 100;
    CVyPing ping;
    std::vector<CVyMessage*> answers;
    int consumed = -1;
};

TEST_F(PingTest, WithoutADistributorNothingIsEverSent) {
    CVyPing idle;
    int flag = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(idle.Step(nullptr, &flag), 0u);
        EXPECT_EQ(flag, 0);
        clock.Advance(100000);
    }
    EXPECT_TRUE(poster.posts.empty());
}

TEST_F(PingTest, PingGoesToThePeerAfterTheIntervalAndItsConfirmationSettlesIt) {
    InitServerPing();
    EXPECT_EQ(Step(), 0u);
    clock.Advance(59000);
    EXPECT_EQ(Step(), 0u);
    EXPECT_TRUE(poster.posts.empty());
    clock.Advance(1000);
    EXPECT_EQ(Step(), 0u);
    ASSERT_EQ(poster.posts.size(), 1u);
    const CVyMessage& sent = *poster.posts[0];
    EXPECT_EQ(sent.GetKind(), K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(sent.GetCommand(), K_VYMSG_CMD_PING);
    EXPECT_EQ(sent.GetSubCommand(), 0);
    EXPECT_EQ(sent.GetSenderId(), kOwnId);
    EXPECT_EQ(sent.GetReceiverId(), kPeerId);
    EXPECT_EQ(sent.GetSequenceNumber(), 101u);
    EXPECT_EQ(counter, 101);
    EXPECT_TRUE(ping.IsAwaitingReply());

    // An older confirmation is not this ping's.
    EXPECT_EQ(Step(AnswerTo(100)), 0u);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(Step(AnswerTo(101)), 0u);
    EXPECT_EQ(consumed, 1);
    EXPECT_FALSE(ping.IsAwaitingReply());
    clock.Advance(60000);
    EXPECT_EQ(Step(), 0u);
    EXPECT_EQ(poster.posts.size(), 2u);
}

TEST_F(PingTest, SilentPeerIsReportedOnceOnTheSecondMissAndALateAnswerStillSettles) {
    InitServerPing();
    clock.Advance(60000);
    EXPECT_EQ(Step(), 0u);  // ping 1
    clock.Advance(35000);
    EXPECT_EQ(Step(), 0u);  // first miss: back to idle without a report
    EXPECT_FALSE(ping.IsAwaitingReply());
    clock.Advance(60000);
    EXPECT_EQ(Step(), 0u);  // ping 2
    ASSERT_EQ(poster.posts.size(), 2u);
    clock.Advance(35000);
    EXPECT_EQ(Step(), 1u);  // second miss
    for (int i = 0; i < 3; ++i) {
        clock.Advance(30000);
        EXPECT_EQ(Step(), 0u);
    }
    EXPECT_EQ(poster.posts.size(), 2u);
    EXPECT_EQ(Step(AnswerTo(poster.posts[1]->GetSequenceNumber())), 0u);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(ping.GetMissedCount(), 0);
}

TEST_F(PingTest, WithoutACounterEveryPingCarriesTheFixedNumber) {
    ping.Init(&distributor, nullptr, kOwnId, kPeerId, 7, 9, 1, 5, 10);
    for (int i = 0; i < 2; ++i) {
        clock.Advance(1000);
        Step();  // ping out
        clock.Advance(1000);
        Step(AnswerTo(K_VYPING_FIXED_SEQUENCE));
        EXPECT_EQ(consumed, 1);
    }
    ASSERT_EQ(poster.posts.size(), 2u);
    for (CVyMessage* sent : poster.posts) {
        EXPECT_EQ(sent->GetSequenceNumber(), K_VYPING_FIXED_SEQUENCE);
        EXPECT_EQ(sent->GetDestinationRef(), 9u);
        EXPECT_EQ(sent->GetSourceRef(), 7u);
    }
}

TEST_F(PingTest, StepLongAfterTheIntervalReportsWithoutSendingThenSends) {
    InitServerPing();
    clock.Advance(80000);  // 20 s past the interval, as after the host slept
    EXPECT_EQ(Step(), 1u);
    EXPECT_TRUE(poster.posts.empty());
    EXPECT_EQ(Step(), 0u);
    EXPECT_EQ(poster.posts.size(), 1u);

    // Within the overdue limit the ping simply goes out.
    Step(AnswerTo(poster.posts[0]->GetSequenceNumber()));
    clock.Advance(70000);
    EXPECT_EQ(Step(), 0u);
    EXPECT_EQ(poster.posts.size(), 2u);
}

}  // namespace
