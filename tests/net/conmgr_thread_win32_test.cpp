#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/general_settings.h"
#include "foundation/clock.h"
#include "foundation/lock_table.h"
#include "net/conmgr_thread_win32.h"
#include "net/socket_client_thread_win32.h"
#include "net/local_address.h"
#include "net/socket_data.h"
#include "net/socket_thread_win32.h"
#include "net/winsock_session_win32.h"
#include "recording_thread_win32.h"
#include "test_ports_win32.h"
#include "threads/client_general.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kPhoneId = 0x4000;
constexpr std::int32_t kCookie = 4711;

// A TCP port on loopback that this test process holds for itself.
std::uint32_t FreePort() { return TakeTestPort(); }

SOCKET ConnectLoopback(std::uint32_t port) {
    SOCKET peer = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::closesocket(peer);
        return INVALID_SOCKET;
    }
    return peer;
}

bool SendAll(SOCKET peer, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = ::send(peer, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A one-shot HTTP server on loopback: it takes one connection, reads the request head, sends
// the reply in pieces with pauses between them, and closes.
class CLoopbackHttpServer {
public:
    explicit CLoopbackHttpServer(std::vector<std::string> pieces) : m_pieces(std::move(pieces)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listener, 1);
        int length = sizeof(address);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CLoopbackHttpServer() {
        ::closesocket(m_listener);
        if (m_thread.joinable()) m_thread.join();
    }
    std::uint32_t GetPort() const { return m_port; }
    std::string GetRequest() {
        if (m_thread.joinable()) m_thread.join();
        return m_request;
    }

private:
    void Serve() {
        SOCKET peer = ::accept(m_listener, nullptr, nullptr);
        if (peer == INVALID_SOCKET) return;
        char buffer[1024];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const int n = ::recv(peer, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            m_request.append(buffer, static_cast<std::size_t>(n));
        }
        for (const std::string& piece : m_pieces) {
            SendAll(peer, piece);
            ::Sleep(100);
        }
        ::shutdown(peer, SD_BOTH);
        ::closesocket(peer);
    }

    std::vector<std::string> m_pieces;
    SOCKET m_listener = INVALID_SOCKET;
    std::uint32_t m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

// A provider-mode manager that checks a condition over its handler on its own thread after
// every idle pass (the maps are that thread's alone).
class CProbedConMgr : public CVyConMgrThrd {
public:
    CProbedConMgr(CVyMsgDistributor* distributor, CVyLockTable* locks)
        : CVyConMgrThrd(K_VYCONMGR_MODE_PROVIDER, distributor, locks, K_VYTHREAD_CONMGR_ID, K_VYCONMGR_NAME, FALSE) {}

    // Waits until the check held after an idle pass.
    bool WaitIdleCheck(std::function<bool(CVyWThrdSocketHandler&)> check, DWORD milliseconds = 5000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_check = std::move(check);
        m_held = false;
        const bool held = m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_held; });
        m_check = nullptr;
        return held;
    }

    BOOL RunDoSomething() override {
        const BOOL more = CVyConMgrThrd::RunDoSomething();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_check && !m_held && m_check(GetHandler())) {
            m_held = true;
            m_changed.notify_all();
        }
        return more;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<bool(CVyWThrdSocketHandler&)> m_check;
    bool m_held = false;
};

const std::vector<std::string> kReplyPieces = {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n", "hello ", "phone!"};
const char* const kRequestText = "GET /command.htm?key=F1 HTTP/1.0\r\n\r\n";

class ConMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winsock.Start());
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(phone.Start());
    }
    void TearDown() override {
        EXPECT_EQ(VyDeleteConMgr(conmgr), K_VYRES_OK);
    }
    void StartConMgr() {
        ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
        std::string ports;
        conmgr->GetHandler().GetPortSet().GetText(ports);
        EXPECT_EQ(ports, K_VYCONMGR_CLIENT_PORTS);
        UseOwnClientPorts();
    }
    // Outgoing connections bind to ports of this test process: the provider's own list would
    // be shared by every test process running at the same time. Set before any request
    // reaches the manager.
    void UseOwnClientPorts() {
        clientPorts = TakeTestPorts(40);
        conmgr->GetHandler().GetPortSet().Clear();
        conmgr->GetHandler().GetPortSet().SetFromText(PortListText(clientPorts));
    }
    // A started manager as VyStartConMgr makes it, with the idle-pass probe.
    CProbedConMgr* StartProbedConMgr() {
        auto* probed = new CProbedConMgr(&distributor, &locks);
        conmgr = probed;
        UseOwnClientPorts();
        EXPECT_TRUE(conmgr->CreateThread());
        // Posts reach it once its start-up has run.
        const ULONGLONG deadline = ::GetTickCount64() + 10000;
        while (conmgr->GetRunState() < K_VYRUNSTATE_RUNNING && ::GetTickCount64() < deadline) ::Sleep(5);
        EXPECT_EQ(conmgr->GetRunState(), K_VYRUNSTATE_RUNNING);
        conmgr->SetSignal();
        return probed;
    }
    // The waiting queue is locked: it may be looked at from here.
    bool WaitForWaitingRecords(std::int32_t count) {
        const ULONGLONG deadline = ::GetTickCount64() + 5000;
        while (conmgr->GetHandler().GetWaitingQueue().GetCount() != count) {
            if (::GetTickCount64() > deadline) return false;
            ::Sleep(5);
        }
        return true;
    }
    bool IsClientPort(std::uint32_t port) const {
        return std::find(clientPorts.begin(), clientPorts.end(), port) != clientPorts.end();
    }

    // A record as the phone worker sends it: REQUEST, command 1, subcommand 5, type 42.
    CVyMessage* NewRecordMessage(std::int32_t operation, std::int32_t kind = K_VYMSG_KIND_REQUEST) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA));
        message->Init(kind, message->GetData(), K_VYDT_CONMGR_SOCKETDATA, 1, 5, 0);
        CVySocketData* record = VySocketDataOfMessage(message);
        record->SetOperation(operation);
        record->SetOwnerId(kPhoneId);
        record->SetOwnerCookie(kCookie);
        return message;
    }
    VyResult Send(CVyMessage* message, std::uint16_t from = kPhoneId) {
        return message->Post(K_VYTHREAD_CONMGR_ID, from, &distributor, ++sequence, true, false);
    }
    static bool IsConfirmation(CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_CONFIRMATION; }
    static bool IsReceived(CVyMessage* m) {
        const CVySocketData* record = VySocketDataOfMessage(m);
        return m->GetKind() == K_VYMSG_KIND_INFO && record != nullptr && record->GetOperation() == K_VYSOCKOP_RECEIVED;
    }
    // Opens a listener for the phone through the connection manager: its port.
    std::uint32_t Listen() {
        const std::uint32_t port = FreePort();
        CVyMessage* request = NewRecordMessage(K_VYSOCKOP_LISTEN);
        VySocketDataOfMessage(request)->GetRemote().SetPort(port);
        EXPECT_EQ(Send(request), K_VYRES_OK);
        CVyMessage* answer = phone.WaitForMessage(IsConfirmation);
        EXPECT_NE(answer, nullptr);
        if (answer != nullptr) {
            EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
        }
        return port;
    }
    // The bytes of every received record, in arrival order, once they add up to length.
    std::string AwaitReceived(std::size_t length) {
        std::string bytes;
        phone.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            bytes.clear();
            for (CVyMessage* m : kept) {
                if (IsReceived(m)) bytes += VySocketDataOfMessage(m)->GetTextPayload();
            }
            return bytes.size() >= length;
        });
        return bytes;
    }

    CVyWinsockSession winsock;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecordingThread phone{&distributor, kPhoneId};
    CVyConMgrThrd* conmgr = nullptr;
    std::uint32_t sequence = 0;
    std::vector<UINT> clientPorts;
};

