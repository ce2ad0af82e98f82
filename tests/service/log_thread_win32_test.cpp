// The log-to-file threads: lines taken and dropped, write pacing on the test clock, a held
// write, the stop, and the system writer's one-step replace that keeps its temporary file
// when the replace fails.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "foundation/small_records.h"
#include "service/log_thread_win32.h"
#include "service_doubles_win32.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

// Counts the writes, keeps the last text, and can hold a write until released.
class CFakeWriter : public IVyLogFileWriter {
public:
    // A manual-reset event that starts signalled: writes pass freely until Hold() and again, any
    // number of them, after Release().
    CFakeWriter() : m_gate(::CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}
    ~CFakeWriter() override { ::CloseHandle(m_gate); }
    VyResult Write(const CVyLogFilePath& path, const std::string& text, bool flush) override {
        // Set before the wait, so that a test can see a write that is being held. The wait comes
        // before the mutex is taken, otherwise Writes() and the other getters would block during a
        // held write. A write is counted after the gate, so a held one is not yet in Writes(). The
        // wait is limited, so a gate left closed delays the thread but does not hang it for good.
        m_inside.store(true);
        ::WaitForSingleObject(m_gate, kWaitMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_writes;
        m_last = text;
        m_lastFlush = flush;
        m_path = path.Full();
        m_inside.store(false);
        return K_VYRES_OK;
    }
    void Hold() { ::ResetEvent(m_gate); }
    void Release() { ::SetEvent(m_gate); }
    bool Inside() const { return m_inside.load(); }
    int Writes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writes;
    }
    std::string Last() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    std::string LastPath() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_path;
    }
    bool LastFlush() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastFlush;
    }

private:
    HANDLE m_gate;
    // Atomic because the test thread polls it without the mutex while the writing thread changes
    // it.
    std::atomic<bool> m_inside{false};
    std::mutex m_mutex;
    int m_writes = 0;
    std::string m_last;
    bool m_lastFlush = false;
    std::string m_path;
};

// Runs the real log thread and its helper against the fake writer and a clock that moves only when
// a test advances it. SetUp() waits for the first write, so each test starts with Writes() at 1
// and counts from there.
class LogThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        log.SetFolder("C:\\vylogtest");
        ASSERT_TRUE(log.CreateThread());
        // The first idle step writes the empty text.
        ASSERT_TRUE(WaitFor([&] { return writer.Writes() == 1; }));
    }
    void TearDown() override {
        // The gate is opened first because a stopping log thread waits for a write in progress.
        // With the gate closed the stop would be held up until the writer's own wait ran out.
        writer.Release();
        log.StopThread(kWaitMs);
        ::WaitForSingleObject(log.GetThreadHandle(), kWaitMs);
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the same goes for
    // Wake() and Settle().
    void Line(const std::string& method, const std::string& text) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_BUFF_1024));
        VyRecordAs<BUFF_1024>(message->GetData())->Set(method, text, true);
        message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
        ASSERT_EQ(message->Post(K_VYTHREAD_LOG_ID, 2300, &distributor, 1, true, false), K_VYRES_OK);
    }
    // An INFODATA wakes the loop (it is dropped), so that an idle step follows.
    void Wake() {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA));
        message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
        ASSERT_EQ(message->Post(K_VYTHREAD_LOG_ID, 2300, &distributor, 1, true, false), K_VYRES_OK);
    }
    // Waits until the thread has taken what was posted so far and run an idle step after it.
    void Settle() {
        // Read before the wake-up. If it were read afterwards, the step could already be counted
        // and the wait would look for one more that need not come.
        const std::uint32_t before = log.GetIdleSteps();
        Wake();
        ASSERT_TRUE(WaitFor([&] { return log.GetIdleSteps() > before; }));
    }

    // The order of these members matters. They are destroyed in reverse, so the log thread object
    // goes before the writer and the distributor it points to, and the clock outlives the scope
    // that refers to it.
    CVyManualClock clock{5000};
    CVyScopedClock clockScope{clock};
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CFakeWriter writer;
    CVyWThrdLOGtoFILE log{&distributor, K_VYTHREAD_LOG_ID, K_VYLOG_THREAD_NAME, &writer};
};

