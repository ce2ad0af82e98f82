// The socket wrappers against real loopback peers: what each notification reports.
#include "net/socket_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "socket_test_support_win32.h"

namespace {

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.Start()); }

    // A connected pair: a plain blocking peer socket and the accepted end as `accepted`,
    // attached to this thread and reporting to `owner`.
    void ConnectPair() {
        CRecordingOwner listenOwner;
        CVySocketServerListen listener(&listenOwner);
        const UINT port = ListenOnLoopback(listener);
        ASSERT_NE(port, 0u);
        peer = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        ASSERT_TRUE(VyMakeSocketAddress(kLoopback, port, address));
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(PumpUntil([&] { return listenOwner.Count() > 0; }));
        accepted = std::make_unique<CVySocketServerClient>(&owner);
        ASSERT_TRUE(listener.Accept(*accepted));
    }

    // Sends all bytes from the blocking peer.
    void PeerSend(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int count = ::send(peer, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            ASSERT_GT(count, 0);
            sent += static_cast<std::size_t>(count);
        }
    }

    // Waits until the accepted end has at least count unread bytes (0: until a read would
    // not block, as at the peer's end of stream); the notifications are not pumped.
    bool WaitUnread(u_long count) {
        const ULONGLONG deadline = ::GetTickCount64() + kSocketWaitMs;
        const SOCKET handle = accepted->GetHandle();
        for (;;) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(handle, &readable);
            timeval wait{0, 10000};
            u_long unread = 0;
            if (::select(0, &readable, nullptr, nullptr, &wait) == 1 && ::ioctlsocket(handle, FIONREAD, &unread) == 0 &&
                unread >= count) {
                return true;
            }
            if (::GetTickCount64() >= deadline) return false;
        }
    }

    void TearDown() override {
        accepted.reset();
        if (peer != INVALID_SOCKET) ::closesocket(peer);
    }

    CVyWinsockSession session;
    CRecordingOwner owner;
    std::unique_ptr<CVySocketServerClient> accepted;
    SOCKET peer = INVALID_SOCKET;
};

TEST_F(SocketTest, TwentyThousandBytesArriveInPiecesOfAtMost16383WithTheirCounts) {
    ConnectPair();
    const std::string bytes = PatternBytes(20000);
    PeerSend(bytes);
    ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() >= bytes.size(); }));
    std::size_t pieces = 0;
    for (const CReport& report : owner.Reports()) {
        if (report.kind != CReport::kData) continue;
        ++pieces;
        EXPECT_LE(report.bytes.size(), 16383u);
        EXPECT_TRUE(report.zeroBehind);
        EXPECT_EQ(report.receiver, K_VYTHREAD_CONMGR_ID);
    }
    EXPECT_GE(pieces, 2u);
    EXPECT_EQ(owner.Received(), bytes);
    // A fresh connection can take data (DATA_REQUEST); nothing else happened to it.
    EXPECT_FALSE(owner.HasEvent(K_VYMSG_CODE_SHUTDOWN));
    EXPECT_FALSE(owner.HasEvent(K_VYMSG_CODE_CLOSE));
}

// The close notification can come while data is still unread: it is reported, then CLOSE.
TEST_F(SocketTest, PeerThatClosesWithUnreadBytesStillDeliversThem) {
    ConnectPair();
    const std::string bytes = PatternBytes(100);
    PeerSend(bytes);
    ::shutdown(peer, SD_SEND);
    ASSERT_TRUE(WaitUnread(bytes.size()));
    // As if the close notification came before the read notification was handled.
    accepted->Dispatch(FD_CLOSE, 0);
    EXPECT_EQ(owner.Received(), bytes);
    ASSERT_FALSE(owner.Events().empty());
    EXPECT_EQ(owner.Events().back(), K_VYMSG_CODE_CLOSE);
    EXPECT_EQ(owner.Reports().back().kind, CReport::kEvent);
    EXPECT_TRUE(accepted->WaitClosed(0));
    EXPECT_TRUE(accepted->WaitShutdown(0));
    EXPECT_FALSE(accepted->IsOpen());
    // Nothing arrives for a closed socket any more.
    const std::size_t count = owner.Count();
    PumpFor(100);
    EXPECT_EQ(owner.Count(), count);
}

TEST_F(SocketTest, LongReplyFollowedByCloseLosesNoTail) {
    ConnectPair();
    const std::string bytes = PatternBytes(50000);
    PeerSend(bytes);
    ::closesocket(peer);
    peer = INVALID_SOCKET;
    ASSERT_TRUE(PumpUntil([&] { return owner.HasEvent(K_VYMSG_CODE_CLOSE); }));
    EXPECT_EQ(owner.Received(), bytes);
    EXPECT_EQ(owner.Events().back(), K_VYMSG_CODE_CLOSE);
}

