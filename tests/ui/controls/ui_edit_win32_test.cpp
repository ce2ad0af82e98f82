// The edit field and the IP address control bound from a description: the IA5 filter, the
// append-only mode, the colours by enabled state, and the IP address control's event.
#include "ui/controls/ui_edit_win32.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/record_factory.h"
#include "foundation/lock_table.h"
#include "foundation/small_records.h"
#include "tests/testbed/test_dialog_win32.h"
#include "tests/ui/controls/ui_fixture_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

using Properties = std::vector<std::pair<std::string, std::string>>;

// The defaults first: a property given again later wins.
VyTestUIObject Edit(const Properties& properties) {
    Properties all = {{"width", "121"},
                      {"height", "21"},
                      {"positionx", "10"},
                      {"positiony", "10"},
                      {"uiid", "500"},
                      {"windowstyle", "WS_CHILD,WS_VISIBLE,WS_BORDER"},
                      {"editstyle", "ES_AUTOHSCROLL"}};
    // Appending keeps the caller's values behind the defaults, so a repeated name replaces the
    // whole default value: {"editstyle", "ES_READONLY"} drops ES_AUTOHSCROLL instead of adding to
    // it.
    all.insert(all.end(), properties.begin(), properties.end());
    // The identifier "e" has to match the one CFieldScene gives its control, otherwise binding
    // finds no description.
    return VyTestUIObject{"UIOBJECTEDIT", "e", all};
}

// Creates the control inside the dialog's set-up callback and keeps the outcome for the test to
// check. The control stores a pointer to the catalog's object, so the catalog has to outlive the
// scene; the tests declare it first.
template <typename Control>
struct CFieldScene {
    explicit CFieldScene(CVyTestUICatalog& catalog, const std::function<void(Control&)>& before = nullptr)
        : dialog(200, 60) {
        dialog.OnSetUp([&, before](CVyTestDialog& d) {
            control.SetCatalog(&catalog.Get());
            control.SetIdentifier("e");
            // The hook runs after catalog and identifier are set but before the window exists,
            // which is the moment for style bits or an event target that creation has to see.
            if (before) before(control);
            result = control.CreateFromObject(d.GetSafeHwnd(), true);
        });
        // Show is called from the constructor body, after the member initialisers have run, so the
        // values stored by the callback are not overwritten by the defaults below.
        shown = dialog.Show();
    }
    // Types one character as the thread's loop would deliver it.
    void Type(HWND window, WPARAM code) {
        MSG message{window, WM_CHAR, code, 1, 0, {}};
        // A message is dispatched only when the walk returns zero. Sending WM_CHAR straight to the
        // window would bypass the PreTranslateMessage step that the filter tests depend on.
        if (!VyWalkPreTranslateMessage(&message)) ::DispatchMessageA(&message);
    }
    // A key pressed and released through the thread's loop.
    void Key(HWND window, WPARAM key) {
        for (UINT what : {WM_KEYDOWN, WM_KEYUP}) {
            MSG message{window, what, key, 1, 0, {}};
            if (!VyWalkPreTranslateMessage(&message)) ::DispatchMessageA(&message);
        }
    }

    CVyTestDialog dialog;
    Control control;
    // This value remains if the set-up callback did not run, so a control that was not created
    // cannot be mistaken for a successful one.
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
};
using CEditScene = CFieldScene<CVyUIEdit>;

TEST(UIEdit, Ia5FieldLetsOnlyItsCharactersThrough) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Edit({{"flagonlyia5chars", "TRUE"}})}), K_VYRES_OK);
    CEditScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    ASSERT_EQ(scene.result, K_VYRES_OK);
    // The codes mix characters that pass with characters that must be dropped, and end with a pair
    // that tests backspace.
    for (WPARAM code : {WPARAM('a'), WPARAM('Z'), WPARAM('5'), WPARAM('@'), WPARAM(' '), WPARAM(0xE4), WPARAM('['),
                        WPARAM('_'), WPARAM('{'), WPARAM('~'), WPARAM(0xE9), WPARAM('\r'), WPARAM('q'), WPARAM(0x08)}) {
        scene.Type(scene.control.GetSafeHwnd(), code);
    }
    // Of the 14 codes, seven characters pass (a, Z, 5, @, space, 0xE4, q), six are dropped ([, _,
    // {, ~, 0xE9, carriage return) and the backspace removes q. A dropped backspace would leave q
    // at the end, and a dropped q would cost the 0xE4.
    EXPECT_EQ(scene.control.GetText(), "aZ5@ \xE4");  // "q" typed and taken back with backspace
}

