// The call-control road: TAPI's requests reach the simulated phone (its events) and the
// phone's answers come back as the calls' states; every asynchronous request completes once.
#include <algorithm>
#include <cstdio>

#include "road_fixture_win32.h"

namespace {

// Whether an event of the phone starts with the text.
bool PhoneDid(CSimPhone& sim, const std::string& prefix) {
    // Reads the phone's whole event list afresh on every call, so an event from an earlier step
    // still counts as done.
    for (const std::string& line : sim.Lines("events")) {
        // "EVENT " is six characters long: for the prefix "dial" the first ten characters are
        // compared, so "EVENT dial" with anything after it matches, and a shorter line does not.
        if (line.compare(0, 6 + prefix.size(), "EVENT " + prefix) == 0) return true;
    }
    return false;
}

// Whether the phone did one of the things, once it has done one of them.
bool WaitPhoneDidAny(CSimPhone& sim, const std::vector<std::string>& prefixes, DWORD milliseconds = 30000) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    // The events are looked at before the clock, so a wait of 0 milliseconds still gets one look.
    // One matching prefix is enough to end the wait.
    while (std::none_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return PhoneDid(sim, p); })) {
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(50);
    }
    return true;
}

bool WaitPhoneDid(CSimPhone& sim, const std::string& prefix, DWORD milliseconds = 30000) {
    return WaitPhoneDidAny(sim, {prefix}, milliseconds);
}

}  // namespace

// The bool parameter picks how the provider learns of the phone's calls: true from the SIP trace,
// false from the phone's callbacks. Each test of the suite runs once in either mode.
class RoadCallsTest : public CRoadFixture, public ::testing::WithParamInterface<bool> {
protected:
    // P1 with its office line open; from the trace when asked.
    void StartOffice(const std::string& address) {
        const bool fromTrace = GetParam();
        CRoadPhone& phone = AddPhone("P1", address, {{"100", "Office"}, {"200", "Front Desk"}});
        // Has to be set before LoadProvider, which writes it into the settings file;
        // WaitWorkerReady later branches on the same flag.
        phone.actionUrls = !fromTrace;
        if (fromTrace) {
            ASSERT_EQ(phone.sim->Command("trace on"), "OK");
        }
        ASSERT_TRUE(LoadProvider());
        Start();
        ASSERT_TRUE(WaitForLines(2));
        // Points into the fixture's lines, where Open has just stored the handles; the tests take
        // hdLine and htLine from here.
        office = &Open("P1: Office");
        ASSERT_TRUE(WaitWorkerReady(phone, *office));
    }
    // On a failure: what the phone did and what TAPI got, for the reader of the log.
    void TearDown() override {
        // Printed before the base TearDown, which destroys the simulated phones and their events.
        // Failures that the base adds itself, such as left-over threads, come too late to trigger
        // this print.
        if (HasFailure() && !phones.empty() && phones.front()->sim) {
            for (const std::string& e : phones.front()->sim->Lines("events")) std::printf("  phone %s\n", e.c_str());
            for (const CVyCallbackSeen& s : recorder.Seen()) {
                std::printf("  TAPI %s message %lu call %p param1 0x%lx request %lu result 0x%lx\n",
                            s.kind == K_VYCALLBACK_COMPLETION ? "completion" : "event",
                            static_cast<unsigned long>(s.message), reinterpret_cast<const void*>(s.htCall),
                            static_cast<unsigned long>(s.param1), static_cast<unsigned long>(s.requestId),
                            static_cast<unsigned long>(s.result));
            }
        }
        CRoadFixture::TearDown();
    }
    CRoadLine* office = nullptr;
};