TEST_F(ConMgrTest, ListenRequestDeliversAnIncomingConnectionsDataInPieces) {
    StartConMgr();
    const std::uint32_t port = Listen();

    std::string sent(20000, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('A' + i % 26);
    sent[100] = '\0';  // a zero byte must not cut the piece short
    SOCKET peer = ConnectLoopback(port);
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_TRUE(SendAll(peer, sent));

    sockaddr_in own{};
    int ownLength = sizeof(own);
    ASSERT_EQ(::getsockname(peer, reinterpret_cast<sockaddr*>(&own), &ownLength), 0);

    const std::string received = AwaitReceived(sent.size());
    EXPECT_EQ(received, sent);
    for (CVyMessage* m : phone.Kept()) {
        if (!IsReceived(m)) continue;
        const CVySocketData* record = VySocketDataOfMessage(m);
        EXPECT_LE(record->GetTextPayload().size(), 16383u);
        EXPECT_EQ(m->GetDestinationRef(), static_cast<std::uint32_t>(kCookie));
        EXPECT_EQ(m->GetSenderId(), K_VYTHREAD_CONMGR_ID);
        EXPECT_EQ(record->GetLocalPort(), port);
        // The peer's own end comes with its data, so that the owner can check the sender.
        EXPECT_EQ(record->GetRemote().GetAddressText(), "127.0.0.1");
        EXPECT_EQ(record->GetRemotePort(), static_cast<std::uint32_t>(ntohs(own.sin_port)));
    }
    ::closesocket(peer);
}

TEST_F(ConMgrTest, PeerThatClosesWithUnreadBytesStillDeliversThem) {
    StartConMgr();
    const std::uint32_t port = Listen();
    const std::string tail(100, 'z');
    SOCKET peer = ConnectLoopback(port);
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_TRUE(SendAll(peer, tail));
    ::shutdown(peer, SD_BOTH);
    ::closesocket(peer);
    EXPECT_EQ(AwaitReceived(tail.size()), tail);
}

TEST_F(ConMgrTest, KillStopsConnectionsAndListenersAndFailsWaitingRecords) {
    StartConMgr();
    const std::uint32_t port = Listen();
    SOCKET peer = ConnectLoopback(port);
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_TRUE(SendAll(peer, "hello"));
    ASSERT_EQ(AwaitReceived(5), "hello");

    // A record for a phone without a connection that must not open one: it waits.
    CVyMessage* waiting = NewRecordMessage(K_VYSOCKOP_SEND);
    VySocketDataOfMessage(waiting)->SetRequest("127.0.0.1", 9, "GET / HTTP/1.0\r\n\r\n", 2000);
    VySocketDataOfMessage(waiting)->SetConnectWhenMissing(0);
    waiting->SetReferences(0, 55, 0);
    ASSERT_EQ(Send(waiting), K_VYRES_OK);
    ASSERT_TRUE(WaitForWaitingRecords(1));

    // The kill starts the wind-down; a request that comes during it is refused at once.
    ASSERT_EQ(conmgr->StopThread(0), K_VYRES_OK);
    CVyMessage* duringStop = NewRecordMessage(K_VYSOCKOP_SEND);
    VySocketDataOfMessage(duringStop)->SetRequest("127.0.0.1", 9, "GET /", 2000);
    duringStop->SetReferences(0, 66, 0);
    ASSERT_EQ(Send(duringStop), K_VYRES_OK);
    CVyMessage* refused = phone.WaitForMessage([](CVyMessage* m) { return m->GetDestinationRef() == 66; });
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetCode(), K_VYMSG_CODE_FAILED);
    EXPECT_TRUE(conmgr->WaitExit(10000));

    CVyMessage* failed = phone.WaitForMessage([](CVyMessage* m) {
        return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetDestinationRef() == 55;
    });
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetCode(), K_VYMSG_CODE_FAILED);

    // The accepted connection was closed, and nobody listens on the port any more.
    char byte = 0;
    DWORD timeout = 3000;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    EXPECT_LE(::recv(peer, &byte, 1, 0), 0);
    ::closesocket(peer);
    SOCKET late = ConnectLoopback(port);
    EXPECT_EQ(late, INVALID_SOCKET);
    if (late != INVALID_SOCKET) ::closesocket(late);
}

