#include "ui/objects/dialog_object.h"

#include "ui/objects/kind_rows.h"

using namespace vy_ui_rows;

CVyUIObjectDialog::CVyUIObjectDialog(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                     const char* identifier)
    : CVyUIObject(K_VYUIOBJ_DIALOG, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectDialog::KindTable() {
    using K = CVyUIObjectDialog;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_DIALOG, "UIOBJECTDIALOG");
        t.properties = {
            CommonRow("width", kNoCopy, kKeep),
            CommonRow("height", kNoCopy, kKeep),
            CommonRow("positionx", kNoCopy, kKeep),
            CommonRow("positiony", kNoCopy, kKeep),
            CommonRow("roundedgex", kCopy, kReset, 0),
            CommonRow("roundedgey", kCopy, kReset, 0),
            CommonRow("backgroundcolor", kCopy, kReset, kWhite),
            CommonRow("textcolor", kNoCopy, kKeep),
            CommonRow("transparentcolor", kCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kCopy, kReset),
            CommonRow("flagbackgroundwallpaper", kCopy, kReset, 0),
            CommonRow("flagbackgroundimagehastransparent", kCopy, kReset, 0),
            CommonRow("flagbackgroundimageispacked", kCopy, kReset, 0),
            CommonRow("flagsizefollowbackgroundimage", kCopy, kReset, 0),
            CommonRow("childidentifierlist", kNoCopy, kKeep),
            CommonRow("uiid", kNoCopy, kKeep),
            CommonRow("backgroundcolorrangestart", kCopy, kReset, kWhite),
            VyUIRow("style", teVyUIForm::Style, VY_UI_FIELD(K, m_style), kCopy, kKeep),
            VyUIRow("borderimageridorfile", teVyUIForm::Resource, VY_UI_FIELD(K, m_borderImage), kCopy, kReset),
            CommonRow("text", kCopy, kKeep),
            CommonRow("windowstyle", kCopy, kReset, 0),
            VyUIRow("dialogstyle", teVyUIForm::Style, VY_UI_FIELD(K, m_dialogStyle), kCopy, kReset, 0),
            CommonRow("windowstyleex", kCopy, kKeep),
            VyUIRow("diverseflags", teVyUIForm::Text, VY_UI_FIELD(K, m_diverseFlags), kCopy, kReset, 0, K_VYUI_OWN),
        };
        return t;
    }();
    return table;
}
