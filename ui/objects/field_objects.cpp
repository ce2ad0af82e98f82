#include "ui/objects/field_objects.h"

#include "ui/objects/kind_rows.h"

using namespace vy_ui_rows;

namespace {

constexpr double kChildWindow = 0x40000000;  // WS_CHILD

}  // namespace

CVyUIObjectEdit::CVyUIObjectEdit(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber, const char* identifier)
    : CVyUIObject(K_VYUIOBJ_EDIT, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectEdit::KindTable() {
    using K = CVyUIObjectEdit;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_EDIT, "UIOBJECTEDIT");
        t.copiesStatus = true;
        t.resetClearsIdentity = true;
        t.domEditStyleFirst = true;
        const auto raw = [](const char* name, teVyUICopy copy, teVyUIReset reset, double value = 0) {
            return CommonRow(name, copy, reset, value, K_VYUI_ALL, kRaw);
        };
        t.properties = {
            raw("width", kCopy, kReset, 0),
            raw("height", kCopy, kReset, 0),
            raw("positionx", kCopy, kReset, 0),
            raw("positiony", kCopy, kReset, 0),
            raw("roundedgex", kNoCopy, kReset, 0),
            raw("roundedgey", kNoCopy, kReset, 0),
            raw("backgroundcolor", kCopy, kReset, kWhite),
            raw("textcolor", kCopy, kReset, 0),
            raw("transparentcolor", kNoCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kNoCopy, kReset),
            raw("flagbackgroundwallpaper", kNoCopy, kReset, 0),
            raw("flagbackgroundimagehastransparent", kNoCopy, kReset, 0),
            raw("flagbackgroundimageispacked", kNoCopy, kReset, 0),
            raw("flagsizefollowbackgroundimage", kNoCopy, kReset, 0),
            // The copy takes the list text, not the expanded set.
            raw("childidentifierlist", kCopy, kReset),
            CommonRow("text", kCopy, kReset),
            raw("textmagnify", kCopy, kReset, 1.0),
            raw("uiid", kCopy, kReset, 0),
        };
        AppendImageTextGroup(t.properties, kNoCopy, kRaw);
        for (const VyUIProperty& row : {
                 raw("backgroundcolorrangestart", kNoCopy, kReset, kWhite),
                 VyUIRow("flagonlyia5chars", teVyUIForm::Flag, VY_UI_FIELD(K, m_flagOnlyIa5Chars), kCopy, kReset, 0,
                         K_VYUI_ALL, kRaw),
                 VyUIRow("flagrestricted", teVyUIForm::Flag, VY_UI_FIELD(K, m_flagRestricted), kCopy, kReset, 0,
                         K_VYUI_ALL, kRaw),
                 raw("windowstyle", kCopy, kReset, kChildWindow),
                 VyUIRow("editstyle", teVyUIForm::Style, VY_UI_FIELD(K, m_editStyle), kNoCopy, kReset, 0, K_VYUI_ALL,
                         kRaw),
                 raw("fontweight", kCopyRecord, kReset, 400),
                 raw("windowstyleex", kCopy, kReset, 0),
                 CommonRow("tooltiptext", kCopy, kReset),
                 CommonRow("tooltipwidth", kCopy, kReset, 200),
                 raw("anchoridentifier", kCopy, kReset),
                 // Members no form carries; the copy and the defaults do.
                 CommonRow("textbackgroundcolor", kCopy, kReset, kWhite, K_VYUI_HIDDEN),
                 CommonRow("fontstyle", kCopy, kReset, 0, K_VYUI_HIDDEN),
                 CommonRow("fontescapement", kCopy, kReset, 0, K_VYUI_HIDDEN),
                 CommonRow("textstyle", kCopy, kReset, 0, K_VYUI_HIDDEN),
             }) {
            t.properties.push_back(row);
        }
        return t;
    }();
    return table;
}

CVyUIObjectCheckBox::CVyUIObjectCheckBox(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                         const char* identifier)
    : CVyUIObject(K_VYUIOBJ_CHECKBOX, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectCheckBox::KindTable() {
    using K = CVyUIObjectCheckBox;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_CHECKBOX, "UIOBJECTCHECKBOX");
        t.properties = {
            CommonRow("width", kNoCopy, kKeep),
            CommonRow("height", kNoCopy, kKeep),
            CommonRow("positionx", kNoCopy, kKeep),
            CommonRow("positiony", kNoCopy, kKeep),
            CommonRow("roundedgex", kCopy, kReset, 0),
            CommonRow("roundedgey", kCopy, kReset, 0),
            CommonRow("backgroundcolor", kNoCopy, kKeep),
            CommonRow("textcolor", kNoCopy, kKeep),
            CommonRow("transparentcolor", kCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kCopyImageText, kResetImageText),
            CommonRow("flagbackgroundwallpaper", kCopy, kReset, 0),
            CommonRow("flagbackgroundimagehastransparent", kCopy, kReset, 0),
            CommonRow("flagbackgroundimageispacked", kCopy, kReset, 0),
            CommonRow("flagsizefollowbackgroundimage", kCopy, kReset, 0),
            CommonRow("childidentifierlist", kNoCopy, kKeep),
            CommonRow("text", kCopy, kKeep),
            CommonRow("textmagnify", kCopy, kKeep),
            CommonRow("uiid", kCopy, kKeep),
        };
        AppendImageTextGroup(t.properties, kCopy, kDecoded);
        for (const VyUIProperty& row : {
                 CommonRow("backgroundcolorrangestart", kCopy, kReset, kWhite),
                 CommonRow("windowstyle", kCopy, kKeep),
                 CommonRow("fontweight", kCopyRecord, kKeep),
                 CommonRow("textbackgroundcolor", kNoCopy, kKeep),
                 CommonRow("tooltiptext", kCopy, kReset),
                 CommonRow("tooltipwidth", kCopy, kReset, 200),
                 CommonRow("anchoridentifier", kCopy, kReset, 0, K_VYUI_ALL, kRaw),
                 CommonRow("fontstyle", kCopy, kKeep, 0, K_VYUI_HIDDEN),
                 CommonRow("fontescapement", kCopy, kKeep, 0, K_VYUI_HIDDEN),
                 CommonRow("textstyle", kCopy, kKeep, 0, K_VYUI_HIDDEN),
             }) {
            t.properties.push_back(row);
        }
        return t;
    }();
    return table;
}