TEST_F(ConMgrTest, PhoneRequestReachesAnHttpServerAndTheReplyComesBackInOrder) {
    StartConMgr();
    CLoopbackHttpServer server(kReplyPieces);
    CVyMessage* request = NewRecordMessage(K_VYSOCKOP_SEND);
    VySocketDataOfMessage(request)->SetRequest("127.0.0.1", server.GetPort(), kRequestText, 2000);
    request->SetReferences(0, 901, 0);
    ASSERT_EQ(Send(request), K_VYRES_OK);

    std::string reply;
    for (const std::string& piece : kReplyPieces) reply += piece;
    EXPECT_EQ(AwaitReceived(reply.size()), reply);
    EXPECT_EQ(server.GetRequest(), kRequestText);

    CVyMessage* sent = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(sent->GetDestinationRef(), 901u);
    for (CVyMessage* m : phone.Kept()) {
        if (!IsReceived(m)) continue;
        EXPECT_EQ(m->GetDestinationRef(), static_cast<std::uint32_t>(kCookie));
        const CVySocketData* record = VySocketDataOfMessage(m);
        EXPECT_EQ(record->GetRemotePort(), server.GetPort());
        EXPECT_TRUE(IsClientPort(record->GetLocalPort())) << record->GetLocalPort();
    }
}

TEST_F(ConMgrTest, DatagramsFromOnePortAllGoOutThroughIt) {
    StartConMgr();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const SOCKET receiver = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(receiver, INVALID_SOCKET);
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int length = sizeof address;
    ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);
    DWORD timeout = 10000;
    ::setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    const std::uint32_t localPort = TakeTestPort();
    for (const char* text : {"FIRST", "SECOND", "THIRD"}) {
        CVyMessage* send = NewRecordMessage(K_VYSOCKOP_SEND, K_VYMSG_KIND_INFO);
        CVySocketData* record = VySocketDataOfMessage(send);
        record->SetRequest("127.0.0.1", ntohs(address.sin_port), text, 2000);
        record->GetLocal().SetAddressText("127.0.0.1");
        record->GetLocal().SetPort(localPort);
        record->SetDatagram(1);
        ASSERT_EQ(Send(send), K_VYRES_OK);
    }
    std::vector<std::string> received;
    char buffer[64];
    for (int n = 0; n < 3; ++n) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int count = ::recvfrom(receiver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (count <= 0) break;
        received.emplace_back(buffer, static_cast<std::size_t>(count));
        EXPECT_EQ(ntohs(from.sin_port), localPort);
    }
    ::closesocket(receiver);
    // Datagrams keep no order.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{"FIRST", "SECOND", "THIRD"}));
}

