/*
 * Runs a real CVyUIThread and checks its message loop from outside: start, idle rounds, thread
 * messages, exit codes and self-deletion. A recording subclass writes log lines on the UI thread
 * and signals events. The test thread waits for an event before it takes the log, so it compares a
 * finished round and not a partial one. Tests that enter the loop end it with WM_QUIT and then
 * wait for the thread, because a thread object on the test's stack has to outlive the loop that
 * uses it.
 */
#include "platform/ui_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kWorkMessage = 2062;
// Upper bound for each single wait, so a loop that hangs fails the test instead of blocking the
// run.
constexpr DWORD kWaitMs = 5000;

// Records what the loop does: "idle N" for each idle pass, "msg N" for each thread message
// that reaches the map. Idle passes are asked for while the count is below idlePasses, so a
// round of idle work is "idle 0" .. "idle <idlePasses>".
class CRecordingThread : public CVyUIThread {
public:
    // Auto-delete stays off by default because most tests keep the object on the stack; TRUE is
    // only for an object made with new.
    explicit CRecordingThread(BOOL autoDelete = FALSE) : CVyUIThread(autoDelete) {
        // Both events are auto-reset: a successful wait consumes the signal, so the next wait
        // needs a new round or message. Two rounds before one wait count as a single signal.
        m_idleDone.Reset(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
        m_handled.Reset(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    }

    // The fields down to destroyed are read on the UI thread without the lock, so set them before
    // CreateThread. With 2 here, OnIdle returns TRUE for counts 0 and 1 and FALSE for 2, which
    // makes three log lines.
    LONG idlePasses = 2;
    BOOL initResult = TRUE;
    // Negative means no override: ExitInstance then returns the base result.
    int exitResultOverride = -1;
    DWORD initDelayMs = 0;
    UINT timerMs = 0;
    HANDLE destroyed = nullptr;  // set by the destructor, for auto-delete

    // Signals before the base destructor has run, so a waiter learns that destruction has begun,
    // not that it is complete.
    ~CRecordingThread() override {
        if (destroyed) {
            ::SetEvent(destroyed);
        }
    }

    BOOL InitInstance() override {
        Log("init");
        ::Sleep(initDelayMs);
        // A timer without a window posts WM_TIMER to the queue of the thread that sets it, so it
        // has to be set here, on the UI thread.
        if (timerMs) {
            ::SetTimer(nullptr, 0, timerMs, nullptr);
        }
        return initResult;
    }
    BOOL OnIdle(LONG count) override {
        // Logged before the event is set, so a test woken by the event finds the whole round in
        // the log.
        Log("idle " + std::to_string(count));
        if (count >= idlePasses) {
            ::SetEvent(m_idleDone.Get());
            return FALSE;
        }
        return TRUE;
    }
    int ExitInstance() override {
        Log("exit");
        // The base runs even when its result is overridden, so the base class's own exit work is
        // not skipped.
        const int base = CVyUIThread::ExitInstance();
        return exitResultOverride >= 0 ? exitResultOverride : base;
    }

    bool WaitIdleDone() { return ::WaitForSingleObject(m_idleDone.Get(), kWaitMs) == WAIT_OBJECT_0; }
    bool WaitHandled() { return ::WaitForSingleObject(m_handled.Get(), kWaitMs) == WAIT_OBJECT_0; }
    // Swapping under the lock hands out each line once and leaves the log empty for the next
    // comparison.
    std::vector<std::string> TakeLog() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> taken;
        taken.swap(m_log);
        return taken;
    }
    bool WaitExit() {
        return ::WaitForSingleObject(GetThreadHandle(), kWaitMs) == WAIT_OBJECT_0;
    }

protected:
    // FALSE leaves a message to the loop's own handling, so mouse moves, paints and timer messages
    // add no "msg" line.
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kWorkMessage) {
            return FALSE;
        }
        Log("msg " + std::to_string(wParam) + "/" + std::to_string(lParam));
        ::SetEvent(m_handled.Get());
        return TRUE;
    }

private:
    void Log(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_log;
    CVyHandle m_idleDone;
    CVyHandle m_handled;
};

