// A phone worker brought from nothing to idle against the simulated phone, through the real
// connection manager, with a recorder in the provider server thread's place; then the
// phone's callbacks and what reaches the recorder of them.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/call.h"
#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "data/voip_profile.h"
#include "foundation/small_records.h"
#include "threads/trace.h"
#include "phone/phone_forms.h"
#include "tests/net/recording_thread_win32.h"
#include "worker_fixture_win32.h"

#include "setup_fixture_win32.h"

namespace {

TEST_F(PhoneSetupTest, WorkerProgramsThePhoneAndReportsItsProfile) {
    // An action URL the user set on the phone, with a query of its own.
    Phone("action-value action_dnd_on_url http://10.9.8.7/dnd?a=1&b=2 c");
    StartSetup();
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    const std::vector<CSimRequest> log = LogWith("POST /advanced_qos_security.htm");
    const std::vector<std::string> expected = {"GET /info.htm",    "GET /advanced.htm", "GET /settings.htm",
                                               "GET /prefs.htm",   "GET /",             "GET /action.htm",
                                               "POST /action.htm", "POST /advanced_qos_security.htm"};
    std::vector<std::string> lines = StartLines(log);
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);

    const CSimRequest* action = FindRequest(log, "POST /action.htm");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(Field(*action, "action_incoming_url"),
              "http://127.0.0.1:" + std::to_string(hostPort) +
                  "/IncomingCall?callurilocal=$local&calluriremote=$remote&callid=$call-id&cstaid=$csta_id");
    EXPECT_EQ(Field(*action, "action_hold"), "http://127.0.0.1:" + std::to_string(hostPort) +
                                                 "/HoldCall?callurilocal=$local&calluriremote=$remote&callid=$call-id&cstaid=$csta_id");
    EXPECT_EQ(Field(*action, "action_dnd_on_url"), "http://10.9.8.7/dnd?a=1&b=2 c");
    EXPECT_EQ(Field(*action, "Settings"), "Save");
    EXPECT_NE(Field(*action, "hidden_tag"), "<none>");
    // The bytes on the wire are the template's.
    EXPECT_NE(action->body.find("%3fcallurilocal%3d%24local%26calluriremote%3d%24remote%26callid%3d%24call-id"
                                "%26cstaid%3d%24csta_id"),
              std::string::npos);

    const CSimRequest* advanced = FindRequest(log, "POST /advanced_qos_security.htm");
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(Field(*advanced, "csta_control"), "on");
    EXPECT_EQ(Field(*advanced, "admin_mode"), "on");  // no login was shown: left alone
    EXPECT_FALSE(HasField(*advanced, "admin_mode_password"));
    EXPECT_EQ(advanced->form.back().first, "Settings");
    // Advanced posts are not repeated: the phone's csta_control is on now.
    EXPECT_EQ(FindRequest(log, "POST /advanced_qos_security.htm", 1), nullptr);

