// The keep-alive prober against a real framework thread, which answers ping requests by
// itself: each ping is confirmed, the confirmation is consumed and the next ping goes out.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/lock_table.h"
#include "pipes/ping_data.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

namespace {

constexpr std::uint16_t kOwnerId = K_VYTHREAD_TSP_SERVER_ID;  // the provider server thread pings
constexpr std::uint16_t kPeerId = K_VYTHREAD_DATA_SERVER_ID;  // this peer
constexpr std::int32_t kReplyTimeoutS = 60;
constexpr DWORD kAnswerWaitMs = 20000;

// A framework thread that does nothing of its own; its message map routes its id.
class CPingPeer : public CVyWinThread {
public:
    explicit CPingPeer(CVyMsgDistributor* distributor) : CVyWinThread(distributor, kPeerId, "PING_PEER", FALSE) {
        SetIdRouting(TRUE);
    }
};

// The next framework message for this thread's id, or null after the time.
CVyMessage* NextMessage(DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        if (::PeekMessageA(&message, nullptr, kOwnerId, kOwnerId, PM_REMOVE)) {
            auto* framework = reinterpret_cast<CVyMessage*>(message.lParam);
            if (CVyMessage::IsLive(framework)) return framework;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end) return nullptr;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_POSTMESSAGE);
    }
}

TEST(PingWithThreadTest, ProberCyclesAgainstAFrameworkThread) {
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
    CPingPeer peer(&distributor);
    ASSERT_TRUE(peer.CreateThread());
    MSG probe;
    ::PeekMessageA(&probe, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // this thread's queue
    ASSERT_EQ(distributor.RegisterThread(kOwnerId, ::GetCurrentThreadId(), "PING_OWNER"), K_VYRES_OK);
    for (int i = 0; i < 500 && !distributor.IsRegistered(kPeerId); ++i) ::Sleep(5);
    ASSERT_TRUE(distributor.IsRegistered(kPeerId));

    // No wait between pings, so the cycle runs at the speed of the messages; the reply time-out
    // is far above what a loaded machine takes to answer, so every answer is in time.
    std::int32_t counter = 100;
    CVyPing ping;
    ping.Init(&distributor, &counter, kOwnerId, kPeerId, 0, 0, 0, kReplyTimeoutS, 10);
    for (std::uint32_t cycle = 1; cycle <= 3; ++cycle) {
        SCOPED_TRACE(cycle);
        int consumed = -1;
        EXPECT_EQ(ping.Step(nullptr, &consumed), 0u);
        EXPECT_EQ(consumed, 0);
        ASSERT_TRUE(ping.IsAwaitingReply());
        EXPECT_EQ(ping.GetLastSequence(), 100u + cycle);
        EXPECT_EQ(counter, static_cast<std::int32_t>(100 + cycle));

        CVyMessage* answer = NextMessage(kAnswerWaitMs);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetKind(), K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(answer->GetCommand(), K_VYMSG_CMD_PING);
        EXPECT_EQ(answer->GetSenderId(), kPeerId);
        EXPECT_EQ(ping.Step(answer, &consumed), 0u);
        EXPECT_EQ(consumed, 1);
        CVyMessage::ReleaseMessage(answer);
        EXPECT_FALSE(ping.IsAwaitingReply());
        EXPECT_EQ(ping.GetMissedCount(), 0);
    }

    distributor.Unregister(kOwnerId);
    EXPECT_EQ(peer.StopThread(5000), K_VYRES_OK);
}

}  // namespace
