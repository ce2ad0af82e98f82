// The client job: a log-on through a client and a server harness joined by the connection
// manager's stand-in, kept alive and ended from either side; the client's answers to the
// server's version and refusals; the server's checks of version, computer and user with
// the lock of the user record; the XML form.
#include "jobs/job_client.h"

#include <gtest/gtest.h>

#include "job_bench.h"
#include "jobs/job_records.h"
#include "logon_fixtures.h"

namespace {

constexpr std::uint16_t kServerId = 3001;
constexpr std::uint16_t kClientId = 3002;
constexpr std::uint32_t kServerPort = 6000;
constexpr std::uint32_t kClientPort = 28000;
constexpr std::uint32_t kPeerJobId = 77;  // the client's job, for a server job made from text

class ClientJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        wire.Route(kServerPort, kServerId);
        wire.Route(kClientPort, kClientId);
        wire.SetConnectLocalPort(kClientPort);
        server.Table().Signal();
    }

    // A connecting job of login kLogin on this computer, its server at 127.0.0.1:6000.
    CVyIMSGJobDataClient* StartClient() {
        auto job = std::make_unique<CVyIMSGJobDataClient>();
        SetConnecting(*job, 0, kServerPort);  // the port comes with the connection
        job->ClientEndpoint().SetName("pc-1");
        return client.File(std::move(job));
    }
    // The serving job as the server's owner files it from the client's text.
    CVyIMSGJobDataClient* ServingJob(const std::string& version = "17564161") {
        CVyIMSGJobDataClient request;
        request.SetLoginName(kLogin);
        request.ClientEndpoint().SetName("pc-1");
        request.AddClientAddress("192.168.1.10");  // claimed; never checked nor sent to
        request.ClientEndpoint().SetPort(kClientPort);
        request.SetVersion(version);
        request.SetMessageHeader(K_VYMSG_KIND_REQUEST, 0, 0, kPeerJobId);
        EXPECT_EQ(request.SerializeToText(), K_VYRES_OK);
        CVyJobPtr job;
        EXPECT_EQ(VyJobFromText(request.GetXMLText(), kLoopbackAddress, job), K_VYRES_OK);
        return server.File(std::unique_ptr<CVyIMSGJobDataClient>(static_cast<CVyIMSGJobDataClient*>(job.release())));
    }
    void ScriptServer(bool useTapi, std::vector<CAnswer> users) {
        data.Script(K_VYDT_TP_DTHDLR_DATAGENERAL, {{K_VYMSG_CODE_DATA_FOUND, [=] { return GeneralRecord(useTapi); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [] { return ComputerRecord(false); }}});
        data.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER, std::move(users));
    }
    static CAnswer Found(std::vector<CAddressPort> loggedOn = {}, std::uint32_t allowed = kLoopbackAddress) {
        return {K_VYMSG_CODE_DATA_FOUND, [=] { return UserRecord(allowed, loggedOn); }};
    }
    // Steps both sides and delivers what they sent, rounds times.
    void Settle(int rounds = 12) { SettleOwners(bench, {&client, &server}, rounds); }
    void StepServer(int rounds = 1) { SettleOwners(bench, {&server}, rounds); }
    CVyIMSGJobDataClient* ServerJob() {
        return static_cast<CVyIMSGJobDataClient*>(server.Table().GetFirstJob(K_VYJBDT_TP_CLIENT));
    }
    // Puts the server's answer into the queue of the waiting client job, as from the server.
    void Answer(const CVyIMSGJobDataClient& job, std::int32_t kind, std::int32_t code, const std::string& version,
                std::uint32_t from = kLoopbackAddress) {
        auto answer = std::make_unique<CVyIMSGJobDataClient>();
        answer->SetMessageHeader(kind, code, job.GetJobId(), 555);
        answer->SetVersion(version);
        answer->SetRemoteAddress(from);
        CVyMessagePtr message = VyNewMessage();
        message->Init(K_VYMSG_KIND_INFO, VyJobAsData(answer.release()), K_VYJBDT_TP_CLIENT, 1, 5, 0);
        message->SetReferences(job.GetJobId(), 0, 0);
        VyPostOwned(std::move(message), kClientId, K_VYTHREAD_CONMGR_ID, bench.Distributor(), 0);
        bench.Pump();
    }
    // A client job that has sent its request and waits for the answer (no server runs).
    CVyIMSGJobDataClient* WaitingClient() {
        wire.Route(kServerPort, 0);
        CVyIMSGJobDataClient* job = StartClient();
        for (int i = 0; i < 6 && job->GetState() != K_VYJOBSTATE_WAITFORCONFIRMATION; ++i) {
            client.Step(*job);
            bench.Pump();
        }
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORCONFIRMATION);
        return job;
    }
    // The last status text, after delivering what is queued.
    std::string LastStatus() {
        bench.Pump();
        const std::vector<std::string> texts = StatusTexts(status);
        return texts.empty() ? std::string() : texts.back();
    }
    bool Removed(const CJobOwnerStandIn& owner, std::uint32_t id) {
        for (std::uint32_t removed : owner.Removed()) {
            if (removed == id) return true;
        }
        return false;
    }

    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& newJobs = bench.Recorder(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    CWireFake& wire = bench.Wire();
    CAnsweringFake& data = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
};

