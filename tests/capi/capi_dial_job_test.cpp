// The CAPI dial job against the controller fake's network: source called and held, target
// called, ECT once it is alerted; every way out of the sequence and the two retries.
#include "capi/capi_dial_job.h"

#include <gtest/gtest.h>

#include "capi/capi_manager.h"
#include "capi_job_bench.h"
#include "foundation/small_records.h"

namespace {

constexpr const char* kSource = "301";
constexpr const char* kTarget = "302";

// A call that rings and is never answered.
CVyCAPIControllerFake::CallScript Ringing() {
    CVyCAPIControllerFake::CallScript script;
    script.answer = false;
    script.alert = true;
    return script;
}

class CapiDialJob : public CapiJobBench {
protected:
    void SetUp() override { MakePlcis(2); }
    CVyCAPIJobDataDial* Dial(std::uint32_t ref = 77, const char* source = kSource) {
        auto job = std::make_unique<CVyCAPIJobDataDial>();
        job->SetSourceNumber(source);
        job->SetTargetNumber(kTarget);
        job->SetOwnNumber("555");
        return Request(std::move(job), ref);
    }
    // Runs until the job is gone or passes are used up; the states seen, one per pass.
    std::vector<std::int32_t> RunJob(CVyCAPIJobData* job, int passes) {
        std::vector<std::int32_t> states;
        for (int i = 0; i < passes && driver.IsFiled(job); ++i) {
            Run(1);
            states.push_back(driver.IsFiled(job) ? job->GetState() : K_CAPIJOB_STATE_ENDED);
        }
        return states;
    }
    std::vector<std::string> StatusTexts() {
        std::vector<std::string> texts;
        for (const CReceived& seen : status.Received()) texts.push_back(seen.text);
        return texts;
    }
    std::size_t CodeCount(std::int32_t code) {
        std::size_t n = 0;
        for (std::int32_t seen : JobReceiverCodes()) n += seen == code;
        return n;
    }
};

}  // namespace

TEST_F(CapiDialJob, FullPathTransfersTheAlertedTarget) {
    fake.ScriptCall(kTarget, {true, false});
    CVyCAPIJobData* job = Dial();
    const auto states = RunJob(job, 12);
    EXPECT_EQ(states, (std::vector<std::int32_t>{29, 4, 16, 14, 21, 20, 33}));
    EXPECT_EQ(JobReceiverCodes(),
              (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED, K_VYMSG_CODE_CALL_CONNECTED,
                                         K_VYMSG_CODE_CALL_ECT_ESTABLISHED, K_VYMSG_CODE_ENDED, K_VYMSG_CODE_ENDED}));
    // ECT on the held first call, naming the second call's PLCI.
    ASSERT_EQ(fake.Transfers().size(), 1u);
    EXPECT_EQ(fake.Transfers()[0].first, fake.Calls()[0].plci);
    EXPECT_EQ(fake.Transfers()[0].second, fake.Calls()[1].plci);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
    EXPECT_TRUE(fake.Unanswered().empty());
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{""}));
    // The answers name the requester's job and come from the dial job.
    EXPECT_EQ(jobReceiver.Received()[0].destinationRef, 77u);
}

TEST_F(CapiDialJob, NoCableOnTheFirstCallPostsItsStatusText) {
    CVyCAPIControllerFake::CallScript noCable;
    noCable.answer = false;
    noCable.clearReason = K_CAPI_REASON_NOCABLE;
    fake.ScriptCall(kSource, noCable);
    CVyCAPIJobData* job = Dial();
    EXPECT_EQ(RunJob(job, 8), (std::vector<std::int32_t>{29, 4, 20, 33}));
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"", K_CAPIDIAL_TEXT_NOCABLE}));
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED, K_VYMSG_CODE_ENDED}));
}

TEST_F(CapiDialJob, ATargetAnsweringWithoutAlertingIsNeverTransferred) {
    CVyCAPIJobData* job = Dial();
    EXPECT_EQ(RunJob(job, 5), (std::vector<std::int32_t>{29, 4, 16, 14, 14}));
    Advance(4000);
    const auto states = RunJob(job, 10);
    EXPECT_EQ(states.front(), K_CAPIJOB_STATE_ENDING);
    EXPECT_EQ(states.back(), K_CAPIJOB_STATE_ENDED);
    EXPECT_TRUE(fake.Transfers().empty());
    EXPECT_EQ(CodeCount(K_VYMSG_CODE_SHUTDOWN), 1u);
    EXPECT_EQ(CodeCount(K_VYMSG_CODE_CALL_ECT_ESTABLISHED), 0u);
    // Both calls were cleared: the held one after it was retrieved.
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_DISCONNECT, K_CAPI_SUB_REQ).size(), 2u);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}

TEST_F(CapiDialJob, TargetClearedFirstRetrievesAndClearsTheSource) {
    CVyCAPIControllerFake::CallScript busy;
    busy.answer = false;
    busy.clearReason = 0x34A2;
    fake.ScriptCall(kTarget, busy);
    CVyCAPIJobData* job = Dial();
    EXPECT_EQ(RunJob(job, 12), (std::vector<std::int32_t>{29, 4, 16, 14, 24, 23, 20, 33}));
    EXPECT_EQ(fake.PutsOf(K_CAPI_CMD_FACILITY, K_CAPI_SUB_REQ).size(), 2u);  // Hold, Retrieve
    EXPECT_EQ(JobReceiverCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_ACCEPTED, K_VYMSG_CODE_CALL_CONNECTED,
                                                             K_VYMSG_CODE_ENDED, K_VYMSG_CODE_ENDED}));
}

