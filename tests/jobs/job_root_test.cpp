// The root job's stand-alone machine: one root per table, the settings, call requests turned
// into dial jobs, the wait for the other jobs and the owner's quit; its copy.
#include "jobs/job_root.h"

#include <gtest/gtest.h>

#include "data/record_factory.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_dial2.h"
#include "jobs/job_records.h"
#include "jobs/job_tapi_dial.h"
#include "threads/data_types.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kOwnerId = 3201;
constexpr std::uint16_t kCallerId = 2089;

CVyIMSGJobData* MakeFakeClient() { return new CFakeJob(K_VYJBDT_TP_CLIENT); }

class RootJobTest : public ::testing::Test {
protected:
    RootJobTest() { ScriptPreferences(false, false, ""); }
    ~RootJobTest() override { VyRegisterJobRecords(); }  // the real client job again

    void ScriptPreferences(bool tapi, bool server, const std::string& lastName) {
        data.Script(K_VYDT_TP_DTHDLR_DATAPREFERENCES, {{K_VYMSG_CODE_DATA_FOUND, [=] {
                                                            auto* p = new CVyDataPreferences();
                                                            p->FlagTapiUse().SetValue(tapi ? 1 : 0);
                                                            p->FlagServerUse().SetValue(server ? 1 : 0);
                                                            p->SetLastName(lastName);
                                                            return static_cast<CVyData*>(p);
                                                        }}});
    }
    CVyIMSGJobDataRoot* FileRoot() { return owner.File(std::make_unique<CVyIMSGJobDataRoot>()); }
    void StepTo(CVyIMSGJobData& job, std::int32_t state) {
        for (int i = 0; i < 6 && job.GetState() != state; ++i) {
            owner.Step(job);
            bench.Pump();
        }
        ASSERT_EQ(job.GetState(), state);
    }
    // A call request from the caller in the root's queue.
    void QueueCall(CVyIMSGJobData& root, const std::string& number) {
        CVyMessagePtr call = VyNewMessageWithData(K_VYDT_TP_DTHDLR_DATACALL);
        call->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
        call->SetSenderId(kCallerId);
        call->SetSequenceNumber(77);
        VyRecordAs<CVyDataCall>(call->GetData())->RemoteNumber().SetNumber(number);
        ASSERT_EQ(root.Enqueue(call), K_VYRES_OK);
    }

    CJobBench bench;
    CAnsweringFake& data = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& caller = bench.Recorder(kCallerId);
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_STANDALONE);
};

}  // namespace

TEST_F(RootJobTest, ASecondRootEndsOnlyItselfAndTheFirstRunsOn) {
    CVyIMSGJobDataRoot* first = FileRoot();
    EXPECT_EQ(owner.Step(*first), K_VYRES_OK);
    CVyIMSGJobDataRoot* second = FileRoot();
    EXPECT_EQ(owner.Step(*second), K_VYRES_FAIL);
    EXPECT_EQ(second->GetState(), K_VYJOBSTATE_ENDED);
    EXPECT_EQ(owner.Table().GetActiveRootId(), first->GetJobId());
    StepTo(*first, K_VYJOBSTATE_RUN);
    EXPECT_EQ(owner.Quits(), 0);
}

TEST_F(RootJobTest, WithoutNameOrTapiTheStatusTextGoesOutAndTheRootRuns) {
    CVyIMSGJobDataRoot* root = FileRoot();
    StepTo(*root, K_VYJOBSTATE_RUN);
    bench.Pump();
    int texts = 0;
    for (const CReceived& seen : status.Received()) {
        texts += seen.dataType == K_VYDT_LOGDATA && seen.text == K_VYJOBROOT_NO_CONTACT ? 1 : 0;
    }
    EXPECT_EQ(texts, 1);
}

