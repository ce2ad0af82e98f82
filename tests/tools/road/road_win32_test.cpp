// The main road end to end: the product's provider DLL, loaded as the telephony service loads
// it, against simulated phones named in the data folder's settings file. Each test checks both
// ends: the record of the provider's events and completions, and what the phone saw.
#include <algorithm>
#include <set>

#include "road_fixture_win32.h"

namespace {

// The phone's identities: user and display name.
const std::vector<std::pair<std::string, std::string>> kTwoIdentities = {{"201", "Office"}, {"202", "Front Desk"}};

// Only the keys are kept, so one comparison of two sets shows a missing line and an extra one
// alike, whatever device ids the lines were given.
std::set<std::string> Names(const std::map<std::string, CRoadLine>& lines) {
    std::set<std::string> names;
    for (const auto& line : lines) names.insert(line.first);
    return names;
}

}  // namespace

// Gives the plain tests their suite name and is also the base of the two parameterised fixtures
// further down, which add nothing but the parameter interface.
class RoadTest : public CRoadFixture {};

TEST_F(RoadTest, EachIdentityOfEachPhoneIsALine) {
    AddPhone("P1", "127.0.0.41", kTwoIdentities);
    AddPhone("P2", "127.0.0.42", {{"301", "Lab"}});
    ASSERT_TRUE(LoadProvider());
    Start();
    // Two identities on P1 and one on P2 make three lines. The wait has to come before the names
    // are compared, since the lines appear while the provider runs and not as a result of Start()
    // alone.
    ASSERT_TRUE(WaitForLines(3)) << "lines so far: " << lines.size();
    // A line name is the phone's name, a colon, a space and the display name, with a space inside
    // the display name turned into an underscore: "Front Desk" on P1 is "P1: Front_Desk". Every
    // lookup by name in these tests depends on that form.
    EXPECT_EQ(Names(lines), (std::set<std::string>{"P1: Office", "P1: Front_Desk", "P2: Lab"}));
    for (auto& entry : lines) {
        CRoadLine& line = Open(entry.first);
        EXPECT_NE(line.hdLine, nullptr) << entry.first;
        Close(line);
    }
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, AnIdentityRemovedOnThePhoneRemovesItsLine) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.57", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    // The device id is read while the line still exists, because the removal event names the line
    // by this id and not by its name.
    const DWORD frontDesk = lines["P1: Front_Desk"].deviceId;
    // The simulator's identities are taken away together and the office is put back by the next
    // command, so what the phone lists in the end lacks user 202 alone.
    ASSERT_EQ(phone.sim->Command("identities clear"), "OK");
    ASSERT_EQ(phone.sim->Command("identity 201 127.0.0.57 on Office"), "OK");
    // The worker reads the phone's settings again now and then.
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<CVyCallbackSeen>& seen) {
        for (const CVyCallbackSeen& s : seen) {
            if (s.kind == K_VYCALLBACK_LINEEVENT && s.message == LINE_REMOVE) return true;
        }
        return false;
    }, K_LINES_WAIT_MS));
    const std::vector<CVyCallbackSeen> removed = recorder.LineEvents(LINE_REMOVE);
    // Exactly one removal is demanded. A second one would mean that the office line had been taken
    // away as well or that one removal was reported twice.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed.front().param1, frontDesk);
    EXPECT_EQ(LineName(lines["P1: Office"].deviceId), "P1: Office") << "the office line stays";
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, ARingingPhoneRaisesNewCallThenOfferingWithTheCallersNumber) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.43", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    ASSERT_TRUE(Ring(phone, office, "call-1", "sip:0301234@127.0.0.43", call));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    // Waiting for OFFERING shows that the state came at some time; looking at the front of the
    // list also shows that no other state was reported before it.
    EXPECT_EQ(CallStates(call).front(), static_cast<DWORD>(LINECALLSTATE_OFFERING));
    EXPECT_EQ(CallerId(call), "0301234");
    ASSERT_TRUE(PhoneCallback(phone, "ConnectedCall", "call-1", "sip:0301234@127.0.0.43"));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    ASSERT_TRUE(PhoneCallback(phone, "DisConnectedCall", "call-1", "sip:0301234@127.0.0.43"));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE));
    // One copy of the states serves both searches, since the two iterators can be compared by
    // position only when they point into the same vector.
    const std::vector<DWORD> states = CallStates(call);
    const auto disconnected = std::find(states.begin(), states.end(), static_cast<DWORD>(LINECALLSTATE_DISCONNECTED));
    const auto idle = std::find(states.begin(), states.end(), static_cast<DWORD>(LINECALLSTATE_IDLE));
    // A missing DISCONNECTED gives the end iterator, which has to be ruled out by itself. IDLE is
    // known to be in the list, because the wait above has just succeeded.
    EXPECT_TRUE(disconnected != states.end() && disconnected < idle) << "DISCONNECTED comes before IDLE";
    EXPECT_EQ(provider.closeCall(call.hdCall), 0);
    // The count hands the record check the place at which TAPI closed this call, so that events
    // before and after the close can be told apart.
    check.NoteCallClosed(call.htCall, recorder.Count());
    Close(office);
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, TwoCallsRingingOnOneLineEachGetTheirOwnNewCall) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.44", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall first;
    ASSERT_TRUE(Ring(phone, office, "call-a", "sip:0301111@127.0.0.44", first));
    // The count is taken before call-b is sent. Taken afterwards, it could already include the
    // second LINE_NEWCALL, and a search starting from there would miss it.
    const std::size_t afterFirst = recorder.Count();
    ASSERT_TRUE(PhoneCallback(phone, "IncomingCall", "call-b", "sip:0302222@127.0.0.44"));
    CRoadCall second;
    ASSERT_TRUE(WaitNewCall(office, afterFirst, second));
    // Handles must differ on both sides, TAPI's and the provider's. If the second ring were folded
    // into the first call, at least one of the pairs would be equal.
    EXPECT_NE(first.htCall, second.htCall);
    EXPECT_NE(first.hdCall, second.hdCall);
    ASSERT_TRUE(WaitCallState(first, LINECALLSTATE_OFFERING));
    ASSERT_TRUE(WaitCallState(second, LINECALLSTATE_OFFERING));
    EXPECT_EQ(CallerId(first), "0301111");
    EXPECT_EQ(CallerId(second), "0302222");
    // The total over the whole record must be two, which also rules out a repeated LINE_NEWCALL
    // for either call.
    EXPECT_EQ(recorder.LineEvents(LINE_NEWCALL).size(), 2u);
    // Both calls are still ringing and the line is still open here, so the shutdown has to clear
    // them away by itself.
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, ASecondInitAfterShutdownBringsTheLinesBack) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.45", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_EQ(Shutdown(), 0);
    // The telephony service starts the provider again in the same process.
    lines.clear();
    // The recorder keeps the events of the first run, so the new check starts at the present
    // count. Starting from zero it would judge the second run together with handles and events of
    // the first.
    check = CTspiRecordCheck(recorder.Count());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    // The names must be the same as in a first start, with no leftover of the earlier run and no
    // altered duplicate.
    EXPECT_EQ(Names(lines), (std::set<std::string>{"P1: Office", "P1: Front_Desk"}));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    // The simulated phone has been running through both starts. A ring that gets through shows
    // that the second run receives callbacks again and does not merely list its lines.
    ASSERT_TRUE(Ring(phone, office, "call-2", "sip:0303333@127.0.0.45", call));
    EXPECT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, AMakeCallThePhoneNeverPlacesCompletesOnceWithAnError) {
    AddPhone("P1", "127.0.0.51", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    // The phone vanishes.
    phones.front()->sim.reset();
    // Null marks "no handle given". The provider may or may not fill it in for a call that fails,
    // and the end of the test acts on whichever happened.
    HDRVCALL hdCall = nullptr;
    // For an outgoing call TAPI supplies its own handle, so the test, standing in for TAPI, makes
    // one up. It is a mere token and is not dereferenced here.
    const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x6100);
    // The check must know the handle before makeCall runs, since events for the call may be
    // recorded before that function has returned.
    check.NoteMadeCall(htCall);
    const DRV_REQUESTID request = NextRequest();
    const LONG answer = provider.makeCall(request, office.hdLine, htCall, &hdCall, L"0301234", 0, nullptr);
    // Returning the request id means that the request was accepted and will be completed later.
    // The outcome is therefore read from the completion below and not from this value.
    EXPECT_EQ(answer, static_cast<LONG>(request));
    const LONG result = Async(request, answer, 70000);
    EXPECT_NE(result, 0x7FFFFFFF) << "the make call completes";
    // TAPI errors are negative and 0 stands for success. A positive value, such as the one ruled
    // out above, would fail here as well.
    EXPECT_LT(result, 0) << "never 0";
    // Nothing of the call is left: it is idle, if it was reported at all.
    CRoadCall call;
    // No LINE_NEWCALL is awaited for a call that TAPI itself makes, so the record is filled in by
    // hand. The handle is enough to look up the states reported for it.
    call.htCall = htCall;
    const std::vector<DWORD> states = CallStates(call);
    // The empty case has to be tested first, because back() on an empty vector is undefined.
    EXPECT_TRUE(states.empty() || states.back() == static_cast<DWORD>(LINECALLSTATE_IDLE));
    // The provider's handle is closed only if one was handed out, and the close is noted just as
    // for an incoming call.
    if (hdCall != nullptr) {
        EXPECT_EQ(provider.closeCall(hdCall), 0);
        check.NoteCallClosed(htCall, recorder.Count());
    }
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, HostileConnectionsAndAForeignSenderChangeNothing) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.52", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall first;
    // The worker is ready once a ring reaches TAPI.
    ASSERT_TRUE(Ring(phone, office, "call-5", "sip:0301111@127.0.0.52", first));
    // Four commands send malformed or incomplete requests and two send well-formed callbacks from
    // another sender, the last one in pieces. Each forged call has its own number, so a leak would
    // be recognisable.
    const char* const attacks[] = {"hostile garbage", "hostile notget", "hostile nolf", "hostile garbage foreign",
                                   "callback IncomingCall spoofed sip:0309999@127.0.0.52 foreign",
                                   "callback IncomingCall spoofed2 sip:0309998@127.0.0.52 split foreign"};
    // "OK" is the simulator's own answer to the command. It says nothing about how the provider
    // took the connection; that is judged by the checks after the next ring.
    for (const char* attack : attacks) EXPECT_EQ(phone.sim->Command(attack), "OK") << attack;
    // The count is taken after the forged callbacks. A forged call raised late would be picked up
    // as the next call and fail on its number, and one raised early would fail the total of two.
    const std::size_t before = recorder.Count();
    ASSERT_TRUE(PhoneCallback(phone, "IncomingCall", "call-6", "sip:0302222@127.0.0.52"));
    CRoadCall next;
    ASSERT_TRUE(WaitNewCall(office, before, next));
    ASSERT_TRUE(WaitCallState(next, LINECALLSTATE_OFFERING));
    EXPECT_EQ(CallerId(next), "0302222");
    EXPECT_EQ(recorder.LineEvents(LINE_NEWCALL).size(), 2u) << "no call of the foreign sender";
    EXPECT_TRUE(recorder.LineEvents(LINE_REMOVE).empty()) << "no line flaps";
    // An upper bound is enough here: a line that went away and came back would push the count of
    // LINE_CREATE above two.
    EXPECT_LE(recorder.LineEvents(LINE_CREATE).size(), 2u) << "each line came once";
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, AWrongPasswordKeepsTheLinesAwayUntilThePhoneTakesIt) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.53", kTwoIdentities);
    phone.login = "user";
    // The login name agrees on both sides and only the password differs, "right" here against
    // "other" on the phone, so the refusal comes from the password alone.
    phone.password = "right";
    ASSERT_EQ(phone.sim->Command("user user other"), "OK");
    ASSERT_TRUE(LoadProvider());
    Start();
    // The phone refuses the worker's login for a while.
    ASSERT_GE(WaitPhoneRequest(phone, "GET /"), 0);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(phone.sim->Command("user user right"), "OK");
    ASSERT_TRUE(WaitForLines(2)) << "the lines come with LINE_CREATE once the phone takes the login";
    EXPECT_EQ(Names(lines), (std::set<std::string>{"P1: Office", "P1: Front_Desk"}));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    ASSERT_TRUE(Ring(phone, office, "call-7", "sip:0307777@127.0.0.53", call));
    EXPECT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, APhoneThatStaysAwayKeepsItsLinesAwayUntilItAnswers) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.55", kTwoIdentities);
    // The phone takes connections and never answers.
    ASSERT_EQ(phone.sim->Command("framing none"), "OK");
    ASSERT_TRUE(LoadProvider());
    Start();
    // Seeing the request first makes the empty list below meaningful: the worker has asked and
    // still reports no line.
    ASSERT_GE(WaitPhoneRequest(phone, "GET /"), 0);
    EXPECT_TRUE(lines.empty());
    // The phone starts to answer while the provider keeps running, so the lines have to come from
    // a later attempt without a restart.
    ASSERT_EQ(phone.sim->Command("framing length"), "OK");
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    ASSERT_TRUE(Ring(phone, office, "call-9", "sip:0309999@127.0.0.55", call));
    EXPECT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, AShutdownWhileThePhoneDoesNotAnswerEndsEveryThread) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.56", kTwoIdentities);
    ASSERT_EQ(phone.sim->Command("framing none"), "OK");
    ASSERT_TRUE(LoadProvider());
    Start();
    // The worker asks again and again while the phone keeps silent.
    const int first = WaitPhoneRequest(phone, "GET /");
    ASSERT_GE(first, 0);
    // The second search starts three requests further on: with the first at position 0, it needs a
    // match at 3 or later. The shutdown thus meets a worker that is well into its repeated
    // attempts.
    ASSERT_GE(WaitPhoneRequest(phone, "GET /", first + 3), 0);
    EXPECT_EQ(Shutdown(), 0);
}

