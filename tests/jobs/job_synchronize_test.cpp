// The call-list synchronisation: a requesting harness (stand-alone) and a serving one joined
// by the connection manager's stand-in; the sets come earliest first, one per request, the
// known ones are dropped; an empty filtered list, the millisecond roll-over, a request on an
// empty list, a peer that did not log on and a locked user record; the XML form.
#include "jobs/job_synchronize.h"

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/data_type_handler.h"
#include "data/preferences.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_records.h"
#include "logon_fixtures.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kServerId = 3001;
constexpr std::uint16_t kClientId = 3003;
constexpr std::uint32_t kServerPort = 6000;
constexpr std::uint32_t kClientPort = 28000;
constexpr std::int32_t kLookUpWord = 5;

struct CCallSpec {
    std::uint32_t id;
    const char* device;  // numberint
    std::uint32_t seconds;
    std::uint32_t milliseconds;
    const char* number;  // the remote number, to tell the calls apart
};

// Fills a new handler with the calls in the order given, so that a test can hand over an unsorted
// list. It is allocated anew on each call and leaves as a raw pointer. The cast at the end only
// relabels that pointer, so a receiver has to cast it back to CVyDataTypeHandler before using it;
// ScriptData names the handler's data type with it.
CVyData* CallList(std::vector<CCallSpec> calls) {
    auto* handler = new CVyDataTypeHandler();
    handler->Init(K_VYDT_TP_DTHDLR_DATACALL, 0, 100, K_VYDATACALL_ELEMENT);
    for (const CCallSpec& spec : calls) {
        auto call = std::make_unique<CVyDataCall>(nullptr, spec.id);
        call->SetNumberInt(spec.device);
        call->StartTime().Set(spec.seconds, spec.milliseconds);
        call->RemoteNumber().SetNumber(spec.number);
        handler->Add(std::unique_ptr<CVyData>(std::move(call)));
    }
    return reinterpret_cast<CVyData*>(handler);
}

CVyData* Preferences(std::uint32_t seconds, std::uint32_t milliseconds) {
    auto* preferences = new CVyDataPreferences();
    preferences->DateTimeLastCallIn().Set(seconds, milliseconds);
    return preferences;
}

// The server filters the call list by these devices. With "201,202" a call whose numberint is 201
// or 202 stays, and one with 999 is dropped before the sets are counted.
CVyData* UserOfDevices(const char* devices) {
    auto* user = static_cast<CVyDataServerUser*>(UserRecord(kLoopbackAddress));
    user->DeviceNmbs().SetFromCommaText(devices);
    return user;
}

class SynchronizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        wire.Route(kServerPort, kServerId);
        wire.Route(kClientPort, kClientId);
        // The serving side looks for a logged-on client that matches the request. Without this
        // job, or with a remote address other than kLoopbackAddress, a serving job goes to CLEANUP
        // and asks for no user record.
        server.File(LoggedOnClient(kLogin, "192.168.1.10", kClientPort, kLoopbackAddress));
    }
    // The parameter calls hides the recorder of the same name, so the lambda captures the list and
    // not the recorder. The captures are by value because the lambdas run when a request reaches
    // the data server, after this method has returned.
    void ScriptData(std::vector<CCallSpec> calls, std::vector<CAnswer> lookUps, std::uint32_t lastMs = 0) {
        data.Script(K_VYDT_TP_DTHDLR_DATAPREFERENCES,
                    {{K_VYMSG_CODE_DATA_FOUND, [=] { return Preferences(1000, lastMs); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER, {{K_VYMSG_CODE_DATA_FOUND, [] { return UserOfDevices("201,202"); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATACALL,
                    {{K_VYMSG_CODE_DATA_FOUND, [=] { return CallList(calls); }, K_VYDT_DTHDLR_DATATYPEHANDLER}},
                    K_VYJOBSYNC_QUERY_SECOND_WORD);
        data.Script(K_VYDT_TP_DTHDLR_DATACALL, std::move(lookUps), kLookUpWord);
    }
    // The client's table owns the job and drops it once it has ended. A test therefore takes the
    // id from the returned pointer at once and leaves the pointer alone after Settle.
    CVyIMSGJobDataSynchronize* StartRequest() {
        auto job = std::make_unique<CVyIMSGJobDataSynchronize>();
        SetConnecting(*job, kClientPort, kServerPort);
        return client.File(std::move(job));
    }
    void Settle(int rounds = 40) { SettleOwners(bench, {&client, &server}, rounds); }
    // A serving job as the server's owner files it from a peer's request.
    CVyIMSGJobDataSynchronize* ServingJob(std::int32_t kind = K_VYMSG_KIND_REQUEST) {
        // Writing the request to text and reading it back builds the serving job from the same XML
        // form that the wire carries. The address given to the reader is that of the client job
        // filed in SetUp, which the log-on check needs.
        CVyIMSGJobDataSynchronize request;
        request.SetLoginName(kLogin);
        request.AddClientAddress("192.168.1.10");
        request.ClientEndpoint().SetPort(kClientPort);
        // The target id is 0, since the peer does not know a job on this side yet. The source id
        // 88 stands for the peer's own job, and answers have to name it as their target.
        request.SetMessageHeader(kind, 0, 0, 88);
        EXPECT_EQ(request.SerializeToText(), K_VYRES_OK);
        CVyJobPtr job;
        EXPECT_EQ(VyJobFromText(request.GetXMLText(), kLoopbackAddress, job), K_VYRES_OK);
        return server.File(
            std::unique_ptr<CVyIMSGJobDataSynchronize>(static_cast<CVyIMSGJobDataSynchronize*>(job.release())));
    }
    std::vector<std::string> NumbersPosted() {
        std::vector<std::string> numbers;
        calls.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            for (const CVyMessagePtr& message : kept) {
                const CVyDataCall* call = VyRecordAs<CVyDataCall>(message->GetData());
                EXPECT_EQ(message->GetKind(), K_VYMSG_KIND_INFO);
                EXPECT_EQ(call->GetNewCallMark(), 1u);
                numbers.push_back(call->RemoteNumber().GetNumber());
            }
        });
        return numbers;
    }

    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& calls = bench.Recorder(K_VYTHREAD_CALL_RECEIVER_ID);
    CWireFake& wire = bench.Wire();
    CAnsweringFake& data = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_STANDALONE);
};

// The devices 201 and 202 belong to the user, so the call of 999 falls out although it is the
// earliest. The rest comes as c3 (1800 s, 0 ms), c4 (the same time), c5 (1800 s, 100 ms) and c1
// (2000 s, 500 ms). The look-ups answer not found, found, not found, and the last answer has to
// serve for c1 too, which leaves c3, c5 and c1.
TEST_F(SynchronizeTest, SetsComeEarliestFirstOnePerRequestAndOnlyUnknownOnesArePosted) {
    ScriptData(
        {
            {1, "201", 2000, 500, "c1"},
            {2, "999", 1500, 0, "other device"},
            {3, "202", 1800, 0, "c3"},
            {4, "201", 1800, 0, "c4"},  // the same time as c3, later in the list
            {5, "202", 1800, 100, "c5"},
        },
        {{K_VYMSG_CODE_DATA_NOT_FOUND, nullptr},
         {K_VYMSG_CODE_DATA_FOUND, nullptr},  // c4 is known here
         {K_VYMSG_CODE_DATA_NOT_FOUND, nullptr}});
    const std::uint32_t clientJobId = StartRequest()->GetJobId();
    Settle();

    EXPECT_EQ(NumbersPosted(), std::vector<std::string>({"c3", "c5", "c1"}));
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_SYNCHRONIZE), 0u);
    EXPECT_EQ(client.Table().GetJobCount(K_VYJBDT_TP_SYNCHRONIZE), 0u);
    // One DATA_REQUEST per set, set index 1..4; the server's answers carry one set each.
    const std::vector<CSentJob> requests = SentTo(wire, kServerPort);
    ASSERT_EQ(CountSent(requests, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_DATA_REQUEST), 4u);
    const auto& last = static_cast<const CVyIMSGJobDataSynchronize&>(*requests.back().job);
    EXPECT_EQ(last.GetSetIndex(), 4u);
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(static_cast<const CVyIMSGJobDataSynchronize&>(*answers[0].job).GetSetCount(), 4u);
    EXPECT_EQ(answers[0].idTarget, clientJobId);
    for (std::size_t i = 1; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].attribute, K_VYMSG_CODE_DATA_FOUND);
        EXPECT_NE(static_cast<const CVyIMSGJobDataSynchronize&>(*answers[i].job).GetCurrentSet(), nullptr);
    }
    // The look-ups asked for each set's start time.
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATACALL, kLookUpWord), 4u);
}

