// Outgoing client socket threads against loopback peers.
#include "net/socket_client_thread_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "foundation/clock.h"
#include "net/socket_udp_thread_win32.h"
#include "socket_thread_test_support_win32.h"

namespace {

constexpr std::int32_t kCookie = 815;
constexpr std::uint16_t kOwnerId = 3002;

// A one-shot HTTP server on loopback: takes one connection, reads the request, answers in
// three pieces and closes.
class CHttpStub {
public:
    CHttpStub() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        VyMakeSocketAddress(kLoopback, 0, address);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 5);
        int length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CHttpStub() {
        ::closesocket(m_listen);
        if (m_thread.joinable()) m_thread.join();
    }
    UINT Port() const { return m_port; }
    std::string Request() {
        if (m_thread.joinable()) m_thread.join();
        return m_request;
    }

    static constexpr const char* kPieces[3] = {"HTTP/1.0 200 OK\r\n", "Content-Type: text/plain\r\n\r\n",
                                               "three pieces"};

private:
    void Serve() {
        const SOCKET connection = ::accept(m_listen, nullptr, nullptr);
        if (connection == INVALID_SOCKET) return;
        char buffer[4096];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const int count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            m_request.append(buffer, static_cast<std::size_t>(count));
        }
        for (const char* piece : kPieces) {
            ::send(connection, piece, static_cast<int>(std::strlen(piece)), 0);
            ::Sleep(80);
        }
        ::closesocket(connection);
    }

    SOCKET m_listen;
    UINT m_port = 0;
    std::thread m_thread;
    std::string m_request;
};

// "a,b,c": distinct loopback ports of this test process, ascending.
std::string FreePorts(std::size_t count, std::vector<UINT>* list = nullptr) {
    const std::vector<UINT> ports = TakeTestPorts(count);
    if (list != nullptr) *list = ports;
    return PortListText(ports);
}

class ClientThreadTest : public CSocketThreadFixture {
protected:
    // A client thread for 127.0.0.1:port with a connect request from 2062.
    CVyWThrdSocketClient* StartClient(UINT port, const std::string& requestText = "") {
        CVyComputerIdent remote;
        remote.SetAddressText(kLoopback);
        remote.SetPort(port);
        auto* client = new CVyWThrdSocketClient(remote, &host, FALSE);
        threads.push_back(client);
        client->SetOwner(kOwnerId, kCookie);
        client->SetDistributor(host.GetDistributor(), 0);
        CVyMessage* connect = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_CONNECT);
        VySocketDataOfMessage(connect)->GetRemote() = remote;
        client->SetPendingRequest(connect);
        if (!requestText.empty()) {
            CVyMessage* send = NewSocketRequest(K_VYTHREAD_CONMGR_ID, K_VYSOCKOP_SEND);
            CVySocketData* record = VySocketDataOfMessage(send);
            send->SetData(nullptr);
            record->SetTextPayload(requestText);
            record->SetRequestMessage(send);
            EXPECT_EQ(client->QueueSocketData(record), K_VYRES_OK);
        }
        EXPECT_TRUE(client->CreateThread());
        return client;
    }
};

TEST_F(ClientThreadTest, RequestGoesOutAndTheReplyArrivesInOrderThenTheClose) {
    CHttpStub server;
    host.SetClientPorts(FreePorts(3));
    const std::string request = "GET /status HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    CVyWThrdSocketClient* client = StartClient(server.Port(), request);
    ASSERT_TRUE(client->WaitExit(10000));
    EXPECT_EQ(server.Request(), request);
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 3; }));

    const std::vector<CSeenSocketMessage> seen = host.ConMgr().Seen();
    ASSERT_GE(seen.size(), 4u);
    // The connect request: a copy SUCCEEDED when connected, the original ENDED at the end.
    EXPECT_EQ(seen.front().kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(seen.front().code, K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(seen.front().remotePort, client->GetLocalEnd().GetPort());
    EXPECT_EQ(seen.back().kind, K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(seen.back().code, K_VYMSG_CODE_ENDED);
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(),
              (std::vector<std::int32_t>{K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_SUCCEEDED, K_VYMSG_CODE_ENDED}));

    std::string reply;
    int pieces = 0;
    for (const CSeenSocketMessage& message : seen) {
        if (message.operation != K_VYSOCKOP_RECEIVED) continue;
        ++pieces;
        reply += message.text;
        EXPECT_EQ(message.cookie, kCookie);
        EXPECT_EQ(message.ownerId, kOwnerId);
        EXPECT_EQ(message.remotePort, server.Port());
    }
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(reply, std::string(CHttpStub::kPieces[0]) + CHttpStub::kPieces[1] + CHttpStub::kPieces[2]);
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(client->GetLocalEnd().GetAddressText(), kLoopback);
    EXPECT_EQ(client->GetState(), K_VYSOCKSTATE_ENDED);
}

// Refused attempts move through the local ports every 200 ms until the 30 s are over.
TEST_F(ClientThreadTest, RefusedConnectIsRetriedOnTheNextLocalPortAndFailsAfter30Seconds) {
    CVyManualClock clock(7000000);
    CVyScopedClock scoped(clock);
    host.SetClientPorts(FreePorts(60));
    CVyWThrdSocketClient* client = StartClient(RefusingLoopbackPort(), "never sent");
    std::set<std::uint32_t> tried;
    std::uint64_t advanced = 0;
    while (!client->HasEnded() && advanced < 40000) {
        ::Sleep(150);
        tried.insert(client->GetLocalEnd().GetPort());
        EXPECT_TRUE(host.ConMgr().ConfirmationCodes().empty()) << "failed after " << advanced << " ms";
        clock.Advance(1000);
        advanced += 1000;
        if (advanced >= 30000) client->WaitExit(1000);
    }
    ASSERT_TRUE(client->WaitExit(kSocketWaitMs));
    EXPECT_GE(advanced, 30000u);
    EXPECT_GE(tried.size(), 5u);
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 2; }));
    // The connect request and the record that never went out: one FAILED each.
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(),
              (std::vector<std::int32_t>{K_VYMSG_CODE_FAILED, K_VYMSG_CODE_FAILED}));
}

