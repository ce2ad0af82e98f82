// List items, their groups and the group handler.
#include "ui/controls/gdi_items_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// AddGroup loads the group, and the group turns the entry text into one item, so the record
// checked here has passed through every step from handler to item.
TEST(UIItemGroups, EntryTextGivesTheItemsRecord) {
    struct Case {
        const char* entry;
        const char* text;
        bool image;
        int imageIndex;
    };
    // "Phone#3" splits into the text "Phone" and image 3. "a#-1" also loses its suffix, but a
    // negative index means no image, so the mask bit stays off and iImage is 0. "Fax#ab" has no
    // digits and still counts as image 0, with the bit on.
    const Case cases[] = {{"Phone#3", "Phone", true, 3}, {"Phone", "Phone", false, 0}, {"Phone#", "Phone#", false, 0},
                          {"#2", "", true, 2},           {"Fax#ab", "Fax", true, 0}, {"a#-1", "a", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each row gets a new handler because the name "key" repeats, and a handler refuses a name
        // it already holds.
        CVyGDIItemGroupHandler handler(K_VYGDIITEM_COMBOBOXEX);
        CVyGDIItemGroup* group = nullptr;
        ASSERT_EQ(handler.AddGroup("key", c.entry, nullptr, group), K_VYRES_OK);
        CVyGDIItem* item = nullptr;
        ASSERT_EQ(group->GetItemAt(0, item), K_VYRES_OK);
        // The kind given to the handler decides the item's class. The cast confirms that choice
        // and gives access to the combo box record, which the base class pointer is not used for
        // here.
        auto* combo = dynamic_cast<CVyGDIItemComboBoxEx*>(item);
        ASSERT_NE(combo, nullptr);
        const COMBOBOXEXITEMA& record = combo->GetRecord();
        EXPECT_EQ(item->GetItemText(), c.text);
        EXPECT_STREQ(record.pszText, c.text);
        EXPECT_GE(record.cchTextMax, 21);  // room for 20 characters and the NUL
        EXPECT_NE(record.mask & CBEIF_TEXT, 0u);
        EXPECT_EQ((record.mask & CBEIF_IMAGE) != 0, c.image);
        EXPECT_EQ(record.iImage, c.imageIndex);
        // The group is the item's user value, with the combo box's own bit.
        EXPECT_NE(record.mask & CBEIF_LPARAM, 0u);
        // AddGroup was given a null user value, yet lParam holds the group. The two are separate:
        // the caller's value belongs to the group, while the record leads from a combo box entry
        // back to its group.
        EXPECT_EQ(record.lParam, reinterpret_cast<LPARAM>(group));
    }
}

// Both item classes get the same kinds of calls, but each must set the flags of its own control:
// LVIF bits for the list, CBEIF bits for the combo box.
TEST(UIItemGroups, ListItemsCarryTheirOwnMaskBits) {
    CVyGDIItemListCtrl item;
    EXPECT_EQ(item.GetRecord().stateMask, 0xFFFFFFFFu);
    EXPECT_EQ(item.GetRecord().mask, 0u);
    // The user value, the text and the image each add their own bit. The position adds none, which
    // is why the expected mask has three bits after three calls, two of them from SetTextAndImage.
    item.SetUserValue(7);
    item.SetPosition(4, 2);
    item.SetTextAndImage("Office", 1);
    EXPECT_EQ(item.GetRecord().mask, static_cast<UINT>(LVIF_PARAM | LVIF_TEXT | LVIF_IMAGE));
    EXPECT_EQ(item.GetRecord().iItem, 4);
    EXPECT_EQ(item.GetRecord().iSubItem, 2);
    // An index of -1 has to clear the image bit left by the call before it, and iImage goes back
    // to 0. With the bit still set, the list would go on using an image for this item.
    item.SetTextAndImage("Office without image", -1);
    EXPECT_EQ(item.GetRecord().mask & LVIF_IMAGE, 0u);
    EXPECT_EQ(item.GetRecord().iImage, 0);
    EXPECT_STREQ(item.GetRecord().pszText, "Office without image");

    CVyGDIItemComboBoxEx combo;
    combo.SetPosition(5, 9);  // no sub-items in a combo box
    // The mask then holds the user value's bit alone, so setting the position before it has left
    // no bit behind here either.
    combo.SetUserValue(7);
    EXPECT_EQ(combo.GetRecord().mask, static_cast<UINT>(CBEIF_LPARAM));
    EXPECT_EQ(combo.GetItemIndex(), 5);
}

TEST(UIItemGroups, HandlerKeepsGroupsByName) {
    CVyGDIItemGroupHandler handler(K_VYGDIITEM_COMBOBOXEX);
    CVyGDIItemGroup* first = nullptr;
    CVyGDIItemGroup* second = nullptr;
    // Only the address of this variable matters, as a user value that can be recognised again; its
    // content is not read.
    int owner = 0;
    ASSERT_EQ(handler.AddGroup("A", "Alpha", &owner, first), K_VYRES_OK);
    ASSERT_EQ(handler.AddGroup("B", "Office", nullptr, second), K_VYRES_OK);
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_EQ(second->GetIndex(), 1);
    EXPECT_EQ(first->GetUserValue(), &owner);
    EXPECT_EQ(first->GetName(), "A");

    // A name held already: refused, the first group untouched.
    auto* poisoned = reinterpret_cast<CVyGDIItemGroup*>(&owner);
    // Starting from a pointer that is not null makes the null check below meaningful: it passes
    // only if the refused call cleared its output. The pointer is compared but not dereferenced.
    CVyGDIItemGroup* again = poisoned;
    EXPECT_EQ(handler.AddGroup("A", "Other", nullptr, again), K_VYRES_DUPLICATE);
    EXPECT_EQ(again, nullptr);
    CVyGDIItemGroup* found = poisoned;
    ASSERT_EQ(handler.FindGroup("A", found), K_VYRES_OK);
    EXPECT_EQ(found, first);
    CVyGDIItem* item = nullptr;
    ASSERT_EQ(found->GetItemAt(0, item), K_VYRES_OK);
    EXPECT_EQ(item->GetItemText(), "Alpha");
    EXPECT_EQ(handler.GetNextIndex(), 2);  // a refused name takes no index

    // The same table drives both searches. They match upper and lower case exactly, but report a
    // miss differently: K_VYRES_NOTINLIST by name, K_VYRES_FAIL by item text.
    struct Lookup {
        const char* what;
        bool byName;
        VyResult result;
        CVyGDIItemGroup* group;
    };
    const Lookup lookups[] = {
        {"A", true, K_VYRES_OK, first},           {"Z", true, K_VYRES_NOTINLIST, nullptr},
        {"a", true, K_VYRES_NOTINLIST, nullptr},  {"Office", false, K_VYRES_OK, second},
        {"office", false, K_VYRES_FAIL, nullptr}, {"Unknown", false, K_VYRES_FAIL, nullptr},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.what);
        // Reset for every row, so that a null left by an earlier miss cannot pass for the result
        // of this one.
        found = poisoned;
        EXPECT_EQ(l.byName ? handler.FindGroup(l.what, found) : handler.FindGroupByItemText(l.what, found), l.result);
        EXPECT_EQ(found, l.group);
    }

    std::vector<std::string> names;
    // GetNextAssoc moves the position on with each call and returns false at the end, which is
    // what stops the loop. The collected names show that both groups were visited once.
    CVyGDIItemGroupHandler::Position position = handler.GetStartPosition();
    std::string name;
    CVyGDIItemGroup* walked = nullptr;
    while (handler.GetNextAssoc(position, name, walked)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    // The group pointers fetched earlier are not dereferenced after this call; what remains is to
    // see that the name is gone.
    handler.RemoveAllGroups();
    EXPECT_EQ(handler.FindGroup("A", found), K_VYRES_NOTINLIST);
}

TEST(UIItemGroups, FailedLoadUsesItsIndex) {
    // A kind for which the group creates no item, so Load fails and AddGroup passes
    // K_VYRES_POINTER on with a null group.
    constexpr std::int32_t kNoItemKind = 5;
    CVyGDIItemGroupHandler handler(kNoItemKind);
    CVyGDIItemGroup* group = nullptr;
    EXPECT_EQ(handler.AddGroup("A", "Alpha", nullptr, group), K_VYRES_POINTER);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(handler.AddGroup("B", "Beta", nullptr, group), K_VYRES_POINTER);
    // Two failed loads have used up indexes 0 and 1, although no group was kept. This differs from
    // a duplicate name, which is refused without using an index.
    EXPECT_EQ(handler.GetNextIndex(), 2);
    EXPECT_EQ(handler.GetGroupCount(), 0u);
}

TEST(UIItemGroups, GroupWalksAndDeletesItsItems) {
    CVyGDIItemGroup group;
    // The group's index 3 becomes the index of its item, as the check on GetItemIndex shows.
    ASSERT_EQ(group.Load(3, "k", "One", K_VYGDIITEM_LISTCTRL), K_VYRES_OK);
    CVyGDIItem* item = nullptr;
    ASSERT_EQ(group.GetItemAt(0, item), K_VYRES_OK);
    EXPECT_EQ(item->GetItemIndex(), 3);
    // Set to a valid item first, so the null below must come from the failed call.
    CVyGDIItem* missing = item;
    EXPECT_EQ(group.GetItemAt(1, missing), K_VYRES_FAIL);
    EXPECT_EQ(missing, nullptr);

    // This item lives on the stack. The group has to find an item among its own before deleting
    // it, and must leave this one alone.
    CVyGDIItemListCtrl foreign;
    EXPECT_EQ(group.DeleteItem(&foreign), K_VYRES_FAIL);  // not the group's
    EXPECT_EQ(group.DeleteItem(nullptr), K_VYRES_POINTER);
    // GetNext returns the item at the position and moves on, so the second call is past the only
    // item and gives null.
    CVyGDIItemGroup::Position position = group.GetHeadPosition();
    EXPECT_EQ(group.GetNext(position), item);
    EXPECT_EQ(group.GetNext(position), nullptr);
    // The pointer is not used after this call, since the item is no longer the group's.
    EXPECT_EQ(group.DeleteItem(item), K_VYRES_OK);
    EXPECT_EQ(group.GetItemCount(), 0u);

    // Loading again replaces the items.
    ASSERT_EQ(group.Load(4, "k", "Two#1", K_VYGDIITEM_COMBOBOXEX), K_VYRES_OK);
    // The count below is 1 rather than 2, because the item of the previous load has been dropped.
    ASSERT_EQ(group.Load(5, "k", "Three", K_VYGDIITEM_COMBOBOXEX), K_VYRES_OK);
    EXPECT_EQ(group.GetItemCount(), 1u);
    // The caller owns the item created here. Its kind follows the latest load, so it is a combo
    // box item although the group began with a list item.
    std::unique_ptr<CVyGDIItem> created;
    ASSERT_EQ(group.CreateItem(created), K_VYRES_OK);
    EXPECT_EQ(created->GetKind(), K_VYGDIITEM_COMBOBOXEX);
}

}  // namespace
