#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "foundation/lock_table.h"
#include "net/socket_data.h"
#include "net/socket_handler_win32.h"
#include "net/socket_thread_win32.h"
#include "recording_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"

namespace {

constexpr std::uint16_t kPhoneId = 0x4000;

CVyComputerIdent End(const char* address, std::uint32_t port) {
    CVyComputerIdent ident;
    ident.SetAddressText(address);
    ident.SetPort(port);
    return ident;
}

// A socket thread that is never started: the handler sees its kind, state and end points,
// and the test sees whom the handler asked to shut down and when it was deleted.
class CPaperThread : public CVyWThrdSocket {
public:
    CPaperThread(IVySocketThreadHost* host, std::uint32_t kind, const CVyComputerIdent& local,
                 const CVyComputerIdent& remote, std::vector<std::string>* log, const std::string& name)
        : CVyWThrdSocket(host, FALSE), m_log(log), m_name(name) {
        SetKind(kind);
        SetEndPoints(remote, local, 0);
        SetState(K_VYSOCKSTATE_READY);
    }
    ~CPaperThread() override {
        if (m_log != nullptr) m_log->push_back("deleted " + m_name);
    }
    // As a real socket thread, it goes to closing when asked.
    void RequestShutdown() override {
        ++shutdownRequests;
        SetState(K_VYSOCKSTATE_CLOSING);
        if (m_log != nullptr) m_log->push_back("shutdown " + m_name);
    }
    void MoveLocalEnd(const CVyComputerIdent& local) { SetEndPoints(GetRemoteEnd(), local, 0); }
    int shutdownRequests = 0;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

class SocketHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_EQ(handler.Bind(&distributor, 2062, nullptr), K_VYRES_OK);
        ASSERT_EQ(handler.AttachLock(&locks), K_VYRES_OK);
    }
    CPaperThread* Paper(std::uint32_t kind, const CVyComputerIdent& local, const CVyComputerIdent& remote,
                        const std::string& name) {
        return new CPaperThread(&handler, kind, local, remote, &log, name);
    }

    CVyLockTable locks;
    CVyMsgDistributor distributor;
    std::vector<std::string> log;
    CVyWThrdSocketHandler handler;
};

TEST(ConnectionKeyTest, LocalThenRemoteInHexDigits) {
    EXPECT_EQ(VyConnectionKey(End("0.0.0.0", 0), End("192.168.1.20", 80)), "000000000000C0A801140050");
    EXPECT_EQ(VyConnectionKey(End("10.0.0.1", 28000), End("192.168.1.20", 80)), "0A0000016D60C0A801140050");
}

TEST_F(SocketHandlerTest, FilingIsByKeyAndTransport) {
    CPaperThread* tcp = Paper(K_VYSOCKETKIND_CLIENT, End("0.0.0.0", 0), End("192.168.1.20", 80), "tcp");
    CPaperThread* udp = Paper(K_VYSOCKETKIND_UDP, End("0.0.0.0", 0), End("192.168.1.20", 80), "udp");
    ASSERT_EQ(handler.RegisterThread(tcp), K_VYRES_OK);
    ASSERT_EQ(handler.RegisterThread(udp), K_VYRES_OK);
    EXPECT_EQ(handler.CountThreads(), 2u);

    std::unique_ptr<CPaperThread> second(Paper(K_VYSOCKETKIND_CLIENT, End("0.0.0.0", 0), End("192.168.1.20", 80), "again"));
    EXPECT_EQ(handler.RegisterThread(second.get()), K_VYRES_DUPLICATE);
    EXPECT_EQ(handler.RegisterThread(nullptr), K_VYRES_POINTER);

    CVyWThrdSocket* found = nullptr;
    EXPECT_EQ(handler.FindThread(found, End("0.0.0.0", 0), End("192.168.1.20", 80), K_VYTRANSPORT_TCP), K_VYRES_OK);
    EXPECT_EQ(found, tcp);
    EXPECT_EQ(handler.FindThread(found, End("0.0.0.0", 0), End("192.168.1.20", 80), K_VYTRANSPORT_UDP), K_VYRES_OK);
    EXPECT_EQ(found, udp);
    EXPECT_EQ(handler.FindThread(found, End("0.0.0.0", 0), End("192.168.1.21", 80), K_VYTRANSPORT_TCP), K_VYRES_NOTINLIST);
    EXPECT_EQ(found, nullptr);

    CVySocketData record;
    record.SetRequest("192.168.1.20", 80, "GET /", 2000);
    EXPECT_EQ(handler.FindThreadFor(found, record), K_VYRES_OK);
    EXPECT_EQ(found, tcp);
}