TEST_F(ConMgrTest, ConnectRequestSeesItsConnectionThenTheReplyThenTheClose) {
    StartConMgr();
    CLoopbackHttpServer server(kReplyPieces);
    CVyMessage* connect = NewRecordMessage(K_VYSOCKOP_CONNECT);
    VySocketDataOfMessage(connect)->GetRemote().SetAddressText("127.0.0.1");
    VySocketDataOfMessage(connect)->GetRemote().SetPort(server.GetPort());
    connect->SetReferences(0, 700, 0);
    ASSERT_EQ(Send(connect), K_VYRES_OK);
    // The send names the same end points as the connect; it joins the new connection.
    CVyMessage* request = NewRecordMessage(K_VYSOCKOP_SEND);
    VySocketDataOfMessage(request)->SetRequest("127.0.0.1", server.GetPort(), kRequestText, 2000);
    request->SetReferences(0, 701, 0);
    ASSERT_EQ(Send(request), K_VYRES_OK);

    CVyMessage* ended = phone.WaitForMessage(
        [](CVyMessage* m) { return IsConfirmation(m) && m->GetCode() == K_VYMSG_CODE_ENDED; });
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->GetDestinationRef(), 700u);
    EXPECT_EQ(ended->GetSenderId(), K_VYTHREAD_CONMGR_ID);

    // In arrival order: the connect's copy, the data, and the close last.
    std::string reply;
    int connectAnswers = 0;
    bool dataAfterClose = false;
    bool closed = false;
    for (CVyMessage* m : phone.Kept()) {
        if (IsReceived(m)) {
            reply += VySocketDataOfMessage(m)->GetTextPayload();
            dataAfterClose = dataAfterClose || closed;
        } else if (IsConfirmation(m) && m->GetDestinationRef() == 700u) {
            if (m->GetCode() == K_VYMSG_CODE_ENDED) {
                closed = true;
            } else {
                ++connectAnswers;
                EXPECT_EQ(m->GetCode(), K_VYMSG_CODE_SUCCEEDED);
                EXPECT_FALSE(closed);
                // The connection's local port comes back in the remote end's port, and its
                // local address and port in the local end.
                const CVySocketData* record = VySocketDataOfMessage(m);
                ASSERT_NE(record, nullptr);
                EXPECT_TRUE(IsClientPort(record->GetRemotePort())) << record->GetRemotePort();
                EXPECT_EQ(record->GetLocal().GetAddressText(), "127.0.0.1");
                EXPECT_EQ(record->GetLocalPort(), record->GetRemotePort());
            }
        }
    }
    EXPECT_EQ(connectAnswers, 1);
    EXPECT_FALSE(dataAfterClose);
    std::string expected;
    for (const std::string& piece : kReplyPieces) expected += piece;
    EXPECT_EQ(reply, expected);
}