// ---- the pair.

class ClientJobLogOn : public ClientJobTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClientJobLogOn, LogsOnKeepsAliveAndLogsOffAgain) {
    const bool useTapi = GetParam();
    const CAddressPort self{kLoopbackAddress, kClientPort};
    const CAddressPort other{kLoopbackAddress, kClientPort + 1};
    ScriptServer(useTapi, {Found(), Found({other, self})});
    CVyIMSGJobDataClient* job = StartClient();
    const std::uint32_t clientJobId = job->GetJobId();
    Settle();

    // The connection request: kind 3 to the server on this computer, through 2062.
    const CReceived connect = wire.Received().at(0);
    EXPECT_EQ(connect.kind, K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(connect.command, 1);
    EXPECT_EQ(connect.subcommand, 5);
    EXPECT_EQ(connect.dataType, K_VYDT_CONMGR_SOCKETDATA);
    EXPECT_EQ(connect.name, "127.0.0.1");
    EXPECT_EQ(connect.number, kServerPort);
    wire.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        EXPECT_EQ(VySocketDataOfMessage(kept[0].get())->GetOperation(), K_VYSOCKOP_CONNECT);
    });

    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    CVyIMSGJobDataClient* serving = ServerJob();
    ASSERT_NE(serving, nullptr);
    EXPECT_EQ(serving->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(job->GetIdTarget(), serving->GetJobId());
    EXPECT_EQ(job->GetUseTapi(), useTapi);
    EXPECT_EQ(job->ClientEndpoint().GetPort(), kClientPort);
    EXPECT_FALSE(serving->GetNotifyCalls());  // the user record's flag
    EXPECT_EQ(client.Table().TestSignal(K_VYSIGNAL_LOGGEDON, 0), 1);
    EXPECT_EQ(LastStatus(), K_VYSTATUS_EMPTY);
    EXPECT_EQ(CountSent(SentTo(wire, kClientPort), K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED), 1u);
    // The user record went back with the client's address and port logged on.
    ASSERT_EQ(WrittenBack(data).size(), 1u);
    EXPECT_EQ(WrittenBack(data)[0], std::vector<CAddressPort>({self}));

    // The follow-up jobs: synchronisation as INFO, the listen job of the server's kind.
    const std::vector<CReceived> started = newJobs.Received();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].dataType, K_VYJBDT_TP_SYNCHRONIZE);
    EXPECT_TRUE(HasHeader(started[0], {K_VYMSG_KIND_INFO, 1, 5, 0, 0, 0}));
    EXPECT_EQ(started[1].dataType, useTapi ? K_VYJBDT_TP_TAPI_LISTEN : K_VYJBDT_TP_LISTEN2);
    EXPECT_EQ(started[1].kind, K_VYMSG_KIND_REQUEST);
    newJobs.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        const CVyIMSGJobData* sync = VyJobOf(kept[0]->GetData());
        EXPECT_EQ(sync->GetLoginName(), kLogin);
        EXPECT_EQ(sync->ClientEndpoint().GetPort(), kClientPort);
        EXPECT_EQ(sync->ServerEndpoint().GetPort(), kServerPort);
        EXPECT_EQ(VyJobOf(kept[1]->GetData())->GetConnectionMode(), K_VYJOBMODE_CLIENT);
    });

    // Every 30 s an alive request, each confirmed; the answer time-out never runs out.
    for (int round = 1; round <= 3; ++round) {
        bench.Clock().Advance(30000);
        Settle(3);
        EXPECT_EQ(CountSent(SentTo(wire, kServerPort), K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ALIVE), std::size_t(round));
        EXPECT_EQ(CountSent(SentTo(wire, kClientPort), K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ALIVE),
                  std::size_t(round));
        ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN) << round;
        ASSERT_EQ(serving->GetState(), K_VYJOBSTATE_RUN) << round;
    }

    // Shut down in RUN: INFO/ENDED, the server logs the user off and both jobs end.
    client.Table().MarkAllForShutdown();
    Settle();
    EXPECT_EQ(CountSent(SentTo(wire, kServerPort), K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED), 1u);
    EXPECT_TRUE(Removed(client, clientJobId));
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
    ASSERT_EQ(WrittenBack(data).size(), 2u);
    EXPECT_EQ(WrittenBack(data)[1], std::vector<CAddressPort>({other}));
    EXPECT_EQ(LastStatus(), K_VYSTATUS_SERVER_NOTCONNECTED);
    EXPECT_EQ(client.Table().TestSignal(K_VYSIGNAL_LOGGEDON, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(ListenJobKind, ClientJobLogOn, ::testing::Bool());

TEST_F(ClientJobTest, ShutdownInRunSendsEndedOnlyWhileTheConnectionSignalIsSet) {
    ScriptServer(false, {Found()});
    CVyIMSGJobDataClient* job = StartClient();
    Settle();
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    client.Table().ResetSignal(K_VYSIGNAL_CONNECTREQUESTED);
    client.Table().MarkAllForShutdown();
    Settle(2);
    EXPECT_EQ(CountSent(SentTo(wire, kServerPort), K_VYMSG_KIND_INFO, K_VYMSG_CODE_ENDED), 0u);
    EXPECT_EQ(client.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
}

// ---- the connecting side's edge cases.

struct CVersionCase {
    const char* version;
    const char* status;
    std::int32_t state;
};

TEST_F(ClientJobTest, AServerBelowTheLowestVersionIsRefusedAndTheLowestOneAccepted) {
    const CVersionCase cases[] = {
        {"17499905", K_VYSTATUS_SERVER_TOO_OLD, K_VYJOBSTATE_SHUTDOWN},
        {"17499906", K_VYSTATUS_EMPTY, K_VYJOBSTATE_RUN},
        {"1.12.2.1", K_VYSTATUS_SERVER_TOO_OLD, K_VYJOBSTATE_SHUTDOWN},  // no number: 0
    };
    for (const CVersionCase& c : cases) {
        CVyIMSGJobDataClient* job = WaitingClient();
        Answer(*job, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_ACCEPTED, c.version);
        client.Step(*job);
        EXPECT_EQ(job->GetState(), c.state) << c.version;
        EXPECT_EQ(LastStatus(), c.status) << c.version;
        EXPECT_EQ(job->GetIdTarget(), 555u) << c.version;
        job->SetState(K_VYJOBSTATE_CLEANUP);
        client.StepAll();
    }
}

TEST_F(ClientJobTest, ARefusalPostsItsStatusOnlyAndEnds) {
    CVyIMSGJobDataClient* job = WaitingClient();
    Answer(*job, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED, "17564161");
    bench.Pump();
    const std::size_t before = StatusTexts(status).size();
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
    bench.Pump();
    const std::vector<std::string> texts = StatusTexts(status);
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(texts.back(), K_VYSTATUS_SERVER_REFUSED);
    EXPECT_EQ(client.Step(*job), K_VYRES_BADSTATE);
}

TEST_F(ClientJobTest, AnAnswerFromAnotherAddressIsNotTaken) {
    CVyIMSGJobDataClient* job = WaitingClient();
    Answer(*job, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_CODE_REFUSED, "17564161", 0x0A000009);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORCONFIRMATION);
    EXPECT_TRUE(job->IsWaiting());
}

TEST_F(ClientJobTest, NoAnswerWithinTwentySecondsEndsWithNotConnected) {
    CVyIMSGJobDataClient* job = WaitingClient();
    bench.Clock().Advance(19999);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORCONFIRMATION);
    bench.Clock().Advance(1);
    client.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    EXPECT_EQ(LastStatus(), K_VYSTATUS_SERVER_NOTCONNECTED);
}

TEST(ClientJobConnection, AConnectionThatCannotBeAskedForEndsWithNotConnected) {
    // No connection manager: the request cannot be posted.
    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CJobOwnerStandIn& owner = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
    auto made = std::make_unique<CVyIMSGJobDataClient>();
    made->ServerEndpoint().SetAddressText("127.0.0.1");
    made->ServerEndpoint().SetPort(kServerPort);
    CVyIMSGJobDataClient* job = owner.File(std::move(made));
    owner.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATA);
    EXPECT_EQ(job->GetVersion(), "17564161");
    EXPECT_EQ(owner.Table().TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0), 1);
    EXPECT_NE(owner.Step(*job), K_VYRES_OK);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    bench.Pump();
    ASSERT_FALSE(StatusTexts(status).empty());
    EXPECT_EQ(StatusTexts(status).back(), K_VYSTATUS_SERVER_NOTCONNECTED);
}

