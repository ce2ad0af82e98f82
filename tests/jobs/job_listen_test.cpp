// The listen job: the client answers and announces, the server registers its chat listener,
// waits for it and notifies the logged-on clients of the same user; peers that did not log on
// are refused at their real address; the check path ends; the XML form.
#include "jobs/job_listen.h"

#include <gtest/gtest.h>

#include "data/host.h"
#include "data/server_user.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_text.h"
#include "threads/record_types.h"

namespace {

// Steps the listen job one state at a time on a bench that stands in for the CAPI side, the data
// server, the wire and the clock, and checks what each step leaves behind. A step posts messages;
// bench.Pump() carries them to the fakes and brings scripted answers back, so the tests alternate
// between stepping and pumping. Time moves when a test advances the bench clock. The fixture's
// bench serves the single-scenario tests, while the tests that loop over cases with jobs build a
// local bench per case, so that recorded sends start from zero.
constexpr std::uint16_t kServerId = 3001;
constexpr std::uint16_t kClientId = 3002;
constexpr std::uint32_t kServerPort = 6000;
constexpr const char* kClaimedAddress = "192.168.1.10";  // what the peer claims; never sent to

class ListenJobTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so standing before bench is what
    // keeps this alive until the bench's messages are gone.
    CFakeChatListenType chatListenType;  // outlives the bench's messages that carry its records
    CJobBench bench;
    // These references are bound by calls on bench, so they must stay declared after it.
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& calls = bench.Recorder(K_VYTHREAD_CALL_RECEIVER_ID);
    CWireFake& wire = bench.Wire();
    // An answering fake replies with what a test scripts for a data type. Without a script the job
    // gets no reply that moves it on, which the timeout tests rely on.
    CAnsweringFake& capi = bench.Answering(K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
    CAnsweringFake& dataServer = bench.Answering(K_VYTHREAD_DATA_SERVER_ID);

    // A listen job as it arrives from the network: the peer's claims and the real address.
    static std::unique_ptr<CVyIMSGJobDataListen> Received(std::int32_t messageType, const std::string& login = "SYSTEM",
                                                          std::uint32_t remote = kLoopbackAddress) {
        // The claimed address goes into the client endpoint and the real one into the remote
        // address. The two differ, so a check can tell which of them the job used.
        auto job = std::make_unique<CVyIMSGJobDataListen>();
        job->SetMessageTypeAndAttribute(messageType, K_VYMSG_CODE_UNSPECIFIED);
        job->SetLoginName(login);
        job->AddClientAddress(kClaimedAddress);
        // The port is also a claim of the peer, but it is the one a refusal is sent to, together
        // with the real address.
        job->ClientEndpoint().SetPort(4711);
        job->SetCallingNumber("0301234");
        job->SetRemoteAddress(remote);
        return job;
    }
    // A client job of the client side, logged on to the server at 127.0.0.1:6000.
    static std::unique_ptr<CFakeJob> LoggedOnToServer() {
        auto client = LoggedOnClient("SYSTEM", "127.0.0.1", 5001, 0);
        client->ServerEndpoint().SetAddress(kLoopbackAddress);
        client->ServerEndpoint().SetPort(kServerPort);
        return client;
    }
    // Steps the job once per expected state and checks each state it reaches.
    static void ExpectStates(CJobOwnerStandIn& owner, CVyIMSGJobData& job, std::vector<std::int32_t> states) {
        // The results of the steps are not looked at, just the states. A state listed twice means
        // that the job must stay there for a further step. The index is printed from 1, so "after
        // step 2" is states[1].
        for (std::size_t i = 0; i < states.size(); ++i) {
            owner.Step(job);
            EXPECT_EQ(job.GetState(), states[i]) << "after step " << i + 1;
        }
    }
    // A chat-listen notice from the CAPI side for the job.
    void PostChatListen(const CVyIMSGJobData& job, std::int32_t kind, std::int32_t code, const std::string& calling,
                        std::uint16_t receiverId = kServerId) {
        CVyMessagePtr message = VyNewMessageWithData(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN);
        // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
        // without the notice.
        ASSERT_NE(message, nullptr);
        AsChatListen(message->GetData())->calling = calling;
        // Command 1 and subcommand 5 are the same pair the job puts into its own chat-listen
        // request.
        message->SetKindCommand(kind, 1, 5);
        message->SetCode(code);
        // The references are target, source and reference. The notice has to name the job as
        // target to be meant for it; a request sent by the job carries its id in the second place
        // instead.
        message->SetReferences(job.GetJobId(), 0, 0);
        // The message is given away here and must not be touched afterwards.
        ASSERT_EQ(VyPostOwned(std::move(message), receiverId, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, bench.Distributor(), 1), K_VYRES_OK);
        // Pumping here puts the notice within the job's reach before the test's next step.
        bench.Pump();
    }
    std::vector<CReceived> SendsTo(std::uint32_t port) {
        std::vector<CReceived> sends;
        // A send recorded on the wire holds the port in number and the host in name. Filtering by
        // port tells clients apart that share the address 127.0.0.1.
        for (const CReceived& seen : wire.Received()) {
            if (seen.number == port) sends.push_back(seen);
        }
        return sends;
    }
    std::vector<CReceived> CallsAnnounced() {
        std::vector<CReceived> found;
        // The receiver's other records are skipped by data type, so the size of the result is the
        // number of announced calls.
        for (const CReceived& seen : calls.Received()) {
            if (seen.dataType == K_VYDT_TP_DTHDLR_DATACALL) found.push_back(seen);
        }
        return found;
    }
};

// ---- client side.

TEST_F(ListenJobTest, ARequestFromTheServerIsAcceptedAnnouncedOnceAndEnds) {
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
    // The logged-on client goes in before the listen job, because it holds the server endpoint
    // that the sender is checked against and the answer is sent to.
    client.File(LoggedOnToServer());
    CVyIMSGJobDataListen* job = client.File(Received(K_VYMSG_KIND_REQUEST));
    ExpectStates(client, *job, {K_VYJOBSTATE_RUN, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
    // An ended job is stepped once more: it reports BADSTATE and keeps its state. The pump comes
    // after this step, so a second answer or announcement would show up in the counts below.
    EXPECT_EQ(client.Step(*job), K_VYRES_BADSTATE);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_ENDED);
    bench.Pump();

    // The answer goes back to the server the client job is logged on to.
    ASSERT_EQ(wire.Count(), 1u);
    const CReceived answer = wire.Received()[0];
    EXPECT_EQ(answer.name, "127.0.0.1");
    EXPECT_EQ(answer.number, kServerPort);
    CVyJobPtr sent;
    // The wire carries text, so the answer is read back into a job to check its fields. The
    // address passed in is the sender's as the reader is told it, not something found in the text.
    ASSERT_EQ(VyJobFromText(answer.text, kLoopbackAddress, sent), K_VYRES_OK);
    EXPECT_EQ(sent->GetMessageType(), K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(sent->GetAttribute(), K_VYMSG_CODE_ACCEPTED);
    EXPECT_EQ(static_cast<CVyIMSGJobDataListen&>(*sent).GetCallingNumber(), "0301234");

    const std::vector<CReceived> texts = status.Received();
    ASSERT_FALSE(texts.empty());
    // Earlier status texts may be present; the last one must be the calling number.
    EXPECT_EQ(texts.back().dataType, K_VYDT_CSTRING);
    EXPECT_EQ(texts.back().text, "0301234");
    EXPECT_EQ(texts.back().kind, K_VYMSG_KIND_INFO);
    EXPECT_EQ(texts.back().command, 1);
    EXPECT_EQ(texts.back().subcommand, 5);
    const std::vector<CReceived> announced = CallsAnnounced();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].callNumber, "0301234");
    // The call is announced with the calling number of the job and call state 0.
    EXPECT_EQ(announced[0].callState, 0u);
}

// The job runs through the same three states as a request, so the states alone do not show whether
// an answer was sent; the wire count does.
TEST_F(ListenJobTest, AnotherMessageTypeIsNotAnsweredButStillAnnounced) {
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
    client.File(LoggedOnToServer());
    CVyIMSGJobDataListen* job = client.File(Received(K_VYMSG_KIND_INFO));
    ExpectStates(client, *job, {K_VYJOBSTATE_RUN, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
    bench.Pump();
    EXPECT_EQ(wire.Count(), 0u);
    EXPECT_EQ(CallsAnnounced().size(), 1u);
}

TEST_F(ListenJobTest, AClientTakesNoListenJobFromAPeerItIsNotLoggedOnTo) {
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
    client.File(LoggedOnToServer());
    CVyIMSGJobDataListen* job = client.File(Received(K_VYMSG_KIND_REQUEST, "SYSTEM", 0x7F000002));
    // The step reports the failure and still moves the job to CLEANUP, so that one more step ends
    // it instead of leaving it in the table.
    EXPECT_EQ(client.Step(*job), K_VYRES_FAIL);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
    ExpectStates(client, *job, {K_VYJOBSTATE_ENDED});
    bench.Pump();
    EXPECT_EQ(wire.Count(), 0u);
    EXPECT_TRUE(CallsAnnounced().empty());
}

// ---- server side.

TEST_F(ListenJobTest, TheServerRegistersItsChatListenerAndEndsWhenRefused) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    // A client with the same login and the same real address must be on file, or the server
    // refuses the listen job. The claimed address plays no part in the match.
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 4711, kLoopbackAddress));
    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    job->SetFirstListenNumber("201");
    job->SetSecondListenNumber("202");
    // The peer reference comes back as the last field of the request header checked below, where
    // the CAPI side can read it.
    job->SetPeerReference(9);
    // The script has to be in place before the pump that delivers the request. An answer is a code
    // and a maker for its record; nullptr means that no record comes with it.
    capi.Script(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, {{K_VYMSG_CODE_REFUSED, nullptr}});
    ExpectStates(server, *job, {K_VYJOBSTATE_WAITFORCONFIRMATION});
    EXPECT_TRUE(job->IsWaiting());
    // Both the request and its scripted refusal travel in this pump; the next step then finds the
    // refusal and goes to CLEANUP.
    bench.Pump();
    ExpectStates(server, *job, {K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});

