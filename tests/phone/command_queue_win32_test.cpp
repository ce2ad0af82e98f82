// The worker's string commands on the test clock: key presses, CSTA requests and text-screen
// messages, as the requests a recorder in the connection manager's place receives, stepped
// by hand; and the forwarding callback's report.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/call.h"
#include "data/phone_profile.h"
#include "data/voip_profile.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "foundation/lock_table.h"
#include "net/socket_data.h"
#include "phone/forwarding.h"
#include "phone/phone_commands.h"
#include "probe_worker_win32.h"
#include "tests/net/recording_thread_win32.h"
#include "threads/distributor.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kWorker = 0x4000;
const std::string kMark(1, K_VYPHONE_FIELD_MARK);

class CommandQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(conmgr.Start());
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override { worker.reset(); }

    // An idle worker for a phone on 127.0.0.2, with the phone's first identity when asked.
    void StartIdle(bool identity = true, int useActionUrlData = 1) {
        CVySnomPhoneProfile profile;
        profile.SetUseActionUrlData(useActionUrlData);
        profile.SetIdentifier("P1");
        profile.PhoneEndpoint().SetAddressText("127.0.0.2");
        profile.PhoneEndpoint().SetPort(80);
        profile.SetHostPort(3040);
        if (identity) {
            auto* first = new CVyDataVoIPprofile();
            first->SetVoIPId("200@127.0.0.2");
            first->SetDisplayName("Office");
            first->SetCarriedValue1(1);
            profile.VoIPProfiles().Add(first);
        }
        worker.reset(new CProbeWorker());
        worker->SetName("P1");
        worker->SetProfile(profile);
        ASSERT_TRUE(worker->Start(&distributor, kWorker));
        ASSERT_TRUE(worker->Run([](CProbeWorker& w) {
            w.TakeProfileEndpoints();
            w.EnterState(K_VYPHONE_STATE_IDLE);
        }));
    }

    void Command(const std::string& name, const std::string& payload) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, 1, 5, 0);
        VyRecordAs<CVyCString>(message->GetData())->Set(name, payload);
        const std::size_t before = Queued();
        ASSERT_EQ(message->Post(kWorker, K_VYTHREAD_TSP_SERVER_ID, &distributor, 0, true, false), K_VYRES_OK);
        // Queued (and its 5 s started) before the test goes on.
        const ULONGLONG deadline = ::GetTickCount64() + 10000;
        while (Queued() == before && ::GetTickCount64() < deadline) ::Sleep(2);
        ASSERT_GT(Queued(), before);
    }
    void Key(const std::string& key) { Command(K_VYPHONE_CMD_KEY, key); }

    // One pass of the request queue on the worker's thread (after the commands posted
    // before it were queued).
    void Step() {
        ASSERT_TRUE(worker->Run([](CProbeWorker& w) { w.RunRequestQueueStep(); }));
    }
    std::size_t Queued() {
        std::size_t count = 0;
        worker->Run([&](CProbeWorker& w) { count = w.CountQueuedRequests(); });
        return count;
    }

    // The phone's reply to the request sent last, read on the worker's thread.
    void Reply(const std::string& body = std::string()) {
        const std::string text =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ASSERT_TRUE(worker->Run([&](CProbeWorker& w) {
            CVySocketData piece;
            piece.GetRemote().SetAddressText("127.0.0.2");
            piece.GetRemote().SetPort(80);
            piece.SetRequest("127.0.0.2", 80, text, 2000);
            piece.SetOperation(K_VYSOCKOP_RECEIVED);
            w.ParsePhoneReply(piece);
        }));
    }
    // The phone's start page with its hidden tag.
    static std::string IndexPage(const std::string& tag) {
        return "<html><body><form action=\"/index.htm\" method=\"post\"><input type=\"hidden\" name=\"hidden_tag\" "
               "value=\"" + tag + "\"><input type=\"text\" name=\"number\" value=\"\"><input type=\"submit\" "
               "name=\"dial\" value=\"Dial\"><input type=\"submit\" name=\"hangup\" value=\"Hang up\"></form>"
               "</body></html>";
    }
    // A make call (or drop) from the server thread's recorder.
    void Call(std::uint32_t state, std::uint32_t hcall) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_TP_DTHDLR_DATACALL));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_TP_DTHDLR_DATACALL, 1, 5, 0);
        auto* call = VyRecordAs<CVyDataCall>(message->GetData());
        call->SetLinkNumber(hcall);
        call->RemoteNumber().SetState(state);
        call->RemoteNumber().SetNumber("030" + std::to_string(hcall));
        ASSERT_EQ(message->Post(kWorker, K_VYTHREAD_TSP_SERVER_ID, &distributor, 0, true, false), K_VYRES_OK);
    }
    // The answer of the call record of hcall, once it came (null when it did not).
    CVyMessage* Answer(std::uint32_t hcall, DWORD milliseconds = kRecordingWaitMs) {
        return server.WaitForMessage(
            [&](CVyMessage* m) {
                const auto* call = m->GetDataType() == K_VYDT_TP_DTHDLR_DATACALL ? VyRecordAs<CVyDataCall>(m->GetData())
                                                                                   : nullptr;
                return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && call != nullptr && call->GetLinkNumber() == hcall;
            },
            milliseconds);
    }
    // Steps of the state machine: one whose tick is due (the clock moves on by a tick).
    void Machine() {
        ASSERT_TRUE(worker->Run([this](CProbeWorker& w) {
            w.RunPhoneStateMachine();
            clock.Advance(K_VYPHONE_TICK_MS);
            w.RunPhoneStateMachine();
        }));
    }
    std::int32_t State() {
        std::int32_t state = -1;
        worker->Run([&](CProbeWorker& w) { state = w.GetState(); });
        return state;
    }
    // The idle step's checks of the page wait and of the make call waiting for the phone.
    void Checks() {
        ASSERT_TRUE(worker->Run([](CProbeWorker& w) {
            w.CheckPageWait();
            w.CheckPendingMakeCall();
        }));
    }

    // The sends the connection manager's recorder holds, in order.
    std::vector<CVyMessage*> Sends() {
        std::vector<CVyMessage*> sends;
        for (CVyMessage* m : conmgr.Kept()) {
            const CVySocketData* record = VySocketDataOfMessage(m);
            if (record != nullptr && record->GetOperation() == K_VYSOCKOP_SEND) sends.push_back(m);
        }
        return sends;
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> texts;
        for (CVyMessage* m : Sends()) texts.push_back(VySocketDataOfMessage(m)->GetTextPayload());
        return texts;
    }
    // The bodies of the sent requests (after the head's blank line).
    std::vector<std::string> Bodies() {
        std::vector<std::string> bodies;
        for (const std::string& text : Sent()) {
            const std::size_t end = text.find("\n\n");
            bodies.push_back(end == std::string::npos ? text : text.substr(end + 2));
        }
        return bodies;
    }
    // A command that sends nothing leaves the queue at once: the key behind it goes on the
    // next pass.
    void ExpectDroppedBeforeKey(const std::string& name, const std::string& payload) {
        Command(name, payload);
        Key("ENTER");
        Step();
        EXPECT_EQ(Queued(), 1u) << name;
        Step();
        ASSERT_TRUE(WaitSent(1));
        EXPECT_EQ(Bodies(), (std::vector<std::string>{"key=ENTER\n"})) << name;
    }

    // Waits until count requests were sent: TRUE when they were.
    bool WaitSent(std::size_t count) {
        return conmgr.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            std::size_t sends = 0;
            for (CVyMessage* m : kept) {
                const CVySocketData* record = VySocketDataOfMessage(m);
                sends += record != nullptr && record->GetOperation() == K_VYSOCKOP_SEND ? 1 : 0;
            }
            return sends >= count;
        });
    }

    CVyManualClock clock{1000000};
    CVyScopedClock installed{clock};
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecordingThread conmgr{&distributor, K_VYTHREAD_CONMGR_ID};
    CRecordingThread server{&distributor, K_VYTHREAD_TSP_SERVER_ID};
    std::unique_ptr<CProbeWorker> worker;
};