TEST_F(LogThreadTest, TheFileLiesInTheFolderUnderTheProgramsNameAndTheHelperHasTheNextId) {
    EXPECT_EQ(log.GetFullPath(), "C:\\vylogtest\\QuellTAPIvox_CIDservice.dlg");
    EXPECT_TRUE(distributor.IsRegistered(K_VYTHREAD_LOG_ID + 1));
}

TEST_F(LogThreadTest, TwentyLinesOrTwoSecondsBringTheNextWrite) {
    // Nineteen lines are one short of the count that brings a write, and the clock stands still,
    // so the count from SetUp() must not change.
    for (int i = 0; i < 19; ++i) Line("M::F()", "line " + std::to_string(i));
    Wake();
    Settle();
    EXPECT_EQ(writer.Writes(), 1);
    Line("M::F()", "line 19");
    Wake();
    ASSERT_TRUE(WaitFor([&] { return writer.Writes() == 2; }));
    EXPECT_NE(writer.Last().find("line 19"), std::string::npos);

    Line("M::F()", "after");
    Wake();
    Settle();
    EXPECT_EQ(writer.Writes(), 2);
    // One line is far below twenty, so only the elapsed interval can bring this write. The
    // wake-ups after it give the loop idle steps in which to notice the new time.
    clock.Advance(K_VYLOG_WRITE_INTERVAL_MS);
    Wake();
    Settle();
    Wake();
    ASSERT_TRUE(WaitFor([&] { return writer.Writes() == 3; }));
    EXPECT_NE(writer.Last().find("after"), std::string::npos);
}

TEST_F(LogThreadTest, EmptyNamesOrTextsGiveNoLineAndDoNotCount) {
    for (int i = 0; i < 19; ++i) Line("M::F()", "x");
    // Neither of these two may count. If one did, it would be the twentieth line and bring a write
    // before the check below.
    Line("", "no name");
    Line("M::F()", "");
    Wake();
    Settle();
    EXPECT_EQ(writer.Writes(), 1);
    Line("M::F()", "twentieth");
    Wake();
    ASSERT_TRUE(WaitFor([&] { return writer.Writes() == 2; }));
    EXPECT_EQ(writer.Last().find("no name"), std::string::npos);
}

TEST_F(LogThreadTest, VycStringLinesAreTakenOtherSubtypesRefused) {
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
    VyRecordAs<CVyCString>(message->GetData())->Set("V::S()", "from a string");
    message->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    ASSERT_EQ(message->Post(K_VYTHREAD_LOG_ID, 2300, &distributor, 1, true, false), K_VYRES_OK);
    // A record type that is not a log line. Its refusal shows up as the last result, which the
    // test can wait for.
    CVyMessage* other = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(other, K_VYDT_INFODATA));
    other->SetKindCommand(K_VYMSG_KIND_INFO, 2, 5);
    ASSERT_EQ(other->Post(K_VYTHREAD_LOG_ID, 2300, &distributor, 1, true, false), K_VYRES_OK);
    ASSERT_TRUE(WaitFor([&] { return log.GetLastResult() == K_VYRES_NOTHANDLED; }));
    // One line and no clock advance bring no paced write, so the text checked below comes from the
    // write at the stop, which also asks for a flush.
    log.StopThread(kWaitMs);
    ::WaitForSingleObject(log.GetThreadHandle(), kWaitMs);
    EXPECT_NE(writer.Last().find("] from a string"), std::string::npos);
    EXPECT_TRUE(writer.LastFlush());
}

TEST_F(LogThreadTest, NoWriteStartsWhileOneIsInProgressAndAStopWaitsForIt) {
    // The gate is closed before the twenty lines are posted, so the write they bring stops inside
    // the writer.
    writer.Hold();
    for (int i = 0; i < 20; ++i) Line("M::F()", "held");
    Wake();
    ASSERT_TRUE(WaitFor([&] { return writer.Inside(); }));
    // Twice the count that normally brings a write. The total stays at 1, the write from SetUp(),
    // as the held one has not been counted yet.
    for (int i = 0; i < 40; ++i) Line("M::F()", "more");
    Wake();
    Settle();
    EXPECT_EQ(writer.Writes(), 1);
    // The stop asks the helper to quit; it finishes its write first.
    ASSERT_EQ(log.StopThread(0), K_VYRES_OK);
    // Unregistered: the kill is being handled, and the thread waits for the helper.
    ASSERT_TRUE(WaitFor([&] { return !distributor.IsRegistered(K_VYTHREAD_LOG_ID); }));
    // The thread has given up its registration but must not end while its helper is still inside
    // the held write.
    EXPECT_FALSE(log.HasEnded());
    writer.Release();
    ASSERT_EQ(::WaitForSingleObject(log.GetThreadHandle(), kWaitMs), WAIT_OBJECT_0);
    EXPECT_FALSE(log.HasHelper());
    // The final text contains the line about the end of the helper, so the last write took place
    // after the helper was gone.
    EXPECT_NE(writer.Last().find("Helper ended and deleted"), std::string::npos);
}

