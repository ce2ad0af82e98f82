// The application object: its distributor, its routing and its stop.
#include <gtest/gtest.h>

#include "test_thread_win32.h"
#include "threads/win_app.h"

namespace {

constexpr std::uint16_t kAppId = 2099;

class CTestApp : public CVyWinApp {
public:
    CTestApp() {
        SetMessageId(kAppId);
        SetName("TEST_APP");
    }
    // Starts the application on a thread of its own and waits until it runs.
    bool Start() {
        if (!CreateThread()) return false;
        return WaitUntilTrue([this] { return GetRunState() == K_VYRUNSTATE_RUNNING; });
    }
    // While closed, the application's clean-up waits, so its exit event cannot come early.
    CVyHandle exitGate{::CreateEventA(nullptr, TRUE, TRUE, nullptr)};
    CVyHandle insideExit{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};  // set once the loop has ended
    void VyExitInstance() override {
        ::SetEvent(insideExit.Get());
        ::WaitForSingleObject(exitGate.Get(), kTestWaitMs);
    }

    ~CTestApp() override {
        ::SetEvent(exitGate.Get());
        if (GetThreadHandle() != nullptr && ::WaitForSingleObject(GetThreadHandle(), 0) != WAIT_OBJECT_0) {
            PostThreadMessage(WM_QUIT, 0, 0);
            ::WaitForSingleObject(GetThreadHandle(), kTestWaitMs);
        }
    }
};

class WinAppTest : public ::testing::Test {
protected:
    CFakeRecordTypes types{42};
};

TEST_F(WinAppTest, RegistersItsThreadAndStopThreadZeroAnswersTimeoutAfterAsking) {
    CTestApp app;
    ASSERT_TRUE(app.Start());
    CVyMsgDistributeData registration;
    ASSERT_TRUE(app.GetDistributor().Lookup(kAppId, registration));
    EXPECT_EQ(registration.name, "TEST_APP");
    EXPECT_EQ(registration.target, app.GetThreadId());

    ::ResetEvent(app.exitGate.Get());
    EXPECT_EQ(app.StopThread(0), K_VYRES_STOPTIMEOUT);
    ::SetEvent(app.exitGate.Get());
    ASSERT_EQ(::WaitForSingleObject(app.GetExitEvent(), kTestWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(app.GetRunState(), K_VYRUNSTATE_EXITED);
    EXPECT_FALSE(app.GetDistributor().IsRegistered(kAppId));
    EXPECT_EQ(app.StopThread(0), K_VYRES_OK);  // ended already: nothing to ask
}

TEST_F(WinAppTest, AnswersPingsItselfReleasesSignalsAndQuitsOnAKillRequest) {
    CTestApp app;
    ASSERT_TRUE(app.Start());
    CVyMsgDistributor& distributor = app.GetDistributor();
    CTestThread peer(&distributor, 2070);
    ASSERT_TRUE(peer.Start());

    CVyMessage* ping = NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_PING);
    ping->SetReferences(0, 31, 0);
    ASSERT_EQ(ping->Post(kAppId, 2070, &distributor, 5, true, false), K_VYRES_OK);
    ASSERT_TRUE(peer.WaitSeen(1));
    const CSeen answer = peer.Seen()[0];
    EXPECT_EQ(answer.kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answer.sender, kAppId);
    EXPECT_EQ(answer.sequence, 5u);
    EXPECT_EQ(answer.destinationRef, 31u);  // references swapped

    // The peer records the answer before it releases it: count only once it is gone.
    ASSERT_TRUE(peer.WaitRouted(1));
    const std::size_t live = CVyMessage::LiveCount();
    CVyMessage* signal = NewTestMessage(K_VYMSG_KIND_SIGNAL, 1);
    ASSERT_EQ(signal->Post(kAppId, 2070, &distributor, 6, true, false), K_VYRES_OK);
    // The application releases the signal before it records its result.
    EXPECT_TRUE(WaitUntilTrue([&] { return app.GetLastResult() == K_VYRES_UNKNOWNKIND; }));
    EXPECT_EQ(CVyMessage::LiveCount(), live);

    CVyMessage* kill = NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD);
    ASSERT_EQ(kill->Post(kAppId, 2070, &distributor, 7, true, false), K_VYRES_OK);
    ASSERT_EQ(::WaitForSingleObject(app.GetExitEvent(), kTestWaitMs), WAIT_OBJECT_0);
    EXPECT_FALSE(distributor.IsRegistered(kAppId));
    ASSERT_EQ(peer.StopThread(kTestWaitMs), K_VYRES_OK);
}

TEST_F(WinAppTest, IsTheApplicationObjectAndUsesTheGlobalsLockTableUntilTheyGo) {
    EXPECT_EQ(&VyProcessLockTable(), &VyGetStaticGlobals().LockTable());
    CVyLockTable& table = VyProcessLockTable();
    const std::size_t locksBefore = table.GetCount();
    CTestApp app;
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(table.GetCount(), locksBefore + 2);  // the distributor's queue and map locks
    const CVyApplicationObject& asApplication = app;
    EXPECT_EQ(asApplication.GetName(), "TEST_APP");

    ASSERT_EQ(app.StopThread(kTestWaitMs), K_VYRES_OK);
    // The globals' lock table goes before the application object: its locks go back first.
    app.OnGlobalsEnding();
    EXPECT_EQ(table.GetCount(), locksBefore);
    EXPECT_FALSE(app.GetDistributor().IsInitialised());
}

TEST_F(WinAppTest, MessagesStillQueuedAtTheEndAreReleased) {
    CTestApp app;
    ASSERT_TRUE(app.Start());
    ::ResetEvent(app.exitGate.Get());
    EXPECT_EQ(app.StopThread(0), K_VYRES_STOPTIMEOUT);  // asked; the clean-up is held
    ASSERT_EQ(::WaitForSingleObject(app.insideExit.Get(), kTestWaitMs), WAIT_OBJECT_0);
    // Still registered: these reach its queue, but its loop has ended.
    const int recordsBefore = CFakeRecord::live;
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1, 42)->Post(kAppId, 2049, &app.GetDistributor(), i, true, false),
                  K_VYRES_OK);
    }
    EXPECT_EQ(CFakeRecord::live, recordsBefore + 3);
    ::SetEvent(app.exitGate.Get());
    ASSERT_EQ(::WaitForSingleObject(app.GetExitEvent(), kTestWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(CFakeRecord::live, recordsBefore);
}

}  // namespace