TEST_F(ConMgrTest, ConnectForAnExistingConnectionIsAnsweredAtOnce) {
    CProbedConMgr* probed = StartProbedConMgr();
    // A server that keeps the connection open: it waits for a request head that never comes.
    CLoopbackHttpServer server({});
    CVyMessage* connect = NewRecordMessage(K_VYSOCKOP_CONNECT);
    VySocketDataOfMessage(connect)->GetRemote().SetAddressText("127.0.0.1");
    VySocketDataOfMessage(connect)->GetRemote().SetPort(server.GetPort());
    ASSERT_EQ(Send(connect), K_VYRES_OK);
    CVyMessage* connected = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(connected, nullptr);
    ASSERT_EQ(connected->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    const std::uint32_t localPort = VySocketDataOfMessage(connected)->GetRemotePort();
    // The connection is filed under its real local end on an idle pass.
    CVyComputerIdent local;
    local.SetAddressText("127.0.0.1");
    local.SetPort(localPort);
    CVyComputerIdent remote;
    remote.SetAddressText("127.0.0.1");
    remote.SetPort(server.GetPort());
    ASSERT_TRUE(probed->WaitIdleCheck([&](CVyWThrdSocketHandler& handler) {
        return handler.HasThread(local, remote, K_VYTRANSPORT_TCP) != 0;
    }));

    CVyMessage* again = NewRecordMessage(K_VYSOCKOP_CONNECT);
    VySocketDataOfMessage(again)->GetRemote().SetAddressText("127.0.0.1");
    VySocketDataOfMessage(again)->GetRemote().SetPort(server.GetPort());
    VySocketDataOfMessage(again)->GetLocal().SetAddressText("127.0.0.1");
    VySocketDataOfMessage(again)->GetLocal().SetPort(localPort);
    again->SetReferences(0, 333, 0);
    ASSERT_EQ(Send(again), K_VYRES_OK);
    CVyMessage* answer = phone.WaitForMessage([](CVyMessage* m) { return m->GetDestinationRef() == 333u; });
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(VySocketDataOfMessage(answer)->GetRemotePort(), localPort);

    // The server's thread waits on the connection: end it before the server goes.
    ASSERT_EQ(VyStopConMgr(conmgr), K_VYRES_OK);
}

// A connect for end points whose first connection is still being made is answered FAILED at
// once; the first one goes on trying.
TEST_F(ConMgrTest, ConnectWhileTheFirstConnectionIsStillConnectingIsFailedAtOnce) {
    CVyManualClock clock(8000000);  // stands still: the attempt is never given up
    CVyScopedClock installed(clock);
    // A listener that never accepts, its backlog filled: a connect to it neither succeeds
    // nor is refused.
    const SOCKET full = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(FreePort()));
    ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 4; ++i) {
        const SOCKET filler = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ::ioctlsocket(filler, FIONBIO, &nonBlocking);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }
    const std::uint32_t port = ntohs(address.sin_port);
    CProbedConMgr* probed = StartProbedConMgr();
    auto connectRequest = [&](std::uint32_t reference) {
        CVyMessage* connect = NewRecordMessage(K_VYSOCKOP_CONNECT);
        VySocketDataOfMessage(connect)->GetRemote().SetAddressText("127.0.0.1");
        VySocketDataOfMessage(connect)->GetRemote().SetPort(port);
        connect->SetReferences(0, reference, 0);
        return Send(connect);
    };
    CVyComputerIdent remote;
    remote.SetAddressText("127.0.0.1");
    remote.SetPort(port);
    auto stillConnecting = [&](CVyWThrdSocketHandler& handler) {
        CVyWThrdSocket* thread = nullptr;
        handler.FindThread(thread, CVyComputerIdent(), remote, K_VYTRANSPORT_TCP);
        auto* client = dynamic_cast<CVyWThrdSocketClient*>(thread);
        return client != nullptr && client->IsConnecting() && !client->IsConnected(0);
    };

    ASSERT_EQ(connectRequest(800), K_VYRES_OK);
    ASSERT_TRUE(probed->WaitIdleCheck(stillConnecting));
    ASSERT_EQ(connectRequest(801), K_VYRES_OK);
    CVyMessage* answer = phone.WaitForMessage([](CVyMessage* m) { return m->GetDestinationRef() == 801u; });
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetKind(), K_VYMSG_KIND_CONFIRMATION);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_FAILED);
    EXPECT_EQ(answer->GetSenderId(), K_VYTHREAD_CONMGR_ID);
    // The reply names the local port the first connection is trying.
    ASSERT_NE(VySocketDataOfMessage(answer), nullptr);
    EXPECT_TRUE(IsClientPort(VySocketDataOfMessage(answer)->GetRemotePort()));
    // The first request is still unanswered and its connection still being made.
    EXPECT_TRUE(probed->WaitIdleCheck(stillConnecting));
    EXPECT_EQ(phone.WaitForMessage([](CVyMessage* m) { return m->GetDestinationRef() == 800u; }, 0), nullptr);

    // The wind-down waits on the clock: keep it moving until the manager has stopped.
    std::atomic<bool> stopped{false};
    std::thread ticker([&] {
        while (!stopped.load()) {
            clock.Advance(100);
            ::Sleep(20);
        }
    });
    EXPECT_EQ(VyStopConMgr(conmgr), K_VYRES_OK);
    stopped.store(true);
    ticker.join();
    for (SOCKET filler : fillers) ::closesocket(filler);
    ::closesocket(full);
}

TEST_F(ConMgrTest, RefusedConnectIsGivenUpAfterThirtySecondsOfTrying) {
    CVyManualClock clock(5000000);
    CVyScopedClock installed(clock);
    StartConMgr();
    const std::uint32_t closedPort = FreePort();
    CVyMessage* connect = NewRecordMessage(K_VYSOCKOP_CONNECT);
    VySocketDataOfMessage(connect)->GetRemote().SetAddressText("127.0.0.1");
    VySocketDataOfMessage(connect)->GetRemote().SetPort(closedPort);
    ASSERT_EQ(Send(connect), K_VYRES_OK);

    // Attempt after attempt is refused; every retry waits 200 ms of the clock, so a step of
    // a second lets at most one more attempt through, whatever the load: the 29 steps use
    // at most 30 of the 40 ports.
    for (int step = 0; step < 29; ++step) {  // 29 s
        clock.Advance(1000);
        ::Sleep(50);
    }
    EXPECT_EQ(phone.WaitForMessage(IsConfirmation, 200), nullptr);
    for (int step = 0; step < 2; ++step) {  // past 30 s
        clock.Advance(1000);
        ::Sleep(50);
    }
    CVyMessage* failed = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetCode(), K_VYMSG_CODE_FAILED);
    EXPECT_EQ(failed->GetSenderId(), K_VYTHREAD_CONMGR_ID);
    ::Sleep(300);
    EXPECT_EQ(phone.Kept().size(), 1u);
}