TEST_F(RootJobTest, ACallRequestBecomesADialJobPostedUnderTheCallersSenderAndSequence) {
    CRecorder& jobs = bench.Recorder(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    for (bool tapi : {true, false}) {
        ScriptPreferences(tapi, false, "");
        CJobOwnerStandIn& table = bench.Owner(static_cast<std::uint16_t>(kOwnerId + (tapi ? 1 : 2)), K_VYJOBMODE_STANDALONE);
        CVyIMSGJobDataRoot* root = table.File(std::make_unique<CVyIMSGJobDataRoot>());
        for (int i = 0; i < 6 && root->GetState() != K_VYJOBSTATE_RUN; ++i) {
            table.Step(*root);
            bench.Pump();
        }
        ASSERT_EQ(root->GetState(), K_VYJOBSTATE_RUN);
        QueueCall(*root, "0301234");
        table.Step(*root);
        bench.Pump();
        bool posted = false;
        jobs.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            const CVyMessage& m = *kept.back();
            const std::int32_t type = tapi ? K_VYJBDT_TP_TAPI_DIAL : K_VYJBDT_TP_DIAL2;
            ASSERT_EQ(m.GetDataType(), type);
            EXPECT_EQ(m.GetSenderId(), kCallerId);
            EXPECT_EQ(m.GetSequenceNumber(), 77u);
            EXPECT_EQ(m.GetKind(), K_VYMSG_KIND_REQUEST);
            if (tapi) {
                const auto* job = static_cast<const CVyIMSGJobDataTAPIDial*>(VyJobOf(m.GetData()));
                EXPECT_EQ(job->GetTargetNumber(), "0301234");
                EXPECT_NE(job->GetOriginatingCall(), nullptr);
            } else {
                EXPECT_EQ(static_cast<const CVyIMSGJobDataDial2*>(VyJobOf(m.GetData()))->GetTargetNumber(), "0301234");
            }
            posted = true;
        });
        EXPECT_TRUE(posted) << tapi;
    }
}

TEST_F(RootJobTest, ACallWhoseJobCannotBePostedIsRefused) {
    // Nobody has 2063 here.
    CVyIMSGJobDataRoot* root = FileRoot();
    StepTo(*root, K_VYJOBSTATE_RUN);
    QueueCall(*root, "0301234");
    owner.Step(*root);
    bench.Pump();
    const std::vector<CReceived> answers = caller.Received();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answers[0].code, K_VYMSG_CODE_REFUSED);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_RUN);
}

TEST_F(RootJobTest, CleanupWaitsForTheOtherJobsAtMost120SecondsThenQuits) {
    CVyIMSGJobDataRoot* root = FileRoot();
    StepTo(*root, K_VYJOBSTATE_RUN);
    auto other = std::make_unique<CFakeJob>(K_VYJBDT_TP_LISTEN2);
    other->SetState(K_VYJOBSTATE_RUN);
    CFakeJob* listen = owner.File(std::move(other));
    CVyMessagePtr quit = VyNewMessage();
    quit->SetKindCommand(K_VYMSG_KIND_INFO, K_VYJOBROOT_QUIT_SUBTYPE, 0);
    ASSERT_EQ(root->Enqueue(quit), K_VYRES_OK);
    owner.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_SHUTDOWN);
    owner.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(listen->GetState(), K_VYJOBSTATE_SHUTDOWN);  // marked
    bench.Clock().Advance(119000);
    owner.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(owner.Quits(), 0);
    bench.Clock().Advance(1500);
    owner.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_ENDED);
    EXPECT_EQ(owner.Quits(), 1);
    EXPECT_EQ(owner.Table().GetActiveRootId(), 0u);
}

TEST_F(RootJobTest, ViaAServerAMissingClientJobIsCreatedAfter30Seconds) {
    VySetClientJobFactory(&MakeFakeClient);
    ScriptPreferences(false, true, "");
    CVyIMSGJobDataRoot* root = FileRoot();
    StepTo(*root, K_VYJOBSTATE_RUN);
    owner.Step(*root);
    EXPECT_EQ(owner.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
    bench.Clock().Advance(31000);
    owner.Step(*root);
    EXPECT_EQ(owner.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 1u);
}

TEST_F(RootJobTest, ACopyOwnsClonesOfTheRecordsInEveryMode) {
    for (std::int32_t mode : {K_VYJOBMODE_SERVER, K_VYJOBMODE_STANDALONE}) {
        CVyIMSGJobDataRoot source;
        source.SetConnectionMode(mode);
        source.SetNamedData("call", std::make_unique<CVyDataCall>());
        source.SetPreferences(std::make_unique<CVyDataPreferences>());
        auto* copy = new CVyIMSGJobDataRoot();
        ASSERT_TRUE(CopyDataByType(VyJobAsData(&source), VyJobAsData(copy), K_VYJBDT_TP_ROOT));
        ASSERT_NE(copy->GetNamedData("call"), nullptr);
        EXPECT_NE(copy->GetNamedData("call"), source.GetNamedData("call"));
        EXPECT_NE(copy->GetPreferences(), source.GetPreferences());
        delete copy;  // both destroyed: no record freed twice
    }
}

TEST_F(RootJobTest, ARootHasNoXMLForm) {
    CVyIMSGJobDataRoot root;
    EXPECT_EQ(root.SerializeToText(), K_VYRES_FAIL);
}
