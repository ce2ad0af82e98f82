#include "ui/controls/ui_combo_box_win32.h"

#include <algorithm>

#include "foundation/cstring.h"
#include "platform/gdi_win32.h"
#include "ui/controls/image_path.h"
#include "ui/objects/catalog.h"

namespace {

constexpr char kSelectionChanged[] = "ITEM_SELECTION_CHANGED";
constexpr char kEditReturn[] = "EDIT_CHAR_RETURN";

RECT ToRect(const VyControlRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// An entry of the description: "key;text", or a key that is its own text; an empty entry
// is an empty key with an empty text. False when the entry cannot be split.
bool SplitEntry(const std::string& entry, std::string& key, std::string& text) {
    key.clear();
    text.clear();
    if (entry.empty()) return true;
    CVyDelimitedString fields;
    if (fields.SetText(entry, ";") != K_VYRES_OK) return false;
    int position = 0;
    if (fields.GetNextToken(key, position, false) != K_VYRES_OK) return false;
    if (position < 0) {
        text = key;
        return true;
    }
    return fields.GetNextToken(text, position, false) == K_VYRES_OK;
}

}  // namespace

CVyUIComboBoxExCEdit::~CVyUIComboBoxExCEdit() { UnsubclassWindow(); }

LRESULT CVyUIComboBoxExCEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYUP && wParam == VK_RETURN && m_owner != nullptr) m_owner->OnReturnKey();
    return CVyWnd::WindowProc(message, wParam, lParam);
}

CVyUIComboBoxEx::CVyUIComboBoxEx() = default;

CVyUIComboBoxEx::~CVyUIComboBoxEx() {
    m_edit.UnsubclassWindow();
    DestroyWindow();
}

VyResult CVyUIComboBoxEx::BindToObject() {
    m_controlStatus = K_VYRES_OK;
    CVyUIObjectCatalog* catalog = GetCatalog();
    if (catalog == nullptr) return m_controlStatus = K_VYRES_POINTER;
    CVyUIObject* found = nullptr;
    if (!catalog->FindObject(found, K_VYUIOBJ_COMBOBOXEX, GetIdentifier()) || found == nullptr) return m_controlStatus = K_VYRES_FAIL;
    const auto* description = dynamic_cast<const CVyUIObjectComboBoxEx*>(found);
    if (description == nullptr) return m_controlStatus = K_VYRES_FAIL;
    CopyFrom(*description);
    std::int32_t x = 0;
    std::int32_t y = 0;
    catalog->GetAbsolutePosition(x, y, found);
    SetPosition(x, y);
    m_createRect = ToRect(VyControlRectOf(m_positionX, m_positionY, m_width, m_height));
    m_clientRect = ToRect(VyControlRectOf(0, 0, m_width, m_height));
    m_comboStyle = GetComboBoxStyle().GetStyleValue();
    m_windowStyleBits = m_windowStyle.GetStyleValue();
    m_createStyle = m_windowStyleBits | m_comboStyle;
    ExpandChildIdentifierList(m_childIdentifierListText);
    m_controlId = m_uiid;
    return m_controlStatus;
}

VyResult CVyUIComboBoxEx::CreateFromObject(HWND parent, bool bind) {
    m_controlStatus = K_VYRES_OK;
    if (parent == nullptr) return m_controlStatus = K_VYRES_POINTER;
    if (bind) BindToObject();
    if (!Create(WC_COMBOBOXEXA, "", m_createStyle, 0, m_createRect, parent, m_controlId)) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    for (const std::string& entry : GetTextEntries()) {
        std::string key;
        std::string text;
        if (!SplitEntry(entry, key, text)) continue;
        m_controlStatus = AddEntry(key, text);
    }
    return m_controlStatus;
}