TEST(UIEdit, ReadOnlyFieldIsNotFiltered) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Edit({{"flagonlyia5chars", "TRUE"}, {"editstyle", "ES_READONLY"}})}), K_VYRES_OK);
    CEditScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    // The mask looks at the one bit that came from the description, so other styles added at
    // creation do not matter.
    EXPECT_NE(scene.control.GetCreateStyle() & ES_READONLY, 0u);
    // Every character reaches the field, which takes none of them.
    for (WPARAM code : {WPARAM('a'), WPARAM('[')}) scene.Type(scene.control.GetSafeHwnd(), code);
    EXPECT_EQ(scene.control.GetText(), "");
}

TEST(UIEdit, RestrictedFieldOnlyAppends) {
    CVyTestUICatalog catalog;
    // The field starts with text, so that inserting at the caret and appending at the end give
    // different results.
    ASSERT_EQ(catalog.Load({Edit({{"flagonlyia5chars", "TRUE"}, {"flagrestricted", "TRUE"}, {"text", "abc"}})}), K_VYRES_OK);
    CEditScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    HWND field = scene.control.GetSafeHwnd();
    ASSERT_EQ(scene.control.GetText(), "abc");
    ::SendMessageA(field, EM_SETSEL, 1, 1);
    // The caret stands behind "a". An ordinary edit field would now hold "axbc"; the restricted
    // one puts the character at the end.
    scene.Type(field, 'x');
    EXPECT_EQ(scene.control.GetText(), "abcx");

    // Caret keys, Delete and Shift+Insert never reach the field: the field's own step of the
    // thread's walk consumes them.
    const auto consumed = [&](UINT what, WPARAM key) {
        MSG message{field, what, key, 1, 0, {}};
        return scene.control.PreTranslateMessage(&message) != FALSE;
    };
    for (WPARAM key : {WPARAM(VK_LEFT), WPARAM(VK_UP), WPARAM(VK_RIGHT), WPARAM(VK_DOWN), WPARAM(VK_DELETE)}) {
        EXPECT_TRUE(consumed(WM_KEYDOWN, key)) << key;
        EXPECT_TRUE(consumed(WM_KEYUP, key)) << key;
    }
    // The order of these calls matters. The messages are built by hand and do not change the
    // system's keyboard state, so the control has to learn about Shift from the key messages
    // themselves: Insert passes, is consumed between Shift down and Shift up, then passes again.
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_INSERT));
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_SHIFT));
    EXPECT_TRUE(consumed(WM_KEYDOWN, VK_INSERT));
    EXPECT_FALSE(consumed(WM_KEYUP, VK_SHIFT));
    EXPECT_FALSE(consumed(WM_KEYDOWN, VK_INSERT));
    // An ordinary key-down passes, since the character it stands for arrives separately as
    // WM_CHAR.
    EXPECT_FALSE(consumed(WM_KEYDOWN, 'A'));

    // Paste, cut, clear and undo do nothing; the paste and copy shortcuts are swallowed.
    for (UINT message : {UINT(WM_PASTE), UINT(WM_CUT), UINT(WM_CLEAR), UINT(WM_UNDO), UINT(EM_UNDO)}) {
        ::SendMessageA(field, EM_SETSEL, 0, -1);
        // The whole text is selected before each message, so a cut, clear or paste that got
        // through would change it. These are sent directly to the window, so the thread's walk
        // plays no part. A single-line edit field normally answers EM_UNDO with TRUE, so zero
        // shows that it was held back.
        EXPECT_EQ(::SendMessageA(field, message, 0, 0), 0) << message;
    }
    // The selection still covers the whole text here, so a paste that got through would replace
    // it.
    scene.Type(field, 0x16);
    scene.Type(field, 0x03);
    EXPECT_EQ(scene.control.GetText(), "abcx");

    // Copying still works.
    ::SendMessageA(field, EM_SETSEL, 0, -1);
    ::SendMessageA(field, WM_COPY, 0, 0);
    // Stays empty if the clipboard cannot be opened or holds no text, and the comparison below
    // then fails.
    std::string copied;
    if (::OpenClipboard(scene.dialog.GetSafeHwnd())) {
        // The handle belongs to the clipboard and must not be freed. The text is copied into the
        // string while it is locked, because the pointer is not valid after unlocking and closing.
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            if (const auto* text = static_cast<const char*>(::GlobalLock(data))) {
                copied = text;
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    EXPECT_EQ(copied, "abcx");

    // Backspace, with the caret at the start, removes the last character.
    ::SendMessageA(field, EM_SETSEL, 0, 0);
    // An ordinary edit field has nothing to delete in front of a caret at position 0, so losing
    // the "x" shows that the caret is ignored.
    scene.Type(field, 0x08);
    EXPECT_EQ(scene.control.GetText(), "abc");
}

TEST(UIEdit, DisabledFieldShowsItsDisabledColour) {
    CVyTestUICatalog catalog;
    // The values are RRGGBB: green for the enabled background, blue for the disabled one, red for
    // the text in both states.
    ASSERT_EQ(catalog.Load({Edit({{"backgroundcolor", "00FF00"}, {"backgroundcolorrangestart", "0000FF"},
                                  {"textcolor", "FF0000"}})}),
              K_VYRES_OK);
    CEditScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    HWND field = scene.control.GetSafeHwnd();
    // Asks the dialog for the field's colours the way Windows does before painting, and reads the
    // colour back from the returned brush. The text colour is checked inside, so it is covered for
    // the enabled and the disabled state alike. The brush is not deleted here.
    const auto brushColour = [&](UINT message) {
        CVyMemoryDC dc;
        dc.CreateCompatible(nullptr);
        const auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(
            scene.dialog.GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(field)));
        // Zeroed, so a failed GetObject yields black, which matches none of the expected colours.
        LOGBRUSH described{};
        ::GetObjectA(brush, sizeof(described), &described);
        EXPECT_EQ(::GetTextColor(dc), RGB(255, 0, 0));
        return described.lbColor;
    };
    EXPECT_EQ(brushColour(WM_CTLCOLOREDIT), RGB(0, 255, 0));
    ::EnableWindow(field, FALSE);
    // Windows sends WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT for a disabled edit field, so the
    // control has to answer both messages.
    EXPECT_EQ(brushColour(WM_CTLCOLORSTATIC), RGB(0, 0, 255));
    scene.dialog.Repaint();
    const CVyImage disabled = scene.dialog.Capture("disabled");
    const RECT area = scene.dialog.RectInCapture(field);
    // Checks real pixels as well, since the right brush alone does not show that the field was
    // painted with it.
    EXPECT_GT(disabled.Count(area, RGB(0, 0, 255)), 0);
    ::EnableWindow(field, TRUE);
    // Enabling the field again must bring the first colour back; the disabled colour may not
    // stick.
    EXPECT_EQ(brushColour(WM_CTLCOLOREDIT), RGB(0, 255, 0));
}