TEST_F(ConMgrTest, ConfigurationAnswerOpensTheDefaultListenerOnceAndLaterOnesAreReleased) {
    CRecordingThread fallback(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    ASSERT_TRUE(fallback.Start());
    // A general configuration names its listening port: one of this test process, so that
    // what answers there can only be this manager.
    const std::uint32_t port = FreePort();
    conmgr = new CVyConMgrThrd(1, &distributor, &locks, K_VYTHREAD_CONMGR_ID, K_VYCONMGR_NAME, FALSE);
    ASSERT_TRUE(conmgr->CreateThread());
    ::Sleep(100);
    EXPECT_FALSE(conmgr->IsSignalled(0));

    auto answer = [&](std::uint32_t listenPort) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessage(message));
        auto* general = new CVyDataGeneral(nullptr, 0);
        general->SetPortNumber(static_cast<std::int32_t>(listenPort));
        message->Init(K_VYMSG_KIND_REQUEST, VyRecordAsData(general), K_VYDT_CONFIG_GENERAL, 2, 5, 0);
        message->SetSenderId(K_VYTHREAD_CONMGR_ID);
        message->SetReferences(0, 0, 0);
        // Back to the manager as the configuration source's answer.
        return message->Confirm(K_VYTHREAD_CONFIG_SOURCE_ID, &distributor, true);
    };
    ASSERT_EQ(answer(port), K_VYRES_OK);
    ASSERT_TRUE(::WaitForSingleObject(conmgr->GetSignalEvent(), 5000) == WAIT_OBJECT_0);
    // Bytes sent to the port come back from the manager's listener (no owner: the default
    // receiver).
    // The listener opens its port on its own thread, just after the signal.
    SOCKET peer = INVALID_SOCKET;
    for (int attempt = 0; attempt < 100 && peer == INVALID_SOCKET; ++attempt) {
        peer = ConnectLoopback(port);
        if (peer == INVALID_SOCKET) ::Sleep(50);
    }
    ASSERT_NE(peer, INVALID_SOCKET);
    const std::string probe = "probe " + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(::send(peer, probe.data(), static_cast<int>(probe.size()), 0), static_cast<int>(probe.size()));
    CVyMessage* arrived = fallback.WaitForMessage(IsReceived);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(VySocketDataOfMessage(arrived)->GetTextPayload(), probe);
    EXPECT_EQ(VySocketDataOfMessage(arrived)->GetLocalPort(), port);
    ::closesocket(peer);

    // A later configuration changes nothing and is released.
    const std::size_t before = CVyMessage::LiveCount();
    ASSERT_EQ(answer(FreePort()), K_VYRES_OK);
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    while (CVyMessage::LiveCount() > before && ::GetTickCount64() < deadline) ::Sleep(10);
    EXPECT_EQ(CVyMessage::LiveCount(), before);
}

TEST_F(ConMgrTest, ReceivedDataWithoutOwnerGoesToTheDefaultReceiver) {
    CRecordingThread fallback(&distributor, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
    ASSERT_TRUE(fallback.Start());
    StartConMgr();
    CVyMessage* received = NewRecordMessage(K_VYSOCKOP_RECEIVED, K_VYMSG_KIND_INFO);
    VySocketDataOfMessage(received)->SetOwnerId(0);
    VySocketDataOfMessage(received)->SetTextPayload("orphan");
    ASSERT_EQ(Send(received, K_VYTHREAD_CONMGR_ID), K_VYRES_OK);
    CVyMessage* arrived = fallback.WaitForMessage(IsReceived);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(VySocketDataOfMessage(arrived)->GetTextPayload(), "orphan");
    EXPECT_EQ(arrived->GetSenderId(), K_VYTHREAD_CONMGR_ID);
}

TEST_F(ConMgrTest, WaitingRecordIsFailedWhenItsTimeIsOver) {
    CVyManualClock clock(1000000);
    CVyScopedClock installed(clock);
    StartConMgr();
    CVyMessage* waiting = NewRecordMessage(K_VYSOCKOP_SEND);
    VySocketDataOfMessage(waiting)->SetRequest("127.0.0.1", 9, "GET /", 2000);
    VySocketDataOfMessage(waiting)->SetConnectWhenMissing(0);
    ASSERT_EQ(Send(waiting), K_VYRES_OK);
    // Its 600 s count from its arrival in the waiting queue.
    ASSERT_TRUE(WaitForWaitingRecords(1));
    EXPECT_TRUE(phone.Kept().empty());

    clock.Advance(599 * 1000);
    ::Sleep(300);
    EXPECT_TRUE(phone.Kept().empty());

    clock.Advance(2 * 1000);
    CVyMessage* failed = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetCode(), K_VYMSG_CODE_FAILED);
}

TEST_F(ConMgrTest, StartRefusesARunningManagerAndReplacesAnEndedOne) {
    StartConMgr();
    CVyConMgrThrd* first = conmgr;
    EXPECT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_FAIL);
    EXPECT_EQ(conmgr, first);
    ASSERT_EQ(VyStopConMgr(conmgr), K_VYRES_OK);
    ASSERT_TRUE(conmgr->WaitEnded(50, 100));
    EXPECT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
    EXPECT_TRUE(conmgr->IsSignalled(0));
}

