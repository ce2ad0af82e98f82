// The job base: type names, the envelope, where SendToPeer sends, RequestData, the checks of
// SendDirect, state changes and their trace, the local identity, status texts.
#include "jobs/job_data.h"

#include <gtest/gtest.h>

#include "data/host.h"
#include "fake_jobs.h"
#include "foundation/small_records.h"
#include "job_bench.h"
#include "jobs/job_text.h"
#include "jobs/job_tsp_dial.h"
#include "jobs/local_identity.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr std::uint16_t kOwnerId = 3001;

class JobDataTest : public ::testing::Test {
protected:
    CJobBench bench;
    CWireFake& wire = bench.Wire();
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_SERVER);
    CVyIMSGJobDataTSPDial* job = owner.File(std::make_unique<CVyIMSGJobDataTSPDial>());
};

TEST(JobTypeNames, EveryTypeHasItsNameAndTheNotificationNone) {
    const struct {
        std::int32_t type;
        const char* name;
    } cases[] = {
        {13, "K_VYJBDT_TP_DIAL"},       {14, "K_VYJBDT_TP_LISTEN"},     {15, "K_VYJBDT_TP_ROOT"},
        {16, "K_VYJBDT_TP_UNSPECIFIED"}, {17, "K_VYJBDT_TP_CLIENT"},    {18, "K_VYJBDT_TP_CAPISERVER"},
        {19, "K_VYJBDT_TP_CHAT"},       {20, "K_VYJBDT_TP_CHAT2"},      {38, "K_VYJBDT_TP_CLIENT2"},
        {39, "K_VYJBDT_TP_DIAL2"},      {40, "K_VYJBDT_TP_LISTEN2"},    {43, "K_VYJBDT_TP_TSPDIAL"},
        {47, "K_VYJBDT_TP_SYNCHRONIZE"}, {51, "K_VYJBDT_TP_TAPI_DIAL"}, {53, "K_VYJBDT_TP_TAPI_LISTEN"},
        {0, "K_VYJBDT_TP_UNSPECIFIED"},  {21, "K_VYJBDT_TP_UNSPECIFIED"}, {-1, "K_VYJBDT_TP_UNSPECIFIED"},
    };
    for (const auto& item : cases) {
        EXPECT_STREQ(VyJobTypeName(item.type), item.name) << item.type;
        std::int32_t parsed = -5;
        const bool named = std::string(item.name) != "K_VYJBDT_TP_UNSPECIFIED";
        EXPECT_EQ(VyParseJobTypeName(item.name, parsed), named) << item.type;
        EXPECT_EQ(parsed, named ? item.type : 0) << item.type;
    }
    EXPECT_STREQ(VyJobStateName(23), "WAITFORDATADEVICE");
    EXPECT_STREQ(VyJobStateName(24), "ERROR: STATE UNKNOWN");
    EXPECT_STREQ(VyJobSubStateName(3), "ERROR: SUBSTATE UNKNOWN");
}

TEST_F(JobDataTest, TheEnvelopeCarriesTypeNameKindCodeAndIds) {
    job->SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ACCEPTED, 12, 34);
    ASSERT_EQ(job->SerializeToText(), K_VYRES_OK);
    const std::string& text = job->GetXMLText();
    EXPECT_EQ(text.rfind("<JobData type=\"K_VYJBDT_TP_TSPDIAL\"><messagetype>1</messagetype><attribute>11</attribute>"
                         "<idtarget>12</idtarget><idsource>34</idsource><JobDataTSPDial idsource=\"34\">",
                         0),
              0u)
        << text;
    // Writing again gives the same text, not a second envelope.
    const std::string first = text;
    ASSERT_EQ(job->SerializeToText(), K_VYRES_OK);
    EXPECT_EQ(job->GetXMLText(), first);
}

