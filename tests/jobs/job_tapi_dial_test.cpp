// The TAPI dial job: the local call through the line receiver with its reports to the
// requester, its limits and time-outs, the dialling rules, its XML form and copy, and the
// server's refusals.
#include "jobs/job_tapi_dial.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/device.h"
#include "data/general_settings.h"
#include "data/host.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_text.h"
#include "tapi_line_fake.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint16_t kOwnerId = 3101;
constexpr std::uint16_t kRequesterId = 2089;
constexpr std::uint32_t kHCall = 77;

// The lookup is a plain function pointer and cannot capture the fixture, so the preferences are
// reached through this global. The fixture sets it for each test and clears it afterwards; null
// means that the root has no preferences.
const CVyDataPreferences* g_rootPreferences = nullptr;
const CVyDataPreferences* RootPreferences(const CVyIMSGJobData&) { return g_rootPreferences; }

class TAPIDialJobTest : public ::testing::Test {
protected:
    TAPIDialJobTest() {
        bench.Attach(K_VYTHREAD_TAPI_LINE_RECEIVER_ID, line);
        g_rootPreferences = &rootPreferences;
        VySetRootPreferencesLookup(&RootPreferences);
        data.Script(K_VYDT_TP_DTHDLR_DATAPREFERENCES, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                            auto* p = new CVyDataPreferences();
                                                            p->SetPhoneNumberOut("0301111");
                                                            return static_cast<CVyData*>(p);
                                                        }}});
        line.SetAnswer(kHCall);
    }
    ~TAPIDialJobTest() override {
        VySetRootPreferencesLookup(nullptr);
        g_rootPreferences = nullptr;
        // The message points to a job that is filed in an owner's table. The pointer is cleared
        // first, so that the message does not refer to that job when it is destroyed.
        if (carrier != nullptr) carrier->SetData(nullptr);
    }

    // A stand-alone owner with a root in RUN and a dial job carried by a call request.
    CVyIMSGJobDataTAPIDial* LocalJob(const std::string& number) {
        // The server tests set localOwner before they call this method, and the job then goes into
        // the client's table. Otherwise the owner is made on the first call and shared by all
        // later jobs of the test.
        if (localOwner == nullptr) localOwner = &bench.Owner(kOwnerId, K_VYJOBMODE_STANDALONE);
        CJobOwnerStandIn& owner = *localOwner;
        if (owner.Table().GetJobCount(K_VYJBDT_TP_ROOT) == 0) {
            auto root = std::make_unique<CFakeJob>(K_VYJBDT_TP_ROOT);
            root->SetState(K_VYJOBSTATE_RUN);
            owner.File(std::move(root));
        }
        auto job = std::make_unique<CVyIMSGJobDataTAPIDial>();
        job->SetTargetNumber(number);
        job->SetLineName("Line 1");
        auto origin = std::make_unique<CVyDataCall>();
        // This number has to come out again as the line handle of the placed call, where the first
        // test expects hLine to be 5.
        origin->SetLinkNumber(5);
        job->SetOriginatingCall(std::move(origin));
        CVyIMSGJobDataTAPIDial* filed = owner.File(std::move(job));
        // Only the first job gets a carrying message; jobs filed while it exists have no
        // requester. The sequence number 42 and the reference 900 must come back in the
        // confirmation, and the sender id decides who receives the reports.
        if (carrier == nullptr) {
            carrier = VyNewMessage();
            carrier->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
            carrier->SetSenderId(kRequesterId);
            carrier->SetSequenceNumber(42);
            carrier->SetReferences(0, 900, 0);
            carrier->SetData(VyJobAsData(filed));
            carrier->SetDataType(K_VYJBDT_TP_TAPI_DIAL);
            filed->SetCarryingMessage(carrier.get());
        }
        return filed;
    }
    CJobOwnerStandIn& OwnerOf(CVyIMSGJobData& job) { return *static_cast<CJobOwnerStandIn*>(job.GetOwnerThread()); }
    // Steps the job (pumping in between) until it reaches the state or n steps were made.
    void StepTo(CVyIMSGJobData& job, std::int32_t state, int n = 8) {
        // The state is checked before each step, so a job that is already there is not stepped
        // again. The pump after a step delivers what the job sent and the answers to it, which the
        // next step can then use.
        for (int i = 0; i < n && job.GetState() != state; ++i) {
            OwnerOf(job).Step(job);
            bench.Pump();
        }
        ASSERT_EQ(job.GetState(), state);
    }
    // The call records that reached the requester, by their number state.
    std::vector<CReceived> Reports() {
        bench.Pump();
        std::vector<CReceived> found;
        for (const CReceived& seen : requester.Received()) {
            // Confirmations to the requester also carry a call record, so the kind has to be
            // checked as well as the data type.
            if (seen.kind == K_VYMSG_KIND_INFO && seen.dataType == K_VYDT_TP_DTHDLR_DATACALL) found.push_back(seen);
        }
        return found;
    }
    // Returns the whole history and not just what is new, so the expected lists grow within a
    // test: {1}, then {1, 2, 6}, then {1, 2, 6, 7}.
    std::vector<std::uint32_t> ReportedStates() {
        std::vector<std::uint32_t> states;
        for (const CReceived& seen : Reports()) states.push_back(seen.callState);
        return states;
    }

    CJobBench bench;
    CAnsweringFake& data = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CRecorder& requester = bench.Recorder(kRequesterId);
    CTAPILineFake line{bench.Distributor(), K_VYTHREAD_TAPI_LINE_RECEIVER_ID};
    CVyDataPreferences rootPreferences;
    CVyMessagePtr carrier;
    CJobOwnerStandIn* localOwner = nullptr;
};

}  // namespace