    // The recorder has the profile with both identities and the special flags.
    ASSERT_TRUE(server.WaitForKept([](const std::vector<CVyMessage*>& kept) {
        for (CVyMessage* m : kept) {
            if (m->GetDataType() == K_VYDT_INFODATA && VyRecordAs<INFODATA>(m->GetData())->number == 0x501) return true;
        }
        return false;
    }));
    const CVySnomPhoneProfile* profile = nullptr;
    for (CVyMessage* m : server.Kept()) {
        if (m->GetDataType() == static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE)) {
            profile = VyRecordAs<CVySnomPhoneProfile>(m->GetData());
        }
        if (m->GetDataType() == K_VYDT_INFODATA) {
            EXPECT_EQ(VyRecordAs<INFODATA>(m->GetData())->name, "SNOM_BITFIELD_SPECIAL_BOOLS");
        }
    }
    ASSERT_NE(profile, nullptr);
    CVyData* office = nullptr;
    CVyData* desk = nullptr;
    auto& ids = const_cast<CVySnomPhoneProfile*>(profile)->VoIPProfiles();
    EXPECT_EQ(ids.GetCount(), 2u);
    ASSERT_NE(ids.LookupByIdentifier(office, "Office"), 0);
    EXPECT_NE(ids.LookupByIdentifier(desk, "Front Desk"), 0);
    EXPECT_EQ(static_cast<CVyDataVoIPprofile*>(office)->GetVoIPId(), "100@127.0.0.2");

    // The phone's stored URL stays as it was given.
    Phone("callback IncomingCall 7f3a11 sip:200@pbx.local");
    ASSERT_TRUE(WaitForCalls(1));
    const CVyDataCall* incoming = CallOf(Calls()[0]);
    EXPECT_EQ(incoming->RemoteNumber().GetNumber(), "200");
    EXPECT_EQ(incoming->RemoteNumber().GetIdentifier(), "@200");
    EXPECT_EQ(incoming->RemoteNumber().GetCategory(), K_VYPHONECAT_OFFICE_VOIP);
    EXPECT_EQ(incoming->GetCallOut(), 0);
    EXPECT_EQ(incoming->GetNumberInt(), "sip:100@127.0.0.2");
    EXPECT_EQ(incoming->GetComment(), "7f3a11");
    EXPECT_EQ(incoming->GetCompanyName(), "17");
    EXPECT_EQ(incoming->GetNewCallMark(), 1u);

    const struct {
        const char* event;
        std::uint32_t state;
    } reports[] = {{"ConnectedCall", K_VYPHONESTATE_CONNECTED},
                   {"HoldCall", K_VYPHONESTATE_HOLD},
                   {"UnholdCall", K_VYPHONESTATE_CONNECTED},
                   {"DisConnectedCall", K_VYPHONESTATE_IDLE}};
    std::size_t count = 1;
    for (const auto& r : reports) {
        Phone(std::string("callback ") + r.event + " 7f3a11 sip:200@pbx.local");
        ASSERT_TRUE(WaitForCalls(++count)) << r.event;
        const CVyDataCall* call = CallOf(Calls()[count - 1]);
        EXPECT_EQ(call->RemoteNumber().GetState(), r.state) << r.event;
        EXPECT_EQ(call->GetNewCallMark(), 0u) << r.event;
        EXPECT_EQ(call->GetComment(), "7f3a11") << r.event;
    }

    // An identity removed on the phone is absent from the next report.
    Phone("identities clear");
    Phone("identity 100 127.0.0.2 on Office");
    ASSERT_TRUE(server.WaitForKept(
        [](const std::vector<CVyMessage*>& kept) {
            for (CVyMessage* m : kept) {
                if (m->GetDataType() != static_cast<int>(K_VYDATATYPE_SNOM_PHONE_PROFILE)) continue;
                if (VyRecordAs<CVySnomPhoneProfile>(m->GetData())->VoIPProfiles().GetCount() == 1) return true;
            }
            return false;
        },
        kSetupWaitMs));
}

TEST_F(PhoneSetupTest, OnlyThePhonesWholeGetsAreCallbacks) {
    StartSetup();
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    // A stranger, a post, garbage and an endless line reach nothing and block nothing.
    Phone("callback IncomingCall f00 sip:666@evil foreign");
    Phone("hostile notget");
    Phone("hostile garbage");
    Phone("hostile nolf");
    Phone("hostile nolf foreign");
    // Split, %-encoded (with "%26" inside a value) and interleaved callbacks all arrive.
    Phone("callback IncomingCall a1 sip:201@pbx split");
    Phone("callback IncomingCall a2 sip:202&x=1@pbx encoded");
    Phone("callbacks IncomingCall b1 sip:203@pbx IncomingCall b2 tel:204");
    ASSERT_TRUE(WaitForCalls(4));
    ::Sleep(300);
    const std::vector<CVyMessage*> calls = Calls();
    ASSERT_EQ(calls.size(), 4u);
    std::vector<std::string> ids;
    for (CVyMessage* m : calls) ids.push_back(CallOf(m)->GetComment() + " " + CallOf(m)->RemoteNumber().GetNumber());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a1 201", "a2 202&x=1", "b1 203", "b2 204"}));
    // Every connection is dropped or served in the end, whichever came last (each has a
    // thread of its own in the connection manager).
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    std::size_t open = 1;
    for (;;) {
        worker->Run([&](CProbeWorker& w) { open = w.CountOpenCallbacks(); });
        if (open == 0 || ::GetTickCount64() >= deadline) break;
        ::Sleep(20);
    }
    EXPECT_EQ(open, 0u);
}

// The firmware and the page its admin login is posted to. Each case has a phone and a worker
// of its own: an earlier worker's settings refresh, still on its way, must not reach the next
// case's phone log.
struct CAdminLoginCase {
    const char* name;
    const char* firmware;
    const char* path;
};

class AdminLoginTest : public PhoneSetupTest, public ::testing::WithParamInterface<CAdminLoginCase> {};