TEST_F(JobDataTest, SendToPeerChoosesTheDestinationByMode) {
    constexpr std::uint32_t kClaimed = 0xC0A8010A;  // 192.168.1.10, only ever a claim
    struct Case {
        const char* why;
        std::int32_t mode;
        std::uint32_t client;  // claimed client address
        std::uint32_t clientPort;
        std::uint32_t server;
        std::uint32_t serverPort;
        std::uint32_t remote;  // the connection's address, 0 for a job not from the network
        VyResult result;
        const char* host;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"no mode", 0, kClaimed, 4711, 0, 0, 0, K_VYRES_NOMODE, nullptr, 0},
        {"unknown mode", 2, kClaimed, 4711, 0, 0, 0, K_VYRES_BADSTATE, nullptr, 0},
        {"server side, peer on this computer", 1, kClaimed, 4711, kClaimed, 0, 0, K_VYRES_OK, "127.0.0.1", 4711},
        {"server side, the real address wins", 1, kClaimed, 4711, 0x7F000009, 0, 0x7F000002, K_VYRES_OK,
         "127.0.0.2", 4711},
        {"server side, no port", 1, 0x7F000002, 0, 0, 0, 0, K_VYRES_FAIL, nullptr, 0},
        {"client side", 3, 0x7F000006, 0, 0x7F000005, 5000, 0, K_VYRES_OK, "127.0.0.5", 5000},
        {"stand-alone, server on this computer", 4, 0x7F000006, 0, 0x7F000006, 5000, 0, K_VYRES_OK, "127.0.0.1",
         5000},
        {"client side, port above 65535", 3, 0, 0, 0x7F000005, 70000, 0, K_VYRES_FAIL, nullptr, 0},
        {"client side, no server address", 3, 0, 0, 0, 5000, 0, K_VYRES_FAIL, nullptr, 0},
    };
    for (const Case& item : cases) {
        CVyIMSGJobDataTSPDial sender;
        sender.SetOwnerThread(&owner, kOwnerId);
        sender.SetConnectionMode(item.mode);
        sender.ClientEndpoint().SetAddress(item.client);
        sender.ClientEndpoint().SetPort(item.clientPort);
        sender.ServerEndpoint().SetAddress(item.server);
        sender.ServerEndpoint().SetPort(item.serverPort);
        sender.SetRemoteAddress(item.remote);
        const std::size_t before = wire.Count();
        EXPECT_EQ(sender.SendToPeer(), item.result) << item.why;
        bench.Pump();
        if (item.host == nullptr) {
            EXPECT_EQ(wire.Count(), before) << item.why;
            continue;
        }
        ASSERT_EQ(wire.Count(), before + 1) << item.why;
        const CReceived sent = wire.Received().back();
        EXPECT_EQ(sent.name, item.host) << item.why;
        EXPECT_EQ(sent.number, item.port) << item.why;
        EXPECT_EQ(sent.kind, K_VYMSG_KIND_INFO) << item.why;
        EXPECT_EQ(sent.sender, kOwnerId) << item.why;
        EXPECT_EQ(sent.text, sender.GetXMLText()) << item.why;
    }
}

TEST_F(JobDataTest, SendToPeerGoesToAHostNameWhenThePeerHasNoAddressAndTakesAGivenPayload) {
    job->ClientEndpoint().SetName("peer-host");
    job->ClientEndpoint().SetPort(4711);
    const std::string payload = "<x/>";
    ASSERT_EQ(job->SendToPeer(&payload), K_VYRES_OK);
    bench.Pump();
    ASSERT_EQ(wire.Count(), 1u);
    EXPECT_EQ(wire.Received()[0].name, "peer-host");
    EXPECT_EQ(wire.Received()[0].text, "<x/>");
    wire.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        const CVySocketData* record = VySocketDataOfMessage(kept[0].get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetOperation(), K_VYSOCKOP_SEND);
        EXPECT_EQ(record->GetMilliseconds(), K_VYJOB_PEER_SEND_MS);
    });
}