TEST(LogThreadPath, TheProfileFolderOrWithoutOneTheRootOfTheDrive) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its result with a backslash, so the name follows directly. The process id
    // keeps test runs at the same time apart.
    const std::string profile = std::string(temp) + "vy_profile_" + std::to_string(::GetCurrentProcessId());
    const struct {
        bool set;
        std::string profile;
        std::string expected;
    } cases[] = {
        {true, profile, profile + "\\QuellTAPIvox_CIDservice.dlg"},
        // A trailing backslash is not doubled.
        {true, profile + "\\", profile + "\\QuellTAPIvox_CIDservice.dlg"},
        {false, "", "\\QuellTAPIvox_CIDservice.dlg"},
    };
    VyRegisterThreadLayerTypes();
    for (const auto& c : cases) {
        ::SetEnvironmentVariableA("USERPROFILE", c.set ? c.profile.c_str() : nullptr);
        CVyLockTable lockTable;
        CVyMsgDistributor distributor;
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
        CFakeWriter writer;
        // No SetFolder() here, so the path has to come from USERPROFILE, which is set or removed
        // before the object is created.
        CVyWThrdLOGtoFILE log(&distributor, K_VYTHREAD_LOG_ID, K_VYLOG_THREAD_NAME, &writer);
        ASSERT_TRUE(log.CreateThread());
        // The writer learns the path with the first write, so LastPath() is empty until then.
        ASSERT_TRUE(WaitFor([&] { return writer.Writes() >= 1; }));
        EXPECT_EQ(log.GetFullPath(), c.expected);
        EXPECT_EQ(writer.LastPath(), c.expected);
        log.StopThread(kWaitMs);
        ::WaitForSingleObject(log.GetThreadHandle(), kWaitMs);
    }
}

TEST(LogFileWriter, ReplacesInOneStepAndKeepsTheTemporaryFileWhenTheReplaceFails) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    CVyLogFilePath path{std::string(temp) + "vy_logwriter_" + std::to_string(::GetCurrentProcessId()), "run", ".dlg"};
    ::CreateDirectoryA(path.folder.c_str(), nullptr);
    ASSERT_EQ(VySystemLogFileWriter().Write(path, "first", true), K_VYRES_OK);
    std::ifstream first(path.Full(), std::ios::binary);
    std::stringstream content;
    content << first.rdbuf();
    first.close();
    EXPECT_EQ(content.str(), "first");

    // A folder in the file's place cannot be replaced: the text stays in the temporary file.
    CVyLogFilePath blocked = path;
    // Another base name in the same folder, so that the file written above does not affect this
    // part.
    blocked.baseName = "blocked";
    ::CreateDirectoryA(blocked.Full().c_str(), nullptr);
    EXPECT_EQ(VySystemLogFileWriter().Write(blocked, "kept text", false), K_VYRES_FAIL);
    WIN32_FIND_DATAA found{};
    // The underscore in the pattern keeps the folder "blocked.dlg" itself from matching, so a hit
    // can only be the temporary file that was kept.
    HANDLE search = ::FindFirstFileA((path.folder + "\\blocked_*.dlg").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    ::FindClose(search);
    // A later write that succeeds removes the kept file.
    ::RemoveDirectoryA(blocked.Full().c_str());
    // With the folder gone the replace succeeds, and the same call clears away the file left by
    // the failed write. The search then finds nothing and returns no handle to close.
    EXPECT_EQ(VySystemLogFileWriter().Write(blocked, "again", false), K_VYRES_OK);
    search = ::FindFirstFileA((path.folder + "\\blocked_*.dlg").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
}

}  // namespace
