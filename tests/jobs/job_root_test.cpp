// The root job's three machines: one root per table, the settings, the client job, the
// server's devices and their TAPI lines, the listen jobs, the filing of arriving jobs, call
// requests turned into dial jobs, the wait for the other jobs and the owner's quit; its copy.
#include "jobs/job_root.h"

#include <gtest/gtest.h>

#include "data/device.h"
#include "data/host.h"
#include "data/record_factory.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "logon_fixtures.h"
#include "jobs/job_client.h"
#include "jobs/job_dial2.h"
#include "jobs/job_listen2.h"
#include "jobs/job_records.h"
#include "jobs/job_tapi_dial.h"
#include "jobs/job_tapi_listen.h"
#include "tapi_line_fake.h"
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
    // Steps the job with its own owner, pumping in between, until it reaches the state.
    void StepTo(CVyIMSGJobData& job, std::int32_t state, int n = 6) {
        auto& jobOwner = *static_cast<CJobOwnerStandIn*>(job.GetOwnerThread());
        for (int i = 0; i < n && job.GetState() != state; ++i) {
            jobOwner.Step(job);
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
        auto general = std::make_unique<CVyDataGeneral>();
        general->SetUseTapi(true);
        source.SetGeneral(std::move(general));
        auto* copy = new CVyIMSGJobDataRoot();
        ASSERT_TRUE(CopyDataByType(VyJobAsData(&source), VyJobAsData(copy), K_VYJBDT_TP_ROOT));
        ASSERT_NE(copy->GetNamedData("call"), nullptr);
        EXPECT_NE(copy->GetNamedData("call"), source.GetNamedData("call"));
        EXPECT_NE(copy->GetPreferences(), source.GetPreferences());
        ASSERT_NE(copy->GetGeneral(), nullptr);
        EXPECT_NE(copy->GetGeneral(), source.GetGeneral());
        EXPECT_TRUE(copy->GetGeneral()->GetUseTapi());
        delete copy;  // both destroyed: no record freed twice
    }
}

TEST_F(RootJobTest, ARootHasNoXMLForm) {
    CVyIMSGJobDataRoot root;
    EXPECT_EQ(root.SerializeToText(), K_VYRES_FAIL);
}

// ---- the client and server machines, and the client sides' RUN with a server.

namespace {

constexpr std::uint16_t kModeOwnerId = 3300;

// A device list (data type 22 of device records) with one device per TAPI line name.
CVyDataTypeHandler* DeviceList(const std::vector<std::string>& lines) {
    auto* list = new CVyDataTypeHandler();
    list->Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, K_VYDATADEVICE_ELEMENT);
    int number = 10;
    for (const std::string& line : lines) {
        auto device = std::make_unique<CVyDataDevice>();
        device->SetNumber(std::to_string(++number));
        device->SetTapiLine(line);
        device->SetWord(7);  // a stale mark
        list->Add(std::move(device));
    }
    return list;
}

class RootMachinesTest : public RootJobTest {
protected:
    RootMachinesTest() {
        bench.Attach(K_VYTHREAD_TAPI_LINE_RECEIVER_ID, line);
        ScriptServerData(true, {"Line A", "", "Line B"});
    }
    ~RootMachinesTest() override { VySetTapiLineNaming(nullptr, nullptr); }