TEST_F(JobDataTest, RequestDataPostsWaitsAndTakesItsAnswer) {
    CAnsweringFake& dataServer = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    dataServer.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND_LOCKED, nullptr},
                                                      {K_VYMSG_CODE_DATA_FOUND, nullptr}});
    job->SetPeerReference(99);
    CVyMessagePtr reply;
    ASSERT_EQ(job->RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 7, nullptr,
                               K_VYDT_TP_DTHDLR_DATACOMPUTER),
              K_VYRES_OK);
    EXPECT_EQ(reply, nullptr);
    EXPECT_EQ(job->GetSubState(), K_VYJOBSUBSTATE_WAITFORDATA);
    EXPECT_TRUE(job->IsWaiting());
    bench.Pump();
    ASSERT_EQ(dataServer.Count(), 1u);
    const CReceived request = dataServer.Received()[0];
    EXPECT_TRUE(HasHeader(request, {K_VYMSG_KIND_REQUEST, 2, 5, 7, job->GetJobId(), 99}));
    EXPECT_EQ(request.code, K_VYMSG_CODE_DATA_FOUND);

    // The answer, routed to the job by its id, is taken whatever its code; the caller judges it.
    ASSERT_EQ(job->RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 7, nullptr,
                               K_VYDT_TP_DTHDLR_DATACOMPUTER),
              K_VYRES_OK);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetCode(), K_VYMSG_CODE_DATA_FOUND_LOCKED);
    EXPECT_EQ(reply->GetKind(), K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(job->GetSubState(), K_VYJOBSUBSTATE_UNSPECIFIED);
    EXPECT_EQ(job->MessageQueue().GetCount(), 0u);
    EXPECT_FALSE(job->TimerSet1().IsRunning(K_VYJOB_TIMER_REPLY));
}

TEST_F(JobDataTest, RequestDataTimesOutWithTimerOneAndRefusesAnotherSubState) {
    CVyMessagePtr reply;
    auto request = [&] {
        return job->RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                                K_VYDT_TP_DTHDLR_DATAPREFERENCES);
    };
    bench.Recorder(K_VYTHREAD_DATA_SERVER_ID);  // takes the request and never answers
    ASSERT_EQ(request(), K_VYRES_OK);
    bench.Pump();
    bench.Clock().Advance(K_VYJOB_TIMER_REPLY_DEFAULT_S * 1000 - 1);
    EXPECT_EQ(request(), K_VYRES_OK);
    EXPECT_TRUE(job->IsWaiting());
    bench.Clock().Advance(1);
    EXPECT_EQ(request(), K_VYRES_REPLYTIMEOUT);
    EXPECT_EQ(reply, nullptr);

    job->SetStates(job->GetState(), K_VYJOBSUBSTATE_WAITFORCONFIRMATION);
    EXPECT_EQ(request(), K_VYRES_NOMODE);
}

TEST_F(JobDataTest, RequestDataToAReceiverNobodyRegisteredFailsAndStaysReady) {
    CVyMessagePtr reply;
    EXPECT_EQ(job->RequestData(reply, K_VYMSG_CODE_DATA_FOUND, K_VYTHREAD_DATA_SERVER_ID, 0, nullptr,
                               K_VYDT_TP_DTHDLR_DATAPREFERENCES),
              K_VYRES_FAIL);
    EXPECT_EQ(job->GetSubState(), K_VYJOBSUBSTATE_UNSPECIFIED);
}

TEST_F(JobDataTest, SendDirectRefusesWhatCannotBeADestination) {
    CRecordingDirectSender& sender = bench.DirectSends();
    EXPECT_EQ(job->SendDirect("", 4711), K_VYRES_FAIL);
    EXPECT_EQ(job->SendDirect("127.0.0.1", 0), K_VYRES_FAIL);
    EXPECT_EQ(job->SendDirect("127.0.0.1", 65536), K_VYRES_FAIL);
    EXPECT_TRUE(sender.sends.empty());

    ASSERT_EQ(job->SerializeToText(), K_VYRES_OK);
    sender.result = K_VYRES_CONNECTFAILED;
    EXPECT_EQ(job->SendDirect("127.0.0.1", 65535), K_VYRES_CONNECTFAILED);
    ASSERT_EQ(sender.sends.size(), 1u);
    EXPECT_EQ(sender.sends[0].payload, job->GetXMLText());
    EXPECT_EQ(sender.lastTimeoutMs, K_VYDIRECTSEND_CONNECT_TIMEOUT_MS);
}

