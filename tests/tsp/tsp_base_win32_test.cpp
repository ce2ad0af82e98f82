// The TSP base against a stand-in TSP manager thread registered as 2136: one that answers,
// one that answers late and one that never answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"
#include "tsp/tsp_base_win32.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr DWORD kTestWaitMs = 15000;
const LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);

enum class Mode { Answer, AnswerLate, Never };

// The stand-in manager: a framework thread on id 2136 that answers request records.
class CStandInThread : public CVyWinThread {
public:
    CStandInThread(CVyMsgDistributor* distributor, Mode mode)
        : CVyWinThread(distributor, K_VYTHREAD_TSP_MANAGER_ID, "TSP_MANAGER", FALSE), m_mode(mode) {}
    ~CStandInThread() override {
        LetGo();
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kTestWaitMs);
        }
    }

    bool Start() {
        if (!CreateThread()) return false;
        const ULONGLONG deadline = ::GetTickCount64() + kTestWaitMs;
        while (GetRunState() < K_VYRUNSTATE_RUNNING) {
            if (::GetTickCount64() > deadline) return false;
            ::Sleep(2);
        }
        return true;
    }
    // A late answer may go now.
    void LetGo() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_go = true;
        }
        m_changed.notify_all();
    }
    bool WaitHandled(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTestWaitMs), [&] { return m_handled >= count; });
    }
    std::uint32_t LastSequence() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastSequence;
    }
    bool WroteLate() const { return m_wroteLate.load(); }

    VyResult OnVyMsgInfo(CVyMessage* message) override {
        CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastSequence = message->GetSequenceNumber();
        }
        if (m_mode == Mode::AnswerLate) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_go; });
        }
        if (m_mode != Mode::Never) {
            {
                CVyTSPCallerAccess access(*record);
                if (access.IsOpen()) {
                    *record->lpdwNumAddressIDs = 1;
                    m_wroteLate = m_mode == Mode::AnswerLate;
                }
            }
            record->SetResult(0);
            record->Complete();
        }
        CVyMessage::ReleaseMessage(message);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_handled;
        }
        m_changed.notify_all();
        return SetLastResult(K_VYRES_OK);
    }

protected:
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }

private:
    const Mode m_mode;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_go = false;
    int m_handled = 0;
    std::uint32_t m_lastSequence = 0;
    std::atomic<bool> m_wroteLate{false};
};

class TspBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterTspLayerTypes();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        base.SetDistributor(&distributor, 0);
        ASSERT_EQ(base.AttachLock(&lockTable), K_VYRES_OK);
        base.SetRequestWaitMs(kTestWaitMs);
    }

    // A query that gets no answer in time: the entry point's result and the caller's buffer
    // stay as they must.
    // The buffer outlives the query, so a late write would show.
    void ExpectUnansweredQuery(DWORD& addresses) {
        base.SetRequestWaitMs(30);
        addresses = 0x55;
        LONG result = 77;
        EXPECT_EQ(base.LineGetNumAddressIDs(&result, nullptr, &addresses), K_VYRES_FAIL);
        EXPECT_EQ(result, kFailed);
        EXPECT_EQ(addresses, 0x55u);
    }

    CVyLockTable lockTable;  // outlives everything below
    CVyMsgDistributor distributor;
    CVyTSPCallbackGate gate;
    CVyTSPBase base{&gate};
};

}  // namespace

TEST_F(TspBaseTest, ARequestPostedToTheManagerReturnsTheRecordsResult) {
    CStandInThread manager(&distributor, Mode::Answer);
    ASSERT_TRUE(manager.Start());
    DWORD addresses = 0;
    LONG result = 77;
    EXPECT_EQ(base.LineGetNumAddressIDs(&result, nullptr, &addresses), K_VYRES_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(addresses, 1u);
    EXPECT_EQ(manager.LastSequence(), static_cast<std::uint32_t>(base.GetSequenceCounter()));
    EXPECT_EQ(base.GetLastResult(), K_VYRES_OK);
}

TEST_F(TspBaseTest, ASilentManagerLeavesOperationFailedWhenTheShortenedWaitEnds) {
    CStandInThread manager(&distributor, Mode::Never);
    ASSERT_TRUE(manager.Start());
    DWORD addresses = 0;
    ExpectUnansweredQuery(addresses);
    ASSERT_TRUE(manager.WaitHandled(1));
}

TEST_F(TspBaseTest, ALateAnswerWritesNothingAndTheRecordOutlivesTheWait) {
    CStandInThread manager(&distributor, Mode::AnswerLate);
    ASSERT_TRUE(manager.Start());
    DWORD addresses = 0;
    ExpectUnansweredQuery(addresses);
    // Another entry point reaps while the manager still holds the message.
    LONG other = 77;
    base.SetRequestWaitMs(1);
    base.LineClose(&other, nullptr);
    manager.LetGo();
    ASSERT_TRUE(manager.WaitHandled(2));
    EXPECT_FALSE(manager.WroteLate());
    EXPECT_EQ(addresses, 0x55u);
}

TEST_F(TspBaseTest, WithoutAManagerThePostFails) {
    LONG result = 77;
    EXPECT_EQ(base.LineClose(&result, nullptr), K_VYRES_FAIL);
    EXPECT_EQ(result, kFailed);
    EXPECT_EQ(base.Shutdown(), K_VYRES_OK);
    EXPECT_EQ(base.GetHandler().GetCount(), 0u);
}