    void ScriptServerData(bool useTapi, std::vector<std::string> lines) {
        data.Script(K_VYDT_TP_DTHDLR_DATAGENERAL, {{K_VYMSG_CODE_DATA_FOUND, [useTapi] {
                                                       auto* general = new CVyDataGeneral();
                                                       general->SetUseTapi(useTapi);
                                                       return static_cast<CVyData*>(general);
                                                   }}});
        data.Script(K_VYDT_DTHDLR_DATAUSER_LIST,
                    {{K_VYMSG_CODE_DATA_FOUND, [] { return VyRecordAsData(new CVyDataUserList()); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATADEVICE,
                    {{K_VYMSG_CODE_DATA_FOUND, [lines] { return VyRecordAsData(DeviceList(lines)); },
                      K_VYDT_DTHDLR_DATATYPEHANDLER}},
                    10);
    }
    CJobOwnerStandIn& ModeOwner(std::int32_t mode, int round = 0) {
        return bench.Owner(static_cast<std::uint16_t>(kModeOwnerId + 10 * round + mode), mode);
    }
    CVyIMSGJobDataRoot* FileRootAt(CJobOwnerStandIn& at) { return at.File(std::make_unique<CVyIMSGJobDataRoot>()); }
    // The jobs that reached the job receiver (2063), by data type.
    std::vector<std::int32_t> PostedJobTypes() {
        bench.Pump();
        std::vector<std::int32_t> types;
        for (const CReceived& seen : jobs.Received()) types.push_back(seen.dataType);
        return types;
    }
    // A call request queued at the root; the kind decides whether it counts as a request.
    void QueueCallOfKind(CVyIMSGJobData& root, std::int32_t kind) {
        QueueCall(root, "0301234");
        root.MessageQueue().GetFirst()->SetKind(kind);
    }

    CTAPILineFake line{bench.Distributor(), K_VYTHREAD_TAPI_LINE_RECEIVER_ID};
    CRecorder& jobs = bench.Recorder(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
};

}  // namespace

TEST_F(RootMachinesTest, ADuplicateRootEndsOnlyItselfInEveryMachine) {
    for (std::int32_t mode : {K_VYJOBMODE_SERVER, K_VYJOBMODE_CLIENT, K_VYJOBMODE_STANDALONE}) {
        CJobOwnerStandIn& at = ModeOwner(mode);
        auto other = std::make_unique<CFakeJob>(K_VYJBDT_TP_LISTEN2);
        other->SetState(K_VYJOBSTATE_RUN);
        CFakeJob* listen = at.File(std::move(other));
        CVyIMSGJobDataRoot* first = FileRootAt(at);
        EXPECT_EQ(at.Step(*first), K_VYRES_OK) << mode;
        const std::int32_t firstState = first->GetState();
        const std::uint32_t active = at.Table().GetActiveRootId();
        CVyIMSGJobDataRoot* second = FileRootAt(at);
        EXPECT_EQ(at.Step(*second), K_VYRES_FAIL) << mode;
        EXPECT_EQ(second->GetState(), K_VYJOBSTATE_ENDED) << mode;
        EXPECT_EQ(first->GetState(), firstState) << mode;
        EXPECT_EQ(at.Table().GetActiveRootId(), active) << mode;
        EXPECT_EQ(listen->GetState(), K_VYJOBSTATE_RUN) << mode;  // not marked for shutdown
        EXPECT_EQ(at.Quits(), 0) << mode;
    }
}

TEST_F(RootMachinesTest, ClientMachineWithOnlyAnotherAnswerIsRefusedThenShutsDown) {
    CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_CLIENT);
    CVyIMSGJobDataRoot* root = FileRootAt(at);
    at.Step(*root);
    bench.Pump();
    ASSERT_EQ(root->GetState(), K_VYJOBSTATE_WAITFORDATACLIENTGENERAL);
    EXPECT_EQ(at.Table().GetActiveRootId(), root->GetJobId());
    at.Step(*root);  // nothing queued yet: it waits
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_WAITFORDATACLIENTGENERAL);
    CVyMessagePtr stray = VyNewMessageWithData(K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    stray->SetKindCommand(K_VYMSG_KIND_CONFIRMATION, 2, 5);
    stray->SetCode(K_VYMSG_CODE_DATA_FOUND);
    ASSERT_EQ(root->Enqueue(stray), K_VYRES_OK);
    at.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_REFUSED);
    EXPECT_EQ(root->MessageQueue().GetCount(), 0u);
    at.Step(*root);
    EXPECT_EQ(root->GetState(), K_VYJOBSTATE_SHUTDOWN);
    EXPECT_EQ(at.Table().GetActiveRootId(), 0u);
}

TEST_F(RootMachinesTest, ClientMachineTakesItsServerFromTheClientSettingsOrThePreferences) {
    struct {
        std::int32_t code;
        const char* serverAddress;
        std::uint32_t serverPort;
        std::uint32_t clientPort;
    } cases[] = {
        {K_VYMSG_CODE_DATA_FOUND, "10.0.0.5", 21021, 24100},      // the client settings
        {K_VYMSG_CODE_DATA_NOT_FOUND, "10.0.0.9", 21099, 24050},  // the preferences and a contact
    };
    VySetClientJobFactory(&MakeFakeClient);
    int round = 0;
    for (const auto& c : cases) {
        ++round;
        const std::int32_t code = c.code;
        data.Script(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, {{code, [] {
                                                             auto* settings = new CVyDataClientGeneral();
                                                             settings->SetFirstText("10.0.0.5");
                                                             settings->SetFirstValue(21021);
                                                             settings->SetSecondValue(24100);
                                                             return static_cast<CVyData*>(settings);
                                                         }}});
        data.Script(K_VYDT_TP_DTHDLR_DATAPREFERENCES, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                            auto* p = new CVyDataPreferences();
                                                            p->SetLastName("Muster");
                                                            p->ServerEndpoint().SetAddressText("10.0.0.9");
                                                            p->ServerEndpoint().SetPort(21099);
                                                            p->SetClientPortsText("24050-24060");
                                                            return static_cast<CVyData*>(p);
                                                        }}});
        data.Script(K_VYDT_TP_DTHDLR_DATACONTACT, {{K_VYMSG_CODE_DATA_FOUND}});
        CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_CLIENT, round);
        CVyIMSGJobDataRoot* root = FileRootAt(at);
        StepTo(*root, K_VYJOBSTATE_RUN, 12);
        EXPECT_EQ(root->ServerEndpoint().GetAddressText(), c.serverAddress) << round;
        EXPECT_EQ(root->ServerEndpoint().GetPort(), c.serverPort) << round;
        EXPECT_EQ(root->ClientEndpoint().GetPort(), c.clientPort) << round;
        EXPECT_EQ(root->GetContact(), nullptr) << round;  // looked up, not kept
        CVyIMSGJobData* client = at.Table().GetFirstJob(K_VYJBDT_TP_CLIENT);
        at.Table().ResetEnumeration();
        ASSERT_NE(client, nullptr) << round;
        EXPECT_EQ(client->ServerEndpoint().GetPort(), c.serverPort) << round;
        EXPECT_EQ(client->ClientEndpoint().GetPort(), c.clientPort) << round;
    }
    // The contact was asked for by the preferences' name, once, in the second round only.
    int contacts = 0;
    data.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& m : kept) {
            if (m->GetDataType() != K_VYDT_TP_DTHDLR_DATACONTACT) continue;
            ++contacts;
            EXPECT_EQ(VyRecordAs<CVyDataContact>(m->GetData())->GetLastName(), "Muster");
        }
    });
    EXPECT_EQ(contacts, 1);
}