using Log = std::vector<std::string>;
// Matches the default idlePasses of 2; a test that changes that field cannot compare with this.
const Log kIdleRound = {"idle 0", "idle 1", "idle 2"};

// A thread that is done with its first idle round and whose log is empty.
void StartQuiet(CRecordingThread& thread) {
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_TRUE(thread.WaitIdleDone());
    // Drops "init" and the first idle round. The wait above has also consumed the idle signal, so
    // the next WaitIdleDone stands for new activity.
    thread.TakeLog();
}

TEST(UIThread, PostRightAfterCreateReachesTheQueueWhileInitStillRuns) {
    CRecordingThread thread;
    // Keeps InitInstance busy long enough for the post below to arrive before the loop runs.
    thread.initDelayMs = 200;
    ASSERT_TRUE(thread.CreateThread());
    // Without the ready handshake this post fails with error 1444 (no queue yet).
    EXPECT_TRUE(thread.PostThreadMessage(kWorkMessage, 1, 2));
    ASSERT_TRUE(thread.WaitHandled());
    EXPECT_TRUE(thread.PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_TRUE(thread.WaitExit());
    const Log log = thread.TakeLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "init");
    // Only "init" has a fixed place. The message is searched for, so idle lines may stand on
    // either side of it.
    EXPECT_NE(std::find(log.begin(), log.end(), "msg 1/2"), log.end());
}

TEST(UIThread, PostedMessageRearmsIdleFromCountZero) {
    CRecordingThread thread;
    StartQuiet(thread);
    ASSERT_TRUE(thread.PostThreadMessage(kWorkMessage, 7, 8));
    ASSERT_TRUE(thread.WaitIdleDone());
    // Four lines are expected: the message, then counts 0, 1 and 2. A count that carried on from
    // the first round would not give "idle 0".
    Log expected = {"msg 7/8"};
    expected.insert(expected.end(), kIdleRound.begin(), kIdleRound.end());
    EXPECT_EQ(thread.TakeLog(), expected);
    thread.PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(thread.WaitExit());
}

TEST(UIThread, PaintAndRepeatedMouseMoveDoNotRearmIdle) {
    CRecordingThread thread;
    StartQuiet(thread);
    // The first mouse move is new input and gives one idle round.
    ASSERT_TRUE(thread.PostThreadMessage(WM_MOUSEMOVE, 0, 0));
    ASSERT_TRUE(thread.WaitIdleDone());
    EXPECT_EQ(thread.TakeLog(), kIdleRound);
    // A repeated move and a paint do not; the work message behind them proves they were taken.
    ASSERT_TRUE(thread.PostThreadMessage(WM_MOUSEMOVE, 0, 0));
    ASSERT_TRUE(thread.PostThreadMessage(WM_PAINT, 0, 0));
    ASSERT_TRUE(thread.PostThreadMessage(kWorkMessage, 1, 1));
    ASSERT_TRUE(thread.WaitIdleDone());
    // Had the repeated move or the paint started a round, idle lines could stand before "msg 1/1"
    // and the comparison would fail.
    Log expected = {"msg 1/1"};
    expected.insert(expected.end(), kIdleRound.begin(), kIdleRound.end());
    EXPECT_EQ(thread.TakeLog(), expected);

    ASSERT_TRUE(thread.PostThreadMessage(WM_PAINT, 0, 0));
    ASSERT_TRUE(thread.PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_TRUE(thread.WaitExit());
    EXPECT_EQ(thread.TakeLog(), Log{"exit"});
}

TEST(UIThread, TimerMessagesKeepIdlePassesComing) {
    CRecordingThread thread;
    thread.timerMs = 10;
    ASSERT_TRUE(thread.CreateThread());
    // The first wait can be met by the round after the start. The later ones need timer messages
    // to start idle work again, as the test posts nothing in between.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(thread.WaitIdleDone()) << "round " << round;
    }
    thread.PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(thread.WaitExit());
}

TEST(UIThread, DefaultOnIdleAsksForMoreOnlyForNegativeCounts) {
    // Never started: OnIdle is called directly on the test thread, so only the default return
    // value is checked.
    struct CPlain : CVyUIThread {
        CPlain() : CVyUIThread(FALSE) {}
    } plain;
    EXPECT_TRUE(plain.OnIdle(-1));
    EXPECT_FALSE(plain.OnIdle(0));
    EXPECT_FALSE(plain.OnIdle(5));
}