TEST_F(SocketHandlerTest, ConnectedThreadIsRefiledUnderItsRealLocalEnd) {
    CPaperThread* client = Paper(K_VYSOCKETKIND_CLIENT, End("0.0.0.0", 0), End("192.168.1.20", 80), "client");
    CPaperThread* other = Paper(K_VYSOCKETKIND_CLIENT, End("0.0.0.0", 0), End("192.168.1.30", 80), "other");
    ASSERT_EQ(handler.RegisterThread(client), K_VYRES_OK);
    ASSERT_EQ(handler.RegisterThread(other), K_VYRES_OK);
    client->MoveLocalEnd(End("10.0.0.1", 28000));
    other->MoveLocalEnd(End("10.0.0.1", 28001));

    // At most one thread per pass.
    handler.RekeyConnectedThreads();
    const int moved = handler.HasThread(End("10.0.0.1", 28000), End("192.168.1.20", 80), K_VYTRANSPORT_TCP) +
                      handler.HasThread(End("10.0.0.1", 28001), End("192.168.1.30", 80), K_VYTRANSPORT_TCP);
    EXPECT_EQ(moved, 1);
    handler.RekeyConnectedThreads();

    EXPECT_EQ(handler.HasThread(End("10.0.0.1", 28000), End("192.168.1.20", 80), K_VYTRANSPORT_TCP), 1);
    EXPECT_EQ(handler.HasThread(End("10.0.0.1", 28001), End("192.168.1.30", 80), K_VYTRANSPORT_TCP), 1);
    // A request that still names local 0.0.0.0:0 no longer finds it.
    EXPECT_EQ(handler.HasThread(End("0.0.0.0", 0), End("192.168.1.20", 80), K_VYTRANSPORT_TCP), 0);
    EXPECT_EQ(handler.CountThreads(), 2u);
}