TEST_F(RootMachinesTest, ServerRegistersTheNamedDevicesLinesThenListens) {
    struct {
        const char* unanswered;
        bool waitsForTheLines;
    } cases[] = {{"", false}, {"Line B", true}};
    int round = 0;
    for (const auto& c : cases) {
        ++round;
        if (*c.unanswered != 0) line.LeaveUnanswered(c.unanswered);
        CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_SERVER, round);
        const std::size_t registeredBefore = line.Registered().size();
        const std::size_t postedBefore = PostedJobTypes().size();
        CVyIMSGJobDataRoot* root = FileRootAt(at);
        StepTo(*root, K_VYJOBSTATE_WAITFORDATA);
        ASSERT_NE(VyRootGeneralOf(*root), nullptr);
        EXPECT_TRUE(VyRootGeneralOf(*root)->GetUseTapi());
        EXPECT_EQ(at.Table().GetActiveRootId(), root->GetJobId());
        // The unnamed device is dropped, the other two registered and their marks cleared.
        const std::vector<std::string> registered = line.Registered();
        EXPECT_EQ(std::vector<std::string>(registered.begin() + static_cast<long>(registeredBefore), registered.end()),
                  (std::vector<std::string>{"Line A", "Line B"}))
            << round;
        ASSERT_NE(root->GetDeviceList(), nullptr);
        at.Step(*root);
        bench.Pump();
        if (c.waitsForTheLines) {
            ASSERT_EQ(root->GetState(), K_VYJOBSTATE_WAITFORDATA) << round;
            ASSERT_EQ(root->GetDeviceList()->GetCount(), 1u) << round;
            EXPECT_EQ(const_cast<CVyDataTypeHandler*>(root->GetDeviceList())->GetFirst()->GetWord(), 0) << round;
            EXPECT_EQ(at.Table().WaitForSignal(0), 0) << round;
            bench.Clock().Advance(179000);
            at.Step(*root);
            EXPECT_EQ(root->GetState(), K_VYJOBSTATE_WAITFORDATA) << round;
            bench.Clock().Advance(2000);
            at.Step(*root);
        }
        EXPECT_EQ(root->GetState(), K_VYJOBSTATE_RUN) << round;
        EXPECT_EQ(at.Table().WaitForSignal(0), 1) << round;
        const std::vector<std::int32_t> posted = PostedJobTypes();
        ASSERT_EQ(posted.size(), postedBefore + 1) << round;
        EXPECT_EQ(posted.back(), K_VYJBDT_TP_TAPI_LISTEN) << round;
        jobs.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            const auto* listen = static_cast<const CVyIMSGJobDataTAPIListen*>(VyJobOf(kept.back()->GetData()));
            EXPECT_TRUE(listen->Numbers().startedByServer);
        });
    }
}

