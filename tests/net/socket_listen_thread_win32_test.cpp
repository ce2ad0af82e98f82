// The listening thread and its accepted connections against loopback peers, reporting to a
// recorder registered as the connection manager.
#include "net/socket_listen_thread_win32.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "foundation/clock.h"
#include "socket_thread_test_support_win32.h"

namespace {

constexpr std::int32_t kCookie = 4711;
constexpr std::uint16_t kOwnerId = 3001;

class ListenThreadTest : public CSocketThreadFixture {
protected:
    void TearDown() override {
        if (peer != INVALID_SOCKET) ::closesocket(peer);
        if (listener != nullptr) CTestSocketHost::StopAndDelete(listener);
    }

    // Starts a listener on the port (0: any free one) with an open request from 2062.
    void StartListener(UINT port) {
        CVyComputerIdent local;
        local.SetAddressText(kLoopback);
        local.SetPort(port);
        listener = new CVyWThrdSocketServerListen(local, &host, FALSE);
        listener->SetOwner(kOwnerId, kCookie);
        listener->SetFlags(0x20);
        listener->SetDistributor(host.GetDistributor(), 0);
        listener->SetPendingRequest(NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_LISTEN));
        ASSERT_TRUE(listener->CreateThread());
    }

    // The open request's answer.
    CSeenSocketMessage WaitOpenAnswer() {
        EXPECT_TRUE(host.ConMgr().WaitSeen([](const auto& seen) { return !seen.empty(); }));
        return host.ConMgr().Seen().front();
    }

    // A listener on a free port and one accepted connection from `peer`.
    CVyWThrdSocket* AcceptOne() {
        StartListener(0);
        const CSeenSocketMessage answer = WaitOpenAnswer();
        EXPECT_EQ(answer.code, K_VYMSG_CODE_SUCCEEDED);
        peer = ConnectLoopback(answer.localPort);
        EXPECT_NE(peer, INVALID_SOCKET);
        if (!host.WaitAdopted(1)) return nullptr;
        CVyWThrdSocket* connection = host.Adopted()[0];
        EXPECT_TRUE(WaitUntil([&] { return connection->GetState() == K_VYSOCKSTATE_READY; }));
        return connection;
    }

    CVySocketData* NewSendRecord(const std::string& text) {
        CVyMessage* request = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_SEND);
        CVySocketData* record = VySocketDataOfMessage(request);
        request->SetData(nullptr);  // the connection manager detaches the record
        record->SetTextPayload(text);
        record->SetRequestMessage(request);
        return record;
    }

    void Queue(CVyWThrdSocket* connection, const std::string& text) {
        CVySocketData* record = NewSendRecord(text);
        ASSERT_EQ(connection->QueueSocketData(record), K_VYRES_OK);
    }

    CVyWThrdSocketServerListen* listener = nullptr;
    SOCKET peer = INVALID_SOCKET;
};

TEST_F(ListenThreadTest, OpenRequestIsConfirmedWithTheBoundPortAndDataArrivesInPieces) {
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    const CSeenSocketMessage answer = host.ConMgr().Seen().front();
    EXPECT_EQ(answer.kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answer.localPort, listener->GetLocalEnd().GetPort());
    EXPECT_EQ(listener->GetState(), K_VYSOCKSTATE_READY);

    EXPECT_EQ(connection->GetKind(), K_VYSOCKETKIND_ACCEPTED);
    EXPECT_EQ(connection->GetName(),
              "CVyWThrdSocketServerClient [" + VyEndPointText(connection->GetRemoteEnd()) + "]");
    EXPECT_EQ(connection->GetRemoteEnd().GetAddressText(), kLoopback);
    EXPECT_EQ(connection->GetLocalEnd().GetPort(), answer.localPort);

    const std::string bytes = PatternBytes(20000);
    ASSERT_TRUE(SendAllBlocking(peer, bytes));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ReceivedText().size() >= bytes.size(); }));
    EXPECT_EQ(host.ConMgr().ReceivedText(), bytes);
    std::set<std::uint32_t> sequences;
    int pieces = 0;
    for (const CSeenSocketMessage& seen : host.ConMgr().Seen()) {
        if (seen.operation != K_VYSOCKOP_RECEIVED) continue;
        ++pieces;
        EXPECT_LE(seen.text.size(), 16383u);
        EXPECT_EQ(seen.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(seen.command, 1);
        EXPECT_EQ(seen.subcommand, 5);
        EXPECT_EQ(seen.sender, K_VYTHREAD_CONMGR_ID);
        EXPECT_EQ(seen.cookie, kCookie);
        EXPECT_EQ(seen.ownerId, kOwnerId);
        EXPECT_EQ(seen.flags, 0x20u);
        EXPECT_EQ(seen.remotePort, connection->GetRemoteEnd().GetPort());
        sequences.insert(seen.sequence);
    }
    EXPECT_GE(pieces, 2);
    EXPECT_EQ(sequences.size(), static_cast<std::size_t>(pieces));
    // The connection's notifications ran on its own thread, not on the listener's.
    for (DWORD poster : host.Posters()) EXPECT_EQ(poster, connection->GetThreadId());
    EXPECT_NE(connection->GetThreadId(), listener->GetThreadId());
}

TEST_F(ListenThreadTest, ListenerOnATakenPortIsConfirmedFailedAndEnds) {
    CRecordingOwner owner;
    CVySocketServerListen holder(&owner);
    const UINT port = ListenOnLoopback(holder);
    ASSERT_NE(port, 0u);
    StartListener(port);
    EXPECT_EQ(WaitOpenAnswer().code, K_VYMSG_CODE_FAILED);
    ASSERT_TRUE(listener->WaitExit(kSocketWaitMs));
    EXPECT_EQ(listener->GetState(), K_VYSOCKSTATE_ENDED);
    EXPECT_FALSE(listener->HasSocket());
}