// Replies as phones frame them: in pieces, chunked, ended only by the page's end or by the
// close.
class RoadFramingTest : public RoadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoadFramingTest, LinesAndCallsComeWhateverTheFraming) {
    CRoadPhone& phone = AddPhone("P1", "127.0.0.54", kTwoIdentities);
    // The framing is set before the provider is loaded, so that already the first page the worker
    // reads arrives in that form.
    ASSERT_EQ(phone.sim->Command(std::string("framing ") + GetParam()), "OK");
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    ASSERT_TRUE(Ring(phone, office, "call-8", "sip:0308888@127.0.0.54", call));
    EXPECT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    EXPECT_EQ(Shutdown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Framings, RoadFramingTest, ::testing::Values("split", "chunked", "html-end"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names in GoogleTest may not contain a hyphen. remove() moves
                             // the kept characters to the front and erase() cuts off the rest, so
                             // "html-end" becomes "htmlend".
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// The same call with the phone's callbacks and, with action URLs off, from its SIP trace:
// the same TAPI states.
class RoadModeTest : public RoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoadModeTest, AnIncomingCallAnsweredAndHungUpOnThePhoneGivesTheSameStates) {
    const bool fromTrace = GetParam();
    // The phone's own user in its trace is 100: the call comes in on that identity's line.
    CRoadPhone& phone = AddPhone("P1", fromTrace ? "127.0.0.47" : "127.0.0.46", {{"100", "Office"}, {"202", "Front Desk"}});
    // With action URLs off the phone's callbacks are out of play, so in trace mode the states can
    // come from the trace alone.
    phone.actionUrls = !fromTrace;
    if (fromTrace) {
        ASSERT_EQ(phone.sim->Command("trace on"), "OK");
    }
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    std::string callId = "call-3";
    if (fromTrace) {
        // The trace manager clears the phone's trace when it starts: what the phone traces
        // after that is what it follows.
        ASSERT_GE(WaitPhoneRequest(phone, "POST /trace.htm"), 0);
        // Taken before the trace command, since the new call may be reported before the
        // simulator's answer has been looked at.
        const std::size_t before = recorder.Count();
        const std::string answer = phone.sim->Command("trace incoming 0301234");
        ASSERT_EQ(answer.compare(0, 3, "OK "), 0) << answer;
        // In trace mode the simulator chooses the call id and returns it after "OK ". Cutting
        // three characters leaves the id, which the hang-up command below needs.
        callId = answer.substr(3);
        ASSERT_TRUE(WaitNewCall(office, before, call));
    } else {
        ASSERT_TRUE(Ring(phone, office, callId, "sip:0301234@127.0.0.46", call));
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
        ASSERT_TRUE(PhoneCallback(phone, "ConnectedCall", callId, "sip:0301234@127.0.0.46"));
    }
    // Here the two ways meet again. The trace needs no separate command for answering, as the one
    // incoming call runs on to CONNECTED by itself.
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    EXPECT_EQ(CallerId(call), "0301234");
    if (fromTrace) {
        ASSERT_EQ(phone.sim->Command("trace far-hangup " + callId).compare(0, 2, "OK"), 0);
    } else {
        ASSERT_TRUE(PhoneCallback(phone, "DisConnectedCall", callId, "sip:0301234@127.0.0.46"));
    }
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE));
    // The whole list is compared, so a repeated, missing or additional state fails in either mode.
    // It also covers OFFERING in trace mode, where nothing waited for that state.
    EXPECT_EQ(CallStates(call), (std::vector<DWORD>{LINECALLSTATE_OFFERING, LINECALLSTATE_CONNECTED,
                                                     LINECALLSTATE_DISCONNECTED, LINECALLSTATE_IDLE}));
    EXPECT_EQ(Shutdown(), 0);
}

