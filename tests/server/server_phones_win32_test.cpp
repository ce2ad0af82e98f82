// The provider server thread with real phone workers against two simulated phones: the
// phone-worker pool makes one worker of each profile, each worker sets its phone up and
// reports the phone's identities, and the server's lines and calls reach a recording TSP
// manager.
#include "phones_fixture_win32.h"

namespace {

class ServerPhonesTest : public CServerPhonesFixture {};

TEST_F(ServerPhonesTest, TwoPhonesGiveTheirLinesAndAnIncomingCallReachesTheManager) {
    StartWorker("P1", first);
    StartWorker("P2", second);
    ASSERT_TRUE(WaitLineSet({"P1: Front_Desk", "P1: Office", "P2: Front_Desk", "P2: Office"}))
        << ::testing::PrintToString(tsp.SeenOf(K_VYDT_TAPI_LINEDATA_MANAGER).size());

    // The second phone rings: the call comes on that phone's line of the called identity.
    // The phone calls back once its worker has programmed its action URLs, and the worker
    // takes callbacks once it is idle: the phone calls again until the call is there (a call
    // id already known makes no second call).
    const auto announced = [](const std::vector<CSeen>& seen) {
        for (const CSeen& one : seen) {
            if (one.type == K_VYDT_TAPI_CALL && one.call.function == 14) return true;
        }
        return false;
    };
    bool arrived = false;
    const ULONGLONG deadline = ::GetTickCount64() + kPhoneSetupWaitMs;
    while (!arrived && ::GetTickCount64() < deadline) {
        if (second.Command("callback IncomingCall 7f3a11 sip:200@pbx.local") != "OK") ::Sleep(50);
        arrived = tsp.WaitSeen(announced, 1000);
    }
    ASSERT_TRUE(arrived);
    const CSeen offered = tsp.SeenOf(K_VYDT_TAPI_CALL, K_VYMSG_KIND_INFO)[0];
    EXPECT_EQ(offered.call.state, K_VYLINECALLSTATE_OFFERING);
    EXPECT_EQ(offered.call.lineName, "P2: Office");
    EXPECT_EQ(offered.call.calledNumber, "200");
    EXPECT_EQ(offered.call.cstaHandle, "17");
}

}  // namespace