    ASSERT_EQ(capi.Count(), 1u);
    const CReceived request = capi.Received()[0];
    // The header reads kind, command, subcommand, target, source, reference: no target job, this
    // job as source, and the peer reference 9.
    EXPECT_TRUE(HasHeader(request, {K_VYMSG_KIND_REQUEST, 1, 5, 0, job->GetJobId(), 9}));
    EXPECT_EQ(request.dataType, K_VYDT_CAPI_JOBDATA_CHAT_LISTEN);
    // The recorded summary does not show the listen numbers, so the kept message itself is opened
    // to read its record.
    capi.WithKept([](const std::vector<CVyMessagePtr>& kept) {
        EXPECT_EQ(AsChatListen(kept[0]->GetData())->first, "201");
        EXPECT_EQ(AsChatListen(kept[0]->GetData())->second, "202");
    });
}

TEST_F(ListenJobTest, TheServerGivesUpTheChatListenerAfterTwentySeconds) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 4711, kLoopbackAddress));
    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    ExpectStates(server, *job, {K_VYJOBSTATE_WAITFORCONFIRMATION});
    bench.Pump();
    // The limit is 20000 ms from the step that sent the request. At 19999 the job still waits; one
    // more millisecond makes 20000 and the next step gives up, so the limit itself already counts
    // as too late.
    bench.Clock().Advance(19999);
    ExpectStates(server, *job, {K_VYJOBSTATE_WAITFORCONFIRMATION});
    bench.Clock().Advance(1);
    ExpectStates(server, *job, {K_VYJOBSTATE_SHUTDOWN, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
}

TEST_F(ListenJobTest, WithoutTheCapiSideNoListenerCanBeRegistered) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 4711, kLoopbackAddress));
    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    // Empty operations replace those registered for the chat-listen record, so the job cannot make
    // the record its request needs.
    VyRegisterChatListenRecordOps(CVyChatListenRecordOps{});
    EXPECT_EQ(server.Step(*job), K_VYRES_NOMEMORY);
    // With no request sent there is no answer to wait for, so the job must go to CLEANUP and not
    // to WAITFORCONFIRMATION.
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_CLEANUP);
}