TEST_P(RoadCallsTest, AMakeCallIsDialledConnectedAndDropped) {
    StartOffice(GetParam() ? "127.0.0.63" : "127.0.0.62");
    CSimPhone& sim = *phones.front()->sim;
    HDRVCALL hdCall = nullptr;
    // The test plays TAPI here and makes up the call handle itself. The provider hands it back in
    // its call-state events, and that is how WaitCallState finds them.
    const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x6100);
    check.NoteMadeCall(htCall);
    const DRV_REQUESTID make = NextRequest();
    const LONG answer = provider.makeCall(make, office->hdLine, htCall, &hdCall, L"0301234", 0, nullptr);
    // A TSPI request that is accepted answers with its own request id; the real result comes later
    // as a completion, which Async waits for. A negative answer would be an error, and no call
    // would exist to go on with.
    ASSERT_EQ(answer, static_cast<LONG>(make));
    EXPECT_EQ(Async(make, answer), 0);
    EXPECT_TRUE(WaitPhoneDid(sim, "dial")) << "the phone dials";
    const int post = WaitPhoneRequest(*phones.front(), "POST /index.htm");
    ASSERT_GE(post, 0);
    // The index from WaitPhoneRequest is absolute within the log, so the same request is picked
    // from a fresh copy.
    const CSimRequest dial = sim.Log()[static_cast<std::size_t>(post)];
    // The number has to arrive digit for digit. The settings suppress the dialling rules, so
    // "0301234" must not gain or lose a prefix.
    EXPECT_NE(std::find(dial.form.begin(), dial.form.end(), std::make_pair(std::string("NUMBER"), std::string("0301234"))),
              dial.form.end());
    // No LINE_NEWCALL is waited for on a call TAPI makes itself, so the pair of handles is put
    // together by hand.
    CRoadCall call;
    call.htCall = htCall;
    call.hdCall = hdCall;
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    const DRV_REQUESTID drop = NextRequest();
    const LONG dropped = provider.drop(drop, hdCall, nullptr, 0);
    EXPECT_EQ(dropped, static_cast<LONG>(drop));
    EXPECT_EQ(Async(drop, dropped), 0);
    // With a CSTA handle from the phone's callbacks the call is cleared by CSTA, else hung up.
    EXPECT_TRUE(WaitPhoneDidAny(sim, {"csta ClearConnection", "hangup"})) << "the phone hangs up";
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE));
    const std::vector<DWORD> states = CallStates(call);
    const auto disconnected = std::find(states.begin(), states.end(), static_cast<DWORD>(LINECALLSTATE_DISCONNECTED));
    EXPECT_TRUE(disconnected != states.end()) << "DISCONNECTED before IDLE";
    EXPECT_EQ(provider.closeCall(hdCall), 0);
    // The count is taken once closeCall has returned, so callbacks delivered during the close lie
    // below the mark and later ones above it.
    check.NoteCallClosed(htCall, recorder.Count());
    EXPECT_EQ(Shutdown(), 0);
}

// Rung right after the worker has set the phone up: the commands must not wait behind its
// first settings re-read.
TEST_P(RoadCallsTest, AnIncomingCallIsAnsweredHeldRetrievedAndTransferred) {
    const std::string address = GetParam() ? "127.0.0.65" : "127.0.0.64";
    StartOffice(address);
    CSimPhone& sim = *phones.front()->sim;
    // In callback mode WaitWorkerReady has already caused a LINE_NEWCALL on this line. Counting
    // before the ring keeps WaitNewCall from taking that old record for the new call.
    const std::size_t before = recorder.Count();
    ASSERT_EQ(sim.Command("ring call-in sip:0307654@" + address), "OK");
    CRoadCall call;
    ASSERT_TRUE(WaitNewCall(*office, before, call));
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING));
    EXPECT_EQ(CallerId(call), "0307654");
    DRV_REQUESTID id = NextRequest();
    EXPECT_EQ(Async(id, provider.answer(id, call.hdCall, nullptr, 0)), 0) << "answer";
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED));
    // CONNECTED has already been reported, so one look replaces a wait. Either way of answering
    // counts, the CSTA request or the ENTER key.
    EXPECT_TRUE(PhoneDid(sim, "csta AnswerCall") || PhoneDid(sim, "key ENTER")) << "the phone answers";
    id = NextRequest();
    EXPECT_EQ(Async(id, provider.hold(id, call.hdCall)), 0) << "hold";
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_ONHOLD));
    EXPECT_TRUE(PhoneDid(sim, "csta HoldCall") || PhoneDid(sim, "key HOLD")) << "the phone holds";
    // The call was CONNECTED once before the hold. With the states OFFERING, CONNECTED, ONHOLD
    // this is 3, so the search after the unhold starts at index 3 and skips the CONNECTED at index
    // 1; a plain WaitCallState would be satisfied by that one at once.
    const std::size_t held = CallStates(call).size();
    id = NextRequest();
    EXPECT_EQ(Async(id, provider.unhold(id, call.hdCall)), 0) << "unhold";
    ASSERT_TRUE(WaitCallStateAfter(call, held, LINECALLSTATE_CONNECTED)) << "CONNECTED again";
    id = NextRequest();
    EXPECT_EQ(Async(id, provider.blindTransfer(id, call.hdCall, L"0309", 0)), 0) << "blind transfer";
    EXPECT_TRUE(WaitPhoneDid(sim, "transfer")) << "the phone transfers the call";
    ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE));
    EXPECT_EQ(provider.closeCall(call.hdCall), 0);
    check.NoteCallClosed(call.htCall, recorder.Count());
    EXPECT_EQ(Shutdown(), 0);
}

INSTANTIATE_TEST_SUITE_P(CallbacksAndTrace, RoadCallsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // GoogleTest builds the test names from this text, so the two must
                             // differ and hold only letters, digits or underscores.
                             return info.param ? std::string("FromTheTrace") : std::string("FromCallbacks");
                         });