TEST_F(TAPIDialJobTest, LocalCallIsPlacedReportedAndEndsOnIdle) {
    CVyIMSGJobDataTAPIDial* job = LocalJob("0307777@host");
    StepTo(*job, K_VYJOBSTATE_WAITFORCONFIRMATION);
    const std::vector<CVyTAPICall> calls = line.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, K_VYTAPIFUNC_MAKECALL);
    EXPECT_EQ(calls[0].calledNumber, "0307777@host");  // "@": not rewritten
    EXPECT_EQ(calls[0].lineName, "Line 1");
    EXPECT_EQ(calls[0].origin.GetStyleValue(), 1u);
    EXPECT_EQ(calls[0].skip, 1u);
    EXPECT_EQ(calls[0].hLine, 5u);
    StepTo(*job, K_VYJOBSTATE_RUN);
    // The carrying request is confirmed with the call handle; the number is reported IDLE.
    bool confirmed = false;
    requester.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& m : kept) {
            if (m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetCode() == K_VYMSG_CODE_ACCEPTED) {
                // The link number in the confirmed record is the call handle, no longer the 5 of
                // the originating call.
                confirmed = VyRecordAs<CVyDataCall>(m->GetData())->GetLinkNumber() == kHCall &&
                            m->GetSequenceNumber() == 42 && m->GetDestinationRef() == 900;
            }
        }
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{1}));
    // The report names the job itself as its source and goes to the requester's job.
    EXPECT_EQ(Reports()[0].sourceRef, job->GetJobId());
    EXPECT_EQ(Reports()[0].destinationRef, 900u);

    line.SendUpdate(K_VYLINECALLSTATE_RINGBACK, 1000);
    line.SendUpdate(K_VYLINECALLSTATE_CONNECTED, 1010);
    // Both updates are waiting when the job is stepped, and one step has to handle them in order:
    // ringback is reported as 2 and connected as 6. For a local call the time starts when it is
    // connected, at 1010, not with the ringback at 1000.
    bench.Pump();
    OwnerOf(*job).Step(*job);
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{1, 2, 6}));
    EXPECT_EQ(job->JobCall().StartTime().GetSeconds(), 1010u);
    line.SendUpdate(K_VYLINECALLSTATE_IDLE, 1070);
    bench.Pump();
    OwnerOf(*job).Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(job->JobCall().EndTime().GetSeconds(), 1070u);
    OwnerOf(*job).Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{1, 2, 6, 7}));
    EXPECT_EQ(job->GetOriginatingCall()->EndTime().GetSeconds(), 1070u);
    // A job that has ended refuses a further step and keeps its state.
    EXPECT_EQ(OwnerOf(*job).Step(*job), K_VYRES_BADSTATE);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
    EXPECT_TRUE(line.Drops().empty());
}