// The provider sends its first requests as soon as the start returns: the manager must take
// them, however late its thread got going.
TEST_F(ConMgrTest, RequestRightAfterTheStartIsTaken) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK) << round;
        EXPECT_EQ(conmgr->GetRunState(), K_VYRUNSTATE_RUNNING) << round;
        CVyMessage* received = NewRecordMessage(K_VYSOCKOP_RECEIVED, K_VYMSG_KIND_INFO);
        VySocketDataOfMessage(received)->SetTextPayload("first");
        EXPECT_EQ(Send(received, K_VYTHREAD_CONMGR_ID), K_VYRES_OK) << round;
        EXPECT_TRUE(phone.WaitForKept([&](const std::vector<CVyMessage*>& kept) {
            return std::count_if(kept.begin(), kept.end(), IsReceived) == round + 1;
        })) << round;
        ASSERT_EQ(VyStopConMgr(conmgr), K_VYRES_OK);
        ASSERT_TRUE(conmgr->WaitEnded(50, 100));
    }
}

TEST_F(ConMgrTest, LocalAddressRequestIsAnsweredFromTheConnectionManager) {
    StartConMgr();
    CVyMessage* request = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessageWithData(request, K_VYDATATYPE_COMPUTERIDENT));
    request->Init(K_VYMSG_KIND_REQUEST, request->GetData(), K_VYDATATYPE_COMPUTERIDENT, 2, 5, 0);
    ASSERT_EQ(Send(request), K_VYRES_OK);
    CVyMessage* answer = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(answer->GetSenderId(), K_VYTHREAD_CONMGR_ID);
}


// A connection just accepted, handed to the manager but not yet filed by an idle pass: a
// socket thread that is never started, noting the shutdown requests it gets.
class CJustAcceptedThread : public CVyWThrdSocket {
public:
    CJustAcceptedThread(IVySocketThreadHost* host, const CVyComputerIdent& local, const CVyComputerIdent& remote)
        : CVyWThrdSocket(host, FALSE) {
        SetKind(K_VYSOCKETKIND_ACCEPTED);
        SetEndPoints(remote, local, 0);
        SetState(K_VYSOCKSTATE_READY);
    }
    void RequestShutdown() override { ++shutdownRequests; }
    void Enter(std::uint32_t state) { SetState(state); }
    int shutdownRequests = 0;
};

// The owner answers data of an accepted connection (a reply, then a close) as soon as it
// arrives; a busy manager may not have had an idle pass since the accept. The records must
// still find the connection instead of waiting for it or being answered FAILED.
TEST_F(ConMgrTest, RecordsForAJustAcceptedConnectionFindItBeforeAnyIdlePass) {
    CVyConMgrThrd manager(K_VYCONMGR_MODE_PROVIDER, &distributor, &locks, K_VYTHREAD_CONMGR_ID, K_VYCONMGR_NAME,
                          FALSE);
    manager.SetSignal();
    CVyComputerIdent local;
    local.SetAddressText("127.0.0.1");
    local.SetPort(24024);
    CVyComputerIdent remote;
    remote.SetAddressText("127.0.0.1");
    remote.SetPort(3012);
    auto* accepted = new CJustAcceptedThread(&manager.GetHandler(), local, remote);
    ASSERT_EQ(manager.GetHandler().AdoptAcceptedThread(accepted), K_VYRES_OK);

    CVyMessage* reply = NewRecordMessage(K_VYSOCKOP_SEND);
    reply->SetSenderId(kPhoneId);
    VySocketDataOfMessage(reply)->SetRequest("127.0.0.1", 3012, "HTTP/1.0 200 OK\r\n\r\n", 2000);
    VySocketDataOfMessage(reply)->GetLocal() = local;
    VySocketDataOfMessage(reply)->SetConnectWhenMissing(0);
    manager.OnVyMsgRequest(reply);
    EXPECT_EQ(accepted->GetQueuedCount(), 1);
    EXPECT_EQ(manager.GetHandler().GetWaitingQueue().GetCount(), 0);

    CVyMessage* close = NewRecordMessage(K_VYSOCKOP_CLOSE);
    close->SetSenderId(kPhoneId);
    VySocketDataOfMessage(close)->GetRemote() = remote;
    VySocketDataOfMessage(close)->GetLocal() = local;
    manager.OnVyMsgRequest(close);
    EXPECT_EQ(accepted->shutdownRequests, 1);
    CVyMessage* answer = phone.WaitForMessage(IsConfirmation);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
}

