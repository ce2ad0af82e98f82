// The thread framework: start, routing by kind, the stop protocol and the end of a thread.
#include <gtest/gtest.h>

#include "test_thread_win32.h"

namespace {

class WinThreadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK); }

    // Posts straight into the thread's queue with the given wParam, as any thread could.
    static bool PostRaw(CTestThread& thread, WPARAM kind, CVyMessage* message) {
        return ::PostThreadMessageA(thread.GetThreadId(), thread.GetMessageId(), kind,
                                    reinterpret_cast<LPARAM>(message)) != FALSE;
    }

    // The requester's first message is the one confirmation of its kill request; a marker
    // posted behind it shows that no second one came.
    void ExpectOneKillConfirmation(CTestThread& requester, std::uint16_t from, std::uint32_t sequence) {
        ASSERT_TRUE(requester.WaitSeen(1));
        ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 9)->Post(requester.GetMessageId(), 2049, &distributor, 0, true,
                                                             false),
                  K_VYRES_OK);
        ASSERT_TRUE(requester.WaitSeen(2));
        const std::vector<CSeen> seen = requester.Seen();
        EXPECT_EQ(seen[0].kind, K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(seen[0].command, K_VYMSG_CMD_KILLTHREAD);
        EXPECT_EQ(seen[0].sender, from);
        EXPECT_EQ(seen[0].sequence, sequence);
        EXPECT_EQ(seen[1].command, 9);
    }

    CFakeRecordTypes types{42};
    CVyLockTable lockTable;  // outlives the distributor
    CVyMsgDistributor distributor;
};

TEST_F(WinThreadTest, RegistersWhileRunningAndUnregistersAtExit) {
    CTestThread thread(&distributor, 2062);
    ASSERT_TRUE(thread.Start());
    CVyMsgDistributeData registration;
    ASSERT_TRUE(distributor.Lookup(2062, registration));
    EXPECT_EQ(registration.target, thread.GetThreadId());
    EXPECT_EQ(registration.name, "TEST_2062");
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_RUNNING);

    ASSERT_EQ(thread.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_FALSE(distributor.IsRegistered(2062));
}

TEST_F(WinThreadTest, StopThreadZeroAsksThenTheThreadQuitsAndExits) {
    CTestThread thread(&distributor, 2100);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(thread.WaitExit(kTestWaitMs));
    EXPECT_EQ(thread.RunStateAtExit(), K_VYRUNSTATE_QUITTING);
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_EXITED);
    EXPECT_EQ(::WaitForSingleObject(thread.GetExitEvent(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_EQ(thread.GetSequenceCounter(), 1);
}

TEST_F(WinThreadTest, StopThreadRefusesAQuittingThreadAndAnswersAnEndedOneWithZero) {
    CTestThread thread(&distributor, 2101);
    thread.holdInExit = true;
    thread.CloseGate();
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(thread.StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(thread.WaitInsideGate());  // quit posted, clean-up held
    EXPECT_EQ(thread.StopThread(0), K_VYRES_STOPREFUSED);
    EXPECT_EQ(thread.GetLastResult(), K_VYRES_STOPREFUSED);

    thread.OpenGate();
    ASSERT_TRUE(thread.WaitExitRetry(10, 1000));
    const std::size_t live = CVyMessage::LiveCount();
    EXPECT_EQ(thread.StopThread(0), K_VYRES_OK);
    EXPECT_EQ(CVyMessage::LiveCount(), live);  // nothing was posted
}

TEST_F(WinThreadTest, StopThreadOnAStuckThreadTimesOut) {
    CTestThread thread(&distributor, 2102);
    thread.holdInRequest = true;
    thread.CloseGate();
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1)->Post(2102, 2049, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(thread.WaitInsideGate());

    const ULONGLONG started = ::GetTickCount64();
    EXPECT_EQ(thread.StopThread(500), K_VYRES_STOPTIMEOUT);
    EXPECT_GE(::GetTickCount64() - started, 450u);
    thread.OpenGate();
    EXPECT_TRUE(thread.WaitExit(kTestWaitMs));  // the kill message is handled after all
}

TEST_F(WinThreadTest, StopThreadWithoutDistributorHasNothingToPostThrough) {
    CTestThread thread(nullptr, 0);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.StopThread(0), K_VYRES_POINTER);
    EXPECT_TRUE(thread.PostQuit(0));
    EXPECT_TRUE(thread.WaitExit(kTestWaitMs));
}

TEST_F(WinThreadTest, KillRequestIsConfirmedExactlyOnce) {
    CTestThread a(&distributor, 2110);
    CTestThread b(&distributor, 2111);
    b.holdInRequest = true;
    b.CloseGate();
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    // b is held in a request, so both kill requests wait in its queue: the first is kept and
    // confirmed at exit, the second adds nothing. (One that came after the loop had ended
    // would be confirmed as well, since the thread has ended by then.)
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1)->Post(2111, 2049, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(b.WaitInsideGate());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD)->Post(2111, 2110, &distributor, 21, true,
                                                                                   false),
              K_VYRES_OK);
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD)->Post(2111, 2110, &distributor, 22, true,
                                                                                   false),
              K_VYRES_OK);
    b.OpenGate();
    ASSERT_TRUE(b.WaitExit(kTestWaitMs));
    EXPECT_EQ(b.Seen().size(), 1u);  // the held request only: no handler of the class saw the kill

    ExpectOneKillConfirmation(a, 2111, 21);
}