TEST_F(TAPIDialJobTest, ShutdownInRunDropsTheCallAtTheAcceptingThread) {
    CVyIMSGJobDataTAPIDial* job = LocalJob("0307777");
    StepTo(*job, K_VYJOBSTATE_RUN);
    // The marking spares the root and sets the dial job to SHUTDOWN. Up to three steps may then
    // lead to ENDED, and on the way the call must be dropped by the handle that the line gave.
    OwnerOf(*job).Table().MarkAllForShutdown();
    StepTo(*job, K_VYJOBSTATE_ENDED, 3);
    const std::vector<CVyTAPICall> drops = line.Drops();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].hCall, kHCall);
    EXPECT_EQ(ReportedStates().back(), 7u);
}

TEST_F(TAPIDialJobTest, RefusalAndMissingConfirmationEndTheJob) {
    // The line answers with the handle 0, which the job takes as a refusal. It never reaches RUN,
    // so the requester gets no 1 but only the closing 7.
    line.SetAnswer(0);
    CVyIMSGJobDataTAPIDial* refused = LocalJob("0307777");
    StepTo(*refused, K_VYJOBSTATE_WAITFORCONFIRMATION);
    StepTo(*refused, K_VYJOBSTATE_ENDED, 3);
    EXPECT_EQ(refused->GetPreviousState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{7}));
}

TEST_F(TAPIDialJobTest, NoConfirmationWithin36SecondsEndsTheWait) {
    line.SetSilent(true);
    CVyIMSGJobDataTAPIDial* job = LocalJob("0307777");
    StepTo(*job, K_VYJOBSTATE_WAITFORCONFIRMATION);
    // After 35 s the job still waits; another 1.5 s make 36.5 s, past the limit of 36 s, and the
    // next step ends the wait.
    bench.Clock().Advance(35000);
    OwnerOf(*job).Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORCONFIRMATION);
    EXPECT_TRUE(job->IsWaiting());
    bench.Clock().Advance(1500);
    OwnerOf(*job).Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
}