// A peer may open a new connection from the port of one closed a moment ago, while the
// thread of the old one is still winding down (or has not even seen its end yet): the
// records naming those ends are for the new connection.
TEST_F(ConMgrTest, AConnectionAcceptedFromTheEndsOfAClosedOneTakesThem) {
    for (const std::uint32_t oldState : {K_VYSOCKSTATE_READY, K_VYSOCKSTATE_CLOSING}) {
        CVyConMgrThrd manager(K_VYCONMGR_MODE_PROVIDER, &distributor, &locks, K_VYTHREAD_CONMGR_ID,
                              K_VYCONMGR_NAME, FALSE);
        manager.SetSignal();
        CVyComputerIdent local;
        local.SetAddressText("127.0.0.1");
        local.SetPort(24024);
        CVyComputerIdent remote;
        remote.SetAddressText("127.0.0.2");
        remote.SetPort(41000);
        const auto close = [&] {
            CVyMessage* message = NewRecordMessage(K_VYSOCKOP_CLOSE, K_VYMSG_KIND_INFO);
            message->SetSenderId(kPhoneId);
            VySocketDataOfMessage(message)->GetRemote() = remote;
            VySocketDataOfMessage(message)->GetLocal() = local;
            manager.OnVyMsgInfo(message);
        };
        auto* first = new CJustAcceptedThread(&manager.GetHandler(), local, remote);
        ASSERT_EQ(manager.GetHandler().AdoptAcceptedThread(first), K_VYRES_OK);
        close();
        EXPECT_EQ(first->shutdownRequests, 1) << oldState;
        first->Enter(oldState);

        auto* second = new CJustAcceptedThread(&manager.GetHandler(), local, remote);
        ASSERT_EQ(manager.GetHandler().AdoptAcceptedThread(second), K_VYRES_OK);
        CVyMessage* reply = NewRecordMessage(K_VYSOCKOP_SEND, K_VYMSG_KIND_INFO);
        reply->SetSenderId(kPhoneId);
        VySocketDataOfMessage(reply)->SetRequest("127.0.0.2", 41000, "HTTP/1.0 200 OK\r\n\r\n", 2000);
        VySocketDataOfMessage(reply)->GetLocal() = local;
        VySocketDataOfMessage(reply)->SetConnectWhenMissing(0);
        manager.OnVyMsgInfo(reply);
        EXPECT_EQ(second->GetQueuedCount(), 1) << oldState;
        close();
        EXPECT_EQ(second->shutdownRequests, 1) << oldState;
        EXPECT_EQ(first->shutdownRequests, 1) << oldState;
        EXPECT_EQ(first->GetQueuedCount(), 0) << oldState;
    }
}

// Deleting a manager whose thread runs stops that thread first: its members are not freed
// under it.
TEST_F(ConMgrTest, DeletingARunningManagerEndsItsThreadFirst) {
    StartConMgr();
    HANDLE thread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), conmgr->GetThreadHandle(), ::GetCurrentProcess(), &thread, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    delete conmgr;
    conmgr = nullptr;
    EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(thread);
}

// An accepted connection whose thread ignores its shutdown request and never ends.
class CDeafConnection : public CVyWThrdSocket {
public:
    CDeafConnection(IVySocketThreadHost* host, std::uint32_t remotePort) : CVyWThrdSocket(host, FALSE) {
        CVyComputerIdent local;
        local.SetAddressText("127.0.0.1");
        local.SetPort(24024);
        CVyComputerIdent remote;
        remote.SetAddressText("127.0.0.1");
        remote.SetPort(remotePort);
        SetKind(K_VYSOCKETKIND_ACCEPTED);
        SetEndPoints(remote, local, 0);
        SetState(K_VYSOCKSTATE_READY);
    }
    BOOL VyInitInstance() override { return TRUE; }
    void RequestShutdown() override { ++shutdownRequests; }
    std::atomic<int> shutdownRequests{0};
};

// A socket thread that does not end holds the wind-down up only until the kill deadline
// (10 s on the clock): then it is made to quit and the manager ends, within the owners' wait.
TEST_F(ConMgrTest, KillDeadlineEndsTheWindDownWhenASocketThreadDoesNotEnd) {
    CVyManualClock clock(5000000);
    CVyScopedClock installed(clock);
    StartConMgr();
    auto* deaf = new CDeafConnection(&conmgr->GetHandler(), 3012);
    deaf->SetDistributor(&distributor, 0);
    ASSERT_TRUE(deaf->CreateThread());
    HANDLE deafThread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), deaf->GetThreadHandle(), ::GetCurrentProcess(), &deafThread,
                                  0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_EQ(conmgr->GetHandler().AdoptAcceptedThread(deaf), K_VYRES_OK);

    ASSERT_EQ(conmgr->StopThread(0), K_VYRES_OK);
    const ULONGLONG asked = ::GetTickCount64() + 5000;
    while (deaf->shutdownRequests.load() == 0 && ::GetTickCount64() < asked) ::Sleep(5);
    ASSERT_GT(deaf->shutdownRequests.load(), 0);
    clock.Advance(K_VYCONMGR_KILL_TIMEOUT_MS - 1);
    ::Sleep(400);
    EXPECT_FALSE(conmgr->HasEnded());
    EXPECT_EQ(::WaitForSingleObject(deafThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    clock.Advance(2);
    EXPECT_TRUE(conmgr->WaitEnded(50, 100));
    EXPECT_EQ(::WaitForSingleObject(deafThread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    ::CloseHandle(deafThread);
}

}  // namespace
