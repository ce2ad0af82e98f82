#include "platform/dialog_win32.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/ui_thread.h"

namespace {

constexpr WORD kEditId = 200;

class CProbeDialog : public CVyDialog {
public:
    ~CProbeDialog() override { DestroyWindow(); }

    bool initialised = false;
    HWND editAtInit = nullptr;
    int postNcDestroyCalls = 0;
    bool quitOnCancel = false;

protected:
    BOOL OnInitDialog() override {
        initialised = true;
        editAtInit = ::GetDlgItem(GetSafeHwnd(), kEditId);
        return TRUE;
    }
    void OnCancel() override {
        CVyDialog::OnCancel();
        if (quitOnCancel) ::PostQuitMessage(3);
    }
    void PostNcDestroy() override { ++postNcDestroyCalls; }
};

CVyDialogTemplate ProbeTemplate() {
    CVyDialogTemplate dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 120, 60, "Probe", 8, "Tahoma");
    dialogTemplate.AddItem("EDIT", kEditId, "some text", WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 60, 12);
    dialogTemplate.AddItem("BUTTON", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 5, 30, 40, 14);
    dialogTemplate.AddItem("BUTTON", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 50, 30, 40, 14);
    return dialogTemplate;
}

std::string TextOf(HWND window) {
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(Dialog, TemplateMakesTheDialogAndItsControlsBeforeInitDialog) {
    const CVyDialogTemplate dialogTemplate = ProbeTemplate();
    EXPECT_EQ(dialogTemplate.GetItemCount(), 3);
    CProbeDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(dialogTemplate, nullptr));
    EXPECT_TRUE(dialog.initialised);
    EXPECT_NE(dialog.editAtInit, nullptr);
    EXPECT_EQ(TextOf(dialog.GetSafeHwnd()), "Probe");
    EXPECT_EQ(TextOf(dialog.editAtInit), "some text");
    EXPECT_EQ(TextOf(::GetDlgItem(dialog.GetSafeHwnd(), IDCANCEL)), "Cancel");
    EXPECT_EQ(CVyWnd::FromHandle(dialog.GetSafeHwnd()), &dialog);
    EXPECT_FALSE(dialog.CreateIndirect(dialogTemplate, nullptr));  // one window per object
}

TEST(Dialog, OkAndCancelHideTheDialogAndTheOwnerDestroysIt) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    } const cases[] = {
        {"OK button", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK},
        {"Cancel button", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), IDCANCEL},
        {"close box (the dialog posts its Cancel command)", WM_SYSCOMMAND, SC_CLOSE, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProbeDialog dialog;
        ASSERT_TRUE(dialog.CreateIndirect(ProbeTemplate(), nullptr));
        ::ShowWindow(dialog.GetSafeHwnd(), SW_SHOWNOACTIVATE);
        EXPECT_EQ(dialog.GetResult(), 0);
        dialog.SendMessage(c.message, c.wParam, 0);
        MSG queued;
        while (::PeekMessageA(&queued, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&queued);
        EXPECT_EQ(dialog.GetResult(), c.result);
        EXPECT_FALSE(::IsWindowVisible(dialog.GetSafeHwnd()));
        EXPECT_TRUE(::IsWindow(dialog.GetSafeHwnd()));
        EXPECT_EQ(dialog.postNcDestroyCalls, 0);

        const HWND handle = dialog.GetSafeHwnd();
        ASSERT_TRUE(dialog.DestroyWindow());
        EXPECT_EQ(dialog.postNcDestroyCalls, 1);
        EXPECT_EQ(CVyWnd::FromHandle(handle), nullptr);
    }
}

// A user-interface thread with a dialog: the loop hands a key of a control to the dialog.
class CDialogThread : public CVyUIThread {
public:
    CDialogThread() : CVyUIThread(FALSE) {}
    std::atomic<HWND> edit{nullptr};
    INT_PTR result = 0;

    BOOL InitInstance() override {
        m_dialog.quitOnCancel = true;
        if (!m_dialog.CreateIndirect(ProbeTemplate(), nullptr)) return FALSE;
        edit = ::GetDlgItem(m_dialog.GetSafeHwnd(), kEditId);
        return TRUE;
    }
    int ExitInstance() override {
        result = m_dialog.GetResult();
        m_dialog.DestroyWindow();
        return CVyUIThread::ExitInstance();
    }

private:
    CProbeDialog m_dialog;
};

TEST(Dialog, TheThreadLoopGivesTheDialogItsKeys) {
    CDialogThread thread;
    ASSERT_TRUE(thread.CreateThread());
    for (int i = 0; i < 500 && thread.edit.load() == nullptr; ++i) ::Sleep(10);
    ASSERT_NE(thread.edit.load(), nullptr);
    ASSERT_TRUE(::PostMessageA(thread.edit, WM_KEYDOWN, VK_ESCAPE, 0));
    ASSERT_EQ(::WaitForSingleObject(thread.GetThreadHandle(), 10000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(thread.GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 3u);
    EXPECT_EQ(thread.result, IDCANCEL);
}

}  // namespace