// Under WSAAsyncSelect a read notification may find nothing to read: the connection lives on.
TEST_F(SocketTest, WouldBlockReceiveChangesNothing) {
    ConnectPair();
    accepted->Dispatch(FD_READ, 0);
    EXPECT_EQ(owner.Count(), 0u);
    EXPECT_TRUE(accepted->IsOpen());
    EXPECT_EQ(accepted->GetOwner(), &owner);
    PeerSend("still here");
    ASSERT_TRUE(PumpUntil([&] { return owner.Received() == "still here"; }));
}

TEST_F(SocketTest, NotificationWithAnErrorReportsShutdownWithoutReading) {
    ConnectPair();
    PeerSend("unread");
    ASSERT_TRUE(WaitUnread(6));
    accepted->Dispatch(FD_READ, WSAECONNRESET);
    EXPECT_EQ(accepted->GetLastErrorCode(), WSAECONNRESET);
    ASSERT_EQ(owner.Reports().size(), 1u);
    EXPECT_EQ(owner.Events(), (std::vector<std::int32_t>{K_VYMSG_CODE_SHUTDOWN}));
}

TEST_F(SocketTest, OrderlyEndOfStreamIsShutdownAndNoOwnerMeansNoReport) {
    ConnectPair();
    ::shutdown(peer, SD_SEND);
    ASSERT_TRUE(WaitUnread(0));
    accepted->Dispatch(FD_READ, 0);
    EXPECT_EQ(owner.Events(), (std::vector<std::int32_t>{K_VYMSG_CODE_SHUTDOWN}));
    accepted->SetOwner(nullptr);
    accepted->Dispatch(FD_READ, 0);
    accepted->Dispatch(FD_CLOSE, 0);
    EXPECT_EQ(owner.Count(), 1u);
}

// A send the socket cannot take whole keeps its tail; DATA_REQUEST only once all went out.
TEST_F(SocketTest, PartialSendKeepsTheTailAndReportsDataRequestWhenAllWentOut) {
    ConnectPair();
    PumpFor(50);
    const std::size_t before = owner.Events().size();
    const std::string bytes = PatternBytes(8 * 1024 * 1024);
    ASSERT_EQ(accepted->SendAll(bytes.data(), bytes.size()), K_VYSEND_PENDING);
    ASSERT_TRUE(accepted->HasPendingSend());
    EXPECT_EQ(accepted->SendAll("x", 1), K_VYSEND_BUSY);

    std::string received;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buffer[65536];
        while (received.size() < bytes.size()) {
            const int count = ::recv(peer, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            received.append(buffer, static_cast<std::size_t>(count));
        }
        done = true;
    });
    const bool requested = PumpUntil(
        [&] {
            const auto events = owner.Events();
            return events.size() > before && events.back() == K_VYMSG_CODE_DATA_REQUEST;
        },
        20000);
    reader.join();
    ASSERT_TRUE(requested);
    EXPECT_TRUE(done);
    EXPECT_FALSE(accepted->HasPendingSend());
    EXPECT_TRUE(received == bytes);
    EXPECT_FALSE(owner.HasEvent(K_VYMSG_CODE_SHUTDOWN));
}

TEST_F(SocketTest, AHandlerThatDestroysItsSocketDeletesItOnlyAfterReturning) {
    struct CSelfDestroying : CVySocketServerClient {
        using CVySocketServerClient::CVySocketServerClient;
        ~CSelfDestroying() override { *deleted = true; }
        void OnReceive(int errorCode) override {
            Destroy();
            stillAlive = !*deleted;
            CVySocketServerClient::OnReceive(errorCode);
        }
        bool* deleted = nullptr;
        bool stillAlive = false;
    };
    bool deleted = false;
    auto* socket = new CSelfDestroying(&owner);
    socket->deleted = &deleted;
    socket->Dispatch(FD_READ, WSAENETDOWN);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(owner.Events(), (std::vector<std::int32_t>{K_VYMSG_CODE_SHUTDOWN}));
}

TEST_F(SocketTest, RefusedConnectGivesOneDisconnectAndNoConnect) {
    CVySocketClient client(&owner);
    ASSERT_TRUE(client.Create(0, SOCK_STREAM, K_VYSOCKET_STREAM_EVENTS, kLoopback));
    const UINT port = RefusingLoopbackPort();
    EXPECT_FALSE(client.Connect(kLoopback, port));
    EXPECT_EQ(::WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count() > 0; }));
    PumpFor(200);
    EXPECT_EQ(owner.Events(), (std::vector<std::int32_t>{K_VYMSG_CODE_DISCONNECT}));
    EXPECT_NE(client.GetLastErrorCode(), 0);
    EXPECT_FALSE(client.WaitConnected(0));
}

