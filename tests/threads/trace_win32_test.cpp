// Trace lines of the framework: INFO command 1 subcommand 5 with a BUFF_1024 record, to the
// log thread id only when trace lines are on and the id is 2048 or more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/small_records.h"
#include "test_thread_win32.h"
#include "threads/record_types.h"
#include "threads/trace.h"
#include "threads/win_thread_pool.h"

namespace {

struct CLine {
    std::int32_t kind, command, subcommand, dataType;
    std::uint16_t sender;
    std::string method, text;
};

// The log-to-file thread: keeps the method and text of every trace line.
class CLogThread : public CTestThread {
public:
    using CTestThread::CTestThread;
    VyResult OnVyMsgInfo(CVyMessage* message) override {
        CLine line{message->GetKind(), message->GetCommand(), message->GetSubCommand(), message->GetDataType(),
                   message->GetSenderId(), "", ""};
        if (message->GetDataType() == K_VYDT_BUFF_1024 && message->GetData() != nullptr) {
            const auto* record = VyRecordAs<BUFF_1024>(message->GetData());
            line.method = record->GetName();
            line.text = record->GetText();
        }
        {
            std::lock_guard<std::mutex> lock(m_linesMutex);
            m_lines.push_back(line);
        }
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    std::vector<CLine> Lines() {
        std::lock_guard<std::mutex> lock(m_linesMutex);
        return m_lines;
    }
    bool WaitFor(const std::string& method, const std::string& textPart) {
        return WaitUntilTrue([&] {
            for (const CLine& line : Lines()) {
                if (line.method == method && line.text.find(textPart) != std::string::npos) return true;
            }
            return false;
        });
    }

private:
    std::mutex m_linesMutex;
    std::vector<CLine> m_lines;
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        ASSERT_TRUE(log.Start());
    }
    void TearDown() override {
        VySetFrameworkTrace(false);
        log.StopThread(kTestWaitMs);
    }

    CFakeRecordTypes types{42};
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CLogThread log{&distributor, static_cast<std::uint16_t>(K_VYTHREAD_LOG_ID)};
};

TEST_F(TraceTest, ThreadStartAndEndAreTracedToTheLogThread) {
    VySetFrameworkTrace(true);
    CTestThread worker(&distributor, 2200);
    ASSERT_TRUE(worker.Start());
    ASSERT_EQ(worker.StopThread(kTestWaitMs), K_VYRES_OK);
    const std::string expected = VyTraceFormat("Thread[%p] >TEST_2200< WM[0898]", static_cast<void*>(&worker));
    ASSERT_TRUE(log.WaitFor("CVyWinThread::InitInstance()", expected));
    ASSERT_TRUE(log.WaitFor("CVyWinThread::ExitInstance()", expected));
    for (const CLine& line : log.Lines()) {
        if (line.sender != 2200) continue;
        EXPECT_EQ(line.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(line.command, 1);
        EXPECT_EQ(line.subcommand, 5);
        EXPECT_EQ(line.dataType, K_VYDT_BUFF_1024);
    }
    // The kill message and the two lines each took a sequence number of the thread.
    EXPECT_EQ(worker.GetSequenceCounter(), 3);
}

TEST_F(TraceTest, NoLinesWhenOffOrForALogIdBelow2048) {
    CTestThread quiet(&distributor, 2201);
    ASSERT_TRUE(quiet.Start());
    ASSERT_EQ(quiet.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_EQ(quiet.GetSequenceCounter(), 1);  // only the kill message

    VySetFrameworkTrace(true);
    CTestThread lowLog(&distributor, 2202);
    lowLog.SetLogThreadId(2047);
    ASSERT_TRUE(lowLog.Start());
    ASSERT_EQ(lowLog.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_EQ(lowLog.GetSequenceCounter(), 1);
    ::Sleep(100);
    for (const CLine& line : log.Lines()) {
        EXPECT_NE(line.sender, 2201);
        EXPECT_NE(line.sender, 2202);
    }
}

TEST_F(TraceTest, PoolTracesTheKillRequestTheStopsAndTheDeletes) {
    VySetFrameworkTrace(true);
    CVyWinThreadPool pool(&distributor, 2164, 2, "POOL", 0x4000, 1, 0, FALSE);
    ASSERT_TRUE(pool.CreateThread());
    ASSERT_TRUE(WaitUntilTrue([&] { return pool.GetRunState() == K_VYRUNSTATE_RUNNING; }));
    auto* worker = new CTestThread(nullptr, 1);
    ASSERT_EQ(pool.AddWorker(worker), K_VYRES_OK);
    ASSERT_TRUE(worker->Start());
    ASSERT_EQ(pool.StopThread(kTestWaitMs), K_VYRES_OK);
    EXPECT_TRUE(log.WaitFor("CVyWinThreadPool::OnVyMsgInfoKillThread()", "<POOL> InfoKillThread reached"));
    EXPECT_TRUE(log.WaitFor("CVyWinThreadPool::InitateKillAll()", "<POOL> Kill >TEST_1< initiated !"));
    EXPECT_TRUE(log.WaitFor("CVyWinThreadPool::KillAllEnded()", "<POOL> :\tKilled >TEST_1< ["));
}

}  // namespace
