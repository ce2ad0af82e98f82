// The framework dial job: its number rules, XML form and table limits, and the whole request
// from a client harness over the wire to a server harness with a data server and the CAPI
// job receiver in front of the controller fake.
#include "capi/job_dial.h"

#include <gtest/gtest.h>

#include "capi/capi_job_records.h"
#include "capi/capi_manager.h"
#include "capi_peers_bench.h"
#include "data/general_settings.h"
#include "data/host.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_root.h"
#include "jobs/job_text.h"
#include "threads/thread_ids.h"

namespace {

CVyDataGeneral& General() {
    static CVyDataGeneral general;
    return general;
}

const CVyDataGeneral* RootGeneral(const CVyIMSGJobData&) { return &General(); }

TEST(JobDialNumberRules, Table) {
    const struct {
        const char* internPrefix;
        const char* externPrefix;
        bool automaticLine;
        bool isSource;
        const char* in;
        const char* out;
    } cases[] = {
        // Empty affixes: every number matches the intern pair; it is only trimmed.
        {"", "", false, false, " 0123 ", "0123"},
        {"", "", true, false, " 0123 ", "0123"},
        {"9", "0", true, false, "0123", "123"},
        {"9", "0", true, false, "9123", "9123"},
        {"9", "0", true, false, "123", "123"},
        {"9", "0", false, false, "9123", "123"},
        {"9", "0", false, false, "0123", "0123"},
        {"9", "0", false, false, "123", "0123"},
        {"9", "0", true, true, "123", "9123"},
        {"9", "0", true, true, "0123", "123"},
        {"9", "0", false, true, "9123", "123"},
        {"9", "0", false, true, "0123", "0123"},
    };
    for (const auto& c : cases) {
        CVyDiallingRules rules;
        rules.SetInternPair(c.internPrefix, "");
        rules.SetExternPair(c.externPrefix, "", 2);
        std::string number = c.in;
        EXPECT_EQ(VyApplyDialNumberRules(number, c.isSource, c.automaticLine, rules), K_VYRES_OK) << c.in;
        EXPECT_EQ(number, c.out) << c.in << (c.isSource ? " source" : " target")
                                 << (c.automaticLine ? " automatic" : " manual");
    }
    // A strip that would leave nothing fails and leaves the number.
    CVyDiallingRules rules;
    rules.SetInternPair("9", "");
    std::string only = "9";
    EXPECT_EQ(VyApplyDialNumberRules(only, false, false, rules), K_VYRES_FAIL);
    EXPECT_EQ(only, "9");
}

std::string Envelope(const std::string& body) {
    return "<JobData type=\"K_VYJBDT_TP_DIAL\"><messagetype>1</messagetype><attribute>0</attribute>"
           "<idtarget>0</idtarget><idsource>7</idsource><JobDataDial idsource=\"7\">" +
           body + "</JobDataDial></JobData>";
}

class JobDial : public CapiPeersBench {
protected:
    JobDial() {
        VySetRootGeneralAccess(&RootGeneral);
        MakePlcis(2);
        server.File(std::make_unique<CFakeJob>(K_VYJBDT_TP_ROOT))->SetState(K_VYJOBSTATE_RUN);
        General().SetIsdnCardNumber("555");
    }
    ~JobDial() override { VySetRootGeneralAccess(nullptr); }

    void ScriptComputer() {
        dataServer.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                              auto* computer = new CVyDataComputer();
                                                              computer->SetDeviceNumber("301");
                                                              computer->SetAcceptAllUsers(1);
                                                              return static_cast<CVyData*>(computer);
                                                          }}});
    }
    CVyIMSGJobDataDial* Request(const std::string& target = "302") {
        auto job = std::make_unique<CVyIMSGJobDataDial>();
        job->SetTargetNumber(target);
        job->SetReportedCall(&reported);
        return clientOwner.File(std::move(job));
    }
    // The call states the reported call went through, one entry per change.
    void AfterCycle() override {
        const std::uint32_t state = reported.RemoteNumber().GetState();
        if (reportedStates.empty() || reportedStates.back() != state) reportedStates.push_back(state);
    }

    CAnsweringFake& dataServer = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CVyDataCall reported;
    std::vector<std::uint32_t> reportedStates;
};

}  // namespace

TEST_F(JobDial, FourOfFiveElementsAreRefusedAndFiveReadBack) {
    CVyJobPtr job;
    EXPECT_EQ(VyJobFromText(Envelope("<loginname>SYSTEM</loginname><hostname>pc</hostname><hostip>127.0.0.1</hostip>"
                                     "<portnumber>5200</portnumber>"),
                            kLoopbackAddress, job),
              K_VYRES_FAIL);
    ASSERT_EQ(VyJobFromText(Envelope("<loginname>SYSTEM</loginname><hostname>pc</hostname><hostip>127.0.0.1</hostip>"
                                     "<portnumber>5200</portnumber><targetnumber> 302 </targetnumber>"),
                            kLoopbackAddress, job),
              K_VYRES_OK);
    auto* dial = static_cast<CVyIMSGJobDataDial*>(job.get());
    EXPECT_EQ(dial->GetTargetNumber(), "302");
    EXPECT_EQ(dial->GetIdSource(), 7u);
    ASSERT_EQ(dial->SerializeToText(), K_VYRES_OK);
    CVyJobPtr again;
    ASSERT_EQ(VyJobFromText(dial->GetXMLText(), kLoopbackAddress, again), K_VYRES_OK);
    EXPECT_EQ(static_cast<CVyIMSGJobDataDial*>(again.get())->GetTargetNumber(), "302");
}

