// Helpers of the socket-thread tests: a host for the socket threads, a framework thread
// registered as the connection manager (2062) that records what reaches it, and loopback
// peers.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "foundation/port_set.h"
#include "net/socket_data.h"
#include "net/socket_thread_win32.h"
#include "socket_test_support_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

// What the stand-in connection manager saw of a message.
struct CSeenSocketMessage {
    std::int32_t kind = 0;
    std::int32_t command = 0;
    std::int32_t subcommand = 0;
    std::int32_t code = 0;
    std::uint32_t sequence = 0;
    std::uint16_t sender = 0;
    std::uint32_t destinationRef = 0;
    std::int32_t dataType = 0;
    bool hasRecord = false;
    std::int32_t operation = 0;
    std::string text;
    std::string binary;
    std::int32_t cookie = 0;
    std::uint16_t ownerId = 0;
    std::uint32_t flags = 0;
    std::string remoteAddress;
    std::uint32_t remotePort = 0;
    std::uint32_t localPort = 0;
};

// A framework thread under an id that records every message and releases it.
class CConMgrRecorder : public CVyWinThread {
public:
    CConMgrRecorder(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyWinThread(distributor, id, ("RECORDER_" + std::to_string(id)).c_str(), FALSE) {}
    ~CConMgrRecorder() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kSocketWaitMs);
        }
    }

    bool Start() {
        if (!CreateThread()) return false;
        return WaitFor([this] { return m_started; }, kSocketWaitMs);
    }

    std::vector<CSeenSocketMessage> Seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Waits until the condition holds over what was seen.
    bool WaitFor(const std::function<bool()>& done, DWORD milliseconds = kSocketWaitMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done(); });
    }
    bool WaitSeen(const std::function<bool(const std::vector<CSeenSocketMessage>&)>& done, DWORD milliseconds = kSocketWaitMs) {
        return WaitFor([&] { return done(m_seen); }, milliseconds);
    }
    // Every byte of the received-data records, in order.
    std::string ReceivedText() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const CSeenSocketMessage& seen : m_seen) {
            if (seen.operation == K_VYSOCKOP_RECEIVED) text += seen.text;
        }
        return text;
    }
    // The confirmations seen, by code.
    std::vector<std::int32_t> ConfirmationCodes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::int32_t> codes;
        for (const CSeenSocketMessage& seen : m_seen) {
            if (seen.kind == K_VYMSG_KIND_CONFIRMATION) codes.push_back(seen.code);
        }
        return codes;
    }

protected:
    BOOL VyInitInstance() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_started = true;
        }
        m_changed.notify_all();
        return TRUE;
    }
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Record(message); }
    VyResult OnVyMsgConf(CVyMessage* message) override { return Record(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Record(message); }

private:
    VyResult Record(CVyMessage* message) {
        CSeenSocketMessage seen;
        seen.kind = message->GetKind();
        seen.command = message->GetCommand();
        seen.subcommand = message->GetSubCommand();
        seen.code = message->GetCode();
        seen.sequence = message->GetSequenceNumber();
        seen.sender = message->GetSenderId();
        seen.destinationRef = message->GetDestinationRef();
        seen.dataType = message->GetDataType();
        if (const CVySocketData* record = VySocketDataOfMessage(message)) {
            seen.hasRecord = true;
            seen.operation = record->GetOperation();
            seen.text = record->GetTextPayload();
            if (record->GetBinaryPayload() != nullptr) {
                seen.binary.assign(reinterpret_cast<const char*>(record->GetBinaryPayload()), record->GetBinaryLength());
            }
            seen.cookie = record->GetOwnerCookie();
            seen.ownerId = record->GetOwnerId();
            seen.flags = record->GetFlags();
            seen.remoteAddress = record->GetRemote().GetAddressText();
            seen.remotePort = record->GetRemotePort();
            seen.localPort = record->GetLocalPort();
        }
        CVyMessage::ReleaseMessage(message);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(seen);
        }
        m_changed.notify_all();
        return SetLastResult(K_VYRES_OK);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CSeenSocketMessage> m_seen;
    bool m_started = false;
};

// The host of the socket threads under test, with the distributor, the lock table and a
// recorder registered as the connection manager.
class CTestSocketHost : public IVySocketThreadHost {
public:
    CTestSocketHost() {
        m_distributor.Init(&m_locks);
        m_conmgr = std::make_unique<CConMgrRecorder>(&m_distributor, K_VYTHREAD_CONMGR_ID);
    }
    ~CTestSocketHost() override {
        for (CVyWThrdSocket* thread : Adopted()) StopAndDelete(thread);
        m_conmgr.reset();
    }