TEST_F(ListenThreadTest, ConnectionWaitingWhileAcceptingIsSuspendedIsNotAccepted) {
    StartListener(0);
    const CSeenSocketMessage answer = WaitOpenAnswer();
    listener->SetAcceptingSuspended(true);
    peer = ConnectLoopback(answer.localPort);  // the backlog takes it; the listener does not
    ::Sleep(300);
    EXPECT_TRUE(host.Adopted().empty());
}

TEST_F(ListenThreadTest, QueuedRecordsGoOutAndAreConfirmedSucceeded) {
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    Queue(connection, "HTTP/1.0 200 OK\r\n\r\n");
    Queue(connection, std::string("body\0with zero", 14));
    connection->PostSocketEvent(K_VYMSG_CODE_DATA_PENDING);
    EXPECT_EQ(ReceiveBlocking(peer, 33), "HTTP/1.0 200 OK\r\n\r\n" + std::string("body\0with zero", 14));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 3; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(),
              (std::vector<std::int32_t>{K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_SUCCEEDED}));
}

// A record the socket cannot take at once is confirmed only when its last byte went out.
TEST_F(ListenThreadTest, PartialSendIsConfirmedOnlyWhenEveryByteWentOut) {
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    const std::string big = PatternBytes(6 * 1024 * 1024);
    Queue(connection, big);
    Queue(connection, "after");
    connection->PostSocketEvent(K_VYMSG_CODE_DATA_PENDING);
    // The big record is in flight, "after" waits its turn.
    ASSERT_TRUE(WaitUntil([&] { return connection->GetQueuedCount() == 1; }));
    ::Sleep(200);
    EXPECT_EQ(host.ConMgr().ConfirmationCodes().size(), 1u);  // only the open request
    EXPECT_EQ(connection->GetQueuedCount(), 1);
    const std::string received = ReceiveBlocking(peer, big.size() + 5);
    EXPECT_TRUE(received == big + "after");
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 3; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes().back(), K_VYMSG_CODE_SUCCEEDED);
}

TEST_F(ListenThreadTest, ShutdownFailsTheQueuedRecordsAndEndsTheThread) {
    CVyManualClock clock(6000000);
    CVyScopedClock scoped(clock);
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    // A record in flight keeps the three behind it queued.
    Queue(connection, PatternBytes(6 * 1024 * 1024));
    connection->PostSocketEvent(K_VYMSG_CODE_DATA_PENDING);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetQueuedCount() == 0; }));
    for (int i = 0; i < 3; ++i) Queue(connection, "never");
    connection->RequestShutdown();
    // The peer neither reads nor closes: the connection waits out its close wait of 100 ms
    // (on the test clock, which moves 10 ms at a time), then pauses 400 ms before it ends.
    std::uint32_t advanced = 0;
    ULONGLONG closeWaitOver = 0;
    while (!connection->WaitExit(50) && advanced < 2000) {
        if (advanced + 10 == 100) closeWaitOver = ::GetTickCount64();
        clock.Advance(10);
        advanced += 10;
    }
    ASSERT_TRUE(connection->WaitExit(0));
    EXPECT_GE(advanced, 100u);
    EXPECT_GE(::GetTickCount64() - closeWaitOver, 400u);
    EXPECT_EQ(connection->GetState(), K_VYSOCKSTATE_ENDED);
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 5; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(),
              (std::vector<std::int32_t>{K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_FAILED, K_VYMSG_CODE_FAILED,
                                         K_VYMSG_CODE_FAILED, K_VYMSG_CODE_FAILED}));
}

TEST_F(ListenThreadTest, PeerThatClosesWithUnsentDataStillDeliversItAndTheThreadEnds) {
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    const std::string bytes = PatternBytes(40000);
    ASSERT_TRUE(SendAllBlocking(peer, bytes));
    ::closesocket(peer);
    peer = INVALID_SOCKET;
    ASSERT_TRUE(connection->WaitExit(kSocketWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ReceivedText().size() >= bytes.size(); }));
    EXPECT_EQ(host.ConMgr().ReceivedText(), bytes);
}

TEST_F(ListenThreadTest, RecordWaitingMoreThan600SecondsIsConfirmedFailed) {
    CVyManualClock clock(5000000);
    CVyScopedClock scoped(clock);
    CVyWThrdSocket* connection = AcceptOne();
    ASSERT_NE(connection, nullptr);
    Queue(connection, PatternBytes(6 * 1024 * 1024));
    connection->PostSocketEvent(K_VYMSG_CODE_DATA_PENDING);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetQueuedCount() == 0; }));
    Queue(connection, "stuck behind");
    clock.Advance(600 * 1000 - 1);
    ::Sleep(300);
    EXPECT_EQ(connection->GetQueuedCount(), 1);
    clock.Advance(2);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetQueuedCount() == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 2; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes().back(), K_VYMSG_CODE_FAILED);
}

TEST_F(ListenThreadTest, ListenerShutdownClosesThePortAndEndsTheThread) {
    // A port of this test process: no other one can listen on it once it is closed.
    StartListener(TakeTestPort());
    const CSeenSocketMessage answer = WaitOpenAnswer();
    EXPECT_TRUE(listener->VyCanStart());
    listener->RequestShutdown();
    EXPECT_FALSE(listener->VyCanStart());
    ASSERT_TRUE(listener->WaitExit(kSocketWaitMs));
    EXPECT_EQ(listener->GetState(), K_VYSOCKSTATE_ENDED);
    EXPECT_EQ(ConnectLoopback(answer.localPort), INVALID_SOCKET);
}

}  // namespace