TEST_F(TAPIDialJobTest, AFourthJobAndALaterDuplicateEndAtTheirFirstStep) {
    CVyIMSGJobDataTAPIDial* first = LocalJob("0301");
    CVyIMSGJobDataTAPIDial* second = LocalJob("0302");
    // There is no pump between the steps, so the preferences do not arrive and both jobs stay in
    // the waiting state while the others are tried.
    for (CVyIMSGJobDataTAPIDial* job : {first, second}) {
        EXPECT_EQ(OwnerOf(*job).Step(*job), K_VYRES_OK);
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATAPREFERENCES);
    }
    CVyIMSGJobDataTAPIDial* duplicate = LocalJob("0301");
    EXPECT_EQ(OwnerOf(*duplicate).Step(*duplicate), K_VYRES_FAIL);
    EXPECT_EQ(duplicate->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(first->GetState(), K_VYJOBSTATE_WAITFORDATAPREFERENCES);
    // The duplicate in CLEANUP is still in the table and counts, so this is the fourth job
    // although only two are active. The result tells the cases apart: FAIL for the same number,
    // FULL for the limit.
    CVyIMSGJobDataTAPIDial* fourth = LocalJob("0304");
    EXPECT_EQ(OwnerOf(*fourth).Step(*fourth), K_VYRES_FULL);
    EXPECT_EQ(fourth->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(first->GetState(), K_VYJOBSTATE_WAITFORDATAPREFERENCES);
}

TEST_F(TAPIDialJobTest, WithoutACountingRootTheJobEnds) {
    CVyIMSGJobDataTAPIDial* job = LocalJob("0301");
    // The root job is still in the table and in RUN; only its preferences are gone. The step
    // returns OK all the same, so the end shows in the state and not in the result.
    g_rootPreferences = nullptr;
    EXPECT_EQ(OwnerOf(*job).Step(*job), K_VYRES_OK);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
}

// ---- dialling rules.

struct CRuleCase {
    const char* number;
    int swap;
    int target;
    const char* expected;
};

// A number in the intern pair keeps it with the target flag set and loses it otherwise. "*1234#"
// without flags becomes "1234", is longer than two digits and gets the extern prefix: "01234";
// with swap it stays "1234". A bare number up to two digits gets the intern pair when the two
// flags differ, so "12" becomes "*12#". A longer one gets the extern prefix when they are equal.
TEST(TAPIDialRules, TargetNumberByAffixesDigitsAndFlags) {
    // Intern pair "*"/"#", extern pair "0"/"", two intern digits.
    const CRuleCase cases[] = {
        {"*12#", 0, 0, "12"},       {"*12#", 0, 1, "*12#"},   {"*12#", 1, 1, "*12#"},
        {"*12#", 1, 0, "12"},       {"*1234#", 0, 0, "01234"}, {"*1234#", 1, 0, "1234"},
        {"1234", 0, 0, "01234"},    {"1234", 0, 1, "1234"},   {"1234", 1, 1, "01234"},
        {"1234", 1, 0, "1234"},     {"12", 0, 1, "*12#"},     {"12", 1, 0, "*12#"},
        {"12", 0, 0, "12"},         {"12", 1, 1, "12"},
    };
    for (const CRuleCase& c : cases) {
        CVyIMSGJobDataTAPIDial job;
        job.Rules().SetInternPair("*", "#");
        job.Rules().SetExternPair("0", "", 2);
        // The target flag comes first and the swap flag last, the reverse of their order in the
        // case table. The middle flag belongs to the own number.
        job.SetFlags(c.target, 0, c.swap);
        job.SetTargetNumber(c.number);
        job.ApplyDiallingRules();
        EXPECT_EQ(job.GetTargetNumber(), c.expected) << c.number << " swap " << c.swap << " target " << c.target;
    }
}

// Without its flag the own number loses both the intern pair and the extern prefix: "*0301#"
// becomes "301". With the flag it is stripped to the digits too and then put into the intern pair:
// "0301" becomes "*301#".
TEST(TAPIDialRules, OwnNumberLosesOrGainsTheAffixes) {
    CVyIMSGJobDataTAPIDial job;
    job.Rules().SetInternPair("*", "#");
    job.Rules().SetExternPair("0", "", 2);
    job.SetOwnNumber("*0301#");
    job.ApplyDiallingRules();
    EXPECT_EQ(job.GetOwnNumber(), "301");
    job.SetFlags(0, 1, 0);
    job.SetOwnNumber("0301");
    job.ApplyDiallingRules();
    EXPECT_EQ(job.GetOwnNumber(), "*301#");
}

TEST(TAPIDialRules, DevicesEntryOfTheLineDecidesAndShortEntriesCountAsNotSet) {
    struct {
        std::vector<std::string> entries;
        bool unchanged;
    } cases[] = {
        {{}, false},
        {{"Line 1,a,b,TRUE"}, true},
        {{"Line 1,a,b,FALSE"}, false},
        {{"Line 2,a,b,TRUE"}, false},
        {{"Line 1,a,b,TRUE", "Line 1,a,b,FALSE"}, false},  // the last match wins
        {{"Line 1,a,b,FALSE", "Line 1,a,b,TRUE"}, true},
        {{"Line 1,a,b,TRUE", "Line 1,TRUE"}, false},       // too short: not set
        {{"Line 1"}, false},
    };
    for (const auto& c : cases) {
        CVyIMSGJobDataTAPIDial job;
        job.SetLineName("Line 1");
        int n = 0;
        for (const std::string& entry : c.entries) {
            CVyCString* string = nullptr;
            ASSERT_EQ(job.Preferences().Devices().Create(string, "d" + std::to_string(n++)), K_VYRES_OK);
            string->SetData(entry);
        }
        // The case without entries needs its own text, since back() must not be called on an empty
        // vector.
        EXPECT_EQ(job.LineDialsUnchanged(), c.unchanged) << (c.entries.empty() ? "" : c.entries.back());
    }
}

// ---- XML and copy.

TEST(TAPIDialXML, WritesFiveElementsAndTheCallAndReadsThemBack) {
    CJobBench bench;  // the job records by type
    CVyIMSGJobDataTAPIDial job;
    job.SetLoginName("SYSTEM");
    job.AddClientAddress("192.168.1.10");
    job.ClientEndpoint().SetName("pc-1");
    job.ClientEndpoint().SetPort(4711);
    job.SetTargetNumber("0301234");
    job.TAPICall().lineName = "Line 2";
    job.TAPICall().state = K_VYLINECALLSTATE_CONNECTED;
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(job.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    auto* back = static_cast<CVyIMSGJobDataTAPIDial*>(read.get());
    EXPECT_EQ(back->GetTargetNumber(), "0301234");
    EXPECT_EQ(back->TAPICall().lineName, "Line 2");
    EXPECT_EQ(back->TAPICall().state, K_VYLINECALLSTATE_CONNECTED);
    EXPECT_EQ(back->ClientEndpoint().GetPort(), 4711u);
}

TEST(TAPIDialXML, ElementCountMustBeFiveUnknownOnesSkipped) {
    CJobBench bench;  // the job records by type
    // The head brings three of the five elements: loginname, hostname and hostip. A body has to
    // add both portnumber and targetnumber, or the reading fails. An unknown element such as
    // colour neither counts nor does harm.
    const std::string head =
        "<JobData type=\"K_VYJBDT_TP_TAPI_DIAL\"><messagetype>1</messagetype><attribute>0</attribute>"
        "<idtarget>0</idtarget><idsource>4</idsource><JobDataTAPIDial idsource=\"4\"><loginname>SYSTEM"
        "</loginname><hostname>pc</hostname><hostip>127.0.0.1</hostip>";
    const std::string tail = "</JobDataTAPIDial></JobData>";
    struct {
        std::string body;
        VyResult expected;
    } cases[] = {
        {"<portnumber>5</portnumber><targetnumber>1</targetnumber>", K_VYRES_OK},
        {"<portnumber>5</portnumber><targetnumber>1</targetnumber><colour>red</colour>", K_VYRES_OK},
        {"<portnumber>5</portnumber>", K_VYRES_FAIL},
        {"<targetnumber>1</targetnumber>", K_VYRES_FAIL},
    };
    for (const auto& c : cases) {
        CVyJobPtr read;
        EXPECT_EQ(VyJobFromText(head + c.body + tail, kLoopbackAddress, read), c.expected) << c.body;
    }
}

// The copy starts with a record of its own, which must be gone after copying from a source without
// one. When the source has a record, the copy gets a separate one with the same content, so that
// each job can own its record.
TEST(TAPIDialCopy, ClonesTheOriginatingRecordOnlyWhenThereIsOne) {
    CVyIMSGJobDataTAPIDial source;
    source.SetTargetNumber("0301");
    source.SetLineName("Line 1");
    CVyIMSGJobDataTAPIDial copy;
    copy.SetOriginatingCall(std::make_unique<CVyDataCall>());
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetOriginatingCall(), nullptr);
    EXPECT_EQ(copy.GetTargetNumber(), "0301");
    EXPECT_EQ(copy.GetLineName(), "Line 1");
    auto origin = std::make_unique<CVyDataCall>();
    origin->SetComment("Line 1");
    source.SetOriginatingCall(std::move(origin));
    ASSERT_TRUE(copy.CopyFrom(source));
    ASSERT_NE(copy.GetOriginatingCall(), nullptr);
    EXPECT_NE(copy.GetOriginatingCall(), source.GetOriginatingCall());
    EXPECT_EQ(copy.GetOriginatingCall()->GetComment(), "Line 1");
}

// ---- through a server: two tables on one bench, the wire between them, the line at the server.

namespace {

constexpr std::uint16_t kClientOwnerId = 3111;
constexpr std::uint16_t kServerOwnerId = 3112;
constexpr std::uint32_t kClientPort = 5101;
constexpr std::uint32_t kServerPort = 5102;

class TAPIDialServerTest : public TAPIDialJobTest {
protected:
    TAPIDialServerTest() {
        rootPreferences.FlagServerUse().SetValue(1);
        wire.Route(kClientPort, kClientOwnerId);
        wire.Route(kServerPort, kServerOwnerId);
        data.Script(K_VYDT_TP_DTHDLR_DATAGENERAL, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                       return static_cast<CVyData*>(new CVyDataGeneral());
                                                   }}});
        ScriptDevices({"11", "12"});
        // The two answers are served in order: the first device looked up gets Line A, the second
        // Line B, whatever their numbers are.
        data.Script(K_VYDT_TP_DTHDLR_DATADEVICE, {{K_VYMSG_CODE_DATA_FOUND, [] {
                                                      auto* device = new CVyDataDevice();
                                                      device->SetTapiLine("Line A");
                                                      return static_cast<CVyData*>(device);
                                                  }},
                                                  {K_VYMSG_CODE_DATA_FOUND, [] {
                                                      auto* device = new CVyDataDevice();
                                                      device->SetTapiLine("Line B");
                                                      return static_cast<CVyData*>(device);
                                                  }}});
    }
    void ScriptDevices(std::vector<std::string> devices) {
        data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [devices] {
                                                         auto* computer = new CVyDataComputer();
                                                         for (const std::string& d : devices) {
                                                             computer->CtiDeviceNumbers().AddTail(d);
                                                         }
                                                         return static_cast<CVyData*>(computer);
                                                     }}});
    }
    // The server's table with a client logged on from the loopback address (or not).
    CJobOwnerStandIn& ServerOwner(bool loggedOn) {
        CJobOwnerStandIn& owner = bench.Owner(kServerOwnerId, K_VYJOBMODE_SERVER);
        if (loggedOn) owner.File(LoggedOnClient("SYSTEM", "127.0.0.1", kClientPort, kLoopbackAddress));
        return owner;
    }
    // The client's stand-alone table: a root whose preferences use the server, the client job
    // logged on at the server, the dial job carried by a call request.
    CVyIMSGJobDataTAPIDial* ClientJob(const std::string& lineName) {
        // Has to be set before LocalJob runs, or that method would make an owner of its own. The
        // logged-on client job carries the server endpoint to which the dial job sends its
        // request.
        localOwner = &bench.Owner(kClientOwnerId, K_VYJOBMODE_STANDALONE);
        auto client = LoggedOnClient("SYSTEM", "127.0.0.1", kClientPort, 0);
        client->ServerEndpoint().SetAddress(kLoopbackAddress);
        client->ServerEndpoint().SetPort(kServerPort);
        localOwner->File(std::move(client));
        CVyIMSGJobDataTAPIDial* job = LocalJob("0309999");
        // The wanted line travels in the comment of the originating call. An empty text takes the
        // first device's line; a name has to match the line of one of the computer's devices.
        job->GetOriginatingCall()->SetComment(lineName);
        return job;
    }
    // The pump between the two owners lets the server see in the same round what the client has
    // just sent. The second pump brings the answers back for the next round.
    void Run(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            localOwner->StepAll();
            bench.Pump();
            if (server != nullptr) server->StepAll();
            bench.Pump();
        }
    }
    // The dial job the server filed; null when none (any more).
    CVyIMSGJobDataTAPIDial* ServerJob() {
        CVyIMSGJobData* job = server->Table().GetFirstJob(K_VYJBDT_TP_TAPI_DIAL);
        // GetFirstJob has started an enumeration; it is closed here so that none stays open while
        // the owner goes on stepping and removing jobs.
        server->Table().ResetEnumeration();
        return static_cast<CVyIMSGJobDataTAPIDial*>(job);
    }

    CWireFake& wire = bench.Wire();
    CJobOwnerStandIn* server = nullptr;
};

}  // namespace

