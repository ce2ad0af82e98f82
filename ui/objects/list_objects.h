// The kinds 8 to 15 of the GUI description, as far as this system reads them: each reads and
// writes "identifier" and the sixteen common properties (size, place, colours, corners,
// background image, child identifiers, control id), copies all it reads, and its Reset sets
// only the kind number and the sequence number 0.
//
//   kind 8  CVyUIObjectButtonLine       "UIOBJECTBUTTONLINE"       + "textbackgroundcolor"
//   kind 9  CVyUIObjectPropertySheet    "UIOBJECTPROPERTYSHEET"    + "textbackgroundcolor"; its
//           copy carries size, place, both colours, "textbackgroundcolor", control id and
//           catalog only
//   kind 10 CVyUIObjectListCtrl         "UIOBJECTLISTCTRL"
//   kind 11 CVyUIObjectComboBoxEx       "UIOBJECTCOMBOBOXEX"       + "textentries" (texts
//           separated by ",", each "key;text"), "comboboxstyle", "windowstyle"
//   kind 12 CVyUIObjectTreeCtrl         "UIOBJECTTREECTRL"         (never loaded from a file)
//   kind 13 CVyUIObjectListBox          "UIOBJECTLISTBOX"
//   kind 14 CVyUIObjectString           "UIOBJECTSTRING"           + "text": a localised text
//   kind 15 CVyUIObjectButtonGroupLine  "UIOBJECTBUTTONGROUPLINE"  + "textbackgroundcolor"
//
// Platform-free: no Windows header.
#pragma once

#include <string>
#include <vector>

#include "ui/objects/object.h"

// The common shape of kinds 8 to 15: only the table differs.
template <eVyUIObjectType Kind>
class CVyUIObjectOfList : public CVyUIObject {
public:
    explicit CVyUIObjectOfList(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                               const char* identifier = nullptr)
        : CVyUIObject(Kind, catalog, sequenceNumber, identifier) {
        Reset();
    }

    void CopyFrom(const CVyUIObjectOfList& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override;
};

using CVyUIObjectButtonLine = CVyUIObjectOfList<K_VYUIOBJ_BUTTONLINE>;
using CVyUIObjectPropertySheet = CVyUIObjectOfList<K_VYUIOBJ_PROPERTYSHEET>;
using CVyUIObjectListCtrl = CVyUIObjectOfList<K_VYUIOBJ_LISTCTRL>;
using CVyUIObjectTreeCtrl = CVyUIObjectOfList<K_VYUIOBJ_TREECTRL>;
using CVyUIObjectListBox = CVyUIObjectOfList<K_VYUIOBJ_LISTBOX>;
using CVyUIObjectString = CVyUIObjectOfList<K_VYUIOBJ_STRING>;
using CVyUIObjectButtonGroupLine = CVyUIObjectOfList<K_VYUIOBJ_BUTTONGROUPLINE>;

extern template class CVyUIObjectOfList<K_VYUIOBJ_BUTTONLINE>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_PROPERTYSHEET>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_LISTCTRL>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_TREECTRL>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_LISTBOX>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_STRING>;
extern template class CVyUIObjectOfList<K_VYUIOBJ_BUTTONGROUPLINE>;

class CVyUIObjectComboBoxEx : public CVyUIObject {
public:
    explicit CVyUIObjectComboBoxEx(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                                   const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectComboBoxEx& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    // The entries in list order, each "key;text" (or a key that is its own text).
    const std::vector<std::string>& GetTextEntries() const { return m_textEntries; }
    const CVyGDIComboBoxStyle& GetComboBoxStyle() const { return m_comboBoxStyle; }

private:
    static const VyUIKindTable& KindTable();

    std::vector<std::string> m_textEntries;
    CVyGDIComboBoxStyle m_comboBoxStyle;
};