TEST(UIEdit, FontTextAndTooltip) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Edit({{"text", "secret"}, {"textmagnify", "1.5"}, {"tooltiptext", ""}})}), K_VYRES_OK);
    // The style is set through the reference before creation, so it is part of the style the
    // window is created with.
    CEditScene scene(catalog, [](CVyUIEdit& edit) { edit.ExtraStyleBits() = ES_PASSWORD; });
    ASSERT_TRUE(scene.shown);
    EXPECT_NE(::GetWindowLongA(scene.control.GetSafeHwnd(), GWL_STYLE) & ES_PASSWORD, 0);
    // ES_PASSWORD changes what is displayed, not the stored text, so the plain text is still
    // returned.
    EXPECT_EQ(scene.control.GetText(), "secret");
    LOGFONTA font{};
    ::GetObjectA(scene.control.GetFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -16);  // -11 magnified by 1.5, toward zero
    EXPECT_FALSE(scene.control.HasTooltip());
    scene.control.SetText("other");
    EXPECT_EQ(scene.control.GetWindowText(), "other");
}

TEST(UIEdit, BindingFailures) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({Edit({})}), K_VYRES_OK);
    // A missing catalog or parent gives K_VYRES_POINTER, while an empty or unknown identifier in a
    // valid catalog gives K_VYRES_FAIL.
    CVyUIEdit noCatalog;
    noCatalog.SetIdentifier("e");
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CVyUIEdit empty;
    empty.SetCatalog(&catalog.Get());
    EXPECT_EQ(empty.BindToObject(), K_VYRES_FAIL);
    CVyUIIPAddressCtrl unknown;
    unknown.SetCatalog(&catalog.Get());
    unknown.SetIdentifier("missing");
    EXPECT_EQ(unknown.BindToObject(), K_VYRES_FAIL);
    CVyUIEdit noParent;
    EXPECT_EQ(noParent.CreateFromObject(nullptr, false), K_VYRES_POINTER);
}

