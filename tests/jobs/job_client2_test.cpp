// The client job of the second form: a client and a server harness joined by the recording
// direct sender, which carries each direct send to the owner of its port; registration,
// keep-alive and the server's end of it; refusals, an unanswered alive request, the check of
// the user with its lock released, peers that are not the registered one; the XML form and
// the direct send's modes, one of them to a loopback listener.
#include "jobs/job_client2.h"

#include <gtest/gtest.h>

#include "job_bench.h"
#include "jobs/direct_sender.h"
#include "jobs/job_records.h"
#include "logon_fixtures.h"
#include "loopback_listener.h"

namespace {

constexpr std::uint16_t kServerId = 3001;
constexpr std::uint16_t kClientId = 3002;
constexpr std::uint32_t kServerPort = 6000;
constexpr std::uint32_t kClientPort = 28000;

std::vector<CSentJob> DirectSentTo(const CRecordingDirectSender& sender, std::uint32_t port) {
    std::vector<CSentJob> sent;
    for (const CDirectSend& send : sender.sends) {
        if (send.port == port) sent.push_back(ReadSent(send.payload));
    }
    return sent;
}

class Client2Test : public ::testing::Test {
protected:
    void SetUp() override {
        bench.DirectSends().routes = {{kServerPort, kServerId}, {kClientPort, kClientId}};
        data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [] { return ComputerRecord(false); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER,
                    {{K_VYMSG_CODE_DATA_FOUND, [] { return UserRecord(kLoopbackAddress); }}});
    }
    CVyIMSGJobDataClient2* StartClient() {
        auto job = std::make_unique<CVyIMSGJobDataClient2>();
        SetConnecting(*job, kClientPort, kServerPort);
        return client.File(std::move(job));
    }
    void Settle(int rounds = 10) { SettleOwners(bench, {&client, &server}, rounds); }
    void StepServer(int rounds = 1) { SettleOwners(bench, {&server}, rounds); }
    CVyIMSGJobDataClient2* ServerJob() {
        return static_cast<CVyIMSGJobDataClient2*>(server.Table().GetFirstJob(K_VYJBDT_TP_CLIENT2));
    }
    // A registered pair: both jobs in RUN.
    std::pair<CVyIMSGJobDataClient2*, CVyIMSGJobDataClient2*> Registered() {
        CVyIMSGJobDataClient2* job = StartClient();
        Settle();
        CVyIMSGJobDataClient2* serving = ServerJob();
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
        EXPECT_NE(serving, nullptr);
        if (serving != nullptr) {
            EXPECT_EQ(serving->GetState(), K_VYJOBSTATE_RUN);
        }
        return {job, serving};
    }
    std::size_t Sent(std::uint32_t port, std::int32_t messageType, std::int32_t attribute) {
        return CountSent(DirectSentTo(bench.DirectSends(), port), messageType, attribute);
    }

    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CAnsweringFake& data = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
};

TEST_F(Client2Test, RegistersKeepsAliveAndIsEndedByTheServerAfterThirtyFiveSilentSeconds) {
    auto [job, serving] = Registered();
    ASSERT_NE(serving, nullptr);
    const std::uint32_t clientJobId = job->GetJobId();
    EXPECT_EQ(job->GetIdTarget(), serving->GetJobId());
    EXPECT_EQ(client.Table().TestSignal(K_VYSIGNAL_LOGGEDON, 0), 1);
    // The user record is looked up by its login at the real address, and goes back.
    EXPECT_EQ(WrittenBack(data).size(), 1u);
    data.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& message : kept) {
            if (message->GetKind() == K_VYMSG_KIND_REQUEST && message->GetDataType() == K_VYDT_TP_DTHDLR_DATASERVERUSER) {
                EXPECT_EQ(VyRecordAs<CVyDataServerUser>(message->GetData())->GetLoginName(), kLogin);
                EXPECT_EQ(message->GetCode(), K_VYMSG_CODE_LOCK);
            }
        }
    });
    // The client announces its registration to its own data server.
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATAUSER), 0u);
    bool announced = false;
    for (const CReceived& seen : data.Received()) {
        announced = announced || (seen.kind == K_VYMSG_KIND_INFO && seen.dataType == K_VYDT_TP_DTHDLR_DATAUSER);
    }
    EXPECT_TRUE(announced);

    for (int round = 1; round <= 2; ++round) {
        bench.Clock().Advance(30000);
        Settle(3);
        EXPECT_EQ(Sent(kServerPort, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE), std::size_t(round));
        EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ALIVE), std::size_t(round));
        ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    }

    // The client falls silent: after 35 s the server ends the registration and says so.
    bench.Clock().Advance(34999);
    StepServer();
    EXPECT_EQ(serving->GetState(), K_VYJOBSTATE_RUN);
    bench.Clock().Advance(1);
    StepServer(4);
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT2), 0u);
    EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED), 1u);
    EXPECT_EQ(WrittenBack(data).size(), 2u);
    client.StepAll();
    client.StepAll();
    EXPECT_EQ(client.Removed(), std::vector<std::uint32_t>({clientJobId}));
    EXPECT_EQ(client.Table().TestSignal(K_VYSIGNAL_LOGGEDON, 0), 0);
}

