#include "platform/tooltip_win32.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

namespace {

std::string TipText(const CVyToolTip& tip, HWND tool) {
    char text[128] = {};
    TTTOOLINFOA record{};
    record.cbSize = TTTOOLINFOA_V2_SIZE;
    record.hwnd = ::GetParent(tool);
    record.uId = reinterpret_cast<UINT_PTR>(tool);
    record.lpszText = text;
    tip.SendMessage(TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&record));
    return text;
}

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create(nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 200, 100}, nullptr, 0));
        ASSERT_TRUE(tool.Create("BUTTON", "tool", WS_CHILD | WS_VISIBLE, 0, RECT{10, 10, 60, 30}, owner, 1));
        ASSERT_TRUE(tip.Create(owner));
    }
    CVyWnd owner;
    CVyWnd tool;
    CVyToolTip tip;
};

TEST_F(ToolTipTest, ToolsAndTheirTexts) {
    EXPECT_FALSE(tip.AddTool(nullptr, "none"));
    ASSERT_TRUE(tip.AddTool(tool, "first text"));
    EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 1);
    EXPECT_EQ(TipText(tip, tool), "first text");
    tip.UpdateTipText("second text", tool);
    EXPECT_EQ(TipText(tip, tool), "second text");
    tip.UpdateTipText("elsewhere", owner);  // no such tool: nothing changes
    EXPECT_EQ(TipText(tip, tool), "second text");
}

TEST_F(ToolTipTest, MaximumWidthAndActivation) {
    EXPECT_EQ(tip.SetMaxTipWidth(150), -1);  // no wrapping before
    EXPECT_EQ(tip.SetMaxTipWidth(80), 150);
    EXPECT_EQ(tip.SendMessage(TTM_GETMAXTIPWIDTH), 80);
    ASSERT_TRUE(tip.AddTool(tool, "text"));
    tip.Activate(FALSE);
    tip.Activate(TRUE);
    MSG move{tool.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), ::GetTickCount(), {15, 15}};
    tip.RelayEvent(&move);
    tip.RelayEvent(nullptr);
    EXPECT_TRUE(::IsWindow(tip.GetSafeHwnd()));
    // The tooltip belongs to its owner.
    EXPECT_EQ(::GetWindow(tip.GetSafeHwnd(), GW_OWNER), owner.GetSafeHwnd());
}

}  // namespace