// The period starts one millisecond after the last known call, so that this call is not fetched
// again. A last time of 999 ms forces the carry into the seconds.
TEST_F(SynchronizeTest, TheCallListQueryAsksForTheIncomingCallsSinceTheNextMillisecond) {
    ScriptData({}, {}, 999);
    StartRequest();
    Settle();
    // 1000 s and 999 ms plus one millisecond: the next second, 0 ms.
    const std::vector<CSentJob> requests = SentTo(wire, kServerPort);
    ASSERT_FALSE(requests.empty());
    CVyIMSGJobDataSynchronize& first = static_cast<CVyIMSGJobDataSynchronize&>(*requests[0].job);
    EXPECT_EQ(first.StartTime().GetSeconds(), 1001u);
    EXPECT_EQ(first.StartTime().GetMilliseconds(), 0u);
    // The expectations in the loop run only for a matching message. Without this flag the test
    // would also pass if no list query had been sent.
    bool queried = false;
    data.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& message : kept) {
            if (message->GetKind() != K_VYMSG_KIND_REQUEST || message->GetDataType() != K_VYDT_TP_DTHDLR_DATACALL ||
                message->GetSubCommand() != K_VYJOBSYNC_QUERY_SECOND_WORD) {
                continue;
            }
            // The criteria travel in a call record: the filter in the comment, 0 in the call-out
            // field for incoming calls, and the start of the period in EndTime. The peer's request
            // holds the same moment in StartTime.
            const CVyDataCall* query = VyRecordAs<CVyDataCall>(message->GetData());
            EXPECT_EQ(query->GetComment(), K_VYJOBSYNC_CALL_FILTER);
            EXPECT_EQ(query->GetCallOut(), 0);
            EXPECT_EQ(query->EndTime().GetSeconds(), 1001u);
            EXPECT_EQ(query->EndTime().GetMilliseconds(), 0u);
            queried = true;
        }
    });
    EXPECT_TRUE(queried);
}

TEST_F(SynchronizeTest, AnEmptyListAfterFilteringEndsBothSidesAfterTheFirstInitiate) {
    ScriptData({{1, "999", 1500, 0, "other device"}}, {});
    const std::uint32_t id = StartRequest()->GetJobId();
    Settle();
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(static_cast<const CVyIMSGJobDataSynchronize&>(*answers[0].job).GetSetCount(), 0u);
    EXPECT_EQ(CountSent(SentTo(wire, kServerPort), K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_DATA_REQUEST), 0u);
    const std::vector<std::int32_t> states = client.StatesOf(id);
    // Only the last four states are compared, which leaves the way to INITIATE open. At least four
    // states must have been recorded for the iterator to be valid.
    const std::vector<std::int32_t> tail(states.end() - 4, states.end());
    EXPECT_EQ(tail, std::vector<std::int32_t>({K_VYJOBSTATE_INITIATE, K_VYJOBSTATE_SHUTDOWN, K_VYJOBSTATE_CLEANUP,
                                               K_VYJOBSTATE_ENDED}));
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_SYNCHRONIZE), 0u);
    EXPECT_TRUE(NumbersPosted().empty());
}

TEST_F(SynchronizeTest, ADataRequestOnAnEmptyListIsAnsweredDataNotFound) {
    CVyIMSGJobDataSynchronize* job = ServingJob();
    // Setting RUN by hand skips the user record and the list query, so the job has no sets to
    // give. The ids set next tie it to the peer's job 88, and so a request from 89 leaves it in
    // RUN.
    job->SetState(K_VYJOBSTATE_RUN);
    job->SetIds(88, job->GetJobId());
    // The ASSERT macros need a function that returns void; a failure in them leaves the lambda,
    // not the test. The pump delivers the text, but the job reacts to it only in its next step.
    const auto sendRequest = [&](std::uint32_t idSource) {
        CVyIMSGJobDataSynchronize request;
        request.SetLoginName(kLogin);
        request.ClientEndpoint().SetPort(kClientPort);
        request.SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_DATA_REQUEST, job->GetJobId(), idSource);
        ASSERT_EQ(request.SerializeToText(), K_VYRES_OK);
        ASSERT_EQ(CarryJobText(bench.Distributor(), request.GetXMLText(), kServerId), K_VYRES_OK);
        bench.Pump();
    };
    // Another job's request is not heard.
    sendRequest(89);
    server.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    sendRequest(88);
    server.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    bench.Pump();
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].messageType, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_DATA_NOT_FOUND);
    EXPECT_EQ(answers[0].idTarget, 88u);
}

