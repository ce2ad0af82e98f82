#include "ui/objects/list_objects.h"

#include "ui/objects/kind_rows.h"

using namespace vy_ui_rows;

namespace {

struct ListKind {
    eVyUIObjectType kind;
    const char* elementName;
    bool textBackground;
    bool text;
};

constexpr ListKind kListKinds[] = {
    {K_VYUIOBJ_BUTTONLINE, "UIOBJECTBUTTONLINE", true, false},
    {K_VYUIOBJ_PROPERTYSHEET, "UIOBJECTPROPERTYSHEET", true, false},
    {K_VYUIOBJ_LISTCTRL, "UIOBJECTLISTCTRL", false, false},
    {K_VYUIOBJ_TREECTRL, "UIOBJECTTREECTRL", false, false},
    {K_VYUIOBJ_LISTBOX, "UIOBJECTLISTBOX", false, false},
    {K_VYUIOBJ_STRING, "UIOBJECTSTRING", false, true},
    {K_VYUIOBJ_BUTTONGROUPLINE, "UIOBJECTBUTTONGROUPLINE", true, false},
};

// What the property sheet's copy carries besides the sequence number, timer and catalog.
bool PropertySheetCopies(const std::string& name) {
    for (const char* copied : {"width", "height", "positionx", "positiony", "backgroundcolor", "textcolor",
                               "textbackgroundcolor", "uiid"}) {
        if (name == copied) return true;
    }
    return false;
}

// The sixteen common properties, each read, written and copied as the kind says.
void AppendCommonProperties(std::vector<VyUIProperty>& rows, eVyUIObjectType kind) {
    for (const char* name : {"width", "height", "positionx", "positiony", "roundedgex", "roundedgey",
                             "backgroundcolor", "textcolor", "transparentcolor", "backgroundimageridorfile",
                             "flagbackgroundwallpaper", "flagbackgroundimagehastransparent",
                             "flagbackgroundimageispacked", "flagsizefollowbackgroundimage", "childidentifierlist",
                             "uiid"}) {
        const bool copied = kind != K_VYUIOBJ_PROPERTYSHEET || PropertySheetCopies(name);
        rows.push_back(CVyUIObject::CommonRow(name, copied ? kCopy : kNoCopy, kKeep));
    }
}

template <eVyUIObjectType Kind>
VyUIKindTable ListKindTable() {
    VyUIKindTable t;
    t.kind = Kind;
    t.make = &Make<CVyUIObjectOfList<Kind>>;
    for (const ListKind& kind : kListKinds) {
        if (kind.kind != Kind) continue;
        t.elementName = kind.elementName;
        AppendCommonProperties(t.properties, Kind);
        if (kind.textBackground) t.properties.push_back(CVyUIObject::CommonRow("textbackgroundcolor", kCopy, kKeep));
        if (kind.text) t.properties.push_back(CVyUIObject::CommonRow("text", kCopy, kKeep));
    }
    return t;
}

}  // namespace

template <eVyUIObjectType Kind>
const VyUIKindTable& CVyUIObjectOfList<Kind>::GetKindTable() const {
    static const VyUIKindTable table = ListKindTable<Kind>();
    return table;
}

template class CVyUIObjectOfList<K_VYUIOBJ_BUTTONLINE>;
template class CVyUIObjectOfList<K_VYUIOBJ_PROPERTYSHEET>;
template class CVyUIObjectOfList<K_VYUIOBJ_LISTCTRL>;
template class CVyUIObjectOfList<K_VYUIOBJ_TREECTRL>;
template class CVyUIObjectOfList<K_VYUIOBJ_LISTBOX>;
template class CVyUIObjectOfList<K_VYUIOBJ_STRING>;
template class CVyUIObjectOfList<K_VYUIOBJ_BUTTONGROUPLINE>;

CVyUIObjectComboBoxEx::CVyUIObjectComboBoxEx(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                             const char* identifier)
    : CVyUIObject(K_VYUIOBJ_COMBOBOXEX, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectComboBoxEx::KindTable() {
    using K = CVyUIObjectComboBoxEx;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_COMBOBOXEX, "UIOBJECTCOMBOBOXEX");
        AppendCommonProperties(t.properties, K_VYUIOBJ_COMBOBOXEX);
        t.properties.push_back(
            VyUIRow("textentries", teVyUIForm::TextList, VY_UI_FIELD(K, m_textEntries), kCopy, kKeep));
        t.properties.push_back(
            VyUIRow("comboboxstyle", teVyUIForm::Style, VY_UI_FIELD(K, m_comboBoxStyle), kCopy, kKeep));
        t.properties.push_back(CommonRow("windowstyle", kCopy, kKeep));
        return t;
    }();
    return table;
}