TEST_F(TAPIDialServerTest, TheCallIsPlacedAtTheServerAndItsStatesReachTheRequester) {
    server = &ServerOwner(true);
    CVyIMSGJobDataTAPIDial* job = ClientJob("");
    Run(12);
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    CVyIMSGJobDataTAPIDial* served = ServerJob();
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(served->GetState(), K_VYJOBSTATE_RUN);
    ASSERT_EQ(line.Calls().size(), 1u);
    EXPECT_EQ(line.Calls()[0].lineName, "Line A");  // the first device's line
    EXPECT_EQ(line.Calls()[0].calledNumber, "0309999");
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{1}));

    line.SendUpdate(K_VYLINECALLSTATE_RINGBACK, 2000);
    line.SendUpdate(K_VYLINECALLSTATE_CONNECTED, 2005);
    Run(2);
    EXPECT_EQ(ReportedStates(), (std::vector<std::uint32_t>{1, 2, 6}));
    EXPECT_EQ(job->JobCall().StartTime().GetSeconds(), 2000u);  // via a server ringback starts the time
    line.SendUpdate(K_VYLINECALLSTATE_IDLE, 2060);
    Run(4);
    EXPECT_EQ(ReportedStates().back(), 7u);
    std::uint32_t stop = 0;
    requester.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
        // The end time is read from the last message to the requester, because the dial job has
        // left its table and its pointer must not be used any more.
        stop = VyRecordAs<CVyDataCall>(kept.back()->GetData())->EndTime().GetSeconds();
    });
    EXPECT_EQ(stop, 2060u);  // the job itself has ended and gone
    EXPECT_EQ(ServerJob(), nullptr);  // ended and removed
    EXPECT_EQ(line.Drops().size(), 1u);
}