TEST_F(SocketTest, ConnectedClientSetsItsEventAndReportsConnect) {
    CRecordingOwner listenOwner;
    CVySocketServerListen listener(&listenOwner);
    const UINT port = ListenOnLoopback(listener);
    ASSERT_NE(port, 0u);
    CVySocketClient client(&owner);
    ASSERT_TRUE(client.Create(0, SOCK_STREAM, K_VYSOCKET_STREAM_EVENTS, kLoopback));
    client.Connect(kLoopback, port);
    ASSERT_TRUE(PumpUntil([&] { return owner.HasEvent(K_VYMSG_CODE_CONNECT); }));
    EXPECT_TRUE(client.WaitConnected(0));
    EXPECT_FALSE(owner.HasEvent(K_VYMSG_CODE_DISCONNECT));
    EXPECT_TRUE(PumpUntil([&] { return listenOwner.Count() > 0; }));
    EXPECT_EQ(listenOwner.Reports()[0].kind, CReport::kAccept);

    CVyComputerIdent local;
    EXPECT_EQ(client.GetLocalIdent(local), K_VYRES_OK);
    EXPECT_EQ(local.GetAddressText(), kLoopback);
    EXPECT_NE(local.GetPort(), 0u);
    CVySocketClient unopened(nullptr);
    EXPECT_EQ(unopened.GetLocalIdent(local), K_VYRES_FAIL);
}

// An accepted handle attached by another thread reports on that thread, not the listener's.
TEST_F(SocketTest, AcceptedHandleReportsOnTheThreadThatAttachedIt) {
    CRecordingOwner listenOwner;
    CVySocketServerListen listener(&listenOwner);
    const UINT port = ListenOnLoopback(listener);
    ASSERT_NE(port, 0u);
    peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    VyMakeSocketAddress(kLoopback, port, address);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(PumpUntil([&] { return listenOwner.Count() > 0; }));
    std::string peerAddress;
    UINT peerPort = 0;
    const SOCKET handle = listener.AcceptHandle(&peerAddress, &peerPort);
    ASSERT_NE(handle, INVALID_SOCKET);
    EXPECT_EQ(peerAddress, kLoopback);
    EXPECT_NE(peerPort, 0u);
    PeerSend("early bytes");  // queued before the new owner selects the socket

    CRecordingOwner threadOwner;
    DWORD workerId = 0;
    std::thread worker([&] {
        workerId = ::GetCurrentThreadId();
        CVySocketServerClient connection(&threadOwner);
        if (!connection.Attach(handle, K_VYSOCKET_STREAM_EVENTS)) return;
        PumpUntil([&] { return threadOwner.Received() == "early bytes"; });
    });
    PumpFor(300);  // the listener's thread must not see the connection's notifications
    worker.join();
    EXPECT_EQ(threadOwner.Received(), "early bytes");
    for (const CReport& report : threadOwner.Reports()) EXPECT_EQ(report.threadId, workerId);
    EXPECT_EQ(listenOwner.Count(), 1u);
}

TEST_F(SocketTest, DatagramsAreReportedWithTheirSenderUntilShutdown) {
    CVySocketServerConnectionless udp(&owner);
    ASSERT_TRUE(udp.Create(0, SOCK_DGRAM, FD_READ | FD_WRITE | FD_CLOSE, kLoopback));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(udp.GetSockName(address, port));

    const SOCKET sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    VyMakeSocketAddress(kLoopback, port, target);
    sockaddr_in senderAddress{};
    VyMakeSocketAddress(kLoopback, 0, senderAddress);
    ::bind(sender, reinterpret_cast<sockaddr*>(&senderAddress), sizeof senderAddress);
    int length = sizeof senderAddress;
    ::getsockname(sender, reinterpret_cast<sockaddr*>(&senderAddress), &length);
    const std::string datagram = PatternBytes(1200);
    ::sendto(sender, "", 0, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);  // empty: dropped
    ::sendto(sender, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
    ASSERT_TRUE(PumpUntil([&] {
        for (const CReport& report : owner.Reports()) {
            if (report.kind == CReport::kDatagram) return true;
        }
        return false;
    }));
    PumpFor(100);
    std::vector<CReport> datagrams;
    for (const CReport& report : owner.Reports()) {
        if (report.kind == CReport::kDatagram) datagrams.push_back(report);
    }
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0].bytes, datagram);
    EXPECT_TRUE(datagrams[0].zeroBehind);
    EXPECT_EQ(datagrams[0].senderAddress, kLoopback);
    EXPECT_EQ(datagrams[0].senderPort, ntohs(senderAddress.sin_port));
    EXPECT_FALSE(owner.HasEvent(K_VYMSG_CODE_SHUTDOWN));

    udp.SetShutdown();
    const std::size_t count = owner.Count();
    ::sendto(sender, "late", 4, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    PumpFor(200);
    EXPECT_EQ(owner.Count(), count);
    ::closesocket(sender);
}

}  // namespace
