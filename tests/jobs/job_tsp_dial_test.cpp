// The TSP dial job: the client passes the number on as an IDENTIFIER text, the server as a
// call record for a logged-on peer; the job ends after one send; its XML form.
#include "jobs/job_tsp_dial.h"

#include <gtest/gtest.h>

#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_text.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kOwnerId = 3001;

class TSPDialJobTest : public ::testing::Test {
protected:
    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& calls = bench.Recorder(K_VYTHREAD_CALL_RECEIVER_ID);

    // The IDENTIFIER texts that reached 2050.
    std::vector<CReceived> Identifiers() {
        bench.Pump();
        std::vector<CReceived> found;
        for (const CReceived& seen : status.Received()) {
            if (seen.dataType == K_VYDT_INFODATA && seen.name == K_VYJOBTSPDIAL_IDENTIFIER) found.push_back(seen);
        }
        return found;
    }
    static std::string DialText(const std::string& number) {
        return "<JobData type=\"K_VYJBDT_TP_TSPDIAL\"><messagetype>1</messagetype><attribute>0</attribute>"
               "<idtarget>0</idtarget><idsource>4</idsource><JobDataTSPDial idsource=\"4\"><loginname>SYSTEM"
               "</loginname><hostip>192.168.1.10</hostip><targetnumber>" +
               number + "</targetnumber></JobDataTSPDial></JobData>";
    }
    // The job read from text, as it came from the server the client job is logged on to.
    CVyIMSGJobDataTSPDial* FileFromServer(CJobOwnerStandIn& owner, const std::string& number) {
        auto client = LoggedOnClient("SYSTEM", "127.0.0.1", 5001, 0);
        client->ServerEndpoint().SetAddress(kLoopbackAddress);
        owner.File(std::move(client));
        CVyJobPtr read;
        EXPECT_EQ(VyJobFromText(DialText(number), kLoopbackAddress, read), K_VYRES_OK);
        return owner.File(std::unique_ptr<CVyIMSGJobDataTSPDial>(static_cast<CVyIMSGJobDataTSPDial*>(read.release())));
    }
};

TEST_F(TSPDialJobTest, TheClientPassesTheTrimmedNumberOnAsIdentifierText) {
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_CLIENT);
    CVyIMSGJobDataTSPDial* job = FileFromServer(owner, " 0301234 ");
    EXPECT_EQ(job->GetTargetNumber(), "0301234");
    EXPECT_EQ(owner.Step(*job), K_VYRES_OK);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    const std::vector<CReceived> sent = Identifiers();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, " , , ,0301234,");
    EXPECT_EQ(sent[0].code, K_VYMSG_CODE_CLICKED);
    EXPECT_EQ(sent[0].sender, K_VYTHREAD_TSPDIAL_SENDER_ID);
    EXPECT_EQ(sent[0].kind, K_VYMSG_KIND_INFO);
    EXPECT_EQ(sent[0].command, 1);
    EXPECT_EQ(sent[0].subcommand, 5);
    EXPECT_EQ(sent[0].sequence, job->GetSequenceCounter());
    EXPECT_EQ(owner.Step(*job), K_VYRES_OK);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
    // A step after ENDED is refused and changes nothing.
    EXPECT_EQ(owner.Step(*job), K_VYRES_BADSTATE);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
}

TEST_F(TSPDialJobTest, AnEmptyNumberSendsNothingAndTheJobStillEnds) {
    for (std::int32_t mode : {K_VYJOBMODE_CLIENT, K_VYJOBMODE_STANDALONE}) {
        CJobOwnerStandIn& owner = bench.Owner(static_cast<std::uint16_t>(kOwnerId + mode), mode);
        CVyIMSGJobDataTSPDial* job = owner.File(std::make_unique<CVyIMSGJobDataTSPDial>());
        job->SetTargetNumber("   ");
        for (std::int32_t expected : {K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED}) {
            EXPECT_EQ(owner.Step(*job), K_VYRES_OK) << mode;
            EXPECT_EQ(job->GetState(), expected) << mode;
        }
    }
    EXPECT_TRUE(Identifiers().empty());
}

TEST_F(TSPDialJobTest, AClientTakesNoNumberFromAPeerItIsNotLoggedOnTo) {
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_CLIENT);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(DialText("0301234"), kLoopbackAddress, read), K_VYRES_OK);
    CVyIMSGJobData* job = owner.File(std::move(read));
    EXPECT_EQ(owner.Step(*job), K_VYRES_FAIL);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_TRUE(Identifiers().empty());
}