TEST_F(WinThreadTest, KillRequestThatComesDuringTheCleanUpIsConfirmed) {
    CTestThread a(&distributor, 2112);
    CTestThread b(&distributor, 2113);
    b.holdInExit = true;
    b.CloseGate();
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ASSERT_EQ(b.StopThread(0), K_VYRES_OK);
    ASSERT_TRUE(b.WaitInsideGate());  // its loop has ended; it is still registered
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_KILLTHREAD)->Post(2113, 2112, &distributor, 23, true,
                                                                                   false),
              K_VYRES_OK);
    b.OpenGate();
    ASSERT_TRUE(b.WaitExit(kTestWaitMs));

    ExpectOneKillConfirmation(a, 2113, 23);
}

TEST_F(WinThreadTest, PingWithoutDestinationReferenceIsAnsweredByTheFramework) {
    CTestThread a(&distributor, 2120);
    CTestThread b(&distributor, 2121);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    CVyMessage* ping = NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_PING);
    ping->SetReferences(0, 4, 0);
    ASSERT_EQ(ping->Post(2121, 2120, &distributor, 31, true, false), K_VYRES_OK);
    ASSERT_TRUE(a.WaitSeen(1));
    const CSeen answer = a.Seen()[0];
    EXPECT_EQ(answer.kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answer.command, K_VYMSG_CMD_PING);
    EXPECT_EQ(answer.sender, 2121);
    EXPECT_EQ(answer.sequence, 31u);
    EXPECT_EQ(answer.destinationRef, 4u);
    EXPECT_TRUE(b.Seen().empty());

    // With a destination reference the ping is the class's business.
    CVyMessage* addressed = NewTestMessage(K_VYMSG_KIND_REQUEST, K_VYMSG_CMD_PING);
    addressed->SetReferences(8, 4, 0);
    ASSERT_EQ(addressed->Post(2121, 2120, &distributor, 32, true, false), K_VYRES_OK);
    ASSERT_TRUE(b.WaitSeen(1));
    EXPECT_EQ(b.Seen()[0].destinationRef, 8u);
}

TEST_F(WinThreadTest, RoutingResultsForBadKindsAndBadPointers) {
    CTestThread thread(&distributor, 2130);
    ASSERT_TRUE(thread.Start());

    CVyMessage* kindZero = NewTestMessage(K_VYMSG_KIND_INFO, 1, 42);
    CVyMessage* kindSix = NewTestMessage(K_VYMSG_KIND_INFO, 1, 42);
    CVyMessage* invalid = NewTestMessage(K_VYMSG_KIND_INFO, 1);
    invalid->SetCode(32);
    CVyMessage* stale = NewTestMessage(K_VYMSG_KIND_INFO, 1);
    CVyMessage::ReleaseMessage(stale);

    struct Case {
        const char* what;
        WPARAM kind;
        CVyMessage* message;
        VyResult expected;
        bool releasedAfter;
    };
    const Case cases[] = {
        {"kind 0", 0, kindZero, K_VYRES_UNKNOWNKIND, true},
        {"kind 6", 6, kindSix, K_VYRES_UNKNOWNKIND, true},
        {"invalid header", K_VYMSG_KIND_INFO, invalid, K_VYRES_FAIL, false},
        {"stale pointer", K_VYMSG_KIND_INFO, stale, K_VYRES_FAIL, true},
        {"null", K_VYMSG_KIND_INFO, nullptr, K_VYRES_POINTER, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PostRaw(thread, c.kind, c.message)) << c.what;
    }
    ASSERT_TRUE(thread.WaitRouted(std::size(cases)));
    const std::vector<VyResult> routed = thread.Routed();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(routed[i], cases[i].expected) << cases[i].what;
        if (cases[i].message != nullptr) {
            EXPECT_EQ(CVyMessage::IsLive(cases[i].message), !cases[i].releasedAfter) << cases[i].what;
        }
    }
    EXPECT_EQ(CFakeRecord::live, 0);  // the records of the released messages went with them
    EXPECT_TRUE(thread.Seen().empty());
    invalid->SetCode(0);
    CVyMessage::ReleaseMessage(invalid);
}