TEST(UIIPAddress, TypingIntoAFieldRaisesTheAddressBeforeIt) {
    // The static initialiser runs once per process, so repeating the test does not register the
    // types again.
    static const bool registered = [] {
        VyRegisterThreadLayerTypes();
        return true;
    }();
    (void)registered;
    // One number serves three purposes: the receiver id given to the control, the id under which
    // the dialog is registered, and the message number searched for in the queue.
    constexpr std::uint16_t kDialogId = 2050;
    for (std::uint16_t receiver : {kDialogId, std::uint16_t(0)}) {
        SCOPED_TRACE(receiver);
        CVyLockTable locks;
        CVyMsgDistributor distributor;
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        CVyTestUICatalog catalog;
        // The IP address control is described by the same element as the edit field,
        // "UIOBJECTEDIT".
        ASSERT_EQ(catalog.Load({Edit({{"windowstyle", "WS_CHILD,WS_VISIBLE"}, {"editstyle", ""}})}), K_VYRES_OK);
        CFieldScene<CVyUIIPAddressCtrl> scene(catalog, [&](CVyUIIPAddressCtrl& control) {
            control.SetEventTarget(&distributor, 2108);
            control.ReceiverId() = receiver;
        });
        ASSERT_TRUE(scene.shown);
        ASSERT_EQ(scene.result, K_VYRES_OK);
        // Registration needs the dialog's window handle, so it comes after the scene is shown, and
        // it has to come before the typing that raises the event.
        distributor.RegisterWindow(kDialogId, scene.dialog.GetSafeHwnd(), "DIALOG");
        // The first field is the leftmost child.
        HWND firstField = nullptr;
        LONG leftmost = 0;
        // The order of the children is their z-order, which need not run from left to right, so
        // the fields are compared by their screen position.
        for (HWND child = ::GetWindow(scene.control.GetSafeHwnd(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT place{};
            ::GetWindowRect(child, &place);
            if (firstField == nullptr || place.left < leftmost) {
                firstField = child;
                leftmost = place.left;
            }
        }
        ASSERT_NE(firstField, nullptr);
        scene.Type(firstField, '2');
        std::vector<std::pair<std::string, std::string>> events;
        MSG posted{};
        // The equal lower and upper limits pick out the message number kDialogId and leave other
        // messages in the queue. The loop ends when no such message is left.
        while (::PeekMessageA(&posted, scene.dialog.GetSafeHwnd(), kDialogId, kDialogId, PM_REMOVE)) {
            auto* message = reinterpret_cast<CVyMessage*>(posted.lParam);
            // The pointer comes out of a posted message, so it is checked before anything is read
            // through it.
            if (!CVyMessage::IsLive(message)) continue;
            const auto* info = VyRecordAs<INFODATA>(message->GetData());
            // Name and value are copied as strings because the message that holds them is released
            // next.
            if (info != nullptr) events.emplace_back(info->name, info->value);
            CVyMessage::ReleaseMessage(message);
        }
        if (receiver == 0) {
            // With receiver 0 the same typing must post nothing to the dialog.
            EXPECT_TRUE(events.empty());
            continue;
        }
        // Stops the test before events[0] is read from an empty list; further events are allowed.
        ASSERT_GE(events.size(), 1u);
        EXPECT_EQ(events[0].first, "FIELD_CHANGED");
        // The "2" is already typed, yet the event carries the address as it was before.
        EXPECT_EQ(events[0].second, "0.0.0.0");
    }
}

}  // namespace