TEST_F(TSPDialJobTest, TheServerPostsACallRecordForALoggedOnPeerEvenForAnEmptyNumber) {
    for (const char* number : {"0301234", ""}) {
        CJobBench local;
        CRecorder& received = local.Recorder(K_VYTHREAD_CALL_RECEIVER_ID);
        CJobOwnerStandIn& owner = local.Owner(kOwnerId, K_VYJOBMODE_SERVER);
        owner.File(LoggedOnClient("SYSTEM", "192.168.1.10", 4711, kLoopbackAddress));
        CVyJobPtr read;
        ASSERT_EQ(VyJobFromText(DialText(number), kLoopbackAddress, read), K_VYRES_OK);
        CVyIMSGJobData* job = owner.File(std::move(read));
        EXPECT_EQ(owner.Step(*job), K_VYRES_OK) << number;
        local.Pump();
        ASSERT_EQ(received.Count(), 1u) << number;
        const CReceived call = received.Received()[0];
        EXPECT_EQ(call.dataType, K_VYDT_TP_DTHDLR_DATACALL);
        EXPECT_EQ(call.callNumber, number);
        EXPECT_EQ(call.callState, 0u);
        EXPECT_EQ(call.number, 1u);  // the call record's flag word
        EXPECT_EQ(call.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(call.sender, kOwnerId);
        owner.Step(*job);
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED) << number;
    }
}

TEST_F(TSPDialJobTest, TheServerDialsNothingForAPeerThatDidNotLogOn) {
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_SERVER);
    // Logged on as SYSTEM, but from another real address than the dial request.
    owner.File(LoggedOnClient("SYSTEM", "192.168.1.10", 4711, 0x7F000002));
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(DialText("0301234"), kLoopbackAddress, read), K_VYRES_OK);
    CVyIMSGJobData* job = owner.File(std::move(read));
    EXPECT_EQ(owner.Step(*job), K_VYRES_FAIL);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    bench.Pump();
    EXPECT_EQ(calls.Count(), 0u);
}

TEST_F(TSPDialJobTest, AJobMarkedForShutdownSkipsTheSendingAndEndsInTwoSteps) {
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_CLIENT);
    CVyIMSGJobDataTSPDial* job = owner.File(std::make_unique<CVyIMSGJobDataTSPDial>());
    job->SetTargetNumber("0301234");
    owner.Table().MarkAllForShutdown();
    owner.StepAll();
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    const std::uint32_t id = job->GetJobId();
    owner.StepAll();
    EXPECT_EQ(owner.StatesOf(id), std::vector<std::int32_t>({K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED}));
    EXPECT_EQ(owner.Removed(), std::vector<std::uint32_t>({id}));
    EXPECT_TRUE(Identifiers().empty());
}

TEST_F(TSPDialJobTest, TheXmlFormRoundTrips) {
    CVyIMSGJobDataTSPDial job;
    job.SetIds(0, 7);
    job.SetLoginName("SYSTEM");
    job.ClientEndpoint().SetName("pc-1");
    job.AddClientAddress("192.168.1.10");
    job.ClientEndpoint().SetPort(4711);
    job.SetTargetNumber("0301234");
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(job.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    ASSERT_EQ(read->GetJobType(), K_VYJBDT_TP_TSPDIAL);
    const auto& dial = static_cast<const CVyIMSGJobDataTSPDial&>(*read);
    EXPECT_EQ(dial.GetIdSource(), 7u);
    EXPECT_EQ(dial.GetLoginName(), "SYSTEM");
    EXPECT_EQ(dial.ClientEndpoint().GetName(), "pc-1");
    EXPECT_EQ(dial.ClientEndpoint().GetAddressText(), "192.168.1.10");
    EXPECT_EQ(dial.ClientEndpoint().GetPort(), 4711u);
    std::string number;
    dial.GetTargetNumber(number);
    EXPECT_EQ(number, "0301234");

    job.SetXMLWritingSuppressed(true);
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    EXPECT_EQ(job.GetXMLText().find("JobDataTSPDial"), std::string::npos);
    EXPECT_EQ(job.WriteToXML(nullptr), K_VYRES_OK);
    job.SetXMLWritingSuppressed(false);
    EXPECT_EQ(job.WriteToXML(nullptr), K_VYRES_POINTER);
}

TEST_F(TSPDialJobTest, ACopyTakesTheBaseFieldsTheNumberAndTheCounter) {
    CVyIMSGJobDataTSPDial source;
    source.SetIds(3, 7);
    source.SetState(K_VYJOBSTATE_CLEANUP);
    source.SetTargetNumber("0301234");
    source.NextSequenceNumber();
    source.NextSequenceNumber();
    CVyIMSGJobDataTSPDial copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetIdSource(), 7u);
    EXPECT_EQ(copy.GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(copy.GetTargetNumber(), "0301234");
    EXPECT_EQ(copy.GetSequenceCounter(), 2u);
    ASSERT_NE(copy.TimerSet1().Find(K_VYJOB_TIMER_REPLY), nullptr);
    EXPECT_EQ(copy.TimerSet1().Find(K_VYJOB_TIMER_REPLY)->GetTimeout(), 20000u);
}

}  // namespace