TEST_F(WinThreadTest, DefaultHandlersReleaseAndReportNotHandled) {
    // A thread that serves no kind at all.
    class CBareThread : public CVyWinThread {
    public:
        using CVyWinThread::CVyWinThread;
    };
    CBareThread thread(&distributor, 2131, "BARE", FALSE);
    thread.SetIdRouting(TRUE);
    ASSERT_TRUE(thread.CreateThread());
    // It registers on its own thread; a stop asked before that has no receiver.
    ASSERT_TRUE(WaitUntilTrue([&] { return thread.GetRunState() >= K_VYRUNSTATE_RUNNING; }));
    const std::int32_t kinds[] = {K_VYMSG_KIND_REQUEST, K_VYMSG_KIND_CONFIRMATION, K_VYMSG_KIND_LOG,
                                  K_VYMSG_KIND_INFO, K_VYMSG_KIND_SIGNAL};
    for (std::int32_t kind : kinds) {
        CVyMessage* message = NewTestMessage(kind, 1, 42);
        EXPECT_EQ(thread.OnThreadMessage(kind, message), K_VYRES_NOTHANDLED) << kind;
        EXPECT_FALSE(CVyMessage::IsLive(message)) << kind;
    }
    EXPECT_EQ(thread.OnThreadMessage(K_VYMSG_KIND_INFO, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(thread.StopThread(kTestWaitMs), K_VYRES_OK);
}

TEST_F(WinThreadTest, FailedVyInitInstanceUnregistersAndSetsTheExitEvent) {
    CTestThread thread(&distributor, 2140);
    thread.initResult = FALSE;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.WaitExit(kTestWaitMs));
    EXPECT_EQ(thread.RunStateAtExit(), K_VYRUNSTATE_CREATED);  // never running
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_EXITED);
    EXPECT_FALSE(distributor.IsRegistered(2140));
    EXPECT_EQ(thread.StopThread(0), K_VYRES_OK);
}

TEST_F(WinThreadTest, MessagesStillQueuedAtTheEndAreReleased) {
    const std::size_t liveBefore = CVyMessage::LiveCount();
    CTestThread thread(&distributor, 2150);
    thread.holdInRequest = true;
    thread.CloseGate();
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1)->Post(2150, 2049, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(thread.WaitInsideGate());
    // Behind the quit: three requests with records that the thread will never handle.
    ASSERT_TRUE(thread.PostQuit(0));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_REQUEST, 1, 42)->Post(2150, 2049, &distributor, 2, true, false),
                  K_VYRES_OK);
    }
    EXPECT_EQ(CFakeRecord::live, 3);
    thread.OpenGate();
    ASSERT_TRUE(thread.WaitExit(kTestWaitMs));
    EXPECT_EQ(thread.Seen().size(), 1u);
    EXPECT_EQ(CFakeRecord::live, 0);
    EXPECT_EQ(CVyMessage::LiveCount(), liveBefore);
}

TEST_F(WinThreadTest, PostQuitEndsTheThreadItIsCalledForWithTheExitCode) {
    CTestThread thread(&distributor, 2160);
    CTestThread bystander(&distributor, 2161);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(bystander.Start());
    // Called from this test thread, it ends the target, not the caller.
    ASSERT_TRUE(thread.PostQuit(5));
    ASSERT_TRUE(thread.WaitExit(kTestWaitMs));
    DWORD code = 0;
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(bystander.HasEnded());
    EXPECT_FALSE(bystander.WaitEnded(1, 0));
    EXPECT_EQ(bystander.StopThread(kTestWaitMs), K_VYRES_OK);
    // The exit event comes just before the thread returns: its end may take a moment more.
    EXPECT_TRUE(bystander.WaitEnded(static_cast<int>(kTestWaitMs / 10), 10));
}

TEST_F(WinThreadTest, IdRoutingHandlesTheOwnIdWithoutAMessageMap) {
    CTestThread routed(&distributor, 2170);
    routed.useMessageMap = false;
    routed.SetIdRouting(TRUE);
    ASSERT_TRUE(routed.Start());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1)->Post(2170, 2049, &distributor, 1, true, false), K_VYRES_OK);
    EXPECT_TRUE(routed.WaitSeen(1));

    // Without either the thread's own id reaches no handler.
    CTestThread unrouted(&distributor, 2171);
    unrouted.useMessageMap = false;
    ASSERT_TRUE(unrouted.Start());
    // Even the kill message stays unhandled.
    EXPECT_EQ(unrouted.StopThread(300), K_VYRES_STOPTIMEOUT);
    EXPECT_EQ(unrouted.GetRunState(), K_VYRUNSTATE_RUNNING);
}