TEST_P(AdminLoginTest, AdminLoginOnTheAdvancedPageOfTheFirmware) {
    const CAdminLoginCase& c = GetParam();
    Phone(std::string("firmware ") + c.firmware);
    Phone("admin s3cr&t pw");
    Phone("clear");
    CSetupOptions options;
    options.adminPassword = "s3cr&t pw";
    StartSetup(options);
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    const std::string post = std::string("POST ") + c.path;
    const std::vector<CSimRequest> log = LogWith(post, 1);
    const std::vector<std::string> expected = {"GET /info.htm", "GET /advanced.htm", post, "GET /advanced.htm",
                                               "GET /settings.htm"};
    std::vector<std::string> lines = StartLines(log);
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Field(log[2], "admin_mode_login"), "s3cr&t pw");
    EXPECT_NE(log[2].head.find("\nReferer: http://127.0.0.2/index.htm\n"), std::string::npos);
    const CSimRequest* advanced = FindRequest(log, post, 1);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(Field(*advanced, "csta_control"), "on");
    EXPECT_EQ(Field(*advanced, "admin_mode"), "off");
    EXPECT_FALSE(HasField(*advanced, "admin_mode_password"));
    EXPECT_FALSE(HasField(*advanced, "admin_mode_login"));
}

INSTANTIATE_TEST_SUITE_P(Firmwares, AdminLoginTest,
                         ::testing::Values(CAdminLoginCase{"Version6", "snom370-SIP 6.255.255.255", "/advanced.htm"},
                                           CAdminLoginCase{"Version7", "snom370-SIP 7.0",
                                                           "/advanced_qos_security.htm"}),
                         [](const ::testing::TestParamInfo<CAdminLoginCase>& info) { return info.param.name; });

TEST_F(PhoneSetupTest, RefusedAdminLoginIsPostedOncePerReadAndThenWaits) {
    Phone("admin right");
    CSetupOptions options;
    options.adminPassword = "wrong";
    StartSetup(options);
    const auto logins = [&] { return CountLogins(phone); };
    const auto reads = [&] { return CountAdvancedReads(phone); };
    const auto waiting = [&] { return IsHoldingLogin(*worker); };
    // Each login followed a read of the page; the read after the third one waits a minute.
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    while (!waiting() && ::GetTickCount64() < deadline) ::Sleep(20);
    ASSERT_TRUE(waiting());
    EXPECT_EQ(logins(), 3u);
    EXPECT_EQ(reads(), 4u);
    std::int32_t state = -1;
    worker->Run([&](CProbeWorker& w) { state = w.GetState(); });
    EXPECT_EQ(state, K_VYPHONE_STATE_ADVANCED_WAIT);
}

TEST_F(PhoneSetupTest, TraceLinesHoldNeitherTheLoginNorTheAdminPassword) {
    VySetFrameworkTrace(true);
    CRecordingThread logger(&distributor, K_VYTHREAD_LOG_ID);
    ASSERT_TRUE(logger.Start());
    Phone("user alice s3cret");
    Phone("admin right");
    CSetupOptions options;
    options.adminPassword = "wr0ng-Pw";
    options.userLogin = "alice";
    options.userPassword = "s3cret";
    StartSetup(options);
    const auto text = [](CVyMessage* m) { return VyRecordAs<BUFF_1024>(m->GetData())->GetText(); };
    CVyMessage* refused = logger.WaitForMessage(
        [&](CVyMessage* m) { return text(m).find("admin login refused") != std::string::npos; }, kSetupWaitMs);
    VySetFrameworkTrace(false);
    ASSERT_NE(refused, nullptr);
    int refusals = 0;
    for (CVyMessage* m : logger.Kept()) {
        const std::string line = text(m);
        EXPECT_EQ(line.find("wr0ng-Pw"), std::string::npos) << line;
        EXPECT_EQ(line.find("YWxpY2U6czNjcmV0"), std::string::npos) << line;  // alice:s3cret
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("Authorization"), std::string::npos) << line;
        refusals += line.find("admin login refused") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refusals, 1);
    // The phone saw the login and the authorisation all the same.
    bool authorised = false;
    for (const CSimRequest& request : phone.Log()) {
        authorised = authorised || request.head.find("Authorization: Basic YWxpY2U6czNjcmV0") != std::string::npos;
    }
    EXPECT_TRUE(authorised);
    worker.reset();
}

TEST_F(PhoneSetupTest, NoConnectionToThePhoneStaysOpen) {
    // The phone closes each connection after its reply; the probe's connection carries no
    // request, so only the worker can close it.
    StartSetup();
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    std::string open;
    while ((open = phone.Command("connections")) != "OK 0" && ::GetTickCount64() < deadline) ::Sleep(20);
    EXPECT_EQ(open, "OK 0");
}