TEST_F(CapiDialJob, ASecondDialOfTheSameSourceWaitsAndIsRefusedAfterTwentySeconds) {
    MakePlcis(2);
    fake.ScriptCall(kSource, Ringing());
    CVyCAPIJobData* first = Dial(77);
    CVyCAPIJobData* second = Dial(78);
    Run(3);
    EXPECT_EQ(first->GetState(), K_CAPIDIAL_STATE_FIRST_SETUP);
    EXPECT_EQ(second->GetState(), K_CAPIJOB_STATE_START);
    Advance(14000);
    Run(1);
    EXPECT_EQ(second->GetState(), K_CAPIJOB_STATE_START);
    Advance(6000);
    Run(3);
    EXPECT_FALSE(driver.IsFiled(second));
    bool refused = false;
    for (const CReceived& seen : jobReceiver.Received()) {
        refused |= seen.destinationRef == 78 && seen.code == K_VYMSG_CODE_REFUSED;
    }
    EXPECT_TRUE(refused);
}

TEST_F(CapiDialJob, ShutdownWhileClosingChangesNothing) {
    CVyCAPIJobData* job = Dial();
    job->SetState(K_CAPIJOB_STATE_CLOSING);
    CVyMessage* shutdown = nullptr;
    CVyMessage::NewMessage(shutdown);
    shutdown->Init(K_VYMSG_KIND_INFO, nullptr, K_VYDT_CAPI_JOBDATA_DIAL, 1, 5, K_VYMSG_CODE_SHUTDOWN);
    job->MessageQueue().Add(shutdown, false);
    job->StateMachine();
    EXPECT_EQ(job->GetState(), K_CAPIJOB_STATE_ENDED);
    EXPECT_EQ(job->MessageQueue().GetCount(), 0u);
}

TEST_F(CapiDialJob, ShutdownAbortsARunningJob) {
    fake.ScriptCall(kSource, Ringing());
    CVyCAPIJobData* job = Dial();
    Run(2);
    CVyMessage* shutdown = nullptr;
    CVyMessage::NewMessage(shutdown);
    shutdown->Init(K_VYMSG_KIND_INFO, nullptr, K_VYDT_CAPI_JOBDATA_DIAL, 1, 5, K_VYMSG_CODE_SHUTDOWN);
    job->MessageQueue().Add(shutdown, false);
    Run(1);
    EXPECT_EQ(job->GetState(), K_CAPIJOB_STATE_ENDING);
}

TEST_F(CapiDialJob, TimerNineBoundsTheWholeWaitFromItsStart) {
    // No connection object free yet: the job waits.
    CLChPool elsewhere;
    ASSERT_EQ(elsewhere.Borrow(Manager().PlciPool(), 2, false), K_VYRES_OK);
    fake.ScriptCall(kSource, Ringing());
    CVyCAPIJobData* job = Dial();
    Run(1);
    EXPECT_EQ(job->GetState(), K_CAPIJOB_STATE_START);
    Advance(10000);
    elsewhere.ReturnAllBorrowed();
    Run(2);
    EXPECT_EQ(job->GetState(), K_CAPIDIAL_STATE_FIRST_SETUP);
    Advance(9000);
    Run(1);
    EXPECT_EQ(job->GetState(), K_CAPIDIAL_STATE_FIRST_SETUP);
    Advance(1000);
    Run(1);
    EXPECT_EQ(job->GetState(), K_CAPIJOB_STATE_ENDING);
}

TEST_F(CapiDialJob, AFailedHoldIsRetriedButConnectedIsPostedOnce) {
    fake.ScriptCall(kTarget, {true, false});
    fake.FailCommand(K_CAPI_CMD_FACILITY, K_CAPI_SUB_REQ, 0x1103, 2);
    CVyCAPIJobData* job = Dial();
    EXPECT_EQ(RunJob(job, 5), (std::vector<std::int32_t>{29, 4, 4, 4, 16}));
    EXPECT_EQ(CodeCount(K_VYMSG_CODE_CALL_CONNECTED), 1u);
    RunJob(job, 10);
    EXPECT_EQ(CodeCount(K_VYMSG_CODE_CALL_ECT_ESTABLISHED), 1u);
}

TEST_F(CapiDialJob, AFailedSecondCallIsRetriedOnTheSameConnection) {
    fake.ScriptCall(kTarget, {true, false});
    CVyCAPIJobData* job = Dial();
    EXPECT_EQ(RunJob(job, 3), (std::vector<std::int32_t>{29, 4, 16}));
    fake.FailCommand(K_CAPI_CMD_CONNECT, K_CAPI_SUB_REQ, 0x1103, 2);
    EXPECT_EQ(RunJob(job, 3), (std::vector<std::int32_t>{16, 16, 14}));
    EXPECT_EQ(job->Connections().GetBusyCount(), 2u);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 0u);
    EXPECT_EQ(Manager().PlciPool().GetTotalCount(), 2u);
    RunJob(job, 10);
    EXPECT_EQ(Manager().PlciPool().GetIdleCount(), 2u);
}
