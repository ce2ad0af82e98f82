// CVyUIComboBoxEx: the extended combo box of the configuration windows, described by a
// kind-11 object of the UI object catalog (its second base is its own copy of that
// description).
//
// Each entry has a key and a shown text ("key;text" in "textentries", or a key that is its
// own text); the control keeps them as item groups (one group per key, its one item the text,
// which may end in "#" and an image index). Every entry added goes to the top of the list.
// Two UI events go to the owner dialog (ui/controls/ui_event.h): "ITEM_SELECTION_CHANGED"
// with the key of the entry chosen, and "EDIT_CHAR_RETURN" with the edit field's text when
// Return is released in it; the edit field is taken over at the first edit that begins.
//
// Binding: the creator gives the object base the catalog and the identifier, then
// CreateFromObject with the bind switch. The parent must be a window object of this layer
// (CVyWnd), so that the combo box's notifications come back to the control.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "platform/window_win32.h"
#include "result/result_codes.h"
#include "ui/controls/gdi_items_win32.h"
#include "ui/controls/ui_event.h"
#include "ui/objects/list_objects.h"

class CVyMsgDistributor;
class CVyUIComboBoxEx;

// The edit field of the combo box, taken over to hear Return.
class CVyUIComboBoxExCEdit : public CVyWnd {
public:
    explicit CVyUIComboBoxExCEdit(CVyUIComboBoxEx* owner) : m_owner(owner) {}
    ~CVyUIComboBoxExCEdit() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CVyUIComboBoxEx* m_owner;
};

// The style a combo box has until it is bound: WS_CHILD, WS_VISIBLE, CBS_DROPDOWNLIST,
// CBS_NOINTEGRALHEIGHT.
constexpr DWORD K_VY_COMBOBOX_CREATE_STYLE = 0x50000403;

class CVyUIComboBoxEx : public CVyWnd, public CVyUIObjectComboBoxEx {
public:
    CVyUIComboBoxEx();
    // Lets the edit field go, then destroys the window while the object's own procedure can
    // still answer it.
    ~CVyUIComboBoxEx() override;

    // Where the events go (the receiver id is set apart, ReceiverId).
    void SetEventTarget(CVyMsgDistributor* endpoint, std::uint16_t senderId) {
        m_events.endpoint = endpoint;
        m_events.senderId = senderId;
    }
    // The owner dialog's own message id; 0 sends nothing.
    std::uint16_t& ReceiverId() { return m_events.receiverId; }
    std::int32_t GetEventSequence() const { return m_events.sequence; }

    // Copies the catalog's kind-11 object of the identifier (position along the anchor
    // chain) and takes rectangle, styles and control id from it. K_VYRES_OK; K_VYRES_POINTER
    // without a catalog; K_VYRES_FAIL without a kind-11 handler or an object of the
    // identifier.
    VyResult BindToObject();
    // Binds (when bind is set), creates the window and adds the description's entries in
    // their order. K_VYRES_POINTER without a parent; K_VYRES_FAIL when the window cannot be
    // made; else the result of the last step.
    VyResult CreateFromObject(HWND parent, bool bind);

    // Adds an entry at the top of the list. K_VYRES_DUPLICATE for a key held already
    // (nothing inserted); the group handler's other failures; K_VYRES_FAIL when the list
    // refuses the item.
    VyResult AddEntry(const std::string& key, const std::string& text);
    // Selects the entry of key: K_VYRES_NOTINLIST for an unknown key, else as
    // SelectEntryByText.
    VyResult SelectEntryByKey(const std::string& key);
    // Selects the entry whose text is text, letter case aside; the selected key becomes that
    // entry's key. K_VYRES_FAIL when no entry has the text or the list refuses the selection.
    VyResult SelectEntryByText(const std::string& text);
    // The key of the entry whose text is exactly text: K_VYRES_OK, or K_VYRES_FAIL and an
    // empty key.
    VyResult GetKeyOfText(std::string& key, const std::string& text);
    // The text of the entry of key: K_VYRES_OK, or K_VYRES_NOTINLIST and text untouched.
    VyResult GetTextOfKey(std::string& text, const std::string& key);

    const std::string& GetSelectedKey() const { return m_selectedKey; }
    VyResult GetControlStatus() const { return m_controlStatus; }
    const RECT& GetCreateRect() const { return m_createRect; }
    DWORD GetCreateStyle() const { return m_createStyle; }
    bool IsEditAttached() const { return m_editAttached; }

    // Return released in the edit field: the event with the field's text.
    void OnReturnKey();

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void AdjustDroppedWidth();
    void OnSelectionChanged();
    void OnBeginEdit();
    // The text of list item index; empty when there is none.
    std::string ItemText(int index) const;

    VyResult m_controlStatus = K_VYRES_OK;
    RECT m_createRect{};
    RECT m_clientRect{};
    std::uint32_t m_controlId = 0;
    DWORD m_createStyle = K_VY_COMBOBOX_CREATE_STYLE;
    std::uint32_t m_comboStyle = 0;
    std::uint32_t m_windowStyleBits = 0;
    CVyGDIItemGroupHandler m_entries{K_VYGDIITEM_COMBOBOXEX};
    CVyUIComboBoxExCEdit m_edit{this};
    bool m_editAttached = false;
    VyUIEventTarget m_events;
    std::string m_selectedKey;
};