TEST_P(RoadModeTest, AShutdownWithACallUpEndsEveryThread) {
    const bool fromTrace = GetParam();
    CRoadPhone& phone = AddPhone("P1", fromTrace ? "127.0.0.50" : "127.0.0.49", {{"100", "Office"}});
    phone.actionUrls = !fromTrace;
    if (fromTrace) {
        ASSERT_EQ(phone.sim->Command("trace on"), "OK");
    }
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(1));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    if (fromTrace) {
        ASSERT_GE(WaitPhoneRequest(phone, "POST /trace.htm"), 0);
        const std::size_t before = recorder.Count();
        ASSERT_EQ(phone.sim->Command("trace incoming 0306666").compare(0, 3, "OK "), 0);
        ASSERT_TRUE(WaitNewCall(office, before, call));
    } else {
        ASSERT_TRUE(Ring(phone, office, "call-4", "sip:0306666@127.0.0.49", call));
        ASSERT_TRUE(PhoneCallback(phone, "ConnectedCall", "call-4", "sip:0306666@127.0.0.49"));
    }
    // The call must be up before the shutdown begins. It is neither hung up nor closed, and its
    // line stays open, so ending all of that is left to the provider.
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    // The shutdown returns once every thread the provider started has ended (the fixture
    // counts them after the unload).
    EXPECT_EQ(Shutdown(), 0);
}