// ---- the serving side's edge cases.

TEST_F(ClientJobTest, AClientBelowTheLowestVersionIsRefusedOnce) {
    CVyIMSGJobDataClient* job = ServingJob("17499905");
    StepServer(3);
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].messageType, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_REFUSED);
    EXPECT_EQ(answers[0].idTarget, kPeerJobId);
    (void)job;
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATAGENERAL), 0u);
}

TEST_F(ClientJobTest, WithoutTheTablesSignalTheServerEndsWithoutAnswer) {
    CJobOwnerStandIn& unsignalled = bench.Owner(3003, K_VYJOBMODE_SERVER);
    CVyIMSGJobDataClient* job = unsignalled.File(std::make_unique<CVyIMSGJobDataClient>());
    unsignalled.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    bench.Pump();
    EXPECT_TRUE(SentTo(wire, kClientPort).empty());
}

struct CUserCase {
    const char* name;
    std::vector<CAddressPort> loggedOn;
    std::uint32_t allowed;
};

TEST_F(ClientJobTest, ARefusedUserRecordIsWrittenBackUnchanged) {
    const CUserCase cases[] = {
        {"address and port already logged on", {{kLoopbackAddress, kClientPort}}, kLoopbackAddress},
        // The claimed 192.168.1.10 is allowed, the real address is not.
        {"not allowed from this computer", {}, 0xC0A8010A},
    };
    for (const CUserCase& c : cases) {
        ScriptServer(false, {Found(c.loggedOn, c.allowed)});
        const std::size_t sentBefore = SentTo(wire, kClientPort).size();
        const std::size_t backBefore = WrittenBack(data).size();
        ServingJob();
        StepServer(6);
        EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u) << c.name;
        const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
        ASSERT_EQ(answers.size(), sentBefore + 1) << c.name;
        EXPECT_EQ(answers.back().attribute, K_VYMSG_CODE_REFUSED) << c.name;
        const auto back = WrittenBack(data);
        ASSERT_EQ(back.size(), backBefore + 1) << c.name;
        EXPECT_EQ(back.back(), c.loggedOn) << c.name;
    }
}