TEST_F(TAPIDialServerTest, TheServerRefusesUnknownPeersForeignLinesAndComputersWithoutDevices) {
    struct {
        bool loggedOn;
        std::vector<std::string> devices;
        const char* line;
        bool placed;
    } cases[] = {
        {false, {"11", "12"}, "", false},
        {true, {}, "", false},
        {true, {"11", "12"}, "Line C", false},
        {true, {"11", "12"}, "Line B", true},  // the second device's line
    };
    std::uint16_t round = 0;
    for (const auto& c : cases) {
        // Each round gets its own owners and ports, so that jobs left from an earlier round cannot
        // take part. Round 1 uses the server 3122 on port 5103 and the client 3121 on port 5202.
        ++round;
        const std::uint32_t clientPort = kClientPort + 100 + round;
        server = &bench.Owner(static_cast<std::uint16_t>(kServerOwnerId + 10 * round), K_VYJOBMODE_SERVER);
        localOwner = &bench.Owner(static_cast<std::uint16_t>(kClientOwnerId + 10 * round), K_VYJOBMODE_STANDALONE);
        wire.Route(kServerPort + round, server->GetId());
        wire.Route(clientPort, localOwner->GetId());
        if (c.loggedOn) server->File(LoggedOnClient("SYSTEM", "127.0.0.1", clientPort, kLoopbackAddress));
        ScriptDevices(c.devices);
        carrier.reset();
        auto client = LoggedOnClient("SYSTEM", "127.0.0.1", clientPort, 0);
        client->ServerEndpoint().SetAddress(kLoopbackAddress);
        client->ServerEndpoint().SetPort(kServerPort + round);
        localOwner->File(std::move(client));
        CVyIMSGJobDataTAPIDial* job = LocalJob("0309999");
        job->GetOriginatingCall()->SetComment(c.line);
        const std::uint32_t id = job->GetJobId();
        const std::size_t before = line.Calls().size();
        Run(16);
        EXPECT_EQ(line.Calls().size() - before, c.placed ? 1u : 0u) << round;
        if (c.placed) {
            EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN) << round;
            EXPECT_EQ(line.Calls().back().lineName, c.line);
        } else {
            // Refused: the server's job is gone, the client's ended on the refusal.
            EXPECT_EQ(ServerJob(), nullptr) << round;
            const std::vector<std::uint32_t> removed = localOwner->Removed();
            EXPECT_NE(std::find(removed.begin(), removed.end(), id), removed.end()) << round;
            // The refused job has been removed, so the shutdown below must not reach for it. Only
            // a placed call is left to be ended before the next round.
            continue;
        }
        OwnerOf(*job).Table().MarkAllForShutdown();
        Run(4);
    }
}