    bool Start() { return m_conmgr->Start(); }
    CConMgrRecorder& ConMgr() { return *m_conmgr; }
    CVyLockTable& Locks() { return m_locks; }
    void SetClientPorts(const std::string& text) { m_clientPorts = text; }
    int PostCount() const { return m_posts.load(); }

    CVyMsgDistributor* GetDistributor() const override { return const_cast<CVyMsgDistributor*>(&m_distributor); }
    CVyLockTable* GetLockTable() const override { return const_cast<CVyLockTable*>(&m_locks); }
    VyResult PostToOwner(std::uint16_t receiverId, std::uint16_t senderId, CVyMessage* message) override {
        ++m_posts;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posters.push_back(::GetCurrentThreadId());
        }
        const auto sequence = static_cast<std::uint32_t>(++m_sequence);
        return message->Post(receiverId, senderId, &m_distributor, sequence, true, false);
    }
    VyResult AdoptAcceptedThread(CVyWThrdSocket* thread) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_adopted.push_back(thread);
        return K_VYRES_OK;
    }
    void GetClientPorts(CVyMapPort& ports) override { ports.SetFromText(m_clientPorts); }

    // The threads that reported through PostToOwner, one entry per report.
    std::vector<DWORD> Posters() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posters;
    }
    std::vector<CVyWThrdSocket*> Adopted() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_adopted;
    }
    bool WaitAdopted(std::size_t count) {
        const ULONGLONG deadline = ::GetTickCount64() + kSocketWaitMs;
        while (Adopted().size() < count) {
            if (::GetTickCount64() > deadline) return false;
            ::Sleep(10);
        }
        return true;
    }

    // Asks the thread to shut down, waits for its end and deletes it.
    static void StopAndDelete(CVyWThrdSocket* thread) {
        if (thread->GetThreadHandle() != nullptr && !thread->HasEnded()) {
            thread->RequestShutdown();
            if (::WaitForSingleObject(thread->GetThreadHandle(), kSocketWaitMs) != WAIT_OBJECT_0) {
                thread->PostQuit(0);
                ::WaitForSingleObject(thread->GetThreadHandle(), kSocketWaitMs);
            }
        }
        delete thread;
    }

private:
    CVyLockTable m_locks;
    CVyMsgDistributor m_distributor;
    std::unique_ptr<CConMgrRecorder> m_conmgr;
    std::atomic<std::int32_t> m_sequence{0};
    std::atomic<int> m_posts{0};
    std::string m_clientPorts;
    std::mutex m_mutex;
    std::vector<CVyWThrdSocket*> m_adopted;
    std::vector<DWORD> m_posters;
};

// Waits until the condition holds, polling.
inline bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds = kSocketWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!done()) {
        if (::GetTickCount64() > deadline) return false;
        ::Sleep(5);
    }
    return true;
}

// A socket of the type bound to a port the system picks on the dotted address (null: all
// addresses); address is set to its local end.
inline SOCKET BindAnyPort(int type, const char* at, sockaddr_in& address) {
    const SOCKET bound = ::socket(AF_INET, type, 0);
    VyMakeSocketAddress(at, 0, address);
    ::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    return bound;
}

// A blocking loopback client socket connected to the port; INVALID_SOCKET on failure.
inline SOCKET ConnectLoopback(UINT port) {
    SOCKET peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    VyMakeSocketAddress(kLoopback, port, address);
    if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(peer);
        return INVALID_SOCKET;
    }
    return peer;
}

inline bool SendAllBlocking(SOCKET socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int count = ::send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0) return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads until the peer closes or the count is reached.
inline std::string ReceiveBlocking(SOCKET socket, std::size_t atMost) {
    std::string bytes;
    char buffer[8192];
    while (bytes.size() < atMost) {
        const int count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

// A request message from `sender` that carries a new socket-data record.
inline CVyMessage* NewSocketRequest(std::uint16_t sender, std::int32_t operation) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessageWithData(message, K_VYDT_CONMGR_SOCKETDATA)) return nullptr;
    message->SetKindCommand(K_VYMSG_KIND_REQUEST, 1, 5);
    message->SetSenderId(sender);
    message->SetReceiverId(K_VYTHREAD_CONMGR_ID);
    VySocketDataOfMessage(message)->SetOperation(operation);
    return message;
}

// The fixture of the socket-thread tests: Winsock, the socket-data type and a started host.
// The threads a test puts into `threads` are stopped and deleted at its end.
class CSocketThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterSocketDataType();
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(host.Start());
    }
    void TearDown() override {
        for (CVyWThrdSocket* thread : threads) CTestSocketHost::StopAndDelete(thread);
    }

    CVyWinsockSession session;
    CTestSocketHost host;
    std::vector<CVyWThrdSocket*> threads;
};
