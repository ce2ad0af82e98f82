// The extended combo box bound from a description: its entries, look-ups and selection, and
// the UI events it posts to its owner dialog through the real distributor.
#include "ui/controls/ui_combo_box_win32.h"

#include <gtest/gtest.h>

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

constexpr std::uint16_t kDialogId = 2050;
constexpr std::uint16_t kSenderId = 2108;

struct CEvent {
    std::string name;
    std::string value;
    WPARAM kind;
    std::uint16_t sender;
    std::uint16_t receiver;
};

VyTestUIObject ComboBox(Properties properties) {
    properties.insert(properties.end(),
                      {{"width", "151"}, {"height", "101"}, {"positionx", "10"}, {"positiony", "10"}, {"uiid", "400"}});
    return VyTestUIObject{"UIOBJECTCOMBOBOXEX", "cb", properties};
}

// A test dialog with the combo box, registered as the receiver of its events.
struct CComboScene {
    // createdLater: the combo box is made once the dialog is shown, with the focus on
    // another control, so that no edit begins by itself.
    CComboScene(CVyTestUICatalog& catalog, bool withTarget = true, bool createdLater = false) : dialog(260, 140) {
        dialog.AddControl("BUTTON", 1, "Other", WS_TABSTOP, RECT{180, 110, 250, 135});
        static const bool registered = [] {
            VyRegisterThreadLayerTypes();
            return true;
        }();
        (void)registered;
        distributor.Init(&locks);
        const auto create = [&, withTarget](CVyTestDialog& d) {
            control.SetCatalog(&catalog.Get());
            control.SetIdentifier("cb");
            if (withTarget) {
                control.SetEventTarget(&distributor, kSenderId);
                control.ReceiverId() = kDialogId;
            }
            result = control.CreateFromObject(d.GetSafeHwnd(), true);
        };
        if (!createdLater) dialog.OnSetUp(create);
        shown = dialog.Show();
        if (createdLater) {
            ::SetFocus(dialog.Item(1));
            create(dialog);
        }
        distributor.RegisterWindow(kDialogId, dialog.GetSafeHwnd(), "DIALOG");
    }
    ~CComboScene() { TakeEvents(); }

