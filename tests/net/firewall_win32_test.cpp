#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <thread>

#include "net/firewall.h"

namespace {

// Each case runs on a thread of its own, so its COM state touches no other test.
template <typename Body>
void OnOwnThread(Body body) {
    std::thread worker(body);
    worker.join();
}

TEST(FirewallWin32Test, ThreadInTheMultithreadedApartmentIsRefused) {
    OnOwnThread([] {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        CVyFirewall firewall;
        EXPECT_FALSE(firewall.OpenFirewallPort(24024, K_VYFW_PROTOCOL_TCP, "QuellTAPIvox"));
        EXPECT_EQ(firewall.GetLastResult(), K_VYRES_FAIL);
        // The refused call must not have ended the caller's own COM session.
        EXPECT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        ::CoUninitialize();
        ::CoUninitialize();
    });
}

TEST(FirewallWin32Test, RealFirewallAnswersAndLeavesComBalanced) {
    OnOwnThread([] {
        CVyFirewall firewall;
        const bool opened = firewall.OpenFirewallPort(24024, K_VYFW_PROTOCOL_TCP, "QuellTAPIvox");
        // Whatever this host's firewall allows, a success leaves no failed step behind.
        if (opened) {
            EXPECT_EQ(firewall.GetLastResult(), K_VYRES_OK);
        }
        // The call uninitialised what it initialised: the thread can join the other apartment.
        const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(hr, S_OK);
        ::CoUninitialize();
    });
}

}  // namespace