TEST_F(CommandQueueTest, KeysGoTwoHundredMillisecondsApartCountedFromAnyCommand) {
    StartIdle();
    Key("HOLD");
    Command(K_VYPHONE_CMD_CSTA, "AnswerCall" + kMark + "1<2");
    Key("RIGHT");
    Key("ENTER");
    Step();
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"key=HOLD\n"}));
    // Nothing goes while the reply of the key is awaited; the CSTA request then goes without
    // waiting for the key's 200 ms.
    clock.Advance(150);
    Step();
    EXPECT_EQ(Sent().size(), 1u);
    Reply();
    Step();
    ASSERT_TRUE(WaitSent(2));
    EXPECT_NE(Sent()[1].find("POST /csta HTTP/1.1\n"), std::string::npos);
    EXPECT_NE(Bodies()[1].find("<csta:callToBeAnswered>1&lt;2</csta:callToBeAnswered>"), std::string::npos);
    Reply();
    // The next key waits 200 ms from the CSTA request, not from the key before it.
    clock.Advance(100);
    Step();
    EXPECT_EQ(Sent().size(), 2u);
    clock.Advance(99);
    Step();
    EXPECT_EQ(Sent().size(), 2u);
    clock.Advance(1);
    Step();
    ASSERT_TRUE(WaitSent(3));
    Reply();
    Step();
    EXPECT_EQ(Sent().size(), 3u);
    clock.Advance(200);
    Step();
    ASSERT_TRUE(WaitSent(4));
    const std::vector<std::string> bodies = Bodies();
    EXPECT_EQ(bodies[2], "key=RIGHT\n");
    EXPECT_EQ(bodies[3], "key=ENTER\n");
    EXPECT_NE(Sent()[3].find("POST /command.htm HTTP/1.1\n"), std::string::npos);
    EXPECT_EQ(VySocketDataOfMessage(Sends()[3])->GetConnectWhenMissing(), 1);
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(CommandQueueTest, ASilentPhoneHoldsTheNextRequestOnlyForTheReplyWait) {
    StartIdle();
    Key("HOLD");
    Key("ENTER");
    Step();
    ASSERT_TRUE(WaitSent(1));
    clock.Advance(K_VYPHONE_REPLY_WAIT_MS - 1);
    Step();
    EXPECT_EQ(Sent().size(), 1u);
    clock.Advance(1);
    Step();
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(Bodies()[1], "key=ENTER\n");
}

