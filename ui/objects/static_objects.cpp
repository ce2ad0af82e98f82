/*
 * Describes the two static kinds of interface object as tables: a row per property says whether a
 * copy takes it, whether a reset puts it back and to which value, and how its text is read. Each
 * constructor passes kind and identity to the base and then calls Reset, so a new object starts
 * from its kind's reset values. A kind's objects share one table through GetKindTable, so a
 * changed row affects them all.
 */
#include "ui/objects/static_objects.h"

#include "ui/objects/kind_rows.h"

using namespace vy_ui_rows;

namespace {

// The group box's frame colour after Reset: red 212, green 208, blue 200.
constexpr double kFrameGrey = 0x00C8D0D4;

}  // namespace

CVyUIObjectStaticGroupBox::CVyUIObjectStaticGroupBox(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                                     const char* identifier)
    : CVyUIObject(K_VYUIOBJ_STATICGROUPBOX, catalog, sequenceNumber, identifier) {
    // Belongs in this body, not in the base constructor: only from here on do virtual calls
    // resolve to this class, so that GetKindTable gives this kind's rows. Until the reset,
    // m_penColor holds 0 from its initialiser, which is black and not the frame colour.
    Reset();
}

const VyUIKindTable& CVyUIObjectStaticGroupBox::KindTable() {
    using K = CVyUIObjectStaticGroupBox;
    // Built on the first call; the language runs this initialiser once even when several threads
    // arrive together. The lambda stands inside a member function, which lets the pen colour row
    // name the private m_penColor.
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_STATICGROUPBOX, "UIOBJECTSTATICGROUPBOX");
        t.properties = {
            CommonRow("width", kCopy, kKeep),
            CommonRow("height", kCopy, kKeep),
            CommonRow("positionx", kCopy, kKeep),
            CommonRow("positiony", kCopy, kKeep),
            CommonRow("roundedgex", kCopy, kReset, 0),
            CommonRow("roundedgey", kCopy, kReset, 0),
            CommonRow("backgroundcolor", kNoCopy, kKeep),
            CommonRow("textcolor", kCopy, kKeep),
            CommonRow("transparentcolor", kNoCopy, kReset, kWhite),
            VyUIRow("pencolor", teVyUIForm::Colour, VY_UI_FIELD(K, m_penColor), kCopy, kReset, kFrameGrey),
            CommonRow("backgroundimageridorfile", kNoCopy, kResetImageText),
            CommonRow("flagbackgroundwallpaper", kNoCopy, kReset, 0),
            CommonRow("flagbackgroundimagehastransparent", kNoCopy, kReset, 0),
            CommonRow("flagbackgroundimageispacked", kNoCopy, kReset, 0),
            CommonRow("flagsizefollowbackgroundimage", kNoCopy, kReset, 0),
            CommonRow("childidentifierlist", kNoCopy, kKeep),
            CommonRow("text", kCopy, kKeep),
            CommonRow("textmagnify", kCopy, kKeep),
            CommonRow("uiid", kCopy, kKeep),
        };
        AppendImageTextGroup(t.properties, kNoCopy, kDecoded);
        // Neither copied nor reset here, whereas CVyUIObjectStatic copies its text style and
        // resets it to 0.
        t.properties.push_back(CommonRow("textstyle", kNoCopy, kKeep));
        // The 0 and K_VYUI_ALL are spelled out because kRaw comes after them in the argument list.
        t.properties.push_back(CommonRow("anchoridentifier", kCopy, kReset, 0, K_VYUI_ALL, kRaw));
        return t;
    }();
    return table;
}

CVyUIObjectStatic::CVyUIObjectStatic(CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                                     const char* identifier)
    : CVyUIObject(K_VYUIOBJ_STATIC, catalog, sequenceNumber, identifier) {
    Reset();
}

const VyUIKindTable& CVyUIObjectStatic::KindTable() {
    using K = CVyUIObjectStatic;
    static const VyUIKindTable table = [] {
        VyUIKindTable t = TableOf<K>(K_VYUIOBJ_STATIC, "UIOBJECTSTATIC");
        t.writeEveryProperty = true;
        // Only the text and the background image are read with character references decoded.
        const auto raw = [](const char* name, teVyUICopy copy, teVyUIReset reset, double value = 0) {
            // Fixes kRaw for a row, so the rows below that call CommonRow directly stand out as
            // the exceptions.
            return CommonRow(name, copy, reset, value, K_VYUI_ALL, kRaw);
        };
        t.properties = {
            raw("width", kCopy, kKeep),
            raw("height", kCopy, kKeep),
            raw("positionx", kCopy, kKeep),
            raw("positiony", kCopy, kKeep),
            raw("roundedgex", kCopy, kReset, 0),
            raw("roundedgey", kCopy, kReset, 0),
            raw("backgroundcolor", kCopy, kKeep),
            raw("textcolor", kCopy, kKeep),
            raw("transparentcolor", kCopy, kReset, kWhite),
            CommonRow("backgroundimageridorfile", kCopy, kResetImageText),
            raw("flagbackgroundwallpaper", kCopy, kReset, 0),
            raw("flagbackgroundimagehastransparent", kCopy, kReset, 0),
            raw("flagbackgroundimageispacked", kCopy, kReset, 0),
            raw("flagsizefollowbackgroundimage", kCopy, kReset, 0),
            raw("childidentifierlist", kNoCopy, kKeep),
            CommonRow("text", kCopy, kKeep),
            raw("textmagnify", kCopy, kKeep),
            raw("uiid", kCopy, kKeep),
        };
        AppendImageTextGroup(t.properties, kNoCopy, kRaw);
        // The braced list needs elements of one type and lives until the loop ends, so row stays
        // valid while it is copied into the table. The anchor row names no reset value and takes
        // raw's default, 0.
        for (const VyUIProperty& row : {
                 raw("backgroundcolorrangestart", kCopy, kReset, kWhite),
                 raw("fontweight", kCopy, kKeep),
                 VyUIRow("style", teVyUIForm::Style, VY_UI_FIELD(K, m_style), kCopy, kKeep, 0, K_VYUI_ALL, kRaw),
                 raw("fontstyle", kCopy, kKeep),
                 raw("fontescapement", kCopy, kKeep),
                 raw("textstyle", kCopy, kReset, 0),
                 raw("anchoridentifier", kCopy, kReset),
                 // No form carries the window style; the copy does.
                 CommonRow("windowstyle", kCopy, kKeep, 0, K_VYUI_HIDDEN),
             }) {
            t.properties.push_back(row);
        }
        return t;
    }();
    return table;
}