TEST_F(JobDataTest, StateChangesKeepThePreviousStateAndTraceOnlyWhenTracingIsOn) {
    CRecorder& log = bench.Recorder(K_VYTHREAD_LOG_ID);
    job->SetState(K_VYJOBSTATE_RUN);
    bench.Pump();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(job->GetPreviousState(), K_VYJOBSTATE_PENDING);

    VySetFrameworkTrace(true);
    job->SetStates(K_VYJOBSTATE_CLEANUP, K_VYJOBSUBSTATE_WAITFORDATA);
    job->SetState(K_VYJOBSTATE_CLEANUP);  // no change, no line
    VySetFrameworkTrace(false);
    bench.Pump();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Received()[0].name, "CVyIMSGJobData::SetState()");
    EXPECT_EQ(log.Received()[0].text, "[bb9] K_VYJBDT_TP_TSPDIAL(" + std::to_string(job->GetJobId()) +
                                          ") - State: CLEANUP:WAITFORDATA <<< RUN:UNSPECIFIED\n");
    EXPECT_EQ(job->GetPreviousState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(job->GetPreviousSubState(), K_VYJOBSUBSTATE_UNSPECIFIED);
}

TEST_F(JobDataTest, TheLocalIdentityTakesTheFirstNonZeroAddressElseLoopback) {
    CFixedIdentity identity;
    VySetLocalIdentitySource(&identity);
    identity.table = {0, 0xC0A8010A, 0x0A000001};
    job->ServerEndpoint().SetPort(80);
    job->FillLocalIdentity();
    EXPECT_EQ(job->GetLoginName(), "SYSTEM");
    EXPECT_EQ(job->ServerEndpoint().GetName(), "pc-1");
    EXPECT_EQ(job->ServerEndpoint().GetAddressText(), "192.168.1.10");
    EXPECT_EQ(job->ServerEndpoint().GetPort(), 0u);

    identity.table = {0};
    CVyIMSGJobDataTSPDial client;
    client.FillLocalClientIdentity();
    EXPECT_EQ(client.ClientEndpoint().GetName(), "pc-1");
    EXPECT_EQ(client.ClientEndpoint().GetAddressText(), "127.0.0.1");
    // An endpoint that has its address keeps it.
    identity.table = {0x0A000001};
    client.FillLocalClientIdentity();
    EXPECT_EQ(client.ClientEndpoint().GetAddressText(), "127.0.0.1");
    VySetLocalIdentitySource(nullptr);
}

TEST_F(JobDataTest, AStatusTextGoesToTheStatusReceiverOnlyWithOwnerAndText) {
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    bench.Pump();
    const std::size_t announcements = status.Count();
    job->PostStatusText("");
    CVyIMSGJobDataTSPDial unowned;
    unowned.PostStatusText("UIObjString_Status_EMPTY");
    job->PostStatusText("UIObjString_Status_INFO_No_Personal_Contact_Entry");
    bench.Pump();
    ASSERT_EQ(status.Count(), announcements + 1);
    const CReceived seen = status.Received().back();
    EXPECT_EQ(seen.dataType, K_VYDT_LOGDATA);
    EXPECT_EQ(seen.kind, K_VYMSG_KIND_INFO);
    EXPECT_EQ(seen.text, "UIObjString_Status_INFO_No_Personal_Contact_Entry");
}

TEST(JobDataAddress, TheClientEndpointKeepsTheFirstAddressItWasGiven) {
    CVyIMSGJobDataTSPDial job;
    job.AddClientAddress("192.168.1.10");
    job.SetClientAddressFromString("127.0.0.1");
    EXPECT_EQ(job.ClientEndpoint().GetAddressText(), "192.168.1.10");
    EXPECT_FALSE(job.IsFromNetwork());
    EXPECT_EQ(job.GetPeerAddress(), 0xC0A8010Au);
    job.SetRemoteAddress(kLoopbackAddress);
    EXPECT_TRUE(job.IsFromNetwork());
    EXPECT_EQ(job.GetPeerAddress(), kLoopbackAddress);
}

}  // namespace
