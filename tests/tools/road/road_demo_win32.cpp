// The road demo: one simulated phone and the product's provider in a TSPI host, and the call
// flow printed as it goes: the lines, a make call with its states, an incoming call answered,
// held, retrieved and transferred. Each step shows what TAPI got and what the phone did. The
// flow runs once with the phone's callbacks and once from its SIP trace. The program ends
// with 0, or with 1 and the step that failed (scripts/demo.sh runs it).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "road_fixture_win32.h"

namespace {

const char* StateName(DWORD state) {
    switch (state) {
        case LINECALLSTATE_IDLE: return "IDLE";
        case LINECALLSTATE_OFFERING: return "OFFERING";
        case LINECALLSTATE_ACCEPTED: return "ACCEPTED";
        case LINECALLSTATE_DIALTONE: return "DIALTONE";
        case LINECALLSTATE_DIALING: return "DIALING";
        case LINECALLSTATE_RINGBACK: return "RINGBACK";
        case LINECALLSTATE_BUSY: return "BUSY";
        case LINECALLSTATE_CONNECTED: return "CONNECTED";
        case LINECALLSTATE_PROCEEDING: return "PROCEEDING";
        case LINECALLSTATE_ONHOLD: return "ONHOLD";
        case LINECALLSTATE_DISCONNECTED: return "DISCONNECTED";
        default: return "UNKNOWN";
    }
}

}  // namespace

class RoadDemo : public CRoadFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Prints what TAPI got since the last step and what the phone did.
    void Show() {
        const std::vector<CVyCallbackSeen> seen = recorder.Seen();
        for (; m_shownRecords < seen.size(); ++m_shownRecords) {
            const CVyCallbackSeen& s = seen[m_shownRecords];
            if (s.kind == K_VYCALLBACK_COMPLETION) {
                std::printf("    TAPI  completion of request %lu: 0x%lX\n", static_cast<unsigned long>(s.requestId),
                            static_cast<unsigned long>(s.result));
            } else if (s.message == LINE_NEWCALL) {
                std::printf("    TAPI  LINE_NEWCALL\n");
            } else if (s.message == LINE_CALLSTATE) {
                std::printf("    TAPI  LINE_CALLSTATE %s\n", StateName(static_cast<DWORD>(s.param1)));
            } else if (s.message == LINE_CREATE) {
                std::printf("    TAPI  LINE_CREATE\n");
            } else if (s.message == LINE_REMOVE) {
                std::printf("    TAPI  LINE_REMOVE\n");
            }
        }
        if (m_phone == nullptr) return;
        const std::vector<std::string> events = m_phone->sim->Lines("events");
        for (; m_shownEvents < events.size(); ++m_shownEvents) {
            const std::string& e = events[m_shownEvents];
            std::printf("    phone %s\n", e.compare(0, 6, "EVENT ") == 0 ? e.substr(6).c_str() : e.c_str());
        }
        std::fflush(stdout);
    }
    void Step(const std::string& text) {
        Show();
        std::printf("  %s\n", text.c_str());
        std::fflush(stdout);
        SCOPED_TRACE(text);
    }
    // A request, named before it is made, and its completion: the result.
    LONG Request(const std::string& text, const std::function<LONG(DRV_REQUESTID)>& issue) {
        const DRV_REQUESTID id = NextRequest();
        Step(text + " -> request " + std::to_string(id));
        return Async(id, issue(id));
    }
    // What came before a failed step is shown too.
    void TearDown() override {
        Show();
        CRoadFixture::TearDown();
    }

    // A make call, answered by the far end, dropped.
    void MakeCall(CRoadLine& office) {
        HDRVCALL hdCall = nullptr;
        const HTAPICALL htMade = reinterpret_cast<HTAPICALL>(0x6100);
        check.NoteMadeCall(htMade);
        ASSERT_EQ(Request("lineMakeCall 0301234",
                          [&](DRV_REQUESTID id) {
                              return provider.makeCall(id, office.hdLine, htMade, &hdCall, L"0301234", 0, nullptr);
                          }),
                  0)
            << "step: make call";
        CRoadCall made;
        made.htCall = htMade;
        made.hdCall = hdCall;
        ASSERT_TRUE(WaitCallState(made, LINECALLSTATE_CONNECTED)) << "step: the far end answers";
        ASSERT_EQ(Request("lineDrop", [&](DRV_REQUESTID id) { return provider.drop(id, hdCall, nullptr, 0); }), 0)
            << "step: drop";
        ASSERT_TRUE(WaitCallState(made, LINECALLSTATE_IDLE)) << "step: the made call ends";
        provider.closeCall(hdCall);
        check.NoteCallClosed(htMade, recorder.Count());
    }
    // An incoming call: answered, held, retrieved, transferred.
    void IncomingCall(CRoadLine& office, const std::string& address) {
        CRoadPhone& phone = *m_phone;
        Step("the phone rings: 0307654");
        const std::size_t before = recorder.Count();
        ASSERT_EQ(phone.sim->Command("ring call-in sip:0307654@" + address), "OK") << "step: ring";
        CRoadCall call;
        ASSERT_TRUE(WaitNewCall(office, before, call)) << "step: LINE_NEWCALL";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING)) << "step: OFFERING";
        Show();
        std::printf("    TAPI  caller %s\n", CallerId(call).c_str());
        ASSERT_EQ(Request("lineAnswer", [&](DRV_REQUESTID id) { return provider.answer(id, call.hdCall, nullptr, 0); }), 0)
            << "step: answer";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_CONNECTED)) << "step: answered";
        ASSERT_EQ(Request("lineHold", [&](DRV_REQUESTID id) { return provider.hold(id, call.hdCall); }), 0)
            << "step: hold";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_ONHOLD)) << "step: held";
        const std::size_t connectedBefore = CallStates(call).size();
        ASSERT_EQ(Request("lineUnhold", [&](DRV_REQUESTID id) { return provider.unhold(id, call.hdCall); }), 0)
            << "step: retrieve";
        ASSERT_TRUE(WaitCallStateAfter(call, connectedBefore, LINECALLSTATE_CONNECTED)) << "step: retrieved";
        ASSERT_EQ(Request("lineBlindTransfer 0309",
                          [&](DRV_REQUESTID id) { return provider.blindTransfer(id, call.hdCall, L"0309", 0); }),
                  0)
            << "step: transfer";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE)) << "step: transferred";
        provider.closeCall(call.hdCall);
        check.NoteCallClosed(call.htCall, recorder.Count());
    }

    CRoadPhone* m_phone = nullptr;
    std::size_t m_shownRecords = 0;
    std::size_t m_shownEvents = 0;
};

