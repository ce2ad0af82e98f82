// UDP socket threads against loopback peers.
#include "net/socket_udp_thread_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "foundation/clock.h"
#include "socket_thread_test_support_win32.h"

namespace {

// A UDP thread (idle period 10000 ms) that counts the socket events it has handled.
class CProbedUdpThread : public CVyWThrdSocketConnectionless {
public:
    CProbedUdpThread(const CVyComputerIdent& local, IVySocketThreadHost* host, std::int32_t idleClose)
        : CVyWThrdSocketConnectionless(local, host, idleClose, 10000, FALSE) {}

    // Posts an event that changes nothing (nothing is queued to send) and waits until the
    // thread has handled it, and so everything it was doing before.
    void PassAnEvent() {
        const int before = m_handled.load();
        ASSERT_EQ(PostSocketEvent(K_VYMSG_CODE_DATA_PENDING), K_VYRES_OK);
        ASSERT_TRUE(WaitUntil([&] { return m_handled.load() > before; }));
    }

protected:
    void OnSocketEvent(std::int32_t code) override {
        CVyWThrdSocketConnectionless::OnSocketEvent(code);
        ++m_handled;
    }

private:
    std::atomic<int> m_handled{0};
};

class UdpThreadTest : public CSocketThreadFixture {
protected:
    CProbedUdpThread* StartUdp(UINT port, CVyMessage* request, std::int32_t idleClose) {
        CVyComputerIdent local;
        local.SetPort(port);
        auto* udp = new CProbedUdpThread(local, &host, idleClose);
        threads.push_back(udp);
        udp->SetDistributor(host.GetDistributor(), 0);
        udp->SetPendingRequest(request);
        EXPECT_TRUE(udp->CreateThread());
        return udp;
    }
};

TEST_F(UdpThreadTest, OpenRequestIsConfirmedAndDatagramsReachTheRequester) {
    const UINT port = RefusingLoopbackPort();
    CVyMessage* open = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_OPEN_UDP);
    open->SetSourceRef(99);
    StartUdp(port, open, 0);
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 1; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes()[0], K_VYMSG_CODE_SUCCEEDED);

    const SOCKET sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    VyMakeSocketAddress(kLoopback, port, target);
    const std::string datagram = PatternBytes(700);
    ::sendto(sender, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
    ASSERT_TRUE(host.ConMgr().WaitSeen([](const auto& seen) {
        for (const auto& message : seen) {
            if (message.operation == K_VYSOCKOP_RECEIVED) return true;
        }
        return false;
    }));
    for (const CSeenSocketMessage& message : host.ConMgr().Seen()) {
        if (message.operation != K_VYSOCKOP_RECEIVED) continue;
        EXPECT_EQ(message.binary, datagram);
        EXPECT_EQ(message.ownerId, K_VYTHREAD_CONMGR_ID);  // the open request's sender
        EXPECT_EQ(message.cookie, 99);
        EXPECT_EQ(message.remoteAddress, kLoopback);
    }
    ::closesocket(sender);
}

TEST_F(UdpThreadTest, SendRequestGoesOutAsTheFirstDatagramAndIdleCloseEndsTheThread) {
    CVyManualClock clock(9000000);
    CVyScopedClock scoped(clock);
    sockaddr_in address{};
    const SOCKET receiver = BindAnyPort(SOCK_DGRAM, kLoopback, address);

    CVyMessage* send = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_SEND);
    CVySocketData* record = VySocketDataOfMessage(send);
    record->SetRequest(kLoopback, ntohs(address.sin_port), "NOTIFY", 2000);
    record->SetDatagram(1);
    CProbedUdpThread* udp = StartUdp(RefusingLoopbackPort(), send, 1);

    DWORD timeout = kSocketWaitMs;
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    char buffer[64];
    const int count = ::recv(receiver, buffer, sizeof buffer, 0);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(std::string(buffer, 6), "NOTIFY");
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 1; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes()[0], K_VYMSG_CODE_SUCCEEDED);

    // The idle time starts from the send, in the same step that confirmed it: once the thread
    // has handled a later event, that step is over and the time runs from before the
    // clock moves.
    udp->PassAnEvent();
    clock.Advance(9999);
    ::Sleep(500);
    EXPECT_FALSE(udp->HasEnded());
    clock.Advance(2);
    EXPECT_TRUE(udp->WaitExit(kSocketWaitMs));
    ::closesocket(receiver);
}

TEST_F(UdpThreadTest, PortInUseFailsTheOpenRequest) {
    sockaddr_in address{};
    const SOCKET holder = BindAnyPort(SOCK_DGRAM, nullptr, address);
    CVyMessage* open = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_OPEN_UDP);
    CProbedUdpThread* udp = StartUdp(ntohs(address.sin_port), open, 0);
    ASSERT_TRUE(udp->WaitExit(kSocketWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 1; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_FAILED}));
    ::closesocket(holder);
}

}  // namespace