    // The events waiting in the dialog's queue, released.
    std::vector<CEvent> TakeEvents() {
        std::vector<CEvent> events;
        MSG posted{};
        while (::PeekMessageA(&posted, dialog.GetSafeHwnd(), kDialogId, kDialogId, PM_REMOVE)) {
            auto* message = reinterpret_cast<CVyMessage*>(posted.lParam);
            if (!CVyMessage::IsLive(message)) continue;
            const auto* info = VyRecordAs<INFODATA>(message->GetData());
            events.push_back(CEvent{info != nullptr ? info->name : "?", info != nullptr ? info->value : "?",
                                    posted.wParam, message->GetSenderId(), message->GetReceiverId()});
            CVyMessage::ReleaseMessage(message);
        }
        return events;
    }
    std::string ItemText(int index) {
        char text[128] = {};
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        ::SendMessageA(control.GetSafeHwnd(), CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // The combo box tells its parent that the selection changed, as after a choice in its list.
    void NotifySelectionChange() {
        ::SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(400, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
    }

    CVyLockTable locks;  // outlives the distributor
    CVyMsgDistributor distributor;
    CVyTestDialog dialog;
    CVyUIComboBoxEx control;
    VyResult result = 0xFFFFFFFF;
    bool shown = false;
};

TEST(UIComboBox, EntriesGoToTheTopAndChoosingOnePostsItsKey) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha,B;Beta"},
                                      {"comboboxstyle", "CBS_DROPDOWNLIST"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE,WS_VSCROLL"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    ASSERT_EQ(scene.result, K_VYRES_OK);
    EXPECT_EQ(::SendMessageA(scene.control.GetSafeHwnd(), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(scene.ItemText(0), "Beta");
    EXPECT_EQ(scene.ItemText(1), "Alpha");

    // The user moves the closed list down from Beta to Alpha.
    ::SendMessageA(scene.control.GetSafeHwnd(), CB_SETCURSEL, 0, 0);
    HWND combo = reinterpret_cast<HWND>(::SendMessageA(scene.control.GetSafeHwnd(), CBEM_GETCOMBOCONTROL, 0, 0));
    ::SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(::SendMessageA(scene.control.GetSafeHwnd(), CB_GETCURSEL, 0, 0), 1);
    std::vector<CEvent> events = scene.TakeEvents();
    if (events.empty()) {  // a list that reports no change of its own: as it would
        scene.NotifySelectionChange();
        events = scene.TakeEvents();
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "ITEM_SELECTION_CHANGED");
    EXPECT_EQ(events[0].value, "A");
    EXPECT_EQ(events[0].kind, static_cast<WPARAM>(K_VYMSG_KIND_INFO));
    EXPECT_EQ(events[0].sender, kSenderId);
    EXPECT_EQ(events[0].receiver, kDialogId);
    EXPECT_EQ(scene.control.GetSelectedKey(), "A");
}

TEST(UIComboBox, KeysTextsAndSelection) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha,X,B;Beta#2"}, {"comboboxstyle", "CBS_DROPDOWNLIST"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    CVyUIComboBoxEx& box = scene.control;
    std::string text = "untouched";
    EXPECT_EQ(box.GetTextOfKey(text, "X"), K_VYRES_OK);
    EXPECT_EQ(text, "X");
    EXPECT_EQ(box.GetTextOfKey(text, "B"), K_VYRES_OK);
    EXPECT_EQ(text, "Beta");  // "#2" is the image
    std::string key = "untouched";
    EXPECT_EQ(box.GetKeyOfText(key, "X"), K_VYRES_OK);
    EXPECT_EQ(key, "X");
    text = "untouched";
    EXPECT_EQ(box.GetTextOfKey(text, "Z"), K_VYRES_NOTINLIST);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(box.GetKeyOfText(key, "alpha"), K_VYRES_FAIL);  // exact text only
    EXPECT_EQ(key, "");

    // The list finds "alpha" as Alpha: the key is Alpha's.
    EXPECT_EQ(box.SelectEntryByText("alpha"), K_VYRES_OK);
    EXPECT_EQ(box.GetSelectedKey(), "A");
    EXPECT_EQ(scene.ItemText(static_cast<int>(::SendMessageA(box.GetSafeHwnd(), CB_GETCURSEL, 0, 0))), "Alpha");
    EXPECT_EQ(box.SelectEntryByKey("B"), K_VYRES_OK);
    EXPECT_EQ(box.GetSelectedKey(), "B");
    EXPECT_EQ(box.SelectEntryByKey("Z"), K_VYRES_NOTINLIST);
    EXPECT_EQ(box.SelectEntryByText("nothing"), K_VYRES_FAIL);
    EXPECT_EQ(box.GetSelectedKey(), "B");
    EXPECT_TRUE(scene.TakeEvents().empty());  // selecting by the owner raises no event

    // A key held already: refused, nothing inserted.
    EXPECT_EQ(box.AddEntry("A", "Another"), K_VYRES_DUPLICATE);
    EXPECT_EQ(::SendMessageA(box.GetSafeHwnd(), CB_GETCOUNT, 0, 0), 3);
}

TEST(UIComboBox, EditableListWithAnUnknownTextSendsAnEmptyKey) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha"}, {"comboboxstyle", "CBS_DROPDOWN"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    ASSERT_EQ(scene.control.SelectEntryByText("Alpha"), K_VYRES_OK);
    ASSERT_EQ(scene.control.GetSelectedKey(), "A");
    scene.TakeEvents();
    ::SetWindowTextA(scene.control.GetSafeHwnd(), "typed");
    scene.NotifySelectionChange();
    const std::vector<CEvent> events = scene.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "ITEM_SELECTION_CHANGED");
    EXPECT_EQ(events[0].value, "");
    EXPECT_EQ(scene.control.GetSelectedKey(), "");
}

TEST(UIComboBox, WithoutReceiverNoEventsButTheKeyFollows) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha,B;Beta"}, {"comboboxstyle", "CBS_DROPDOWNLIST"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog, false);
    ASSERT_TRUE(scene.shown);
    ::SendMessageA(scene.control.GetSafeHwnd(), CB_SETCURSEL, 1, 0);  // Alpha
    scene.NotifySelectionChange();
    EXPECT_TRUE(scene.TakeEvents().empty());
    EXPECT_EQ(scene.control.GetSelectedKey(), "A");
    EXPECT_EQ(scene.control.GetEventSequence(), 0);
}

TEST(UIComboBox, ReturnInTheEditIsHeardOnceTheEditBegan) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha"}, {"comboboxstyle", "CBS_DROPDOWN"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog, true, true);
    ASSERT_TRUE(scene.shown);
    HWND edit = reinterpret_cast<HWND>(::SendMessageA(scene.control.GetSafeHwnd(), CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextA(scene.control.GetSafeHwnd(), "typed");
    ::SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);
    EXPECT_TRUE(scene.TakeEvents().empty());
    EXPECT_FALSE(scene.control.IsEditAttached());

    ::SetFocus(edit);  // the combo box reports the beginning edit to its parent
    if (!scene.control.IsEditAttached()) {
        NMHDR begin{scene.control.GetSafeHwnd(), 400, static_cast<UINT>(CBEN_BEGINEDIT)};
        ::SendMessageA(scene.dialog.GetSafeHwnd(), WM_NOTIFY, 400, reinterpret_cast<LPARAM>(&begin));
    }
    ASSERT_TRUE(scene.control.IsEditAttached());
    ::SendMessageA(edit, WM_KEYUP, VK_RETURN, 0);
    const std::vector<CEvent> events = scene.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "EDIT_CHAR_RETURN");
    EXPECT_EQ(events[0].value, "typed");
}

