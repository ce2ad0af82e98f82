// The CTI client listen job against the controller fake: LISTEN on every controller, calls
// to watched numbers reported unless they come from one of our own lines, the LISTEN wait,
// and the listen job's access to the record.
#include "capi/capi_cti_listen_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capi/capi_manager.h"
#include "capi/capi_results.h"
#include "capi_job_bench.h"
#include "jobs/chat_listen_record.h"

namespace {

struct CNotice {
    std::uint32_t sequence = 0;
    std::string caller;
    std::string watched;
    std::uint32_t plci = 0;
};

class CapiCtiListen : public CapiJobBench {
protected:
    void AddController(std::uint32_t id, const std::string& text) {
        CVyCAPIControllerEntry* entry = nullptr;
        ASSERT_EQ(Manager().ControllerTable().MakeAndAdd(id, entry), K_VYRES_OK);
        entry->text = text;
    }
    CVyCAPIJobDataCTIClientListen* Start() {
        auto job = std::make_unique<CVyCAPIJobDataCTIClientListen>();
        CVyCTIPhoneNumber* number = nullptr;
        job->WatchedNumbers().CreateAndAdd(number, std::string("1"));
        number->SetNumber("4930123");
        return Request(std::move(job));
    }
    std::vector<CNotice> Notices() {
        std::vector<CNotice> out;
        jobReceiver.WithKept([&out](const std::vector<CVyMessagePtr>& kept) {
            for (const auto& message : kept) {
                if (message->GetCode() != K_VYMSG_CODE_NOTIFICATION) continue;
                const auto* job = static_cast<const CVyCAPIJobDataCTIClientListen*>(VyCapiJobOf(message->GetData()));
                if (job == nullptr) continue;
                out.push_back({message->GetSequenceNumber(), job->GetCallerNumber(), job->GetText3(),
                               const_cast<CVyCAPIJobDataCTIClientListen*>(job)->IncomingCallRecord()[K_CAPICTI_CALL_PLCI]});
            }
        });
        return out;
    }
};

class CapiCtiListenRunning : public CapiCtiListen {
protected:
    void SetUp() override {
        AddController(1, "301");
        AddController(2, "302");
        listener = Start();
        Run(3);
        ASSERT_EQ(listener->GetState(), K_CAPICTI_STATE_WATCHING);
    }
    CVyCAPIJobDataCTIClientListen* listener = nullptr;
};

}  // namespace

TEST_F(CapiCtiListenRunning, ListensOnEveryControllerAndReportsAWatchedCall) {
    std::vector<std::uint32_t> controllers;
    for (const auto& put : fake.PutsOf(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ)) {
        controllers.push_back(put.bytes[8]);
        EXPECT_EQ(put.bytes[12], 0x30);
        EXPECT_EQ(put.bytes[16], 0x11);
    }
    EXPECT_EQ(controllers, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED}));

    const std::uint32_t plci = fake.OfferCall(ApplId(), "+49 (30) 123", "0305551");
    Run(1);
    const std::vector<CNotice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].caller, "0305551");
    EXPECT_EQ(notices[0].watched, "4930123");
    EXPECT_EQ(notices[0].plci, plci);
    // The call itself is not ours: nobody took it, so the driver answered it.
    EXPECT_EQ(driver.AnsweredForNoJob(), (std::vector<std::uint8_t>{K_CAPI_CMD_CONNECT}));
}

TEST_F(CapiCtiListenRunning, CallsFromOurOwnLinesAndToOtherNumbersAreNotReported) {
    fake.OfferCall(ApplId(), "4930123", "302");
    fake.OfferCall(ApplId(), "4930124", "0305551");
    Run(1);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CapiCtiListenRunning, TwoCallsGiveTwoNoticesWithRisingSequenceNumbers) {
    fake.OfferCall(ApplId(), "4930123", "111");
    Run(1);
    fake.OfferCall(ApplId(), "4930123", "222");
    Run(1);
    const std::vector<CNotice> notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].caller, "111");
    EXPECT_EQ(notices[1].caller, "222");
    EXPECT_LT(notices[0].sequence, notices[1].sequence);
}

TEST_F(CapiCtiListenRunning, AnEndedMessageIsAnsweredAndEndsTheJob) {
    CVyMessage* message = nullptr;
    CVyMessage::NewMessage(message);
    message->Init(K_VYMSG_KIND_REQUEST, nullptr, 23, 1, 5, 0);
    message->SetCode(K_VYMSG_CODE_ENDED);
    message->SetReferences(listener->GetOwnId(), 77, 0);
    message->Post(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, bench.Distributor(), 1, true,
                  false);
    bench.Pump();
    Run(3);
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED, K_VYMSG_CODE_ENDED}));
    EXPECT_FALSE(driver.IsFiled(listener));
}

TEST_F(CapiCtiListen, NothingIsReportedBeforeTheJobWatches) {
    AddController(1, "301");
    fake.SetListenInfo(0x2002);  // the LISTEN is refused: the job never gets to watch
    CVyCAPIJobDataCTIClientListen* listener = Start();
    Run(2);
    ASSERT_EQ(listener->GetState(), K_CAPICTI_STATE_CONFIRM);
    fake.OfferCall(ApplId(), "4930123", "111");
    Run(1);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CapiCtiListen, AnEmptyControllerTableIsRefused) {
    CVyCAPIJobDataCTIClientListen* listener = Start();
    Run(4);
    EXPECT_TRUE(fake.PutsOf(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ).empty());
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_REFUSED}));
    EXPECT_FALSE(driver.IsFiled(listener));
}

TEST_F(CapiCtiListen, TheListenWaitIs30sWhenAnotherJobSentItElse4s) {
    struct Case {
        bool sentByAnother;
        std::uint64_t wait;
    };
    for (const Case& c : {Case{false, 4000}, Case{true, 30000}}) {
        SCOPED_TRACE(c.wait);
        Manager().SetListenSent(c.sentByAnother ? 1 : 0);
        Manager().SetListenConfirmed(0);
        if (Manager().ControllerTable().GetCount() == 0) AddController(1, "301");
        fake.SetListenInfo(0x2002);
        const std::size_t before = jobReceiver.Count();
        CVyCAPIJobDataCTIClientListen* listener = Start();
        Run(2);
        ASSERT_EQ(listener->GetState(), K_CAPICTI_STATE_CONFIRM);
        Advance(c.wait - 1);
        Run(1);
        EXPECT_EQ(listener->GetState(), K_CAPICTI_STATE_CONFIRM);
        Advance(1);
        Run(3);
        EXPECT_FALSE(driver.IsFiled(listener));
        ASSERT_EQ(jobReceiver.Count(), before + 1);
        EXPECT_EQ(jobReceiver.Received().back().code, K_VYMSG_CODE_REFUSED);
    }
}

TEST(CapiCtiListenRecord, TheListenJobSetsTheNumbersAndReadsTheCaller) {
    VyRegisterCapiJobRecords();
    CVyChatListenRecordOps ops;
    ASSERT_TRUE(VyGetChatListenRecordOps(ops));
    CVyCAPIJobDataCTIClientListen job;
    ops.setListenNumbers(VyCapiJobAsData(&job), "4930123", "");
    EXPECT_EQ(job.WatchedNumbers().GetCount(), 1u);
    EXPECT_EQ(job.WatchedNumbers().ContainsNumber("4930123"), K_VYRES_OK);
    job.SetCallerNumber("0305551");
    EXPECT_EQ(ops.getCallingNumber(VyCapiJobAsData(&job)), "0305551");
}