TEST(UIThread, ExitCodeIsTheQuitWParamByDefault) {
    CRecordingThread thread;
    StartQuiet(thread);
    DWORD code = 0;
    ASSERT_TRUE(thread.GetExitCode(&code));
    // While the thread runs, the call succeeds and gives STILL_ACTIVE; the real code can be read
    // only after WaitExit.
    EXPECT_EQ(code, STILL_ACTIVE);
    ASSERT_TRUE(thread.PostThreadMessage(WM_QUIT, 42, 0));
    ASSERT_TRUE(thread.WaitExit());
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, 42u);
}

TEST(UIThread, ExitCodeIsWhatExitInstanceReturns) {
    CRecordingThread thread;
    // Differs from the 42 sent with WM_QUIT, so the final code shows which of the two wins.
    thread.exitResultOverride = 7;
    StartQuiet(thread);
    ASSERT_TRUE(thread.PostThreadMessage(WM_QUIT, 42, 0));
    ASSERT_TRUE(thread.WaitExit());
    DWORD code = 0;
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, 7u);
}

TEST(UIThread, FailedInitInstanceRunsExitInstanceAndSkipsTheLoop) {
    CRecordingThread thread;
    // CreateThread still succeeds when InitInstance fails. The thread ends by itself without
    // WM_QUIT, and ExitInstance still supplies the exit code, here 3.
    thread.initResult = FALSE;
    thread.exitResultOverride = 3;
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_TRUE(thread.WaitExit());
    EXPECT_EQ(thread.TakeLog(), (Log{"init", "exit"}));
    DWORD code = 0;
    ASSERT_TRUE(thread.GetExitCode(&code));
    EXPECT_EQ(code, 3u);
}

TEST(UIThread, AutoDeleteDestroysTheObjectAfterTheThreadEnds) {
    CVyHandle destroyed(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    auto* thread = new CRecordingThread(TRUE);
    thread->destroyed = destroyed.Get();
    thread->exitResultOverride = 9;
    ASSERT_TRUE(thread->CreateThread());
    ASSERT_TRUE(thread->WaitIdleDone());
    // The object may be gone as soon as the thread ends: keep a handle of our own.
    HANDLE own = nullptr;
    // Duplicated before WM_QUIT is posted, while the loop still runs and the object is sure to
    // exist.
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), thread->GetThreadHandle(), ::GetCurrentProcess(),
                                  &own, 0, FALSE, DUPLICATE_SAME_ACCESS));
    CVyHandle ownHandle(own);
    ASSERT_TRUE(thread->PostThreadMessage(WM_QUIT, 0, 0));
    // From the post on, the UI thread may delete the object at any moment, so the pointer must not
    // be used again.
    thread = nullptr;
    ASSERT_EQ(::WaitForSingleObject(destroyed.Get(), kWaitMs), WAIT_OBJECT_0);
    // The destructor's signal comes while the thread is still running; its exit code is final only
    // once the thread handle is signalled.
    ASSERT_EQ(::WaitForSingleObject(own, kWaitMs), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(own, &code));
    EXPECT_EQ(code, 9u);
}

TEST(UIThread, NotStartedThreadRefusesPostsAndExitCode) {
    CRecordingThread thread;
    DWORD code = 0;
    EXPECT_FALSE(thread.PostThreadMessage(kWorkMessage, 0, 0));
    EXPECT_FALSE(thread.GetExitCode(&code));
    EXPECT_EQ(thread.GetThreadId(), 0u);
}

TEST(UIThread, SecondCreateThreadIsRefused) {
    CRecordingThread thread;
    StartQuiet(thread);
    // The refused call must leave the running thread usable: the WM_QUIT below still has to reach
    // it and end it.
    EXPECT_FALSE(thread.CreateThread());
    thread.PostThreadMessage(WM_QUIT, 0, 0);
    ASSERT_TRUE(thread.WaitExit());
}

}  // namespace