TEST_F(CommandQueueTest, UnknownCommandIsDroppedAtOnceAndAStaleOneAfterFiveSeconds) {
    StartIdle();
    ExpectDroppedBeforeKey("SIP_TRACE_MANAGER", "ALLERT:NO RESPONSE");
    Reply();
    // While the worker re-reads its settings only the text screen runs: the key waits, and
    // after its 5 s it is gone without being sent.
    worker->Run([](CProbeWorker& w) { w.EnterState(K_VYPHONE_STATE_SETTINGS_REREAD); });
    clock.Advance(1000);
    Key("HOLD");
    Step();
    clock.Advance(4999);
    Step();
    EXPECT_EQ(Queued(), 1u);
    clock.Advance(1);
    Step();
    EXPECT_EQ(Queued(), 0u);
    worker->Run([](CProbeWorker& w) { w.EnterState(K_VYPHONE_STATE_IDLE); });
    Step();
    ::Sleep(100);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(CommandQueueTest, TwoTextScreenMessagesEachGetTheirOwnCallId) {
    StartIdle();
    Command(K_VYPHONE_CMD_TEXTSCREEN, "200@127.0.0.2" + kMark + "Hello");
    Command(K_VYPHONE_CMD_TEXTSCREEN, "200@127.0.0.2" + kMark + "Hello");
    // A target that would end the start line is not sent (and leaves the queue).
    Command(K_VYPHONE_CMD_TEXTSCREEN, "200@127.0.0.2 SIP/2.0\r\nX: y" + kMark + "Hello");
    // In the settings re-read too.
    worker->Run([](CProbeWorker& w) { w.EnterState(K_VYPHONE_STATE_SETTINGS_REREAD); });
    Step();
    Step();
    Step();
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(Queued(), 0u);
    ::Sleep(100);
    const std::vector<CVyMessage*> sent = Sends();
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> callIds;
    for (CVyMessage* m : sent) {
        const CVySocketData* record = VySocketDataOfMessage(m);
        EXPECT_EQ(record->IsDatagram(), 1);
        EXPECT_EQ(record->GetConnectWhenMissing(), 0);
        EXPECT_EQ(record->GetRemote().GetAddressText(), "127.0.0.2");
        EXPECT_EQ(record->GetRemotePort(), K_VYPHONE_SIP_PORT);
        const std::string& text = record->GetTextPayload();
        EXPECT_EQ(text.rfind("MESSAGE sip:200@127.0.0.2 SIP/2.0\r\nVia: SIP/2.0/UDP ", 0), 0u) << text;
        EXPECT_NE(text.find("\r\n\r\nHello"), std::string::npos);
        const std::size_t at = text.find("Call-ID: ");
        ASSERT_NE(at, std::string::npos);
        callIds.push_back(text.substr(at, text.find("\r\n", at) - at));
        EXPECT_NE(callIds.back().find(".200@127.0.0.2"), std::string::npos);
    }
    EXPECT_NE(callIds[0], callIds[1]);
}

TEST_F(CommandQueueTest, TextScreenWithoutTheFirstIdentitySendsNothing) {
    StartIdle(false);
    ExpectDroppedBeforeKey(K_VYPHONE_CMD_TEXTSCREEN, "200@127.0.0.2" + kMark + "Hello");
}

TEST_F(CommandQueueTest, ForwardOnCallbackReportsTheForwardingNamedAfterTheWorker) {
    StartIdle();
    worker->Run([](CProbeWorker& w) {
        w.HandleActionUrlRequest("/ForwardOn?redirect_number=555&redirect_busy_number=&redirect_time_number="
                                 "&redirect_event=all&redirect_time=21");
    });
    CVyMessage* report = server.WaitForMessage(
        [](CVyMessage* m) { return m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER; });
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetKind(), K_VYMSG_KIND_INFO);
    const auto* list = VyRecordAs<CVyCTIPhoneNumberHandler>(report->GetData());
    EXPECT_EQ(list->GetIdentifier(), "P1");
    EXPECT_EQ(list->GetValue(), K_VYFORWARD_ALL);
    EXPECT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetData(), "3");
    // The event is taken in both idle states (the settings page may be read again when the
    // phone calls back), and in none of the set-up: there it is dropped.
    struct Case {
        std::int32_t state;
        const char* path;
        bool taken;
    };
    const Case cases[] = {
        {K_VYPHONE_STATE_SETTINGS_REREAD, "/ForwardOff?redirect_event=none", true},
        {K_VYPHONE_STATE_PREFS_WAIT, "/ForwardOn?redirect_event=busy&redirect_busy_number=556", false},
        {K_VYPHONE_STATE_ACTION_POSTED, "/ForwardOn?redirect_event=busy&redirect_busy_number=557", false},
        {K_VYPHONE_STATE_IDLE, "/ForwardOff?redirect_event=none", true},
    };
    std::size_t expected = 1;
    for (const Case& c : cases) {
        worker->Run([&](CProbeWorker& w) {
            w.EnterState(c.state);
            w.HandleActionUrlRequest(c.path);
        });
        expected += c.taken ? 1 : 0;
        // A report is posted before the handling returns: the recorder's count settles once
        // those posted so far are in (one more report marks the end of each case).
        worker->Run([](CProbeWorker& w) {
            w.EnterState(K_VYPHONE_STATE_IDLE);
            w.HandleActionUrlRequest("/ForwardOff?redirect_event=none");
        });
        ++expected;
        ASSERT_TRUE(server.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            std::size_t reports = 0;
            for (CVyMessage* m : kept) reports += m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER ? 1 : 0;
            return reports >= expected;
        })) << c.state;
        std::size_t reports = 0;
        for (CVyMessage* m : server.Kept()) reports += m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER ? 1 : 0;
        EXPECT_EQ(reports, expected) << c.state;
    }
}