TEST_F(SocketHandlerTest, WindDownStopsConnectionsFirstThenListenersThenEnds) {
    CPaperThread* listener = Paper(K_VYSOCKETKIND_LISTEN, End("0.0.0.0", 24024), End("0.0.0.0", 0), "listener");
    CPaperThread* first = Paper(K_VYSOCKETKIND_ACCEPTED, End("10.0.0.1", 24024), End("10.0.0.7", 3000), "first");
    CPaperThread* second = Paper(K_VYSOCKETKIND_ACCEPTED, End("10.0.0.1", 24024), End("10.0.0.8", 3000), "second");
    for (CPaperThread* thread : {listener, first, second}) ASSERT_EQ(handler.RegisterThread(thread), K_VYRES_OK);

    handler.BeginStop(nullptr);
    EXPECT_TRUE(handler.IsStopping());
    EXPECT_EQ(listener->shutdownRequests, 0);
    EXPECT_EQ(first->shutdownRequests, 1);
    EXPECT_EQ(second->shutdownRequests, 1);

    // One connection has ended: the listener still waits for the other.
    std::uint32_t running = 0;
    first->SetState(K_VYSOCKSTATE_ENDED);
    handler.ReapEndedThreads(running);
    handler.StopThreads();
    EXPECT_EQ(listener->shutdownRequests, 0);
    EXPECT_FALSE(handler.IsWindDownDone());

    second->SetState(K_VYSOCKSTATE_ENDED);
    handler.ReapEndedThreads(running);
    EXPECT_EQ(running, 0u);
    handler.StopThreads();
    EXPECT_EQ(listener->shutdownRequests, 1);
    EXPECT_FALSE(handler.IsWindDownDone());

    listener->SetState(K_VYSOCKSTATE_ENDED);
    handler.ReapEndedThreads(running);
    EXPECT_TRUE(handler.IsWindDownDone());
    EXPECT_EQ(handler.CountAllThreads(), 0u);
    const std::vector<std::string> expected = {"shutdown first", "shutdown second", "deleted first",
                                               "deleted second", "shutdown listener", "deleted listener"};
    EXPECT_EQ(log, expected);
    // The wind-down ended this thread's loop; take the quit out of the queue again.
    MSG quit;
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(SocketHandlerTest, ThreadThatCannotBeFiledIsStillStoppedAndReaped) {
    CPaperThread* first = Paper(K_VYSOCKETKIND_ACCEPTED, End("10.0.0.1", 24024), End("10.0.0.7", 3000), "first");
    CPaperThread* twin = Paper(K_VYSOCKETKIND_ACCEPTED, End("10.0.0.1", 24024), End("10.0.0.7", 3000), "twin");
    EXPECT_EQ(handler.AdoptAcceptedThread(first), K_VYRES_OK);
    EXPECT_EQ(handler.AdoptAcceptedThread(twin), K_VYRES_OK);
    handler.FileAdoptedThreads();
    EXPECT_EQ(handler.CountThreads(), 1u);
    EXPECT_EQ(handler.CountAllThreads(), 2u);

    handler.BeginStop(nullptr);
    EXPECT_EQ(first->shutdownRequests, 1);
    EXPECT_EQ(twin->shutdownRequests, 1);
    twin->SetState(K_VYSOCKSTATE_ENDED);
    std::uint32_t running = 0;
    handler.ReapEndedThreads(running);
    EXPECT_EQ(handler.CountAllThreads(), 1u);
    EXPECT_EQ(log.back(), "deleted twin");
    first->SetState(K_VYSOCKSTATE_ENDED);
    handler.ReapEndedThreads(running);
    EXPECT_TRUE(handler.IsWindDownDone());
    MSG quit;
    ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// A started thread that hangs in its start-up until released; it notes its deletion.
class CStuckThread : public CVyWThrdSocket {
public:
    CStuckThread(IVySocketThreadHost* host, std::atomic<bool>* deleted) : CVyWThrdSocket(host, FALSE), m_deleted(deleted) {
        SetKind(K_VYSOCKETKIND_CLIENT);
        SetEndPoints(End("127.0.0.1", 80), End("127.0.0.1", 28001), 0);
        SetState(K_VYSOCKSTATE_READY);
    }
    ~CStuckThread() override {
        m_deleted->store(true);
        ::CloseHandle(m_release);
        ::CloseHandle(m_entered);
    }
    BOOL VyInitInstance() override {
        ::SetEvent(m_entered);
        ::WaitForSingleObject(m_release, 20000);
        m_afterRelease = true;  // touches the object after the wait
        // What a socket thread does with its host once it runs again.
        m_hostReached = UseHost([](IVySocketThreadHost&) {});
        m_lateReport = ReportReceivedData(kPhoneId, "late", 4);
        return FALSE;
    }
    HANDLE m_entered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool m_afterRelease = false;
    bool m_hostReached = true;
    VyResult m_lateReport = K_VYRES_OK;

private:
    std::atomic<bool>* m_deleted;
};

// The last clean-up never deletes a thread object while its thread still runs: one that does
// not end in time is left alone rather than freed under it.
TEST_F(SocketHandlerTest, ThreadThatDoesNotEndIsNotDeletedUnderItsRunningThread) {
    std::atomic<bool> deleted{false};
    auto* stuck = new CStuckThread(&handler, &deleted);
    ASSERT_TRUE(stuck->CreateThread());
    ASSERT_EQ(::WaitForSingleObject(stuck->m_entered, 5000), WAIT_OBJECT_0);
    ASSERT_EQ(handler.RegisterThread(stuck), K_VYRES_OK);
    handler.DestroyAllThreads();
    EXPECT_EQ(handler.CountAllThreads(), 0u);
    EXPECT_FALSE(deleted.load());
    ::SetEvent(stuck->m_release);
    ASSERT_EQ(::WaitForSingleObject(stuck->GetThreadHandle(), 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(stuck->m_afterRelease);
    delete stuck;
}

// A thread left running by the last clean-up outlives the handler: it must never reach it
// again (reports and look-ups fail as without a host).
TEST_F(SocketHandlerTest, ThreadLeftRunningNeverReachesTheDestroyedHandler) {
    VyRegisterSocketDataType();
    CRecordingThread phone(&distributor, kPhoneId);
    ASSERT_TRUE(phone.Start());
    auto owner = std::make_unique<CVyWThrdSocketHandler>();
    ASSERT_EQ(owner->Bind(&distributor, 2062, nullptr), K_VYRES_OK);
    ASSERT_EQ(owner->AttachLock(&locks), K_VYRES_OK);
    std::atomic<bool> deleted{false};
    auto* stuck = new CStuckThread(owner.get(), &deleted);
    ASSERT_TRUE(stuck->CreateThread());
    ASSERT_EQ(::WaitForSingleObject(stuck->m_entered, 5000), WAIT_OBJECT_0);
    ASSERT_EQ(owner->RegisterThread(stuck), K_VYRES_OK);
    owner.reset();
    EXPECT_FALSE(deleted.load());

    ::SetEvent(stuck->m_release);
    ASSERT_EQ(::WaitForSingleObject(stuck->GetThreadHandle(), 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(stuck->m_hostReached);
    EXPECT_EQ(stuck->m_lateReport, K_VYRES_POINTER);
    EXPECT_EQ(phone.WaitForMessage([](CVyMessage*) { return true; }, 200), nullptr);
    delete stuck;
}

TEST_F(SocketHandlerTest, ListenRequestForAPortOutsideTheRangeIsRefused) {
    VyRegisterSocketDataType();
    for (std::uint32_t port : {0u, 70000u}) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, 1, 5, 0);
        VySocketDataOfMessage(message)->GetRemote().SetPort(port);
        CVyMessage* request = message;
        EXPECT_EQ(handler.OpenListener(request), K_VYRES_FAIL) << port;
        EXPECT_EQ(request, message);
        EXPECT_EQ(handler.CountAllThreads(), 0u);
        CVyMessage::ReleaseMessage(message);
    }
    CVyMessage* none = nullptr;
    EXPECT_EQ(handler.OpenListener(none), K_VYRES_POINTER);
    EXPECT_EQ(handler.OpenDefaultListener(), K_VYRES_POINTER);
}

TEST_F(SocketHandlerTest, SecondConnectForFiledEndPointsMakesNoThread) {
    VyRegisterSocketDataType();
    CPaperThread* client = Paper(K_VYSOCKETKIND_CLIENT, End("0.0.0.0", 0), End("192.168.1.20", 80), "client");
    ASSERT_EQ(handler.RegisterThread(client), K_VYRES_OK);
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA));
    message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, 1, 5, 0);
    VySocketDataOfMessage(message)->SetRequest("192.168.1.20", 80, "", 2000);
    CVyMessage* request = message;
    CVyWThrdSocket* made = nullptr;
    EXPECT_EQ(handler.OpenClientForRequest(made, request), K_VYRES_DUPLICATE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(request, message);
    CVySocketDataPtr record = VyTakeSocketData(message);
    EXPECT_EQ(handler.OpenClient(record), K_VYRES_DUPLICATE);
    EXPECT_NE(record, nullptr);  // still the caller's
    EXPECT_EQ(handler.CountAllThreads(), 1u);
    CVyMessage::ReleaseMessage(message);
}

TEST_F(SocketHandlerTest, RecordsWaitingAtTheStopAreConfirmedFailed) {
    VyRegisterSocketDataType();
    CRecordingThread phone(&distributor, kPhoneId);
    ASSERT_TRUE(phone.Start());
    for (int n = 0; n < 3; ++n) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, 1, 5, 0);
        message->SetSenderId(kPhoneId);
        message->SetReferences(0, 100 + n, 0);
        CVySocketData* record = VySocketDataOfMessage(message);
        record->SetRequestMessage(message);
        message->SetData(nullptr);
        ASSERT_EQ(handler.GetWaitingQueue().Add(record), K_VYRES_OK);
    }
    handler.BeginStop(nullptr);
    EXPECT_EQ(handler.GetWaitingQueue().GetCount(), 0);
    ASSERT_TRUE(phone.WaitCount(3));
    std::set<std::uint32_t> refs;
    for (CVyMessage* answer : phone.Kept()) {
        EXPECT_EQ(answer->GetKind(), K_VYMSG_KIND_CONFIRMATION);
        EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_FAILED);
        EXPECT_EQ(answer->GetSenderId(), 2062);
        refs.insert(answer->GetDestinationRef());
    }
    EXPECT_EQ(refs, (std::set<std::uint32_t>{100, 101, 102}));
    // Nothing filed: the wind-down is complete at once.
    std::uint32_t running = 0;
    handler.ReapEndedThreads(running);
    EXPECT_TRUE(handler.IsWindDownDone());
    MSG quit;
    ::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

TEST_F(SocketHandlerTest, ConcurrentReportsGetUniqueSequenceNumbers) {
    CRecordingThread conmgr(&distributor, 2062);
    ASSERT_TRUE(conmgr.Start());
    constexpr int kThreads = 8;
    constexpr int kPosts = 250;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([this] {
            for (int n = 0; n < kPosts; ++n) {
                CVyMessage* message = nullptr;
                if (!CVyMessage::NewMessage(message)) continue;
                message->Init(K_VYMSG_KIND_INFO, nullptr, 0, 1, 5, 0);
                handler.PostToOwner(2062, 2062, message);
            }
        });
    }
    for (std::thread& poster : posters) poster.join();
    ASSERT_TRUE(conmgr.WaitCount(kThreads * kPosts));
    std::set<std::uint32_t> sequences;
    for (CVyMessage* message : conmgr.Kept()) sequences.insert(message->GetSequenceNumber());
    EXPECT_EQ(sequences.size(), static_cast<std::size_t>(kThreads * kPosts));
}

}  // namespace