TEST_F(ListenJobTest, ANotificationReachesOnlyRunningClientsOfTheSameUserEachAtItsOwnEndpoint) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    // The four clients share one claimed and one real address, and their ports serve to tell them
    // apart: 5001 and 5002 must be notified, 5003 has another login and 5004 is not running.
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 5001, kLoopbackAddress));
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 5002, kLoopbackAddress));
    server.File(LoggedOnClient("OTHER", kClaimedAddress, 5003, kLoopbackAddress));
    CFakeJob* notRunning = server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 5004, kLoopbackAddress));
    notRunning->SetState(K_VYJOBSTATE_PENDING);
    // The client at 5001 is a harness of its own, logged on to this server.
    CJobOwnerStandIn& client = bench.Owner(kClientId, K_VYJOBMODE_CLIENT);
    client.File(LoggedOnToServer());
    // Sends to port 5001 are handed on to the client harness when pumped. Port 5002 has no route,
    // so its send is just recorded.
    wire.Route(5001, kClientId);

    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    // Clears the number that Received() filled in, so the number seen later can come from nowhere
    // but the notice.
    job->SetCallingNumber("");
    capi.Script(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, {{K_VYMSG_CODE_ACCEPTED, nullptr}});
    ExpectStates(server, *job, {K_VYJOBSTATE_WAITFORCONFIRMATION});
    bench.Pump();
    // The first step takes the confirmation and reaches RUN; the second finds nothing new and
    // stays there, waiting for notices.
    ExpectStates(server, *job, {K_VYJOBSTATE_RUN, K_VYJOBSTATE_RUN});
    EXPECT_TRUE(job->IsWaiting());

    PostChatListen(*job, K_VYMSG_KIND_INFO, K_VYMSG_CODE_NOTIFICATION, "0301234");
    ExpectStates(server, *job, {K_VYJOBSTATE_RUN});
    EXPECT_EQ(job->GetCallingNumber(), "0301234");
    // The notice must be taken off the queue once handled, or the next step would notify the
    // clients again.
    EXPECT_EQ(job->MessageQueue().GetCount(), 0u);
    bench.Pump();
    for (std::uint32_t port : {5001u, 5002u}) {
        const std::vector<CReceived> sends = SendsTo(port);
        ASSERT_EQ(sends.size(), 1u) << port;
        EXPECT_EQ(sends[0].name, "127.0.0.1") << port;
        CVyJobPtr sent;
        ASSERT_EQ(VyJobFromText(sends[0].text, kLoopbackAddress, sent), K_VYRES_OK) << port;
        EXPECT_EQ(sent->GetMessageType(), K_VYMSG_KIND_INFO);
        EXPECT_EQ(sent->GetAttribute(), K_VYMSG_CODE_NOTIFICATION);
        // The notification names no job at the client, hence target 0, and gives the server's job
        // as source.
        EXPECT_EQ(sent->GetIdTarget(), 0u);
        EXPECT_EQ(sent->GetIdSource(), job->GetJobId());
        // The job sent to each client carries that client's own port, 5001 or 5002, and not the
        // 4711 of the listen job it stems from.
        EXPECT_EQ(sent->ClientEndpoint().GetPort(), port);
    }
    EXPECT_TRUE(SendsTo(5003).empty());
    EXPECT_TRUE(SendsTo(5004).empty());

    // The client at 5001 files the notification it got and announces the call.
    for (int step = 0; step < 3; ++step) client.StepAll();
    // The three rounds before this cover RUN, CLEANUP and ENDED of the filed job; the call it
    // announced reaches the recorder in this pump.
    bench.Pump();
    const std::vector<CReceived> announced = CallsAnnounced();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].callNumber, "0301234");
    // The client's listen job has ended and left the table, so notifications do not pile up there.
    EXPECT_EQ(client.Table().GetJobCount(K_VYJBDT_TP_LISTEN), 0u);
}