TEST(UIComboBox, DroppedWidthHoldsTheWidestEntry) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "a;Short,b;A much longer entry than the box is wide,c;Mid"},
                                      {"comboboxstyle", "CBS_DROPDOWNLIST"},
                                      {"windowstyle", "WS_CHILD,WS_VISIBLE"}})}),
              K_VYRES_OK);
    CComboScene scene(catalog);
    ASSERT_TRUE(scene.shown);
    HWND box = scene.control.GetSafeHwnd();
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(box, WM_GETFONT, 0, 0));
    const SIZE widest = VyTextExtent(font != nullptr ? font : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)),
                                     "A much longer entry than the box is wide");
    HWND combo = reinterpret_cast<HWND>(::SendMessageA(box, CBEM_GETCOMBOCONTROL, 0, 0));
    const LRESULT dropped = ::SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
    EXPECT_GE(dropped, widest.cx + ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE));
}

TEST(UIComboBox, BindingFailures) {
    CVyTestUICatalog catalog;
    ASSERT_EQ(catalog.Load({ComboBox({{"textentries", "A;Alpha"}})}), K_VYRES_OK);
    CVyUIComboBoxEx noCatalog;
    noCatalog.SetIdentifier("cb");
    EXPECT_EQ(noCatalog.BindToObject(), K_VYRES_POINTER);
    CVyUIComboBoxEx unknown;
    unknown.SetCatalog(&catalog.Get());
    unknown.SetIdentifier("missing");
    EXPECT_EQ(unknown.BindToObject(), K_VYRES_FAIL);
    CVyUIComboBoxEx bound;
    bound.SetCatalog(&catalog.Get());
    bound.SetIdentifier("cb");
    EXPECT_EQ(bound.CreateFromObject(nullptr, true), K_VYRES_POINTER);
}

}  // namespace