// A listener whose backlog is full neither accepts nor refuses: each attempt is given up
// after 3 s and the next local port tried.
TEST_F(ClientThreadTest, SilentRemoteIsGivenUpAfterThreeSecondsPerAttempt) {
    CVyManualClock clock(3000000);
    CVyScopedClock scoped(clock);
    sockaddr_in address{};
    const SOCKET full = BindAnyPort(SOCK_STREAM, kLoopback, address);
    ::listen(full, 0);
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 4; ++i) {
        const SOCKET filler = ::socket(AF_INET, SOCK_STREAM, 0);
        u_long nonBlocking = 1;
        ::ioctlsocket(filler, FIONBIO, &nonBlocking);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    ::Sleep(200);
    std::vector<UINT> ports;
    host.SetClientPorts(FreePorts(3, &ports));
    CVyWThrdSocketClient* client = StartClient(ntohs(address.sin_port));
    ASSERT_TRUE(WaitUntil([&] { return client->IsConnecting(); }));
    const std::uint32_t first = client->GetLocalEnd().GetPort();
    clock.Advance(2999);
    ::Sleep(300);
    EXPECT_EQ(client->GetLocalEnd().GetPort(), first);
    EXPECT_FALSE(client->IsConnected());
    clock.Advance(2);
    ASSERT_TRUE(WaitUntil([&] { return client->GetLocalEnd().GetPort() != first; }));
    EXPECT_TRUE(host.ConMgr().ConfirmationCodes().empty());
    for (SOCKET filler : fillers) ::closesocket(filler);
    ::closesocket(full);
}

TEST_F(ClientThreadTest, LocalPortInUseIsSkippedForTheNextOne) {
    CHttpStub server;
    std::vector<UINT> ports;
    host.SetClientPorts(FreePorts(2, &ports));
    // The first port of the list is taken by another socket.
    const SOCKET holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    VyMakeSocketAddress(nullptr, ports[0], address);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    CVyWThrdSocketClient* client = StartClient(server.Port(), "GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(WaitUntil([&] { return client->IsConnected() != FALSE; }));
    EXPECT_EQ(client->GetLocalEnd().GetPort(), ports[1]);
    ::closesocket(holder);
}

TEST_F(ClientThreadTest, NoLocalPortLeftFailsTheRequestAndEndsTheThread) {
    host.SetClientPorts(FreePorts(2));
    CVyWThrdSocketClient* client = StartClient(RefusingLoopbackPort());
    ASSERT_TRUE(client->WaitExit(kSocketWaitMs));
    ASSERT_TRUE(WaitUntil([&] { return host.ConMgr().ConfirmationCodes().size() == 1; }));
    EXPECT_EQ(host.ConMgr().ConfirmationCodes(), (std::vector<std::int32_t>{K_VYMSG_CODE_FAILED}));
}

// Every send queue takes a lock from the process table: a thread that goes gives it back, so
// a long-lived table does not fill up with one lock per connection ever made.
TEST_F(ClientThreadTest, ThreadsGiveTheirQueueLocksBack) {
    const std::size_t before = host.Locks().GetCount();
    for (int i = 0; i < 1000; ++i) {
        CVyWThrdSocketClient client(CVyComputerIdent(), &host, FALSE);
        CVyWThrdSocketConnectionless udp(CVyComputerIdent(), &host, 1, 10000, FALSE);
        ASSERT_EQ(host.Locks().GetCount(), before + 2) << i;
    }
    EXPECT_EQ(host.Locks().GetCount(), before);
}

}  // namespace