VyResult CVyUIComboBoxEx::AddEntry(const std::string& key, const std::string& text) {
    CVyGDIItemGroup* group = nullptr;
    m_controlStatus = m_entries.AddGroup(key, text, nullptr, group);
    if (m_controlStatus != K_VYRES_OK) return m_controlStatus;
    CVyGDIItem* item = nullptr;
    auto* entry = group->GetItemAt(0, item) == K_VYRES_OK ? dynamic_cast<CVyGDIItemComboBoxEx*>(item) : nullptr;
    if (entry == nullptr) return m_controlStatus = K_VYRES_FAIL;
    entry->SetItemIndex(0);
    if (SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry->GetRecord())) < 0) {
        m_controlStatus = K_VYRES_FAIL;
    }
    AdjustDroppedWidth();
    return m_controlStatus;
}

std::string CVyUIComboBoxEx::ItemText(int index) const {
    char text[512] = {};
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    if (index < 0 || SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == 0) return "";
    return text;
}

void CVyUIComboBoxEx::AdjustDroppedWidth() {
    CVyWindowDCGuard dc(GetSafeHwnd());
    if (dc.Get() == nullptr) return;
    CVySelectGuard fontSelected(dc, GetFont() != nullptr ? GetFont() : ::GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    const int count = static_cast<int>(SendMessage(CB_GETCOUNT));
    LONG widest = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = ItemText(i);
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        widest = std::max(widest, extent.cx + metrics.tmAveCharWidth);
    }
    const int width = widest + ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXEDGE);
    SendMessage(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width));
}

VyResult CVyUIComboBoxEx::GetKeyOfText(std::string& key, const std::string& text) {
    key.clear();
    CVyGDIItemGroup* group = nullptr;
    const VyResult found = m_entries.FindGroupByItemText(text, group);
    if (found != K_VYRES_OK) return m_controlStatus = found;
    key = group->GetName();
    return m_controlStatus = K_VYRES_OK;
}

VyResult CVyUIComboBoxEx::GetTextOfKey(std::string& text, const std::string& key) {
    CVyGDIItemGroup* group = nullptr;
    const VyResult found = m_entries.FindGroup(key, group);
    if (found != K_VYRES_OK) return m_controlStatus = found;
    CVyGDIItem* item = nullptr;
    if (group->GetItemAt(0, item) != K_VYRES_OK) return m_controlStatus = K_VYRES_FAIL;
    text = item->GetItemText();
    return m_controlStatus = K_VYRES_OK;
}

VyResult CVyUIComboBoxEx::SelectEntryByText(const std::string& text) {
    m_controlStatus = K_VYRES_OK;
    const LRESULT index = SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR || SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)) == CB_ERR) {
        return m_controlStatus = K_VYRES_FAIL;
    }
    // The list finds the entry letter case aside: the key is that of the entry's own text.
    std::string key;
    GetKeyOfText(key, ItemText(static_cast<int>(index)));
    m_selectedKey = key;
    return m_controlStatus;
}

VyResult CVyUIComboBoxEx::SelectEntryByKey(const std::string& key) {
    std::string text;
    if (GetTextOfKey(text, key) != K_VYRES_OK) return m_controlStatus;
    return SelectEntryByText(text);
}

BOOL CVyUIComboBoxEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        OnSelectionChanged();
        return FALSE;  // the parent sees the change as well
    }
    if (message == WM_NOTIFY && lParam != 0 && reinterpret_cast<const NMHDR*>(lParam)->code == CBEN_BEGINEDIT) {
        OnBeginEdit();
        *result = 0;
        return TRUE;
    }
    return FALSE;
}

void CVyUIComboBoxEx::OnSelectionChanged() {
    std::string text;
    if ((m_comboStyle & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST) {
        text = ItemText(static_cast<int>(SendMessage(CB_GETCURSEL)));
    } else {
        text = GetWindowText();
    }
    std::string key;
    GetKeyOfText(key, text);
    m_selectedKey = key;
    VyRaiseUIEvent(m_events, kSelectionChanged, key);
}

void CVyUIComboBoxEx::OnBeginEdit() {
    if (m_editAttached) return;
    HWND edit = reinterpret_cast<HWND>(SendMessage(CBEM_GETEDITCONTROL));
    if (edit != nullptr && m_edit.SubclassWindow(edit)) m_editAttached = true;
}

void CVyUIComboBoxEx::OnReturnKey() { VyRaiseUIEvent(m_events, kEditReturn, GetWindowText()); }
