// The phone's callbacks reaching an idle worker against the simulated phone, through the real
// connection manager: a callback served while the settings page is read again, and callback
// connections that come from the ports of closed ones.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/call.h"
#include "phone/forwarding.h"
#include "setup_fixture_win32.h"

namespace {

class CallbackTest : public PhoneSetupTest {
protected:
    // A worker idle against the phone, the posts at the end of its set-up through.
    void StartIdle() {
        StartSetup();
        ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
        LogWith("POST /advanced_qos_security.htm");
    }

    // The port of the worker's callback URLs, as the phone was told it.
    std::uint32_t CallbackPort() {
        const std::vector<CSimRequest> log = LogWith("POST /action.htm");
        const CSimRequest* action = FindRequest(log, "POST /action.htm");
        if (action == nullptr) return 0;
        const std::string url = Field(*action, "action_incoming_url");
        const std::size_t colon = url.find(':', url.find("//"));
        return colon == std::string::npos ? 0 : static_cast<std::uint32_t>(std::strtoul(url.c_str() + colon + 1, nullptr, 10));
    }

    std::size_t QueuedCallbacks() {
        std::size_t count = 0;
        worker->Run([&](CProbeWorker& w) { count = w.CountQueuedCallbacks(); });
        return count;
    }
    bool WaitForQueuedCallbacks(std::size_t count) {
        const ULONGLONG deadline = ::GetTickCount64() + kSetupWaitMs;
        while (QueuedCallbacks() < count) {
            if (::GetTickCount64() >= deadline) return false;
            ::Sleep(20);
        }
        return true;
    }

    // The forwarding reports the recorder holds.
    std::vector<CVyMessage*> ForwardingReports() {
        std::vector<CVyMessage*> reports;
        for (CVyMessage* m : server.Kept()) {
            if (m->GetKind() == K_VYMSG_KIND_INFO && m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER) {
                reports.push_back(m);
            }
        }
        return reports;
    }
};

// The phone calls ForwardOn right after a prefs post, when the worker may be reading its
// settings page again: the callback is served in that state and the read still ends with the
// page, not with its wait.
TEST_F(CallbackTest, CallbacksServedWhileTheSettingsPageIsReadAgainAreTaken) {
    StartIdle();
    // The machine is held once it has asked for the page again (on its ten-second grid), so
    // that the phone's callbacks wait for the re-read's own steps.
    worker->holdInState = K_VYPHONE_STATE_SETTINGS_REREAD;
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_SETTINGS_REREAD));
    Phone("callback ForwardOn - -");
    Phone("callback IncomingCall c-1 sip:301@127.0.0.9");
    ASSERT_TRUE(WaitForQueuedCallbacks(2));
    worker->holdInState = -1;
    ASSERT_TRUE(WaitForCalls(1));
    ASSERT_NE(server.WaitForMessage([](CVyMessage* m) {
        return m->GetKind() == K_VYMSG_KIND_INFO && m->GetDataType() == K_VYDT_CTI_PHONENUMBER_HANDLER;
    }),
              nullptr);
    ASSERT_TRUE(WaitForState(K_VYPHONE_STATE_IDLE));
    bool settingsRead = false;
    worker->Run([&](CProbeWorker& w) { settingsRead = w.GetPageFlags().settings != 0; });
    EXPECT_TRUE(settingsRead);
    const std::vector<CVyMessage*> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(CallOf(calls[0])->GetComment(), "c-1");
    EXPECT_EQ(ForwardingReports().size(), 1u);
}

// The phone may call again from the port of a callback connection the worker closed: each
// such connection is a callback of its own.
TEST_F(CallbackTest, CallbacksFromThePortOfAClosedOneAreEachTaken) {
    StartIdle();
    const std::uint32_t port = CallbackPort();
    ASSERT_NE(port, 0u);
    const u_short source = static_cast<u_short>(TakeTestPort());
    const int kCallbacks = 3;
    for (int i = 0; i < kCallbacks; ++i) {
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ASSERT_NE(s, INVALID_SOCKET);
        const BOOL reuse = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(source);
        ::inet_pton(AF_INET, phone.GetAddress().c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<u_short>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0) << i;
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)), 0) << i;
        const std::string id = std::to_string(i);
        const std::string request = "GET /IncomingCall?callurilocal=sip:200@" + phone.GetAddress() +
                                    "&calluriremote=sip:30" + id + "@127.0.0.9&callid=c-" + id + "&cstaid=" + id +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ASSERT_EQ(::send(s, request.data(), static_cast<int>(request.size()), 0), static_cast<int>(request.size()));
        // The worker closes the connection once it has taken the request (an end or a reset;
        // a time-out is neither).
        const DWORD wait = kSetupWaitMs;
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof(wait));
        char buffer[64];
        const int got = ::recv(s, buffer, sizeof(buffer), 0);
        const int error = got < 0 ? ::WSAGetLastError() : 0;
        EXPECT_TRUE(got == 0 || error == WSAECONNRESET || error == WSAECONNABORTED) << i << ": " << got << " " << error;
        ::closesocket(s);
        ASSERT_TRUE(WaitForCalls(static_cast<std::size_t>(i) + 1)) << i;
    }
    const std::vector<CVyMessage*> calls = Calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCallbacks));
    for (int i = 0; i < kCallbacks; ++i) EXPECT_EQ(CallOf(calls[i])->GetComment(), "c-" + std::to_string(i));
}

}  // namespace
