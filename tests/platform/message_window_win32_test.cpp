#include "platform/message_window_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr UINT kProbeMessage = WM_APP + 7;
thread_local int t_probesSeen = 0;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kProbeMessage) {
        ++t_probesSeen;
        return static_cast<LRESULT>(wParam + 1);
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

bool IsRegistered(const CVyWindowClass& windowClass) {
    WNDCLASSA found{};
    return ::GetClassInfoA(::GetModuleHandleA(nullptr), windowClass.GetName().c_str(), &found) != FALSE;
}

TEST(MessageWindowTest, ClassIsRegisteredWhileAWindowOfItExists) {
    CVyWindowClass windowClass("VyProbeWindow", &ProbeProc);
    char expectedSuffix[32];
    std::snprintf(expectedSuffix, sizeof expectedSuffix, "_%p", static_cast<void*>(::GetModuleHandleA(nullptr)));
    EXPECT_EQ(windowClass.GetName(), std::string("VyProbeWindow") + expectedSuffix);
    EXPECT_FALSE(IsRegistered(windowClass));
    {
        CVyMessageWindow first;
        ASSERT_TRUE(first.Create(windowClass));
        CVyMessageWindow second;
        ASSERT_TRUE(second.Create(windowClass));
        EXPECT_EQ(windowClass.GetWindowCount(), 2);
        EXPECT_TRUE(IsRegistered(windowClass));
        // A message-only window has the message window as its parent.
        EXPECT_EQ(::GetAncestor(first.Get(), GA_PARENT), ::GetAncestor(second.Get(), GA_PARENT));
        EXPECT_FALSE(first.Create(windowClass));  // one window per owner
        second.Destroy();
        EXPECT_FALSE(second.IsValid());
        EXPECT_TRUE(IsRegistered(windowClass));
    }
    EXPECT_EQ(windowClass.GetWindowCount(), 0);
    EXPECT_FALSE(IsRegistered(windowClass));
}

TEST(MessageWindowTest, MessagesReachTheClassProcedureAndTheOwnerDestroysTheWindow) {
    CVyWindowClass windowClass("VyProbeWindow", &ProbeProc);
    HWND made = nullptr;
    {
        CVyMessageWindow window;
        ASSERT_TRUE(window.Create(windowClass));
        made = window.Get();
        t_probesSeen = 0;
        EXPECT_EQ(::SendMessageA(made, kProbeMessage, 41, 0), 42);
        ASSERT_TRUE(::PostMessageA(made, kProbeMessage, 1, 0));
        MSG message;
        while (::PeekMessageA(&message, made, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
        EXPECT_EQ(t_probesSeen, 2);
        EXPECT_TRUE(::IsWindow(made));
    }
    EXPECT_FALSE(::IsWindow(made));
}

// A window is its thread's: an owner destroyed on another thread lets the handle go and
// leaves the window to its thread.
TEST(MessageWindowTest, OwnerOnAnotherThreadLeavesTheWindowToItsThread) {
    CVyWindowClass windowClass("VyProbeWindow", &ProbeProc);
    CVyMessageWindow window;
    ASSERT_TRUE(window.Create(windowClass));
    const HWND made = window.Get();
    std::thread([&window] { window.Destroy(); }).join();
    EXPECT_FALSE(window.IsValid());
    EXPECT_TRUE(::IsWindow(made));
    EXPECT_EQ(windowClass.GetWindowCount(), 1);
    EXPECT_TRUE(windowClass.DestroyMessageWindow(made));
    EXPECT_FALSE(IsRegistered(windowClass));
}

}  // namespace