TEST_F(WinThreadTest, RunDoSomethingRunsOnIdlePassesWhileItAsksForMore) {
    CTestThread thread(&distributor, 2180);
    thread.busyIdlePasses = 20;
    ASSERT_TRUE(thread.Start());
    // No message is needed: TRUE keeps the idle passes coming.
    ASSERT_TRUE(WaitUntilTrue([&] { return thread.RunDoSomethingCalls() > 20; }));
    EXPECT_EQ(thread.RunDoSomethingCalls(), 21);
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1)->Post(2180, 2049, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(thread.WaitSeen(1));
    ASSERT_TRUE(WaitUntilTrue([&] { return thread.RunDoSomethingCalls() >= 22; }));
    EXPECT_EQ(thread.RunDoSomethingCalls(), 22);  // one pass after the message, then quiet
}

TEST_F(WinThreadTest, SignalBeforeTheStartMarksTheThread) {
    CTestThread thread(&distributor, 2190);
    EXPECT_FALSE(thread.IsSignalled(0));
    thread.SetSignal();
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_SIGNALLED);
    EXPECT_TRUE(thread.IsSignalled(0));
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_RUNNING);
    thread.SetSignal();
    EXPECT_EQ(thread.GetRunState(), K_VYRUNSTATE_RUNNING);
}

TEST_F(WinThreadTest, ThreadWhoseIdIsTakenLeavesTheOtherRegistrationAtItsEnd) {
    CTestThread first(&distributor, 2197);
    CTestThread second(&distributor, 2197);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());  // its registration is refused
    // A message the first thread parked for an id that is not there yet.
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 1)->Post(2198, 2197, &distributor, 1, true, true), K_VYRES_OK);

    ASSERT_TRUE(second.PostQuit(0));
    ASSERT_TRUE(second.WaitExit(kTestWaitMs));
    CVyMsgDistributeData registration;
    ASSERT_TRUE(distributor.Lookup(2197, registration));
    EXPECT_EQ(registration.target, first.GetThreadId());
    EXPECT_EQ(distributor.GetPendingCount(), 1u);
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 2)->Post(2197, 2049, &distributor, 2, true, false), K_VYRES_OK);
    ASSERT_TRUE(first.WaitSeen(1));
    EXPECT_EQ(first.Seen()[0].command, 2);

    ASSERT_EQ(first.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_FALSE(distributor.IsRegistered(2197));
    EXPECT_EQ(distributor.GetPendingCount(), 0u);  // its own end drops what it parked
}

TEST_F(WinThreadTest, StopThreadOnAThreadWhoseIdIsTakenStopsThatThreadOnly) {
    CTestThread owner(&distributor, 2194);
    CTestThread unregistered(&distributor, 2194);
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(unregistered.Start());  // its registration is refused

    // The kill must not travel through the id: that would end the owner of the id.
    ASSERT_EQ(unregistered.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_TRUE(unregistered.WaitExit(kTestWaitMs));
    EXPECT_EQ(owner.GetRunState(), K_VYRUNSTATE_RUNNING);
    CVyMsgDistributeData registration;
    ASSERT_TRUE(distributor.Lookup(2194, registration));
    EXPECT_EQ(registration.target, owner.GetThreadId());
    ASSERT_EQ(NewTestMessage(K_VYMSG_KIND_INFO, 3)->Post(2194, 2049, &distributor, 3, true, false), K_VYRES_OK);
    ASSERT_TRUE(owner.WaitSeen(1));
    EXPECT_EQ(owner.Seen()[0].command, 3);

    ASSERT_EQ(owner.StopThread(kTestWaitMs), K_VYRES_OK);
}

TEST_F(WinThreadTest, WaitsOnAThreadThatRunsOnGiveUp) {
    CTestThread thread(&distributor, 2195);
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.WaitEnded(2, 10));
    EXPECT_FALSE(thread.WaitExit(10));
    EXPECT_FALSE(thread.WaitExitRetry(2, 10));
    CTestThread notStarted(&distributor, 2196);
    EXPECT_FALSE(notStarted.HasEnded());
    EXPECT_FALSE(notStarted.WaitEnded(5, 1000));  // no exit code to read: at once
}

}  // namespace