TEST_F(Client2Test, ARegistrationThatNeverSendsAnAliveIsEndedToo) {
    auto [job, serving] = Registered();
    ASSERT_NE(serving, nullptr);
    bench.Clock().Advance(35000);
    StepServer(4);
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT2), 0u);
    EXPECT_EQ(Sent(kServerPort, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE), 0u);
    EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED), 1u);
    (void)job;
}

TEST_F(Client2Test, AnUnknownComputerIsRefusedAtOnceAndTheRefusalEndsTheClient) {
    data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_NOT_FOUND, nullptr}});
    CVyIMSGJobDataClient2* job = StartClient();
    const std::uint32_t id = job->GetJobId();
    Settle();
    EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED), 1u);
    EXPECT_EQ(client.Removed(), std::vector<std::uint32_t>({id}));
    // Waiting for the answer, then ended by it (not by timer 1: the clock did not move).
    const std::vector<std::int32_t> states = client.StatesOf(id);
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(std::vector<std::int32_t>(states.end() - 3, states.end()),
              std::vector<std::int32_t>({K_VYJOBSTATE_WAITFORCONFIRMATION, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED}));
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT2), 0u);
}

struct CUserCase {
    const char* name;
    std::uint32_t allowed;
    std::int32_t answer;
};

TEST_F(Client2Test, AFoundUserIsAcceptedOrRefusedAndUnlockedEitherWay) {
    const CUserCase cases[] = {
        {"allowed from the real address", kLoopbackAddress, K_VYMSG_CODE_ACCEPTED},
        {"allowed only from the claimed one", 0xC0A8010A, K_VYMSG_CODE_REFUSED},
    };
    bench.DirectSends().routes.clear();
    for (const CUserCase& c : cases) {
        const std::uint32_t allowed = c.allowed;
        data.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER,
                    {{K_VYMSG_CODE_DATA_FOUND, [=] { return UserRecord(allowed); }}});
        auto request = std::make_unique<CVyIMSGJobDataClient2>();
        request->SetLoginName(kLogin);
        request->AddClientAddress("192.168.1.10");
        request->ClientEndpoint().SetPort(kClientPort);
        request->SetMessageHeader(K_VYMSG_KIND_REQUEST, 0, 0, 66);
        request->SetRemoteAddress(kLoopbackAddress);
        const std::size_t before = WrittenBack(data).size();
        const std::size_t sendsBefore = bench.DirectSends().sends.size();
        CVyIMSGJobDataClient2* job = server.File(std::move(request));
        StepServer(3);
        EXPECT_EQ(WrittenBack(data).size(), before + 1) << c.name;
        ASSERT_EQ(bench.DirectSends().sends.size(), sendsBefore + 1) << c.name;
        const CDirectSend& answer = bench.DirectSends().sends.back();
        EXPECT_EQ(answer.host, "127.0.0.1") << c.name;  // the real address, not the claimed one
        const CSentJob sent = ReadSent(answer.payload);
        EXPECT_EQ(sent.attribute, c.answer) << c.name;
        EXPECT_EQ(sent.idTarget, 66u) << c.name;
        job->SetState(K_VYJOBSTATE_CLEANUP);
        server.StepAll();
    }
}

TEST_F(Client2Test, AnUnansweredAliveEndsTheClientAfterTwentySeconds) {
    auto [job, serving] = Registered();
    bench.DirectSends().routes.erase(kServerPort);
    bench.Clock().Advance(30000);
    client.Step(*job);
    EXPECT_EQ(Sent(kServerPort, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE), 1u);
    bench.Clock().Advance(19999);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    bench.Clock().Advance(1);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    (void)serving;
}

TEST_F(Client2Test, EndedFromAForeignJobIsIgnoredAndFromThePeerEndsTheServer) {
    const auto pair = Registered();
    CVyIMSGJobDataClient2* job = pair.first;
    CVyIMSGJobDataClient2* serving = pair.second;
    ASSERT_NE(serving, nullptr);
    const auto sendEnded = [&](std::uint32_t idSource) {
        CVyIMSGJobDataClient2 ended;
        ended.SetLoginName(kLogin);
        ended.ClientEndpoint().SetPort(kClientPort);
        ended.SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ENDED, serving->GetJobId(), idSource);
        ASSERT_EQ(ended.SerializeToText(), K_VYRES_OK);
        CarryJobText(bench.Distributor(), ended.GetXMLText(), kServerId);
        bench.Pump();
    };
    sendEnded(job->GetJobId() + 100);
    server.Step(*serving);
    EXPECT_EQ(serving->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED), 0u);
    sendEnded(job->GetJobId());
    server.Step(*serving);
    EXPECT_EQ(serving->GetState(), K_VYJOBSTATE_WAITFORDATAUSER_2);
    EXPECT_EQ(Sent(kClientPort, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ENDED), 1u);
}

