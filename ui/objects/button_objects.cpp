#include "ui/objects/button_objects.h"

#include "ui/objects/kind_rows.h"

using namespace vy_ui_rows;

CVyUIObjectXPButton::CVyUIObjectXPButton(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                         const char* identifier)
    : CVyUIObject(K_VYUIOBJ_XPBUTTON, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectXPButton::KindTable() {
    using K = CVyUIObjectXPButton;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_XPBUTTON, "UIOBJECTXPBUTTON");
        t.properties = {
            CommonRow("width", kCopy, kKeep),
            CommonRow("height", kCopy, kKeep),
            CommonRow("positionx", kCopy, kKeep),
            CommonRow("positiony", kCopy, kKeep),
            CommonRow("roundedgex", kCopy, kReset, 0),
            CommonRow("roundedgey", kCopy, kReset, 0),
            CommonRow("backgroundcolor", kNoCopy, kKeep),
            CommonRow("textcolor", kCopy, kKeep),
            CommonRow("transparentcolor", kCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kCopyImageText, kResetImageText),
            CommonRow("flagbackgroundwallpaper", kCopy, kReset, 0),
            CommonRow("flagbackgroundimagehastransparent", kCopy, kReset, 0),
            CommonRow("flagbackgroundimageispacked", kCopy, kReset, 0),
            CommonRow("flagsizefollowbackgroundimage", kCopy, kReset, 0),
            CommonRow("childidentifierlist", kNoCopy, kKeep),
            CommonRow("text", kCopy, kReset),
            CommonRow("textmagnify", kCopy, kKeep),
            CommonRow("uiid", kCopy, kKeep),
            CommonRow("flagroundedgeleft", kCopy, kReset, 0),
            CommonRow("flagroundedgeright", kCopy, kReset, 0),
            VyUIRow("flagroundedgetop", teVyUIForm::ExactFlag, VY_UI_FIELD(K, m_roundEdgeTop), kCopy, kReset, 0),
            VyUIRow("flagroundedgebottom", teVyUIForm::ExactFlag, VY_UI_FIELD(K, m_roundEdgeBottom), kCopy, kReset,
                    0),
            CommonRow("fontweight", kCopy, kKeep),
            CommonRow("fontstyle", kCopy, kKeep),
            CommonRow("fontescapement", kCopy, kKeep),
            CommonRow("textstyle", kCopy, kKeep),
            CommonRow("flagbuttonasstatic", kCopy, kReset, 0),
            CommonRow("text2", kCopy, kReset),
            CommonRow("textwidth", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textheight", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textpositionx", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textpositiony", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("tooltiptext", kCopy, kReset),
            CommonRow("tooltipwidth", kCopy, kReset, 200),
            CommonRow("anchoridentifier", kCopy, kReset, 0, K_VYUI_OWN, kRaw),
        };
        return t;
    }();
    return table;
}

CVyUIObjectImageButton::CVyUIObjectImageButton(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                               const char* identifier)
    : CVyUIObject(K_VYUIOBJ_IMAGEBUTTON, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectImageButton::KindTable() {
    using K = CVyUIObjectImageButton;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_IMAGEBUTTON, "UIOBJECTIMAGEBUTTON");
        t.resetClearsStatus = true;
        t.properties = {
            CommonRow("width", kCopy, kReset, 0),
            CommonRow("height", kCopy, kReset, 0),
            CommonRow("positionx", kCopy, kReset, 0),
            CommonRow("positiony", kCopy, kReset, 0),
            CommonRow("roundedgex", kCopy, kReset, 0),
            CommonRow("roundedgey", kCopy, kReset, 0),
            CommonRow("backgroundcolor", kNoCopy, kKeep),
            CommonRow("textcolor", kCopy, kReset, 0),
            CommonRow("transparentcolor", kCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kCopy, kReset),
            CommonRow("flagbackgroundwallpaper", kCopy, kReset, 0),
            CommonRow("flagbackgroundimagehastransparent", kCopy, kReset, 0),
            CommonRow("flagbackgroundimageispacked", kCopy, kReset, 0),
            CommonRow("flagsizefollowbackgroundimage", kCopy, kReset, 0),
            CommonRow("childidentifierlist", kNoCopy, kKeep),
            CommonRow("text", kCopy, kReset),
            CommonRow("textmagnify", kCopy, kReset, 1.0),
            CommonRow("uiid", kCopy, kReset, 0),
            CommonRow("flagroundedgeleft", kCopy, kReset, 0),
            CommonRow("flagroundedgeright", kCopy, kReset, 0),
            CommonRow("flagbuttonasstatic", kCopy, kReset, 0),
            CommonRow("imagewidth", kCopy, kReset, 0),
            CommonRow("imageheight", kCopy, kReset, 0),
            CommonRow("imagepositionx", kCopy, kReset, 0),
            CommonRow("imagepositiony", kCopy, kReset, 0),
            CommonRow("flagborder", kCopy, kReset, 0),
            CommonRow("flagimageborder", kCopy, kReset, 0),
            CommonRow("imageroundedgex", kCopy, kReset, 0),
            CommonRow("imageroundedgey", kCopy, kReset, 0),
            CommonRow("textwidth", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textheight", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textpositionx", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textpositiony", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("fontstyle", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("fontescapement", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("textstyle", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("fontweight", kCopy, kReset, 400, K_VYUI_OWN),
            CommonRow("tooltiptext", kCopy, kReset, 0, K_VYUI_OWN),
            CommonRow("tooltipwidth", kCopy, kReset, 200, K_VYUI_OWN),
            CommonRow("anchoridentifier", kCopy, kReset, 0, K_VYUI_OWN, kRaw),
            // No form carries the second text; the copy and the defaults do.
            CommonRow("text2", kCopy, kReset, 0, K_VYUI_HIDDEN),
        };
        return t;
    }();
    return table;
}