TEST_F(ListenJobTest, AnEndedNoticeIsAnsweredAndEndsTheServerJob) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    server.File(LoggedOnClient("SYSTEM", kClaimedAddress, 4711, kLoopbackAddress));
    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    // Setting RUN by hand skips the registration. No listen request goes out, so the single
    // message counted at the CAPI side below can be nothing but the answer.
    job->SetState(K_VYJOBSTATE_RUN);
    // The notice is sent as a request, which is why it has to be answered although the job is
    // about to end.
    PostChatListen(*job, K_VYMSG_KIND_REQUEST, K_VYMSG_CODE_ENDED, "");
    ExpectStates(server, *job, {K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
    bench.Pump();
    // The request came back to the CAPI side as a confirmation.
    ASSERT_EQ(capi.Count(), 1u);
    EXPECT_EQ(capi.Received()[0].kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(capi.Received()[0].sender, kServerId);
}

TEST_F(ListenJobTest, APeerThatDidNotLogOnIsRefusedAtItsRealAddress) {
    const struct {
        const char* why;
        const char* login;
        std::uint32_t clientRemote;
    } cases[] = {
        {"no client job", nullptr, 0},
        {"another login", "OTHER", kLoopbackAddress},
        {"another address", "SYSTEM", 0x7F000002},
    };
    for (const auto& item : cases) {
        // A bench per case starts with no jobs and no recorded sends, so each case can expect
        // exactly one.
        CJobBench local;
        CJobOwnerStandIn& server = local.Owner(kServerId, K_VYJOBMODE_SERVER);
        if (item.login != nullptr) {
            server.File(LoggedOnClient(item.login, kClaimedAddress, 4711, item.clientRemote));
        }
        CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
        // The first step only decides on the refusal; the REFUSED state sends it on the next step
        // and passes to CLEANUP.
        ExpectStates(server, *job, {K_VYJOBSTATE_REFUSED, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
        // A refusal goes out as a direct send and not over the wire fake, since no logged-on
        // client job exists to carry it.
        const std::vector<CDirectSend>& sends = local.DirectSends().sends;
        ASSERT_EQ(sends.size(), 1u) << item.why;
        // The host comes from the real address of the connection, while the port is the 4711 that
        // the peer named.
        EXPECT_EQ(sends[0].host, "127.0.0.1") << item.why;
        EXPECT_EQ(sends[0].port, 4711u) << item.why;
        CVyJobPtr sent;
        ASSERT_EQ(VyJobFromText(sends[0].payload, kLoopbackAddress, sent), K_VYRES_OK) << item.why;
        EXPECT_EQ(sent->GetMessageType(), K_VYMSG_KIND_CONFIRMATION) << item.why;
        EXPECT_EQ(sent->GetAttribute(), K_VYMSG_CODE_REFUSED) << item.why;
    }
}

TEST_F(ListenJobTest, TheRefusalDependsOnTheConnectionMode) {
    // The mode picks the receiver of the refusal. Unset and stand-alone have none and give NOMODE,
    // 7 is no known mode and gives BADSTATE, and a client sends to its server endpoint.
    const struct {
        std::int32_t mode;
        VyResult result;
        std::size_t sends;
    } cases[] = {
        {K_VYJOBMODE_UNSET, K_VYRES_NOMODE, 0},
        {K_VYJOBMODE_STANDALONE, K_VYRES_NOMODE, 0},
        {7, K_VYRES_BADSTATE, 0},
        {K_VYJOBMODE_CLIENT, K_VYRES_OK, 1},
    };
    for (const auto& item : cases) {
        CJobBench local;
        // The job belongs to no owner, so mode and state are set by hand and the state machine is
        // called directly. The local bench still records its sends.
        CVyIMSGJobDataListen job;
        job.SetConnectionMode(item.mode);
        job.ServerEndpoint().SetAddress(kLoopbackAddress);
        job.ServerEndpoint().SetPort(kServerPort);
        job.SetState(K_VYJOBSTATE_REFUSED);
        EXPECT_EQ(job.StateMachineServer(), item.result) << item.mode;
        // CLEANUP follows even where nothing could be sent; a job that stayed in REFUSED would try
        // again on each step.
        EXPECT_EQ(job.GetState(), K_VYJOBSTATE_CLEANUP) << item.mode;
        ASSERT_EQ(local.DirectSends().sends.size(), item.sends) << item.mode;
        if (item.sends != 0) {
            EXPECT_EQ(local.DirectSends().sends[0].port, kServerPort);
        }
    }
}

// ---- the check path.

CVyData* Computer(const char* device, bool acceptAll) {
    // The record is returned as a bare pointer from new, so whoever takes it becomes responsible
    // for freeing it.
    auto* computer = new CVyDataComputer();
    computer->SetDeviceNumber(device);
    computer->SetAcceptAllUsers(acceptAll ? 1 : 0);
    return computer;
}

CVyData* User(const char* login, std::uint32_t computer) {
    auto* user = new CVyDataServerUser();
    user->SetLoginName(login);
    CVyComputerIdent* added = nullptr;
    // Adds one computer the user may log on from. The check compares this address with the real
    // address of the listen job.
    user->ComputerIdents().Add(added, "", computer, 0);
    return user;
}

TEST_F(ListenJobTest, TheCheckPathSetFromOutsideEndsWithoutLooping) {
    struct Case {
        const char* why;
        std::vector<CAnswer> computer;
        std::vector<CAnswer> user;
        std::int32_t reached;  // 13 when the chat listener was registered
        std::size_t userRequests;
    };
    const Case cases[] = {
        {"accepts all users", {{K_VYMSG_CODE_DATA_FOUND, [] { return Computer("201", true); }}}, {},
         K_VYJOBSTATE_WAITFORCONFIRMATION, 0},
        {"user allowed from this computer",
         {{K_VYMSG_CODE_DATA_FOUND, [] { return Computer("201", false); }}},
         {{K_VYMSG_CODE_DATA_FOUND, [] { return User("SYSTEM", kLoopbackAddress); }}},
         K_VYJOBSTATE_WAITFORCONFIRMATION, 1},
        {"user of another login",
         {{K_VYMSG_CODE_DATA_FOUND, [] { return Computer("201", false); }}},
         {{K_VYMSG_CODE_DATA_FOUND, [] { return User("OTHER", kLoopbackAddress); }}}, K_VYJOBSTATE_REFUSED, 1},
        {"user not allowed from the real address",
         {{K_VYMSG_CODE_DATA_FOUND, [] { return Computer("201", false); }}},
         {{K_VYMSG_CODE_DATA_FOUND, [] { return User("SYSTEM", 0xC0A8010A); }}}, K_VYJOBSTATE_REFUSED, 1},
        {"user locked",
         {{K_VYMSG_CODE_DATA_FOUND, [] { return Computer("201", false); }}},
         {{K_VYMSG_CODE_DATA_FOUND_LOCKED, [] { return User("SYSTEM", kLoopbackAddress); }}},
         K_VYJOBSTATE_REFUSED, 1},
        {"computer not found", {{K_VYMSG_CODE_DATA_NOT_FOUND, nullptr}}, {}, K_VYJOBSTATE_REFUSED, 0},
    };
    for (const Case& item : cases) {
        // Declared before the local bench for the same reason as in the fixture: it has to outlive
        // the messages.
        CFakeChatListenType types;
        CJobBench local;
        CAnsweringFake& server2048 = local.Answering(K_VYTHREAD_DATA_SERVER_ID);
        // A plain recorder gives no answers, so a job that registered its listener stays in
        // WAITFORCONFIRMATION and can be checked there.
        CRecorder& capi2061 = local.Recorder(K_VYTHREAD_CAPI_JOB_RECEIVER_ID);
        server2048.Script(K_VYDT_TP_DTHDLR_DATACOMPUTER, item.computer);
        server2048.Script(K_VYDT_TP_DTHDLR_DATASERVERUSER, item.user);
        CJobOwnerStandIn& server = local.Owner(kServerId, K_VYJOBMODE_SERVER);
        CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
        // No client is on file, so a job starting from PENDING would be refused at once. Setting
        // the state enters the check path directly.
        job->SetState(K_VYJOBSTATE_WAITFORDATACOMPUTER);
        // The loop stops at the expected state. The limit of eight steps turns a path that goes in
        // circles into a failed check below instead of a test that hangs.
        for (int step = 0; step < 8 && job->GetState() != item.reached; ++step) {
            server.Step(*job);
            local.Pump();
        }
        EXPECT_EQ(job->GetState(), item.reached) << item.why;
        std::size_t userRequests = 0;
        for (const CReceived& seen : server2048.Received()) {
            userRequests += seen.dataType == K_VYDT_TP_DTHDLR_DATASERVERUSER ? 1 : 0;
        }
        // A count of 0 shows that the computer's answer decided alone, whether it let the user in
        // or was not found.
        EXPECT_EQ(userRequests, item.userRequests) << item.why;
        if (item.reached == K_VYJOBSTATE_WAITFORCONFIRMATION) {
            ASSERT_EQ(capi2061.Count(), 1u) << item.why;
            // The first listen number is the device number from the computer record; the second
            // has no source on this path and stays empty.
            EXPECT_EQ(job->GetFirstListenNumber(), "201") << item.why;
            EXPECT_EQ(job->GetSecondListenNumber(), "") << item.why;
        } else {
            ExpectStates(server, *job, {K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
            EXPECT_EQ(capi2061.Count(), 0u) << item.why;
        }
        // One computer request only: the path never goes round again. Both requests name the
        // job as source and reference.
        std::size_t computerRequests = 0;
        for (const CReceived& seen : server2048.Received()) {
            computerRequests += seen.dataType == K_VYDT_TP_DTHDLR_DATACOMPUTER ? 1 : 0;
            EXPECT_TRUE(HasHeader(seen, {K_VYMSG_KIND_REQUEST, 2, 5, 0, job->GetJobId(), job->GetJobId()}))
                << item.why;
        }
        EXPECT_EQ(computerRequests, 1u) << item.why;
        server2048.WithKept([&](const std::vector<CVyMessagePtr>& kept) {
            for (const CVyMessagePtr& request : kept) {
                if (request->GetDataType() == K_VYDT_TP_DTHDLR_DATACOMPUTER) {
                    // The data server is asked about the real address, not the claimed one.
                    EXPECT_EQ(VyRecordAs<CVyDataComputer>(request->GetData())->HostIdent().GetAddress(),
                              kLoopbackAddress);
                } else {
                    EXPECT_EQ(VyRecordAs<CVyDataServerUser>(request->GetData())->GetLoginName(), "SYSTEM");
                }
            }
        });
    }
}

TEST_F(ListenJobTest, TheCheckPathRefusesWhenTheDataServerIsSilent) {
    CJobOwnerStandIn& server = bench.Owner(kServerId, K_VYJOBMODE_SERVER);
    CVyIMSGJobDataListen* job = server.File(Received(K_VYMSG_KIND_REQUEST));
    job->SetState(K_VYJOBSTATE_WAITFORDATACOMPUTER);
    ExpectStates(server, *job, {K_VYJOBSTATE_WAITFORDATACOMPUTER});
    // The substate marks that the request is out. The main state is the same before and after
    // asking, so without it the step could not tell asking from waiting.
    EXPECT_EQ(job->GetSubState(), K_VYJOBSUBSTATE_WAITFORDATA);
    bench.Pump();
    bench.Clock().Advance(20000);
    ExpectStates(server, *job, {K_VYJOBSTATE_REFUSED, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_ENDED});
    // The user step entered from outside asks first and is guarded the same way.
    CVyIMSGJobDataListen* second = server.File(Received(K_VYMSG_KIND_REQUEST));
    second->SetState(K_VYJOBSTATE_WAITFORDATAUSER);
    ExpectStates(server, *second, {K_VYJOBSTATE_WAITFORDATAUSER});
    // The clock already stands at 20000 when the second job asks, and that job still waited after
    // its first step. The limit therefore counts from the job's own request, here until 40000.
    bench.Clock().Advance(20000);
    ExpectStates(server, *second, {K_VYJOBSTATE_REFUSED});
}

// ---- XML.

TEST_F(ListenJobTest, TheXmlFormRoundTripsAndSkipsUnknownElements) {
    CVyIMSGJobDataListen job;
    // The ids are given as target, then source: 3 is the target and 7 the source.
    job.SetIds(3, 7);
    job.SetLoginName("SYSTEM");
    job.ClientEndpoint().SetName("pc-1");
    job.AddClientAddress(kClaimedAddress);
    job.ClientEndpoint().SetPort(4711);
    // The ampersand and the angle brackets have meaning in XML, so the number survives only if the
    // writer escapes them and the reader undoes it.
    job.SetCallingNumber("0301 & <234>");
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(job.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    const auto& listen = static_cast<const CVyIMSGJobDataListen&>(*read);
    EXPECT_EQ(listen.GetLoginName(), "SYSTEM");
    EXPECT_EQ(listen.ClientEndpoint().GetName(), "pc-1");
    EXPECT_EQ(listen.ClientEndpoint().GetAddressText(), kClaimedAddress);
    EXPECT_EQ(listen.ClientEndpoint().GetPort(), 4711u);
    EXPECT_EQ(listen.GetCallingNumber(), "0301 & <234>");
    EXPECT_EQ(listen.GetIdSource(), 7u);
    EXPECT_EQ(listen.GetIdTarget(), 3u);
    EXPECT_EQ(listen.GetRemoteAddress(), kLoopbackAddress);

    const std::string text =
        "<JobData type=\"K_VYJBDT_TP_LISTEN\"><messagetype>1</messagetype><attribute>0</attribute>"
        "<idtarget>0</idtarget><idsource>5</idsource><JobDataListen idsource=\"5\"><extra>x</extra>"
        "<callingnumber>0301234</callingnumber><loginname>SYSTEM</loginname></JobDataListen></JobData>";
    // Reading into the same pointer replaces the job that listen refers to, so listen must not be
    // used from here on.
    ASSERT_EQ(VyJobFromText(text, kLoopbackAddress, read), K_VYRES_OK);
    EXPECT_EQ(static_cast<const CVyIMSGJobDataListen&>(*read).GetCallingNumber(), "0301234");
    EXPECT_EQ(read->GetLoginName(), "SYSTEM");
    // A missing port element is accepted and leaves the port at 0, although a written 0 is refused
    // by the reader.
    EXPECT_EQ(read->ClientEndpoint().GetPort(), 0u);
}

TEST_F(ListenJobTest, TheReaderRefusesBadPortsAndAMissingNodeOrId) {
    // Ports from 1 to 65535 pass; 0, 70000, -1 and 47x1 fail. A value that is present but
    // unreadable gives FAIL, whereas an absent id or a node of another job type gives NOTFOUND.
    const struct {
        const char* node;
        VyResult result;
    } cases[] = {
        {"<JobDataListen idsource=\"5\"><portnumber>4711</portnumber></JobDataListen>", K_VYRES_OK},
        {"<JobDataListen idsource=\"5\"><portnumber>65535</portnumber></JobDataListen>", K_VYRES_OK},
        {"<JobDataListen idsource=\"5\"><portnumber>0</portnumber></JobDataListen>", K_VYRES_FAIL},
        {"<JobDataListen idsource=\"5\"><portnumber>70000</portnumber></JobDataListen>", K_VYRES_FAIL},
        {"<JobDataListen idsource=\"5\"><portnumber>-1</portnumber></JobDataListen>", K_VYRES_FAIL},
        {"<JobDataListen idsource=\"5\"><portnumber>47x1</portnumber></JobDataListen>", K_VYRES_FAIL},
        {"<JobDataListen idsource=\"x\"></JobDataListen>", K_VYRES_FAIL},
        {"<JobDataListen><loginname>a</loginname></JobDataListen>", K_VYRES_NOTFOUND},
        {"<JobDataTSPDial idsource=\"5\"><loginname>a</loginname></JobDataTSPDial>", K_VYRES_NOTFOUND},
    };
    for (const auto& item : cases) {
        const std::string text =
            std::string("<JobData type=\"K_VYJBDT_TP_LISTEN\"><messagetype>1</messagetype><attribute>0</attribute>"
                        "<idtarget>0</idtarget><idsource>5</idsource>") +
            item.node + "</JobData>";
        CVyJobPtr read;
        EXPECT_EQ(VyJobFromText(text, kLoopbackAddress, read), item.result) << item.node;
        // The pointer is set exactly when the result is OK, so a half-read job does not reach the
        // caller.
        EXPECT_EQ(read != nullptr, item.result == K_VYRES_OK) << item.node;
    }
}

TEST_F(ListenJobTest, ACopyTakesTheIdentityButNotTheNumbers) {
    CVyIMSGJobDataListen source;
    source.SetIds(3, 7);
    source.SetLoginName("SYSTEM");
    source.SetConnectionMode(K_VYJOBMODE_SERVER);
    source.ClientEndpoint().SetPort(4711);
    source.SetRemoteAddress(kLoopbackAddress);
    source.SetCallingNumber("0301234");
    source.SetFirstListenNumber("201");
    CVyIMSGJobDataListen copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.GetIdTarget(), 3u);
    EXPECT_EQ(copy.GetIdSource(), 7u);
    EXPECT_EQ(copy.GetLoginName(), "SYSTEM");
    EXPECT_EQ(copy.GetConnectionMode(), K_VYJOBMODE_SERVER);
    EXPECT_EQ(copy.ClientEndpoint().GetPort(), 4711u);
    EXPECT_EQ(copy.GetRemoteAddress(), kLoopbackAddress);
    // The numbers belong to one call or one registration, so a copy starts without them, while
    // ids, login, mode and endpoints are carried over.
    EXPECT_EQ(copy.GetCallingNumber(), "");
    EXPECT_EQ(copy.GetFirstListenNumber(), "");
    // This does not concern the copy: the listen job has nothing to do in stand-alone mode and
    // answers FAIL.
    EXPECT_EQ(source.StateMachineClientStandAlone(), K_VYRES_FAIL);
}

}  // namespace