TEST_P(RoadDemo, TheCallFlow) {
    const bool fromTrace = GetParam();
    std::printf("== The road %s\n", fromTrace ? "from the phone's SIP trace" : "with the phone's callbacks");
    const std::string address = fromTrace ? "127.0.0.61" : "127.0.0.60";
    CRoadPhone& phone = AddPhone("P1", address, {{"100", "Office"}, {"200", "Front Desk"}});
    m_phone = &phone;
    phone.actionUrls = !fromTrace;
    if (fromTrace) {
        ASSERT_EQ(phone.sim->Command("trace on"), "OK");
    }
    ASSERT_TRUE(LoadProvider()) << "step: load the provider";
    Step("start: negotiate, enumerate, init");
    Start();
    ASSERT_TRUE(WaitForLines(2)) << "step: the lines";
    for (const auto& line : lines) std::printf("    line %lu: %s\n", line.second.deviceId, line.first.c_str());
    CRoadLine& office = Open("P1: Office");
    ASSERT_NE(office.hdLine, nullptr) << "step: lineOpen";
    Step(fromTrace ? "the worker sets the phone up and follows its trace"
                   : "the worker sets the phone up: a call rung and ended on the phone shows it takes callbacks");
    ASSERT_TRUE(WaitWorkerReady(phone, office)) << "step: the phone is set up";

    // Each part runs even when the one before failed: the demo shows as much as the road does.
    MakeCall(office);
    IncomingCall(office, address);
    Close(office);
    Step("shutdown");
    EXPECT_EQ(Shutdown(), 0);
    Show();
    std::printf("== done\n");
}

INSTANTIATE_TEST_SUITE_P(Road, RoadDemo, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FromTheTrace") : std::string("WithCallbacks");
                         });