TEST_F(PhoneSetupTest, StopClosesTheListenerAndEndsTheWorker) {
    StartSetup();
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    EXPECT_FALSE(vytestports::IsBindable(hostPort));
    // The stop returns once the worker's thread has set its exit event.
    EXPECT_EQ(worker->StopThread(kSetupWaitMs), K_VYRES_OK);
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    while (!vytestports::IsBindable(hostPort) && ::GetTickCount64() < deadline) ::Sleep(20);
    EXPECT_TRUE(vytestports::IsBindable(hostPort));
}

TEST_F(PhoneSetupTest, SwitchesOfTheProfile) {
    const struct {
        int suppress;
        int useActionUrlData;
        bool actionPost;
        bool advancedPost;
        bool tracePage;
    } cases[] = {{1, 1, false, false, false}, {0, 0, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suppress);
        Phone("clear");
        CSetupOptions options;
        options.suppressAutoConfig = c.suppress;
        options.useActionUrlData = c.useActionUrlData;
        StartSetup(options);
        ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
        const std::vector<CSimRequest> log =
            c.advancedPost ? LogWith("POST /advanced_qos_security.htm") : phone.Log();
        EXPECT_EQ(FindRequest(log, "POST /action.htm") != nullptr, c.actionPost);
        EXPECT_EQ(FindRequest(log, "POST /advanced_qos_security.htm") != nullptr, c.advancedPost);
        EXPECT_EQ(FindRequest(log, "GET /trace.htm") != nullptr, c.tracePage);
        // The trace road has its SIP-trace manager, which goes with the worker.
        bool manager = false;
        worker->Run([&](CProbeWorker& w) { manager = w.HasSipTraceManager(); });
        EXPECT_EQ(manager, c.tracePage);
        worker.reset();
    }
}

TEST_F(PhoneSetupTest, BusyListeningPortMovesOnToTheNext) {
    CSetupOptions options;
    options.hostPort = TakeTestPort();
    // Another program listens on the profile's port.
    const SOCKET busy = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(options.hostPort));
    BOOL exclusive = TRUE;
    ::setsockopt(busy, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    StartSetup(options);
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    const std::vector<CSimRequest> log = LogWith("POST /action.htm");
    const CSimRequest* action = FindRequest(log, "POST /action.htm");
    ASSERT_NE(action, nullptr);
    // The next port that was free (the one above, unless another program holds that too).
    const std::string url = Field(*action, "action_incoming_url");
    const std::string head = "http://127.0.0.1:";
    ASSERT_EQ(url.compare(0, head.size(), head), 0) << url;
    const auto port = static_cast<std::uint32_t>(std::strtoul(url.c_str() + head.size(), nullptr, 10));
    EXPECT_GT(port, options.hostPort);
    EXPECT_LE(port, options.hostPort + 10);
    ::closesocket(busy);
}

// A worker whose address look-ups never answer, stepped by hand on a clock of its own.
class CSilentLookupWorker : public CProbeWorker {
public:
    int lookups = 0;

protected:
    VyResult StartAddressLookup(CVyMessage* request) override {
        ++lookups;
        CVyMessage::ReleaseMessage(request);
        return K_VYRES_OK;
    }
};

class SteppedWorkerTest : public CPhoneWorkerFixture {
protected:
    // Moves the clock on by milliseconds, in steps of 50, running the machine each time.
    void Pass(std::uint64_t milliseconds) {
        for (std::uint64_t passed = 0; passed < milliseconds; passed += 50) {
            clock.Advance(50);
            worker->Run([](CProbeWorker& w) { w.RunPhoneStateMachine(); });
        }
    }
    std::int32_t State() {
        std::int32_t state = -1;
        worker->Run([&](CProbeWorker& w) { state = w.GetState(); });
        return state;
    }
    // Runs the machine one step of the clock at a time until done holds for the worker (FALSE
    // when it did not within the deadline). The clock stands still while the worker waits for
    // the answer to a read of the advanced page or to a login, so no wait of the worker runs
    // out however slowly the answer comes. Both are decided on the worker's thread, between
    // the replies it takes there.
    template <typename Done>
    bool StepUntil(Done done) {
        const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
        bool finished = false;
        while (!finished && ::GetTickCount64() < deadline) {
            worker->Run([&](CProbeWorker& w) {
                finished = done(w);
                if (finished || AwaitsAnswer(w)) return;
                clock.Advance(50);
                w.RunPhoneStateMachine();
            });
            if (!finished) ::Sleep(5);
        }
        return finished;
    }
    static bool AwaitsAnswer(CProbeWorker& w) {
        return w.GetState() == K_VYPHONE_STATE_ADVANCED_WAIT && w.MutablePageFlags().advanced == 0;
    }

