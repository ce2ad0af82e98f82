// Phone faults on the road: a phone that reboots and one that stays away for more than a
// minute. The provider keeps running and keeps the phone's lines (no line goes, none comes
// again, none is closed), and the first call after the phone is back reaches TAPI.
#include <cstdio>
#include <string>

#include "road_fixture_win32.h"

namespace {

constexpr const char* kAddress = "127.0.0.88";
// A reboot longer than the worker's settings refresh (10 s), so that one read finds the
// phone gone.
constexpr DWORD kRebootMs = 12000;
// The long absence: past the provider's minute-long waits (the login back-off, the SIP
// dialog's answer wait, the keep-alive), bounded for the test's time. The refresh period is
// no setting, so the absence cannot be made shorter without changing the product.
constexpr DWORD kAwayMs = 65000;

}  // namespace

class RoadRebootTest : public CRoadFixture {
protected:
    // Line events of the record that show a flap: any LINE_REMOVE or LINE_CLOSE, and any
    // LINE_CREATE after the lines were there.
    std::size_t Flaps(const std::vector<CVyCallbackSeen>& seen) const {
        std::size_t flaps = 0;
        std::size_t creates = 0;
        for (const CVyCallbackSeen& s : seen) {
            if (s.kind != K_VYCALLBACK_LINEEVENT) continue;
            if (s.message == LINE_REMOVE || s.message == LINE_CLOSE) ++flaps;
            if (s.message == LINE_CREATE && ++creates > m_createsAtStart) ++flaps;
        }
        return flaps;
    }
    std::size_t Flaps() { return Flaps(recorder.Seen()); }
    void NoteLinesThere() { m_createsAtStart = recorder.LineEvents(LINE_CREATE).size(); }

    // Waits (bounded) for the phone's next event that begins with the text after the events
    // seen so far.
    bool WaitPhoneEvent(const std::string& prefix, DWORD milliseconds = K_EVENT_WAIT_MS) {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        for (;;) {
            const std::vector<std::string> events = m_phone->sim->Lines("events");
            for (std::size_t i = m_eventsSeen; i < events.size(); ++i) {
                if (events[i].compare(0, 6 + prefix.size(), "EVENT " + prefix) == 0) {
                    m_eventsSeen = i + 1;
                    return true;
                }
            }
            if (::GetTickCount64() >= deadline) return false;
            ::Sleep(50);
        }
    }

    // The phone's own call rings the office line: LINE_NEWCALL, OFFERING with the caller's
    // number; the caller hangs up: IDLE; the call is closed.
    void CallGoesThrough(const std::string& callId, const std::string& number) {
        const std::size_t before = recorder.Count();
        ASSERT_EQ(m_phone->sim->Command("ring " + callId + " sip:" + number + "@" + kAddress), "OK");
        CRoadCall call;
        ASSERT_TRUE(WaitNewCall(*m_office, before, call)) << callId << ": LINE_NEWCALL";
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_OFFERING)) << callId;
        EXPECT_EQ(CallerId(call), number);
        ASSERT_EQ(m_phone->sim->Command("far-hangup " + callId), "OK");
        ASSERT_TRUE(WaitCallState(call, LINECALLSTATE_IDLE)) << callId;
        EXPECT_EQ(provider.closeCall(call.hdCall), 0);
        check.NoteCallClosed(call.htCall, recorder.Count());
    }

    // The worker reads the phone's settings again after the phone is back.
    bool WorkerReadsThePhoneAgain(std::size_t logFrom) {
        return WaitPhoneRequest(*m_phone, "GET /settings.htm", logFrom, K_EVENT_WAIT_MS) >= 0;
    }

    void TearDown() override {
        if (HasFailure() && m_phone != nullptr) {
            for (const std::string& e : m_phone->sim->Lines("events")) std::printf("  phone %s\n", e.c_str());
        }
        CRoadFixture::TearDown();
    }

    CRoadPhone* m_phone = nullptr;
    CRoadLine* m_office = nullptr;

private:
    std::size_t m_createsAtStart = 0;
    std::size_t m_eventsSeen = 0;
};

TEST_F(RoadRebootTest, APhoneThatRebootsOrStaysAwayKeepsItsLinesAndTakesTheNextCall) {
    m_phone = &AddPhone("P1", kAddress, {{"100", "Office"}, {"200", "Front Desk"}});
    ASSERT_TRUE(LoadProvider());
    Start();
    ASSERT_TRUE(WaitForLines(2));
    NoteLinesThere();
    m_office = &Open("P1: Office");
    ASSERT_NE(m_office->hdLine, nullptr);
    const DWORD officeId = m_office->deviceId;
    const DWORD deskId = lines["P1: Front_Desk"].deviceId;

    // The worker has set the phone up once a callback reaches TAPI.
    CRoadCall ready;
    for (int attempt = 0; attempt < 30 && ready.htCall == nullptr; ++attempt) {
        const std::size_t before = recorder.Count();
        ASSERT_TRUE(PhoneCallback(*m_phone, "IncomingCall", "ready", std::string("sip:0300000@") + kAddress));
        WaitNewCall(*m_office, before, ready, 3000);
    }
    ASSERT_NE(ready.htCall, nullptr) << "the worker takes callbacks";
    ASSERT_TRUE(PhoneCallback(*m_phone, "DisConnectedCall", "ready", std::string("sip:0300000@") + kAddress));
    ASSERT_TRUE(WaitCallState(ready, LINECALLSTATE_IDLE));
    EXPECT_EQ(provider.closeCall(ready.hdCall), 0);
    check.NoteCallClosed(ready.htCall, recorder.Count());

    // A reboot: off for longer than a settings refresh, then back by itself.
    ASSERT_EQ(m_phone->sim->Command("reboot " + std::to_string(kRebootMs)), "OK");
    ASSERT_TRUE(WaitPhoneEvent("power off"));
    ASSERT_TRUE(WaitPhoneEvent("power on", kRebootMs + K_EVENT_WAIT_MS)) << "the phone is back";
    std::size_t logMark = m_phone->sim->Log().size();
    CallGoesThrough("after-reboot", "0301111");
    EXPECT_TRUE(WorkerReadsThePhoneAgain(logMark));
    EXPECT_EQ(Flaps(), 0u) << "after the reboot";

    // A long absence: the lines stay and answer while the phone is away.
    ASSERT_EQ(m_phone->sim->Command("power off"), "OK");
    const bool flapped = recorder.WaitFor(
        [this](const std::vector<CVyCallbackSeen>& seen) { return Flaps(seen) != 0; }, kAwayMs);
    EXPECT_FALSE(flapped) << "a line flapped while the phone was away";
    EXPECT_EQ(LineName(officeId), "P1: Office");
    EXPECT_EQ(LineName(deskId), "P1: Front_Desk");
    logMark = m_phone->sim->Log().size();
    ASSERT_EQ(m_phone->sim->Command("power on"), "OK");
    CallGoesThrough("after-absence", "0302222");
    // The identities the worker reads again are the lines there were: a call after that read
    // comes the same way as its report, after it.
    EXPECT_TRUE(WorkerReadsThePhoneAgain(logMark));
    CallGoesThrough("after-the-read", "0303333");
    EXPECT_EQ(Flaps(), 0u) << "after the absence";
    EXPECT_EQ(LineName(officeId), "P1: Office");

    Close(*m_office);
    EXPECT_EQ(Shutdown(), 0);
}