TEST_F(ClientJobTest, AComputerThatAcceptsAllUsersAcceptsWithoutAUserLookUp) {
    data.Script(K_VYDT_TP_DTHDLR_DATAGENERAL, {{K_VYMSG_CODE_DATA_FOUND, [] { return GeneralRecord(false); }}});
    data.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, {{K_VYMSG_CODE_DATA_FOUND, [] { return ComputerRecord(true); }}});
    CVyIMSGJobDataClient* job = ServingJob();
    StepServer(4);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 0u);
    // The computer is looked up at the real address, not the claimed one.
    data.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        for (const CVyMessagePtr& message : kept) {
            if (message->GetDataType() == K_VYDT_TP_DTHDLR_DATACOMPUTER && message->GetKind() == K_VYMSG_KIND_REQUEST) {
                EXPECT_EQ(VyRecordAs<CVyDataComputer>(message->GetData())->HostIdent().GetAddress(), kLoopbackAddress);
            }
        }
    });
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(wire.Received().back().name, "127.0.0.1");
}

TEST_F(ClientJobTest, ALockedUserIsAskedForEverySecondUntilTimerOneRunsOutThenRefusedOnce) {
    ScriptServer(false, {{K_VYMSG_CODE_DATA_FOUND_LOCKED, nullptr}});
    CVyIMSGJobDataClient* job = ServingJob();
    StepServer(4);
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATAUSER);
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 1u);
    StepServer(3);  // no new request before the second is over
    EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), 1u);
    for (int second = 1; second < 20; ++second) {
        bench.Clock().Advance(1000);
        StepServer(2);
        ASSERT_EQ(job->GetState(), K_VYJOBSTATE_WAITFORDATAUSER) << second;
        EXPECT_EQ(RequestsOf(data, K_VYDT_TP_DTHDLR_DATASERVERUSER), std::size_t(1 + second));
    }
    EXPECT_TRUE(SentTo(wire, kClientPort).empty());
    bench.Clock().Advance(1000);
    StepServer(3);
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
    const std::vector<CSentJob> answers = SentTo(wire, kClientPort);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].attribute, K_VYMSG_CODE_REFUSED);
    // Every request asked for the lock.
    for (const CReceived& seen : data.Received()) {
        if (seen.kind == K_VYMSG_KIND_REQUEST && seen.dataType == K_VYDT_TP_DTHDLR_DATASERVERUSER) {
            EXPECT_EQ(seen.code, K_VYMSG_CODE_LOCK);
        }
    }
}