TEST_F(JobDial, AFourthDialJobEndsAtOnce) {
    for (const char* target : {"1", "2", "3"}) Request(target);
    clientOwner.StepAll();
    CVyIMSGJobDataDial* fourth = Request("4");
    clientOwner.Step(*fourth);
    EXPECT_EQ(fourth->GetLastResult(), K_VYRES_FULL);
    EXPECT_EQ(fourth->GetState(), K_VYJOBSTATE_CLEANUP);
}

TEST_F(JobDial, ADuplicateEndsAtOnce) {
    CVyIMSGJobDataDial* first = Request("2");
    clientOwner.Step(*first);
    EXPECT_EQ(first->GetState(), K_VYJOBSTATE_INITIATE);
    CVyIMSGJobDataDial* duplicate = Request("2");
    clientOwner.Step(*duplicate);
    EXPECT_EQ(duplicate->GetLastResult(), K_VYRES_FAIL);
    EXPECT_EQ(duplicate->GetState(), K_VYJOBSTATE_CLEANUP);
    // Another target is no duplicate.
    CVyIMSGJobDataDial* other = Request("3");
    clientOwner.Step(*other);
    EXPECT_EQ(other->GetState(), K_VYJOBSTATE_INITIATE);
}

TEST_F(JobDial, TheWholeRequestReportsTheCallStates) {
    LogOnAtServer();
    ScriptComputer();
    fake.ScriptCall("302", {true, false});
    CVyIMSGJobDataDial* job = Request();
    const std::uint32_t id = job->GetJobId();
    Cycle(20);
    EXPECT_EQ(reportedStates, (std::vector<std::uint32_t>{0, 1, 6, 2, 7}));
    const auto states = clientOwner.StatesOf(id);
    EXPECT_EQ(states.back(), K_VYJOBSTATE_ENDED);
    ASSERT_EQ(fake.Transfers().size(), 1u);
    // The source is the requesting computer's device, the caller the ISDN card's number.
    const auto connects = fake.PutsOf(0x02, 0x80);
    ASSERT_EQ(connects.size(), 2u);
    EXPECT_EQ(fake.Calls()[0].called, "301");
    EXPECT_EQ(fake.Calls()[1].called, "302");
}

TEST_F(JobDial, ThirtySecondsAfterAcceptanceTheRequesterShutsDown) {
    LogOnAtServer();
    ScriptComputer();
    CVyCAPIControllerFake::CallScript ringing;
    ringing.answer = false;
    ringing.alert = true;
    fake.ScriptCall("301", ringing);
    CVyIMSGJobDataDial* job = Request();
    const std::uint32_t id = job->GetJobId();
    Cycle(10);
    EXPECT_EQ(reportedStates.back(), 1u);
    bench.Clock().Advance(30000);
    Cycle(10);
    const auto states = clientOwner.StatesOf(id);
    EXPECT_NE(std::find(states.begin(), states.end(), K_VYJOBSTATE_SHUTDOWN), states.end());
    EXPECT_EQ(reportedStates.back(), 7u);
    // The server passed the shutdown on: the CAPI dial job cleared its call.
    EXPECT_EQ(driver.JobCount(), 0u);
}

TEST_F(JobDial, APeerNotLoggedOnIsRefused) {
    ScriptComputer();
    CVyIMSGJobDataDial* job = Request();
    const std::uint32_t id = job->GetJobId();
    Cycle(6);
    EXPECT_EQ(clientOwner.StatesOf(id).back(), K_VYJOBSTATE_ENDED);
    EXPECT_EQ(reportedStates, (std::vector<std::uint32_t>{0, 7}));
    EXPECT_TRUE(dataServer.Received().empty());
    EXPECT_TRUE(fake.Calls().empty());
}

TEST_F(JobDial, TheNumberRulesComeFromTheServerRootsGeneralSettings) {
    // The layer's own registration: the real root of the server's table gives its settings.
    VyRegisterCapiJobRecords();
    CVyIMSGJobData* stand = server.Table().GetFirstJob(K_VYJBDT_TP_ROOT);
    server.Table().ResetEnumeration();
    ASSERT_EQ(server.Table().RemoveAndKill(stand), 1);
    auto root = std::make_unique<CVyIMSGJobDataRoot>();
    auto general = std::make_unique<CVyDataGeneral>();
    general->SetInternPrefixDigit("9");
    general->SetExternPrefixDigit("0");
    general->SetAutomaticLine(true);
    root->SetGeneral(std::move(general));
    server.File(std::move(root))->SetState(K_VYJOBSTATE_RUN);
    LogOnAtServer();
    ScriptComputer();
    fake.ScriptCall("302", {true, false});
    Request("0302");
    Cycle(20);
    ASSERT_EQ(fake.Calls().size(), 2u);
    EXPECT_EQ(fake.Calls()[1].called, "302");  // the extern prefix stripped
}