TEST_F(SynchronizeTest, APeerThatDidNotLogOnGetsNothing) {
    CJobOwnerStandIn& bare = bench.Owner(3005, K_VYJOBMODE_SERVER);  // no client job in RUN
    CVyIMSGJobDataSynchronize request;
    request.SetLoginName(kLogin);
    request.ClientEndpoint().SetPort(kClientPort);
    request.SetMessageHeader(K_VYMSG_KIND_REQUEST, 0, 0, 88);
    ASSERT_EQ(request.SerializeToText(), K_VYRES_OK);
    ASSERT_EQ(CarryJobText(bench.Distributor(), request.GetXMLText(), 3005), K_VYRES_OK);
    bench.Pump();
    CVyIMSGJobData* job = bare.Table().GetFirstJob(K_VYJBDT_TP_SYNCHRONIZE);
    ASSERT_NE(job, nullptr);
    bare.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    bench.Pump();
    EXPECT_TRUE(SentTo(wire, kClientPort).empty());
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 0u);
    // Nor does a logged-on user's name from another address.
    CVyIMSGJobDataSynchronize* elsewhere = ServingJob();
    // Login name and port are still those of the logged-on client; the different address alone is
    // enough for the refusal.
    elsewhere->SetRemoteAddress(0x0A000009);
    server.Step(*elsewhere);
    EXPECT_EQ(elsewhere->GetState(), K_VYJOBSTATE_CLEANUP);
    // And a job that is no request is not served either.
    CVyIMSGJobDataSynchronize* info = ServingJob(K_VYMSG_KIND_INFO);
    server.Step(*info);
    EXPECT_EQ(info->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 0u);
}

TEST_F(SynchronizeTest, ALockedUserRecordIsAskedForAgainAfterASecond) {
    data.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER, {{K_VYMSG_CODE_DATA_FOUND_LOCKED, nullptr}});
    CVyIMSGJobDataSynchronize* job = ServingJob();
    server.Step(*job);
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATAUSER);
    // The clock stands still during these five steps, so the locked answer by itself must not
    // cause another request.
    for (int step = 0; step < 5; ++step) {
        bench.Pump();
        server.Step(*job);
    }
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 1u);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATAUSER);
    bench.Clock().Advance(1000);
    server.Step(*job);
    bench.Pump();
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 2u);
    // Timer 1 still bounds the wait.
    bench.Clock().Advance(19000);
    // 1000 ms and 19000 ms make 20 s since the wait began. The second request did not start the
    // limit anew, or the job would still be waiting here.
    server.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_SHUTDOWN);
}

TEST(SynchronizeXml, TheSetAndTheCountsRoundTrip) {
    // This test has no bench, so the record types are registered here before VyJobFromText has to
    // build a job from its type name.
    VyRegisterJobRecords();
    CVyIMSGJobDataSynchronize job;
    job.SetLoginName(kLogin);
    job.AddClientAddress("10.0.0.9");
    job.ClientEndpoint().SetPort(4711);
    job.SetSetCount(3);
    job.SetSetIndex(2);
    job.StartTime().Set(1001, 0);
    job.EndTime().Set(2002, 250);
    auto set = std::make_unique<CVyDataCall>();
    set->SetNumberInt("201");
    set->RemoteNumber().SetNumber("0301234");
    job.SetCurrentSet(std::move(set));
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(job.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    const auto& back = static_cast<const CVyIMSGJobDataSynchronize&>(*read);
    EXPECT_EQ(back.GetLoginName(), kLogin);
    EXPECT_EQ(back.ClientEndpoint().GetPort(), 4711u);
    EXPECT_EQ(back.GetSetCount(), 3u);
    EXPECT_EQ(back.GetSetIndex(), 2u);
    EXPECT_EQ(const_cast<CVyIMSGJobDataSynchronize&>(back).StartTime().GetSeconds(), 1001u);
    EXPECT_EQ(const_cast<CVyIMSGJobDataSynchronize&>(back).EndTime().GetMilliseconds(), 250u);
    ASSERT_NE(back.GetCurrentSet(), nullptr);
    EXPECT_EQ(back.GetCurrentSet()->GetNumberInt(), "201");
    EXPECT_EQ(back.GetCurrentSet()->RemoteNumber().GetNumber(), "0301234");
    // Without a set no DATACALL is written.
    CVyIMSGJobDataSynchronize empty;
    ASSERT_EQ(empty.SerializeToText(), K_VYRES_OK);
    EXPECT_EQ(empty.GetXMLText().find(K_VYDATACALL_ELEMENT), std::string::npos);
}

}  // namespace
