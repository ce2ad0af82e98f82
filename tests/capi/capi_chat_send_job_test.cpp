// The CAPI chat-send job against the controller fake: messages taken from the framework
// queue, sent one call at a time as the calling subaddress of a telephony CONNECT_REQ, held
// and cleared; retries for want of a channel; other jobs' messages left alone.
#include "capi/capi_chat_send_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "capi_job_bench.h"

namespace {

std::vector<std::uint8_t> Frame(std::uint8_t seed) { return {seed, 0x11, 0x22, 0x33, 0x44}; }

class CapiChatSend : public CapiJobBench {
protected:
    void SetUp() override {
        MakePlcis(2);
        auto job = std::make_unique<CVyCAPIJobDataChatSend>();
        job->SetOwnNumber("301");
        sender = Request(std::move(job));
        Run(1);
        ASSERT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_RUNNING);
    }
    // A message for destination, posted to the sender as the chat job posts it.
    void Post(const std::string& destination, std::uint8_t seed, std::uint32_t holdMs = 400) {
        auto job = std::make_unique<CVyCAPIJobDataChatSend>();
        job->SetDestinationNumber(destination);
        const std::vector<std::uint8_t> frame = Frame(seed);
        ASSERT_EQ(job->SetPayload(frame.data(), frame.size()), K_VYRES_OK);
        job->SetHoldTime(holdMs);
        PostToSender(VyCapiJobAsData(job.release()), K_VYDT_CAPI_JOBDATA_CHAT_SEND, K_VYMSG_CODE_UNSPECIFIED);
    }
    void PostToSender(CVyData* data, std::int32_t dataType, std::int32_t code) {
        CVyMessage* message = nullptr;
        CVyMessage::NewMessage(message);
        message->Init(K_VYMSG_KIND_INFO, data, dataType, 1, 5, 0);
        message->SetCode(code);
        message->SetReferences(sender->GetOwnId(), 77, 0);
        message->Post(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, bench.Distributor(), 1,
                      true, false);
        bench.Pump();
    }
    // Runs until the current call is up, then lets its hold time pass and the clearing end.
    void CompleteCall(std::uint32_t holdMs = 400) {
        Run(3);
        Advance(holdMs);
        Run(3);
    }
    std::vector<std::string> CalledNumbers() const {
        std::vector<std::string> out;
        for (const auto& call : fake.Calls()) out.push_back(call.called);
        return out;
    }

    CVyCAPIJobDataChatSend* sender = nullptr;
};

}  // namespace

TEST_F(CapiChatSend, TheStartingRequestIsAcceptedAndAShutdownEndsTheSender) {
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED}));
    Post("555", 1);
    PostToSender(nullptr, 23, K_VYMSG_CODE_SHUTDOWN);
    Run(4);
    EXPECT_FALSE(driver.IsFiled(sender));
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}

TEST_F(CapiChatSend, MessagesToOneDestinationGoInTurnAndTwoDestinationsAlternate) {
    Post("555", 1);
    Post("555", 2);
    Post("666", 3);
    Run(1);
    ASSERT_EQ(fake.Calls().size(), 1u);
    // One call at a time: nothing more while the first is held.
    Run(3);
    EXPECT_EQ(fake.Calls().size(), 1u);
    CompleteCall();
    CompleteCall();
    CompleteCall();
    EXPECT_EQ(CalledNumbers(), (std::vector<std::string>{"555", "666", "555"}));
    EXPECT_EQ(sender->GetSentCount(), 3u);
    EXPECT_EQ(sender->Queue().GetTotalCount(), 0u);
    // Every call: telephony, the frame as user-specified calling subaddress, our number.
    const std::uint8_t seeds[] = {1, 3, 2};
    for (std::size_t i = 0; i < fake.Calls().size(); ++i) {
        EXPECT_EQ(fake.Calls()[i].cip, K_CAPI_CIP_TELEPHONY);
        EXPECT_EQ(fake.Calls()[i].callingSubaddress, Frame(seeds[i])) << i;
    }
    const auto puts = fake.PutsOf(K_CAPI_CMD_CONNECT, K_CAPI_SUB_REQ);
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ).size(), 3u);
}

TEST_F(CapiChatSend, TheHoldTimeIsClampedTo400To10000Ms) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{100, 400}, {400, 400}, {1500, 1500}, {20000, 10000}};
    for (const auto& [given, stored] : cases) {
        CVyCAPIJobDataChatSend job;
        job.SetHoldTime(given);
        EXPECT_EQ(job.GetHoldTime(), stored) << given;
    }
    EXPECT_EQ(CVyCAPIJobDataChatSend().GetHoldTime(), K_CAPICHATSEND_HOLD_DEFAULT_MS);
}

TEST_F(CapiChatSend, AMessageLivesTenSecondsPlusThreeForEachMessageAlreadyQueued) {
    for (std::uint8_t i = 0; i < 4; ++i) Post("555", i);
    Run(1);
    const CVyCAPIChatSendList* list = sender->Queue().FindList("555");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4u);
    const std::uint64_t expected[] = {10000, 13000, 16000, 19000};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list->Jobs()[i]->Timers().Find(K_CAPICHATSEND_TIMER_LIFETIME)->GetTimeout(), expected[i]);
    }
}