TEST_F(ClientJobTest, WithoutAliveForThirtyFiveSecondsTheServerLogsTheUserOff) {
    const CAddressPort self{kLoopbackAddress, kClientPort};
    ScriptServer(false, {Found(), Found({self})});
    CVyIMSGJobDataClient* job = ServingJob();
    StepServer(6);
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    bench.Clock().Advance(34999);
    StepServer();
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    bench.Clock().Advance(1);
    server.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_TIMEDOUT);
    StepServer(4);
    EXPECT_EQ(server.Table().GetJobCount(K_VYJBDT_TP_CLIENT), 0u);
    const auto back = WrittenBack(data);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[1].empty());
}

TEST_F(ClientJobTest, AnAliveOrEndedFromAnotherJobIsIgnoredInRun) {
    ScriptServer(false, {Found()});
    CVyIMSGJobDataClient* job = ServingJob();
    StepServer(6);
    ASSERT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    auto foreign = std::make_unique<CVyIMSGJobDataClient>();
    foreign->SetMessageHeader(K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ENDED, job->GetJobId(), kPeerJobId + 1);
    foreign->SetRemoteAddress(kLoopbackAddress);
    CVyMessagePtr message = VyNewMessage();
    message->Init(K_VYMSG_KIND_REQUEST, VyJobAsData(foreign.release()), K_VYJBDT_TP_CLIENT, 1, 5, 0);
    message->SetReferences(job->GetJobId(), 0, 0);
    VyPostOwned(std::move(message), kServerId, K_VYTHREAD_CONMGR_ID, bench.Distributor(), 0);
    bench.Pump();
    server.Step(*job);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
}

TEST_F(ClientJobTest, AStepAfterTheEndIsNotHandled) {
    CVyIMSGJobDataClient job;
    job.SetState(K_VYJOBSTATE_ENDED);
    EXPECT_EQ(job.StateMachineClient(), K_VYRES_BADSTATE);
    EXPECT_EQ(job.StateMachineServer(), K_VYRES_BADSTATE);
    EXPECT_EQ(job.StateMachineClientStandAlone(), K_VYRES_BADSTATE);
    EXPECT_EQ(job.GetState(), K_VYJOBSTATE_ENDED);
}