// The set-up ends with a post of the advanced form. A settings read sent before that post's
// reply is in goes on the connection the reply's read closes, and its own reply is lost: the
// worker then sat out its whole page wait in the re-read.
TEST_F(CommandQueueTest, TheSettingsPageIsReadAgainOnlyOnceTheSetupsLastPostIsAnswered) {
    StartIdle();
    // The advanced form of the set-up leaves CSTA control off: the end of the set-up posts it.
    const std::string advanced =
        "<table><tbody><tr><td><form action=\"/advanced.htm\" method=\"post\">"
        "<input type=\"password\" name=\"admin_mode_password\" value=\"\">"
        "<input type=\"radio\" name=\"csta_control\" value=\"on\">"
        "<input type=\"radio\" name=\"csta_control\" value=\"off\" checked>"
        "<input type=\"submit\" name=\"Settings\" value=\"Save\"></form></td></tr></tbody></table>";
    ASSERT_TRUE(worker->Run([](CProbeWorker& w) {
        w.EnterState(K_VYPHONE_STATE_ADVANCED_WAIT);
        w.MutablePageFlags() = CVyPhonePageFlags();
    }));
    Reply(advanced);
    std::uint64_t refresh = 0;
    ASSERT_TRUE(worker->Run([&](CProbeWorker& w) {
        EXPECT_EQ(w.GetPageFlags().advanced, 1);
        w.EnterState(K_VYPHONE_STATE_ACTION_POSTED);
        w.MutablePageFlags().action = 1;
        refresh = w.GetNextRefresh();
    }));
    Machine();
    ASSERT_EQ(State(), K_VYPHONE_STATE_IDLE);
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(Sent()[0].rfind("POST /advanced.htm ", 0), 0u);
    // The refresh is due before the reply wait is over: the read waits for the reply.
    ASSERT_LT(refresh - VyNowMs(), K_VYPHONE_REPLY_WAIT_MS);
    clock.Advance(refresh - VyNowMs());
    Machine();
    EXPECT_EQ(State(), K_VYPHONE_STATE_IDLE);
    Reply();
    Machine();
    EXPECT_EQ(State(), K_VYPHONE_STATE_SETTINGS_REREAD);
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(Sent()[1].rfind("GET /settings.htm ", 0), 0u);
}