TEST_F(CapiChatSend, AFailedConnectReqStaysRunningWithTheMessageQueued) {
    fake.FailCommand(K_CAPI_CMD_CONNECT, K_CAPI_SUB_REQ, K_CAPI_SENDQUEUEFULL, 1);
    Post("555", 1);
    Run(1);
    EXPECT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_RUNNING);
    EXPECT_EQ(sender->GetLastInfo(), K_CAPI_SENDQUEUEFULL);
    EXPECT_EQ(sender->Queue().GetTotalCount(), 1u);
    EXPECT_EQ(sender->GetSentCount(), 0u);
    Run(1);
    EXPECT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_HOLDING);
    EXPECT_EQ(fake.Calls().size(), 1u);
}

TEST_F(CapiChatSend, NoChannelIsRetriedAfter300MsAndOtherClearingsFinishTheMessage) {
    struct Case {
        std::uint32_t reason;
        bool retried;
    };
    for (const Case& c : {Case{0x34A2, true}, Case{0x34AC, true}, Case{0x3490, false}, Case{0x3491, false}}) {
        SCOPED_TRACE(c.reason);
        const std::string number = "7" + std::to_string(c.reason);
        fake.ScriptCall(number, {false, false, c.reason, 0});
        const std::size_t before = fake.Calls().size();
        Post(number, 9);
        Run(3);
        ASSERT_EQ(fake.Calls().size(), before + 1);
        EXPECT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_RUNNING);
        EXPECT_EQ(sender->Queue().GetTotalCount(), c.retried ? 1u : 0u);
        // The pause holds the retry back.
        Run(2);
        EXPECT_EQ(fake.Calls().size(), before + 1);
        fake.ScriptCall(number, {});
        Advance(300);
        Run(2);
        EXPECT_EQ(fake.Calls().size(), before + (c.retried ? 2u : 1u));
        CompleteCall();
        EXPECT_EQ(sender->Queue().GetTotalCount(), 0u);
    }
}

TEST_F(CapiChatSend, IncomingCallsAndOtherJobsIndicationsAreLeftAlone) {
    Post("555", 1);
    Run(3);
    ASSERT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_HOLDING);
    fake.OfferCall(ApplId(), "301", "4711");
    fake.ClearFromNetwork(ApplId(), 0x0F01, 0x3490);
    Run(1);
    // Neither was taken by the sender: the driver answered both for no job, the call refused.
    EXPECT_EQ(driver.AnsweredForNoJob(), (std::vector<std::uint8_t>{K_CAPI_CMD_CONNECT, K_CAPI_CMD_DISCONNECT}));
    const auto responses = fake.PutsOf(K_CAPI_CMD_CONNECT, K_CAPI_SUB_RESP);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].bytes[12], 1);  // Reject 1: ignored
    EXPECT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_HOLDING);
}

TEST_F(CapiChatSend, AFacilityIndicationSetsTheStateOfItsFunction) {
    // Hold (2) of the sender's call: held, not active, although every supplementary
    // service carries selector 3.
    Post("555", 1);
    Run(3);
    CLChConnection* found = nullptr;
    ASSERT_EQ(sender->Connections().FindByTag(K_CAPICHATSEND_TAG_CALL, found), K_VYRES_OK);
    CLChPLCI* call = found->AsPlci();
    ASSERT_EQ(call->GetState(), K_CLCH_ACTIVE);
    const std::uint32_t plci = call->Message().plci;
    std::vector<std::uint8_t> ind = {30, 0, static_cast<std::uint8_t>(ApplId()), 0, K_CAPI_CMD_FACILITY, K_CAPI_SUB_IND,
                                     0x34, 0x12};
    for (int i = 0; i < 4; ++i) ind.push_back(static_cast<std::uint8_t>(plci >> (8 * i)));
    const std::vector<std::uint8_t> rest = {3, 0, 5, 2, 0, 2, 0, 0};  // selector 3; function 2, reason 0
    ind.insert(ind.end(), rest.begin(), rest.end());
    ind[0] = static_cast<std::uint8_t>(ind.size());
    fake.Deliver(ApplId(), ind);
    Run(1);
    EXPECT_EQ(call->GetState(), K_CLCH_HELD);
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_FACILITY, K_CAPI_SUB_RESP).size(), 1u);
}

TEST_F(CapiChatSend, AMessageThatOutlivesItsLifetimeIsDeletedUnsent) {
    fake.FailCommand(K_CAPI_CMD_CONNECT, K_CAPI_SUB_REQ, K_CAPI_SENDQUEUEFULL, 1000);
    Post("555", 1);
    Run(2);
    EXPECT_EQ(sender->Queue().GetTotalCount(), 1u);
    Advance(K_CAPICHATSEND_LIFETIME_BASE_MS);
    Run(1);
    EXPECT_EQ(sender->Queue().GetTotalCount(), 0u);
    EXPECT_EQ(sender->GetState(), K_CAPICHATSEND_STATE_RUNNING);
    EXPECT_TRUE(fake.Calls().empty());
}