TEST_F(RootMachinesTest, ServerWithoutTapiListensRightAfterTheUserList) {
    ScriptServerData(false, {"Line A"});
    CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_SERVER);
    CVyIMSGJobDataRoot* root = FileRootAt(at);
    StepTo(*root, K_VYJOBSTATE_RUN);
    EXPECT_EQ(at.Table().WaitForSignal(0), 1);
    EXPECT_EQ(PostedJobTypes(), (std::vector<std::int32_t>{K_VYJBDT_TP_LISTEN2}));
    EXPECT_TRUE(line.Registered().empty());
    // The user list is asked for without a record, as (2, 8) with the references (0, id, id).
    bool asked = false;
    for (const CReceived& seen : data.Received()) {
        if (seen.dataType != K_VYDT_DTHDLR_DATAUSER_LIST || seen.kind != K_VYMSG_KIND_REQUEST) continue;
        asked = true;
        EXPECT_TRUE(HasHeader(seen, {K_VYMSG_KIND_REQUEST, 2, 8, 0, root->GetJobId(), root->GetJobId()}));
    }
    EXPECT_TRUE(asked);
}

TEST_F(RootMachinesTest, ServerFilesDial2JobsAndTapiListenJobsOnlyWithTapiThenStopsTheLines) {
    int round = 0;
    for (bool useTapi : {false, true}) {
        ++round;
        CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_SERVER, round);
        CVyIMSGJobDataRoot* root = FileRootAt(at);
        auto general = std::make_unique<CVyDataGeneral>();
        general->SetUseTapi(useTapi);
        root->SetGeneral(std::move(general));
        root->SetState(K_VYJOBSTATE_RUN);
        for (std::int32_t type : {K_VYJBDT_TP_DIAL2, K_VYJBDT_TP_TAPI_LISTEN}) {
            CVyMessagePtr arriving = VyNewMessageWithData(type);
            arriving->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
            ASSERT_EQ(root->Enqueue(arriving), K_VYRES_OK);
        }
        at.Step(*root);
        EXPECT_EQ(at.Table().GetJobCount(K_VYJBDT_TP_DIAL2), 1u) << useTapi;
        EXPECT_EQ(at.Table().GetJobCount(K_VYJBDT_TP_TAPI_LISTEN), useTapi ? 1u : 0u) << useTapi;
        EXPECT_EQ(root->MessageQueue().GetCount(), 0u);
        const int stops = line.Stops();
        CVyMessagePtr quit = VyNewMessage();
        quit->SetKindCommand(K_VYMSG_KIND_REQUEST, K_VYJOBROOT_QUIT_SUBTYPE, 0);
        ASSERT_EQ(root->Enqueue(quit), K_VYRES_OK);
        at.Step(*root);
        EXPECT_EQ(root->GetState(), K_VYJOBSTATE_SHUTDOWN);
        at.Step(*root);
        bench.Pump();
        EXPECT_EQ(root->GetState(), K_VYJOBSTATE_CLEANUP);
        EXPECT_EQ(line.Stops(), stops + 1);
    }
}

TEST_F(RootMachinesTest, WithAServerTheClientJobsTapiSettingChoosesTheDialJob) {
    int round = 0;
    for (bool clientUsesTapi : {true, false}) {
        ++round;
        ScriptPreferences(!clientUsesTapi, true, "");  // the preference says the opposite
        CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_STANDALONE, round);
        auto client = std::make_unique<CVyIMSGJobDataClient>();
        client->SetUseTapi(clientUsesTapi);
        at.File(std::move(client));
        CVyIMSGJobDataRoot* root = FileRootAt(at);
        StepTo(*root, K_VYJOBSTATE_RUN);
        QueueCallOfKind(*root, K_VYMSG_KIND_CONFIRMATION);  // a confirmation is no call request
        at.Step(*root);
        EXPECT_EQ(PostedJobTypes().size(), static_cast<std::size_t>(round - 1)) << clientUsesTapi;
        QueueCallOfKind(*root, K_VYMSG_KIND_REQUEST);
        at.Step(*root);
        const std::vector<std::int32_t> posted = PostedJobTypes();
        ASSERT_EQ(posted.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(posted.back(), clientUsesTapi ? K_VYJBDT_TP_TAPI_DIAL : K_VYJBDT_TP_DIAL2) << clientUsesTapi;
    }
}