INSTANTIATE_TEST_SUITE_P(CallbacksAndTrace, RoadModeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FromTheTrace") : std::string("FromCallbacks");
                         });

TEST_F(RoadTest, ACallOnALineNobodyOpenedLeavesNothingBehind) {
    // The phone's callbacks name its first identity as the called one.
    CRoadPhone& phone = AddPhone("P1", "127.0.0.48", {{"202", "Front Desk"}, {"201", "Office"}});
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    CRoadCall call;
    // Rings on the front desk, whose line is closed; then on the office once the phone names
    // that identity first. The office's call shows that the first one went through.
    const std::size_t before = recorder.Count();
    // At this moment user 202 is listed first, so the callback names the front desk, whose line no
    // one has opened.
    ASSERT_TRUE(PhoneCallback(phone, "IncomingCall", "call-x", "sip:0304444@127.0.0.48"));
    ASSERT_EQ(phone.sim->Command("identities clear"), "OK");
    // The order of these two commands matters: user 201 goes in first and thereby becomes the
    // identity that the next callback names.
    ASSERT_EQ(phone.sim->Command("identity 201 127.0.0.48 on Office"), "OK");
    ASSERT_EQ(phone.sim->Command("identity 202 127.0.0.48 on Front Desk"), "OK");
    ASSERT_TRUE(Ring(phone, office, "call-y", "sip:0305555@127.0.0.48", call));
    EXPECT_EQ(CallerId(call), "0305555");
    // The single LINE_NEWCALL is the office's. As its ring was sent after the other one, the
    // earlier call has had its chance to show up by then.
    EXPECT_EQ(recorder.LineEvents(LINE_NEWCALL).size(), 1u) << "nothing of the call on the closed line";
    (void)before;
    EXPECT_EQ(Shutdown(), 0);
}

