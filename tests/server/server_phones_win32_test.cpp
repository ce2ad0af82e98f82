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
    ASSERT_TRUE(RingUntilAnnounced(second, "7f3a11"));
    const CSeen offered = tsp.SeenOf(K_VYDT_TAPI_CALL, K_VYMSG_KIND_INFO)[0];
    EXPECT_EQ(offered.call.state, K_VYLINECALLSTATE_OFFERING);
    EXPECT_EQ(offered.call.lineName, "P2: Office");
    EXPECT_EQ(offered.call.calledNumber, "200");
    EXPECT_EQ(offered.call.cstaHandle, "17");
}

}  // namespace