TEST_F(CommandQueueTest, MakeCallsWaitForTheStartPageAndANewerOneFailsTheOlder) {
    StartIdle();
    Reply(IndexPage("HT-1"));
    Call(K_VYPHONESTATE_ALERTING_OUT, 1);
    // The form needs a fresh hidden tag: the start page is read first.
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(Sent()[0].rfind("GET / HTTP/1.1\r\n", 0), 0u);
    Reply(IndexPage("HT-2"));
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(Bodies()[1], "hidden_tag=HT-2&NUMBER=0301&DIAL=Dial\n");
    // The second make call waits for the reply of the first one's post, then for the page.
    Call(K_VYPHONESTATE_ALERTING_OUT, 2);
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (Queued() == 0 && ::GetTickCount64() < deadline) ::Sleep(2);
    EXPECT_EQ(Sent().size(), 2u);
    Reply();
    Step();
    ASSERT_TRUE(WaitSent(3));
    EXPECT_EQ(Sent()[2].rfind("GET / HTTP/1.1\r\n", 0), 0u);
    Reply(IndexPage("HT-3"));
    ASSERT_TRUE(WaitSent(4));
    EXPECT_EQ(Bodies()[3], "hidden_tag=HT-3&NUMBER=0302&DIAL=Dial\n");
    CVyMessage* first = Answer(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCode(), K_VYMSG_CODE_FAILED);
    // Without the phone's outgoing call the second fails after 10 s.
    clock.Advance(K_VYPHONE_MAKECALL_WAIT_S * 1000 - 1);
    Checks();
    EXPECT_EQ(Answer(2, 100), nullptr);
    clock.Advance(1);
    Checks();
    CVyMessage* second = Answer(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCode(), K_VYMSG_CODE_FAILED);
}

TEST_F(CommandQueueTest, AStartPageThatNeverComesIsAskedForOnceMoreThenTheRequestIsRefused) {
    StartIdle();
    Reply(IndexPage("HT-1"));
    Call(K_VYPHONESTATE_ALERTING_OUT, 5);
    ASSERT_TRUE(WaitSent(1));
    clock.Advance(K_VYPHONE_PENDING_WAIT_S * 1000);
    Checks();
    Key("ENTER");
    ASSERT_TRUE(WaitSent(2));
    EXPECT_EQ(Sent()[1].rfind("GET / HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(Answer(5, 100), nullptr);
    clock.Advance(K_VYPHONE_PENDING_WAIT_S * 1000);
    Checks();
    CVyMessage* answer = Answer(5);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_REFUSED);
    // The key behind it is not blocked any more (its own 5 s have not passed).
    EXPECT_EQ(Queued(), 1u);
    Step();
    ASSERT_TRUE(WaitSent(3));
    EXPECT_EQ(Bodies()[2], "key=ENTER\n");
}

TEST_F(CommandQueueTest, WithTheTracePageTheSipTraceManagerAnswersTheMakeCall) {
    CRecordingThread traceManager{&distributor, static_cast<std::uint16_t>(kWorker + 1)};
    ASSERT_TRUE(traceManager.Start());
    StartIdle(true, 0);
    Reply(IndexPage("HT-1"));
    Call(K_VYPHONESTATE_ALERTING_OUT, 9);
    ASSERT_TRUE(WaitSent(1));
    Reply(IndexPage("HT-2"));
    ASSERT_TRUE(WaitSent(2));
    // The make call goes on as the server thread sent it; the worker keeps nothing of it.
    CVyMessage* passed = traceManager.WaitForMessage([](CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_REQUEST; });
    ASSERT_NE(passed, nullptr);
    EXPECT_EQ(passed->GetSenderId(), K_VYTHREAD_TSP_SERVER_ID);
    EXPECT_EQ(VyRecordAs<CVyDataCall>(passed->GetData())->GetLinkNumber(), 9u);
    bool pending = true;
    worker->Run([&](CProbeWorker& w) { pending = w.HasPendingMakeCall(); });
    EXPECT_FALSE(pending);
}

}  // namespace