TEST_F(RoadTest, FortyCallsInARowOnOneLineEachRaiseNewCallOfferingAndIdle) {
    // Every call ends on the phone and is closed by TAPI: nothing of it may stay behind to
    // take the room of the calls that follow. A callback the road lets fall now and then is
    // sent again (the same call id is the same call), so only a call that never comes fails.
    CRoadPhone& phone = AddPhone("P1", "127.0.0.70", kTwoIdentities);
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    CRoadLine& office = Open("P1: Office");
    constexpr int kCalls = 40;
    for (int n = 0; n < kCalls; ++n) {
        const std::string callId = "row-" + std::to_string(n);
        // Starting at 10 keeps the number at two digits: n = 0 gives 0301010 and n = 39 gives
        // 0301049, so all the numbers are distinct and equally long.
        const std::string remote = "sip:03010" + std::to_string(10 + n) + "@127.0.0.70";
        CRoadCall call;
        ASSERT_TRUE(Ring(phone, office, callId, remote, call)) << "call " << n << ": no LINE_NEWCALL";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING)) << "call " << n;
        bool idle = false;
        // At most 30 attempts of 3 seconds each, so a call that does not end fails after about 90
        // seconds instead of hanging the test.
        for (int attempt = 0; attempt < 30 && !idle; ++attempt) {
            ASSERT_TRUE(PhoneCallback(phone, "DisConnectedCall", callId, remote)) << "call " << n;
            idle = WaitCallState(call, LINECALLSTATE_IDLE, 3000);
        }
        ASSERT_TRUE(idle) << "call " << n << ": no IDLE";
        EXPECT_EQ(provider.closeCall(call.hdCall), 0) << "call " << n;
        // The close is noted in every round before the next call rings, so the check does not take
        // a finished call for one that is still open.
        check.NoteCallClosed(call.htCall, recorder.Count());
    }
    // Exactly forty: a callback that was sent again must not have raised a second call.
    EXPECT_EQ(recorder.LineEvents(LINE_NEWCALL).size(), static_cast<std::size_t>(kCalls));
    Close(office);
    EXPECT_EQ(Shutdown(), 0);
}