TEST_F(RootMachinesTest, WithAServerAnArrivingCapiServerJobIsFiled) {
    ScriptPreferences(false, true, "");
    CJobOwnerStandIn& at = ModeOwner(K_VYJOBMODE_STANDALONE);
    CVyIMSGJobDataRoot* root = FileRootAt(at);
    StepTo(*root, K_VYJOBSTATE_RUN);
    CVyMessagePtr arriving = VyNewMessage();
    arriving->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
    arriving->SetData(VyJobAsData(new CFakeJob(K_VYJBDT_TP_CAPISERVER)));
    arriving->SetDataType(K_VYJBDT_TP_CAPISERVER);
    ASSERT_EQ(root->Enqueue(arriving), K_VYRES_OK);
    at.Step(*root);
    EXPECT_EQ(at.Table().GetJobCount(K_VYJBDT_TP_CAPISERVER), 1u);
    EXPECT_EQ(root->MessageQueue().GetCount(), 0u);
}

// ---- end to end: a client root logs on at a server root and dials through its line.

namespace {

constexpr std::uint16_t kClientOwnerId = 3401;
constexpr std::uint16_t kServerOwnerId = 3402;
constexpr std::uint32_t kClientPort = 24100;
constexpr std::uint32_t kServerPort = 21021;

class RootEndToEndTest : public RootMachinesTest {
protected:
    RootEndToEndTest() {
        identity.table = {kLoopbackAddress};
        VySetLocalIdentitySource(&identity);
        wire.Route(kServerPort, kServerOwnerId);
        wire.Route(kClientPort, kClientOwnerId);
        wire.SetConnectLocalPort(kClientPort);
        ScriptServerData(true, {"Line A"});
        data.Script(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                             auto* settings = new CVyDataClientGeneral();
                                                             settings->SetFirstText("127.0.0.1");
                                                             settings->SetFirstValue(kServerPort);
                                                             settings->SetSecondValue(kClientPort);
                                                             return static_cast<CVyData*>(settings);
                                                         }}});
        data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                         auto* computer = new CVyDataComputer();
                                                         computer->SetAcceptAllUsers(1);
                                                         computer->CtiDeviceNumbers().AddTail("11");
                                                         return static_cast<CVyData*>(computer);
                                                     }}});
        data.Script(K_VYDT_TP_DTHDLR_DATADEVICE, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                       auto* device = new CVyDataDevice();
                                                       device->SetNumber("11");
                                                       device->SetTapiLine("Line A");
                                                       return static_cast<CVyData*>(device);
                                                   }}},
                    5);
        line.SetAnswer(91);
    }
    ~RootEndToEndTest() override { VySetLocalIdentitySource(nullptr); }

    void Settle(int rounds) { SettleOwners(bench, {&client, &server}, rounds); }
    // The call states reported to the caller, in order.
    std::vector<std::uint32_t> Reported() {
        bench.Pump();
        std::vector<std::uint32_t> states;
        for (const CReceived& seen : caller.Received()) {
            if (seen.kind == K_VYMSG_KIND_INFO && seen.dataType == K_VYDT_TP_DTHDLR_DATACALL) {
                states.push_back(seen.callState);
            }
        }
        return states;
    }
    // The job receiver's part: the TAPI dial job posted to 2063 is filed in the client's table
    // with its carrying message (which the job leaves at its first step).
    CVyIMSGJobDataTAPIDial* FilePostedDialJob() {
        CVyIMSGJobDataTAPIDial* dial = nullptr;
        CVyMessage* carrier = nullptr;
        jobs.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            for (const CVyMessagePtr& message : kept) {
                if (message->GetDataType() != K_VYJBDT_TP_TAPI_DIAL || message->GetData() == nullptr) continue;
                dial = static_cast<CVyIMSGJobDataTAPIDial*>(VyJobOf(message->GetData()));
                carrier = message.get();
                carrier->SetData(nullptr);
            }
        });
        if (dial != nullptr) {
            client.Table().Add(dial);
            dial->SetCarryingMessage(carrier);
        }
        return dial;
    }

    CFixedIdentity identity;
    CWireFake& wire = bench.Wire();
    CJobOwnerStandIn& server = bench.Owner(kServerOwnerId, K_VYJOBMODE_SERVER);
    CJobOwnerStandIn& client = bench.Owner(kClientOwnerId, K_VYJOBMODE_CLIENT);
};

}  // namespace