    CVyManualClock clock{1000000};
};

TEST_F(SteppedWorkerTest, SlowLookupsAreStartedOnceUntilTheirWaitIsOver) {
    CVyScopedClock installed(clock);
    auto* silent = new CSilentLookupWorker();
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("P1");
    profile.PhoneEndpoint().SetAddressText(phone.GetAddress());
    profile.PhoneEndpoint().SetPort(phone.GetHttpPort());
    silent->SetName("P1");
    silent->SetProfile(profile);
    worker.reset(silent);
    ASSERT_TRUE(worker->Start(&distributor, kWorkerId));
    Pass(100);
    EXPECT_EQ(State(), K_VYPHONE_STATE_LISTEN);
    int started = 0;
    worker->Run([&](CProbeWorker&) { started = silent->lookups; });
    // This computer's name and its addresses; the phone's address is known.
    EXPECT_EQ(started, 2);
    Pass(9000);
    worker->Run([&](CProbeWorker&) { started = silent->lookups; });
    EXPECT_EQ(started, 2);
    EXPECT_EQ(State(), K_VYPHONE_STATE_LISTEN);
    Pass(1500);
    worker->Run([&](CProbeWorker&) { started = silent->lookups; });
    EXPECT_EQ(started, 4);
}

TEST_F(SteppedWorkerTest, AfterThreeRefusedLoginsTheNextOneWaitsAMinute) {
    CVyScopedClock installed(clock);
    ASSERT_EQ(phone.Command("admin right"), "OK");
    CVySnomPhoneProfile profile;
    profile.SetIdentifier("P1");
    profile.PhoneEndpoint().SetAddressText(phone.GetAddress());
    profile.PhoneEndpoint().SetPort(phone.GetHttpPort());
    profile.SetAdminPassword("wrong");
    worker.reset(new CProbeWorker());
    worker->SetName("P1");
    worker->SetProfile(profile);
    ASSERT_TRUE(worker->Start(&distributor, kWorkerId));
    ASSERT_TRUE(worker->Run([](CProbeWorker& w) {
        w.TakeProfileEndpoints();
        w.EnterState(K_VYPHONE_STATE_ADVANCED_AGAIN);
    }));
    const auto logins = [&] { return CountLogins(phone); };
    const auto reads = [&] { return CountAdvancedReads(phone); };
    // Three logins, each after a read of the page; the fourth read has shown the login again:
    // the next login waits a minute.
    ASSERT_TRUE(StepUntil([](CProbeWorker& w) { return w.IsWaitingAfterRefusedLogins(); }));
    ASSERT_EQ(logins(), 3u);
    ASSERT_EQ(reads(), 4u);
    Pass(59000);
    EXPECT_EQ(logins(), 3u);
    EXPECT_EQ(reads(), 4u);
    // Nothing is on its way: the clock moves on until the minute is over.
    const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
    while (State() != K_VYPHONE_STATE_ADVANCED_AGAIN && ::GetTickCount64() < deadline) Pass(50);
    ASSERT_EQ(State(), K_VYPHONE_STATE_ADVANCED_AGAIN);
    EXPECT_EQ(reads(), 4u);
    // After the minute the page is read once more and one login follows it; its answer sends
    // the worker back to the page.
    ASSERT_TRUE(StepUntil([](CProbeWorker& w) {
        return w.GetState() == K_VYPHONE_STATE_ADVANCED_AGAIN && !w.IsWaitingAfterRefusedLogins();
    }));
    EXPECT_EQ(logins(), 4u);
    EXPECT_EQ(reads(), 5u);
}

TEST_F(SteppedWorkerTest, SilentPhoneIsAskedForItsInfoPageEveryTenSeconds) {
    CVyScopedClock installed(clock);
    ASSERT_EQ(phone.Command("framing none"), "OK");
    StartWorker();
    worker->Run([](CProbeWorker& w) { w.EnterState(K_VYPHONE_STATE_INFO_AGAIN); });
    Pass(100);
    EXPECT_EQ(State(), K_VYPHONE_STATE_INFO_WAIT);
    Pass(9800);
    EXPECT_EQ(State(), K_VYPHONE_STATE_INFO_WAIT);
    Pass(300);
    EXPECT_EQ(State(), K_VYPHONE_STATE_INFO_WAIT);
    // The phone was asked for its info page and nothing else.
    const std::vector<CSimRequest> log = phone.WaitForRequests(1);
    ASSERT_FALSE(log.empty());
    for (const CSimRequest& request : log) EXPECT_EQ(StartLine(request), "GET /info.htm");
}

}  // namespace