// ---- XML.

std::string ClientText(const std::string& fields) {
    return "<JobData type=\"K_VYJBDT_TP_CLIENT\"><messagetype>1</messagetype><attribute>0</attribute>"
           "<idtarget>0</idtarget><idsource>7</idsource><JobDataClient>" +
           fields + "</JobDataClient></JobData>";
}

struct CFlagCase {
    const char* fields;
    bool useTapi;
    bool notifyCalls;
};

TEST(ClientJobXml, FlagsReadAsTheyAreDefined) {
    VyRegisterJobRecords();
    const CFlagCase cases[] = {
        {"<flagusetapi> TRUE </flagusetapi>", true, true},
        {"<flagusetapi>true</flagusetapi>", false, true},
        {"<notifycalls>YES</notifycalls>", false, true},
        {"<notifycalls>no</notifycalls>", false, false},
        {"<notifycalls>on</notifycalls>", false, false},
    };
    for (const CFlagCase& c : cases) {
        CVyJobPtr job;
        ASSERT_EQ(VyJobFromText(ClientText(c.fields), kLoopbackAddress, job), K_VYRES_OK) << c.fields;
        const auto& client = static_cast<const CVyIMSGJobDataClient&>(*job);
        EXPECT_EQ(client.GetUseTapi(), c.useTapi) << c.fields;
        EXPECT_EQ(client.GetNotifyCalls(), c.notifyCalls) << c.fields;
    }
}

TEST(ClientJobXml, ReadsBackWhatItWritesButTheStamp) {
    VyRegisterJobRecords();
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(ClientText("<notifycalls>no</notifycalls><loginname>bob &lt;co&gt;</loginname>"
                                       "<hostname>pc-9</hostname><hostip>10.0.0.9</hostip>"
                                       "<portnumber>4711</portnumber><version>17564161</version>"
                                       "<stamp>20261231</stamp><flagusetapi>TRUE</flagusetapi>"),
                            kLoopbackAddress, read),
              K_VYRES_OK);
    auto& job = static_cast<CVyIMSGJobDataClient&>(*read);
    EXPECT_EQ(job.GetStamp(), "20261231");
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    EXPECT_EQ(job.GetXMLText().find("20261231"), std::string::npos);
    CVyJobPtr again;
    ASSERT_EQ(VyJobFromText(job.GetXMLText(), kLoopbackAddress, again), K_VYRES_OK);
    const auto& back = static_cast<const CVyIMSGJobDataClient&>(*again);
    EXPECT_EQ(back.GetStamp(), "");
    EXPECT_EQ(back.GetLoginName(), "bob <co>");
    EXPECT_EQ(back.ClientEndpoint().GetName(), "pc-9");
    EXPECT_EQ(back.ClientEndpoint().GetAddressText(), "10.0.0.9");
    EXPECT_EQ(back.ClientEndpoint().GetPort(), 4711u);
    EXPECT_EQ(back.GetVersion(), "17564161");
    EXPECT_TRUE(back.GetUseTapi());
    EXPECT_FALSE(back.GetNotifyCalls());
}

TEST(ClientJobXml, BadPortsAndNestedFieldsAreRefused) {
    VyRegisterJobRecords();
    const std::pair<const char*, VyResult> cases[] = {
        {"<portnumber>0</portnumber>", K_VYRES_FAIL},
        {"<portnumber>65536</portnumber>", K_VYRES_FAIL},
        {"<portnumber>65535</portnumber>", K_VYRES_OK},
        {"<loginname><x>1</x></loginname>", K_VYRES_POINTER},
    };
    for (const auto& [fields, expected] : cases) {
        CVyJobPtr job;
        EXPECT_EQ(VyJobFromText(ClientText(fields), kLoopbackAddress, job), expected) << fields;
    }
    CVyIMSGJobDataClient job;
    EXPECT_EQ(job.WriteToXML(nullptr), K_VYRES_POINTER);
}

}  // namespace