// ---- the direct send and the XML form.

TEST_F(Client2Test, TheDirectSendKnowsOnlyTheServerAndTheClientMode) {
    const std::pair<std::int32_t, VyResult> cases[] = {
        {K_VYJOBMODE_UNSET, K_VYRES_NOMODE},
        {K_VYJOBMODE_STANDALONE, K_VYRES_NOMODE},
        {2, K_VYRES_BADSTATE},
    };
    for (const auto& [mode, expected] : cases) {
        CVyIMSGJobDataClient2 job;
        job.SetConnectionMode(mode);
        job.ServerEndpoint().SetAddressText("127.0.0.1");
        job.ServerEndpoint().SetPort(kServerPort);
        EXPECT_EQ(job.DirectSend(), expected) << mode;
    }
    EXPECT_TRUE(bench.DirectSends().sends.empty());
}

TEST(Client2Direct, AClientsRequestReachesALoopbackListenerWhole) {
    VyRegisterJobRecords();
    CLoopbackListener listener;
    ASSERT_NE(listener.Port(), 0u);
    CVyIMSGJobDataClient2 job;
    job.SetConnectionMode(K_VYJOBMODE_CLIENT);
    job.SetLoginName(kLogin);
    job.ClientEndpoint().SetPort(kClientPort);
    job.ServerEndpoint().SetAddressText("127.0.0.1");
    job.ServerEndpoint().SetPort(listener.Port());
    job.SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE, 9, 8);
    ASSERT_EQ(job.DirectSend(), K_VYRES_OK);
    std::string bytes;
    ASSERT_TRUE(listener.ReceiveOne(bytes));
    const CSentJob sent = ReadSent(bytes);
    EXPECT_EQ(sent.messageType, K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(sent.attribute, K_VYMSG_CODE_ALIVE);
    EXPECT_EQ(sent.idTarget, 9u);
    // A confirmation goes with its ids swapped for the send only.
    job.SetMessageTypeAndAttribute(K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ALIVE);
    ASSERT_EQ(job.DirectSend(), K_VYRES_OK);
    ASSERT_TRUE(listener.ReceiveOne(bytes));
    EXPECT_EQ(ReadSent(bytes).idTarget, 8u);
    EXPECT_EQ(job.GetIdTarget(), 9u);
}

std::string Client2Text(const std::string& fields) {
    return "<JobData type=\"K_VYJBDT_TP_CLIENT2\"><messagetype>1</messagetype><attribute>0</attribute>"
           "<idtarget>0</idtarget><idsource>7</idsource><JobDataClient>" +
           fields + "</JobDataClient></JobData>";
}

TEST(Client2Xml, NotifyCallsInCapitalsIsSetAndFourElementsAreNotEnough) {
    VyRegisterJobRecords();
    const std::string rest =
        "<loginname>alice</loginname><hostname>pc-1</hostname><hostip>10.0.0.9</hostip><portnumber>4711</portnumber>";
    const std::pair<const char*, std::uint32_t> flags[] = {{"YES", 1}, {"yes", 1}, {"no", 0}, {"sure", 0}};
    for (const auto& [text, expected] : flags) {
        CVyJobPtr job;
        ASSERT_EQ(VyJobFromText(Client2Text(std::string("<notifycalls>") + text + "</notifycalls>" + rest),
                                kLoopbackAddress, job),
                  K_VYRES_OK)
            << text;
        EXPECT_EQ(static_cast<const CVyIMSGJobDataClient2&>(*job).GetNotifyCalls(), expected) << text;
    }
    CVyJobPtr job;
    EXPECT_EQ(VyJobFromText(Client2Text(rest), kLoopbackAddress, job), K_VYRES_FAIL);
    // A repeated element does not make up for the missing one.
    EXPECT_EQ(VyJobFromText(Client2Text("<loginname>x</loginname>" + rest), kLoopbackAddress, job), K_VYRES_FAIL);
    EXPECT_EQ(VyJobFromText(Client2Text("<notifycalls>yes</notifycalls>" + rest + "<extra>1</extra>"),
                            kLoopbackAddress, job),
              K_VYRES_OK);
    CVyIMSGJobDataClient2 written;
    written.SetNotifyCalls(0);
    written.SetLoginName("bob");
    written.AddClientAddress("10.0.0.9");
    written.ClientEndpoint().SetPort(4711);
    ASSERT_EQ(written.SerializeToText(), K_VYRES_OK);
    ASSERT_EQ(VyJobFromText(written.GetXMLText(), kLoopbackAddress, job), K_VYRES_OK);
    const auto& back = static_cast<const CVyIMSGJobDataClient2&>(*job);
    EXPECT_EQ(back.GetNotifyCalls(), 0u);
    EXPECT_EQ(back.GetLoginName(), "bob");
    EXPECT_EQ(back.ClientEndpoint().GetAddressText(), "10.0.0.9");
    EXPECT_EQ(back.ClientEndpoint().GetPort(), 4711u);
}

}  // namespace
