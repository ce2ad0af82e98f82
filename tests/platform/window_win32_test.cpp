/*
 * Checks CVyWnd against real windows: how an object gets and gives up its window, how a dialog
 * hands notifications back to the child that sent them, and how a message is offered to objects
 * before dispatch. CRecordingWnd overrides the virtual hooks and stores what reaches each of them,
 * and the tests compare those records with the handle map and with the answers to sent messages.
 * The reflection tests share a dialog whose three controls each have an object of their own.
 */
#include "platform/window_win32.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/testbed/test_dialog_win32.h"

namespace {

// Lies in the range Windows leaves to applications, so the system's window classes give it no
// meaning and a doubled wParam can only come from the override below.
constexpr UINT kProbe = WM_APP + 1;

// A window object that records what reaches it.
class CRecordingWnd : public CVyWnd {
public:
    // Destroys the window while this class's overrides are still in force. In the base destructor,
    // virtual calls would no longer reach them and the vectors would already be gone.
    ~CRecordingWnd() override { DestroyWindow(); }

    std::vector<UINT> messages;
    std::vector<UINT> childNotifications;
    HWND handleAtPreSubclass = nullptr;
    // Starts as true so that a hook that never runs fails the test's EXPECT_FALSE.
    bool wasMappedAtPreSubclass = true;
    int postNcDestroyCalls = 0;
    bool consumeInPreTranslate = false;
    int preTranslateCalls = 0;
    LRESULT childAnswer = 0;

    BOOL PreTranslateMessage(MSG*) override {
        ++preTranslateCalls;
        return consumeInPreTranslate ? TRUE : FALSE;
    }

protected:
    // Notes the state at the moment of the call: the handle is already set, but the map from
    // handle to object must not know it yet.
    void PreSubclassWindow() override {
        handleAtPreSubclass = GetSafeHwnd();
        wasMappedAtPreSubclass = FromHandle(GetSafeHwnd()) != nullptr;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before any handling, so messages that the base or the system procedure answers
        // are in the list too.
        messages.push_back(message);
        if (message == kProbe) return static_cast<LRESULT>(wParam * 2);
        return CVyWnd::WindowProc(message, wParam, lParam);
    }
    // TRUE claims the notification, and *result becomes the answer that the sender of the parent's
    // message gets. Nothing is drawn for WM_DRAWITEM.
    BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override {
        childNotifications.push_back(message);
        *result = childAnswer;
        return TRUE;
    }
    // Only counts. The objects here are locals or fixture members, so this hook must not delete
    // them.
    void PostNcDestroy() override { ++postNcDestroyCalls; }
};

bool Saw(const std::vector<UINT>& messages, UINT message) {
    for (UINT m : messages) {
        if (m == message) return true;
    }
    return false;
}

TEST(Window, OwnClassWindowReachesItsObjectFromCreationToDestruction) {
    CRecordingWnd window;
    ASSERT_TRUE(window.Create(nullptr, "own", WS_POPUP, 0, RECT{0, 0, 50, 40}, nullptr, 0));
    // Copied now because GetSafeHwnd gives null after destruction, while the map still has to be
    // asked about the old handle.
    const HWND handle = window.GetSafeHwnd();
    EXPECT_EQ(CVyWnd::FromHandle(handle), &window);
    // Windows sends WM_NCCREATE and WM_CREATE before the creating call returns, so the object must
    // already be attached during creation to see them.
    EXPECT_TRUE(Saw(window.messages, WM_NCCREATE));
    EXPECT_TRUE(Saw(window.messages, WM_CREATE));
    EXPECT_EQ(window.SendMessage(kProbe, 21), 42);
    EXPECT_EQ(window.GetWindowText(), "own");
    // A second Create on an object that has a window is refused and leaves the first window in
    // place, as the DestroyWindow below shows.
    EXPECT_FALSE(window.Create(nullptr, "again", WS_POPUP, 0, RECT{0, 0, 5, 5}, nullptr, 0));

    ASSERT_TRUE(window.DestroyWindow());
    EXPECT_TRUE(Saw(window.messages, WM_NCDESTROY));
    EXPECT_EQ(window.postNcDestroyCalls, 1);
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CVyWnd::FromHandle(handle), nullptr);
}