TEST_F(RootEndToEndTest, AClientRootLogsOnAndDialsThroughTheServersLine) {
    CVyIMSGJobDataRoot* serverRoot = server.File(std::make_unique<CVyIMSGJobDataRoot>());
    SettleOwners(bench, {&server}, 8);
    ASSERT_EQ(serverRoot->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(line.Registered(), (std::vector<std::string>{"Line A"}));

    CVyIMSGJobDataRoot* clientRoot = client.File(std::make_unique<CVyIMSGJobDataRoot>());
    Settle(16);
    ASSERT_EQ(clientRoot->GetState(), K_VYJOBSTATE_RUN);
    const auto* logOn = static_cast<const CVyIMSGJobDataClient*>(client.Table().GetFirstJob(K_VYJBDT_TP_CLIENT));
    client.Table().ResetEnumeration();
    ASSERT_NE(logOn, nullptr);
    ASSERT_EQ(logOn->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_TRUE(logOn->GetUseTapi());  // the server's setting

    QueueCall(*clientRoot, "0309999");
    Settle(1);
    CVyIMSGJobDataTAPIDial* dial = FilePostedDialJob();
    ASSERT_NE(dial, nullptr);
    Settle(16);
    ASSERT_EQ(line.Calls().size(), 1u);
    EXPECT_EQ(line.Calls()[0].lineName, "Line A");
    EXPECT_EQ(line.Calls()[0].calledNumber, "0309999");
    EXPECT_EQ(Reported(), (std::vector<std::uint32_t>{1}));

    line.SendUpdate(K_VYLINECALLSTATE_RINGBACK, 2000);
    line.SendUpdate(K_VYLINECALLSTATE_CONNECTED, 2005);
    Settle(3);
    EXPECT_EQ(Reported(), (std::vector<std::uint32_t>{1, 2, 6}));
    line.SendUpdate(K_VYLINECALLSTATE_IDLE, 2060);
    Settle(6);
    const std::vector<std::uint32_t> reported = Reported();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 7u);
    EXPECT_EQ(line.Drops().size(), 1u);
    EXPECT_EQ(client.Table().GetJobCount(K_VYJBDT_TP_TAPI_DIAL), 0u);  // ended and removed
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_TAPI_DIAL), 0u);
}

TEST_F(RootMachinesTest, StandAloneTheFoundContactsNumbersGoToTheListenJobAndTheContactIsNotKept) {
    data.Script(K_VYDT_TP_DTHDLR_DATAPREFERENCES, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                        auto* p = new CVyDataPreferences();
                                                        p->FlagTapiUse().SetValue(1);
                                                        p->FlagServerUse().SetValue(0);
                                                        p->SetLastName("Muster");
                                                        p->SetPhoneNumberIn("200");
                                                        return static_cast<CVyData*>(p);
                                                    }}});
    data.Script(K_VYDT_TP_DTHDLR_DATACONTACT, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                   auto* contact = new CVyDataContact();
                                                   contact->SetLastName("Muster");
                                                   CVyCTIPhoneNumber* number = nullptr;
                                                   contact->PhoneNumbers().CreateAndAdd(number, "office");
                                                   number->SetNumber("201");
                                                   return static_cast<CVyData*>(contact);
                                               }}});
    CVyIMSGJobDataRoot* root = FileRoot();
    StepTo(*root, K_VYJOBSTATE_RUN);
    EXPECT_EQ(root->GetContact(), nullptr);
    ASSERT_EQ(PostedJobTypes(), (std::vector<std::int32_t>{K_VYJBDT_TP_TAPI_LISTEN}));
    jobs.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        const auto* listen = static_cast<const CVyIMSGJobDataTAPIListen*>(VyJobOf(kept.back()->GetData()));
        EXPECT_EQ(listen->Numbers().firstNumber, "200");
        EXPECT_EQ(listen->Numbers().secondNumber, "200");
        EXPECT_EQ(listen->Numbers().contactNumbers, (std::vector<std::string>{"201"}));
        EXPECT_FALSE(listen->Numbers().startedByServer);
    });
}
