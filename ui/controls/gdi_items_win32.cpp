#include "ui/controls/gdi_items_win32.h"

#include <algorithm>
#include <new>

#include "ui/controls/item_text.h"

namespace {

constexpr UINT kListUserValueBit = LVIF_PARAM;      // 0x4
constexpr UINT kComboUserValueBit = CBEIF_LPARAM;   // 0x20

bool IsItemKind(std::int32_t kind) { return kind == K_VYGDIITEM_LISTCTRL || kind == K_VYGDIITEM_COMBOBOXEX; }

// The image part of both records: an index of 0 or more with its bit, else none.
template <typename Record>
void SetRecordImage(Record& record, int image) {
    if (image >= 0) {
        record.iImage = image;
        record.mask |= K_VYGDIITEM_MASK_IMAGE;
    } else {
        record.iImage = 0;
        record.mask &= ~K_VYGDIITEM_MASK_IMAGE;
    }
}

}  // namespace

char* CVyGDIItem::StoreText(const std::string& text, int& capacity) {
    m_text = text;
    m_text.reserve(std::max(text.size(), K_VYGDIITEM_MIN_TEXT_BUFFER));
    capacity = static_cast<int>(m_text.capacity() + 1);
    return &m_text[0];
}

CVyGDIItemListCtrl::CVyGDIItemListCtrl() : CVyGDIItem(K_VYGDIITEM_LISTCTRL) { m_record.stateMask = 0xFFFFFFFF; }

VyResult CVyGDIItemListCtrl::SetUserValue(LPARAM value) {
    m_record.lParam = value;
    m_record.mask |= kListUserValueBit;
    return K_VYRES_OK;
}

VyResult CVyGDIItemListCtrl::SetPosition(int index, int subIndex) {
    m_record.iItem = index;
    m_record.iSubItem = subIndex;
    return K_VYRES_OK;
}

VyResult CVyGDIItemListCtrl::SetTextAndImage(const std::string& text, int image) {
    m_record.pszText = StoreText(text, m_record.cchTextMax);
    m_record.mask |= K_VYGDIITEM_MASK_TEXT;
    SetRecordImage(m_record, image);
    return K_VYRES_OK;
}

CVyGDIItemComboBoxEx::CVyGDIItemComboBoxEx() : CVyGDIItem(K_VYGDIITEM_COMBOBOXEX) {}

VyResult CVyGDIItemComboBoxEx::SetUserValue(LPARAM value) {
    m_record.lParam = value;
    m_record.mask |= kComboUserValueBit;
    return K_VYRES_OK;
}

VyResult CVyGDIItemComboBoxEx::SetPosition(int index, int) {
    m_record.iItem = index;
    return K_VYRES_OK;
}

VyResult CVyGDIItemComboBoxEx::SetTextAndImage(const std::string& text, int image) {
    m_record.pszText = StoreText(text, m_record.cchTextMax);
    m_record.mask |= K_VYGDIITEM_MASK_TEXT;
    SetRecordImage(m_record, image);
    return K_VYRES_OK;
}

VyResult CVyGDIItemGroup::Load(std::int32_t index, const std::string& name, const std::string& text,
                               std::int32_t kind) {
    m_kind = kind;
    RemoveAllItems();
    m_index = index;
    m_name = name;
    const VyItemText split = VySplitItemText(text);
    std::unique_ptr<CVyGDIItem> item;
    m_status = CreateItem(item);
    if (m_status != K_VYRES_OK) return m_status;
    item->SetUserValue(reinterpret_cast<LPARAM>(this));
    item->SetPosition(index, 0);
    item->SetTextAndImage(split.text, split.image);
    m_items.push_back(std::move(item));
    return m_status = K_VYRES_OK;
}

VyResult CVyGDIItemGroup::CreateItem(std::unique_ptr<CVyGDIItem>& item) {
    item.reset();
    if (m_kind == K_VYGDIITEM_LISTCTRL) {
        item.reset(new (std::nothrow) CVyGDIItemListCtrl());
    } else if (m_kind == K_VYGDIITEM_COMBOBOXEX) {
        item.reset(new (std::nothrow) CVyGDIItemComboBoxEx());
    } else {
        return m_status = K_VYRES_POINTER;
    }
    return m_status = item != nullptr ? K_VYRES_OK : K_VYRES_NOMEMORY;
}

VyResult CVyGDIItemGroup::DeleteItem(CVyGDIItem* item) {
    if (item == nullptr) return m_status = K_VYRES_POINTER;
    if (!IsItemKind(item->GetKind())) return m_status = K_VYRES_FAIL;
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [item](const std::unique_ptr<CVyGDIItem>& held) { return held.get() == item; });
    if (found == m_items.end()) return m_status = K_VYRES_FAIL;
    m_items.erase(found);
    return m_status = K_VYRES_OK;
}

void CVyGDIItemGroup::RemoveAllItems() { m_items.clear(); }

VyResult CVyGDIItemGroup::GetItemAt(std::size_t position, CVyGDIItem*& item) {
    item = nullptr;
    if (position >= m_items.size()) return m_status = K_VYRES_FAIL;
    item = std::next(m_items.begin(), static_cast<std::ptrdiff_t>(position))->get();
    return m_status = K_VYRES_OK;
}

VyResult CVyGDIItemGroup::FindItemByText(const std::string& text, CVyGDIItem*& item) {
    item = nullptr;
    for (const auto& held : m_items) {
        if (held->GetItemText() == text) {
            item = held.get();
            return m_status = K_VYRES_OK;
        }
    }
    return m_status = K_VYRES_FAIL;
}

CVyGDIItem* CVyGDIItemGroup::GetNext(Position& position) const {
    if (position.IsEnd()) return nullptr;
    return position.Advance()->get();
}

VyResult CVyGDIItemGroupHandler::AddGroup(const std::string& name, const std::string& text, void* userValue,
                                          CVyGDIItemGroup*& group) {
    group = nullptr;
    m_status = K_VYRES_OK;
    if (m_groups.count(name) != 0) return m_status = K_VYRES_DUPLICATE;
    std::unique_ptr<CVyGDIItemGroup> created(new (std::nothrow) CVyGDIItemGroup());
    if (created == nullptr) return m_status = K_VYRES_NOMEMORY;
    created->SetUserValue(userValue);
    const std::int32_t index = m_counter++;
    m_status = created->Load(index, name, text, m_kind);
    if (m_status != K_VYRES_OK) return m_status;
    group = created.get();
    m_groups[name] = std::move(created);
    return m_status;
}

VyResult CVyGDIItemGroupHandler::FindGroup(const std::string& name, CVyGDIItemGroup*& group) {
    group = nullptr;
    const auto found = m_groups.find(name);
    if (found == m_groups.end()) return m_status = K_VYRES_NOTINLIST;
    group = found->second.get();
    return m_status = K_VYRES_OK;
}

VyResult CVyGDIItemGroupHandler::FindGroupByItemText(const std::string& text, CVyGDIItemGroup*& group) {
    group = nullptr;
    for (const auto& entry : m_groups) {
        CVyGDIItem* item = nullptr;
        if (entry.second->FindItemByText(text, item) == K_VYRES_OK) {
            group = entry.second.get();
            return m_status = K_VYRES_OK;
        }
    }
    return m_status = K_VYRES_FAIL;
}

bool CVyGDIItemGroupHandler::GetNextAssoc(Position& position, std::string& name, CVyGDIItemGroup*& group) const {
    group = nullptr;
    if (position.IsEnd()) return false;
    const auto entry = position.Advance();
    name = entry->first;
    group = entry->second.get();
    return true;
}