TEST(Window, SubclassRunsPreSubclassFirstAndUnsubclassGivesTheProcedureBack) {
    HWND button = ::CreateWindowExA(0, "BUTTON", "b", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    // Kept to prove later that unsubclassing restores exactly this procedure.
    const LONG_PTR systemProcedure = ::GetWindowLongPtrA(button, GWLP_WNDPROC);
    {
        CRecordingWnd object;
        ASSERT_TRUE(object.SubclassWindow(button));
        EXPECT_EQ(object.handleAtPreSubclass, button);
        EXPECT_FALSE(object.wasMappedAtPreSubclass);
        EXPECT_EQ(object.SendMessage(kProbe, 4), 8);
        // The system's procedure still answers what the object leaves to it.
        EXPECT_EQ(object.GetWindowText(), "b");

        CRecordingWnd second;
        // A refused object holds no window, so the end of second leaves the button alone.
        EXPECT_FALSE(second.SubclassWindow(button));  // one object per window
        EXPECT_FALSE(second.SubclassWindow(nullptr));
        EXPECT_FALSE(object.SubclassWindow(button));

        // Returns the handle and cuts the tie in both directions: the map forgets the button and
        // the button gets its earlier procedure back. The object's destructor then has nothing to
        // destroy.
        EXPECT_EQ(object.UnsubclassWindow(), button);
        EXPECT_EQ(CVyWnd::FromHandle(button), nullptr);
        EXPECT_EQ(::GetWindowLongPtrA(button, GWLP_WNDPROC), systemProcedure);
    }
    EXPECT_TRUE(::IsWindow(button));  // given back, so the object's end leaves it alone
    ::DestroyWindow(button);
}

TEST(Window, TheObjectsEndDestroysItsWindow) {
    HWND handle = nullptr;
    {
        CRecordingWnd window;
        ASSERT_TRUE(window.Create("STATIC", "s", WS_POPUP, 0, RECT{0, 0, 10, 10}, nullptr, 0));
        // Taken inside the block, since the object is gone when the handle is checked.
        handle = window.GetSafeHwnd();
    }
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(CVyWnd::FromHandle(handle), nullptr);
}

// Two owner-drawn buttons and a static in a dialog of the test bed, each with its own object.
class ReflectionTest : public ::testing::Test {
protected:
    static constexpr WORD kFirst = 101;
    static constexpr WORD kSecond = 102;
    static constexpr WORD kStatic = 103;

    void SetUp() override {
        dialog.AddControl("BUTTON", kFirst, "one", BS_OWNERDRAW, RECT{10, 10, 90, 40});
        dialog.AddControl("BUTTON", kSecond, "two", BS_OWNERDRAW, RECT{10, 50, 90, 80});
        dialog.AddControl("STATIC", kStatic, "text", SS_LEFT, RECT{10, 90, 90, 110});
        // The controls have handles only once the dialog exists, so the objects are attached in
        // this callback, which has to be registered before Show.
        dialog.OnSetUp([this](CVyTestDialog& d) {
            ASSERT_TRUE(first.SubclassDlgItem(kFirst, d.GetSafeHwnd()));
            ASSERT_TRUE(second.SubclassDlgItem(kSecond, d.GetSafeHwnd()));
            ASSERT_TRUE(label.SubclassDlgItem(kStatic, d.GetSafeHwnd()));
        });
        ASSERT_TRUE(dialog.Show());
    }

    // Members are destroyed in reverse order, so the three control objects destroy their windows
    // before the dialog object goes.
    CVyTestDialog dialog{100, 120};
    CRecordingWnd first;
    CRecordingWnd second;
    CRecordingWnd label;
};

// An owner-drawn button sends WM_DRAWITEM to its parent, not to itself, so an entry in
// childNotifications shows that the dialog passed it back. The static is not owner-drawn and gets
// none.
TEST_F(ReflectionTest, EachOwnerDrawnButtonGetsItsOwnDrawItem) {
    const CVyImage image = dialog.Capture();
    EXPECT_FALSE(image.IsEmpty());
    EXPECT_TRUE(Saw(first.childNotifications, WM_DRAWITEM));
    EXPECT_TRUE(Saw(second.childNotifications, WM_DRAWITEM));
    EXPECT_FALSE(Saw(label.childNotifications, WM_DRAWITEM));
    // Drawing an item of one button reaches only that button's object.
    first.childNotifications.clear();
    second.childNotifications.clear();
    ::InvalidateRect(second.GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(second.GetSafeHwnd());
    // UpdateWindow has the second button paint before it returns, so both lists can be checked
    // without running a message loop.
    EXPECT_FALSE(Saw(first.childNotifications, WM_DRAWITEM));
    EXPECT_TRUE(Saw(second.childNotifications, WM_DRAWITEM));
}

TEST_F(ReflectionTest, NotificationsReachTheChildThatSentThem) {
    // Not zero, so the static colour case shows that the child's own answer travels back through
    // the dialog; the other children answer 0.
    label.childAnswer = 77;
    // The notify case carries the address of this header, and the dialog finds the sending child
    // in it. It has to live until the loop below is done.
    NMHDR header{second.GetSafeHwnd(), kSecond, NM_CLICK};
    // The sender is named in a different place by message: lParam is the child's window for the
    // command and colour cases, but points to the header for notify. The colour cases can pass 0
    // as device context because the recording override ignores it.
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        CRecordingWnd* child;
    } const cases[] = {
        {"command", WM_COMMAND, MAKEWPARAM(kFirst, BN_CLICKED), reinterpret_cast<LPARAM>(first.GetSafeHwnd()), &first},
        {"notify", WM_NOTIFY, kSecond, reinterpret_cast<LPARAM>(&header), &second},
        {"static colour", WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(label.GetSafeHwnd()), &label},
        {"button colour", WM_CTLCOLORBTN, 0, reinterpret_cast<LPARAM>(first.GetSafeHwnd()), &first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, since first is the target of two of them and an old entry must
        // not count.
        for (CRecordingWnd* child : {&first, &second, &label}) child->childNotifications.clear();
        const LRESULT answer = dialog.SendMessage(c.message, c.wParam, c.lParam);
        for (CRecordingWnd* child : {&first, &second, &label}) {
            // Checks both directions: the target must have seen the message and the other two must
            // not.
            EXPECT_EQ(Saw(child->childNotifications, c.message), child == c.child);
        }
        EXPECT_EQ(answer, c.child->childAnswer);
    }
}

TEST_F(ReflectionTest, PreTranslateWalksUpToTheDialogThenTheDialogKeys) {
    // Built by hand and passed straight to the walk, so no key press, focus or message loop is
    // needed.
    MSG escape{first.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    first.consumeInPreTranslate = true;
    EXPECT_TRUE(VyWalkPreTranslateMessage(&escape));
    EXPECT_EQ(first.preTranslateCalls, 1);
    EXPECT_EQ(dialog.GetResult(), 0);  // consumed before the dialog keys

    first.consumeInPreTranslate = false;
    EXPECT_TRUE(VyWalkPreTranslateMessage(&escape));
    // The count goes from 1 to 2: the control's object is still asked first, and only its FALSE
    // lets Escape go on to the dialog.
    EXPECT_EQ(first.preTranslateCalls, 2);
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);  // Escape became the Cancel command

    // A window outside any dialog: its object, then nothing.
    CRecordingWnd loose;
    ASSERT_TRUE(loose.Create(nullptr, "", WS_POPUP, 0, RECT{0, 0, 5, 5}, nullptr, 0));
    MSG key{loose.GetSafeHwnd(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // FALSE means nobody took the key, so a message loop would go on to dispatch it.
    EXPECT_FALSE(VyWalkPreTranslateMessage(&key));
    EXPECT_EQ(loose.preTranslateCalls, 1);
}

}  // namespace
