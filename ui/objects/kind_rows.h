// Shorthands for the kinds' property tables (ui/objects/property_table.h); used by the kinds'
// sources only.
//
// Platform-free: no Windows header.
#pragma once

#include <memory>
#include <vector>

#include "ui/objects/object.h"

namespace vy_ui_rows {

constexpr teVyUICopy kNoCopy = teVyUICopy::None;
constexpr teVyUICopy kCopy = teVyUICopy::Value;
constexpr teVyUICopy kCopyRecord = teVyUICopy::Record;
constexpr teVyUICopy kCopyImageText = teVyUICopy::ResourceText;
constexpr teVyUIReset kKeep = teVyUIReset::Keep;
constexpr teVyUIReset kReset = teVyUIReset::Value;
constexpr teVyUIReset kResetImageText = teVyUIReset::ResourceText;
constexpr bool kRaw = false;
constexpr bool kDecoded = true;

constexpr double kWhite = 0x00FFFFFF;

// The image-and-text group's eleven rows, all reset to 0 (FALSE).
inline void AppendImageTextGroup(std::vector<VyUIProperty>& rows, teVyUICopy copy, bool decoded) {
    for (const char* name : {"flagroundedgeleft", "flagroundedgeright", "flagbuttonasstatic", "imagewidth",
                             "imageheight", "imagepositionx", "imagepositiony", "flagborder", "flagimageborder",
                             "imageroundedgex", "imageroundedgey"}) {
        rows.push_back(CVyUIObject::CommonRow(name, copy, kReset, 0, K_VYUI_ALL, decoded));
    }
}

// A new object of kind K, for the table's factory.
template <typename K>
std::unique_ptr<CVyUIObject> Make() {
    return std::make_unique<K>();
}

// An empty table of kind K: its number, element name and factory.
template <typename K>
VyUIKindTable TableOf(eVyUIObjectType kind, const char* elementName) {
    VyUIKindTable table;
    table.kind = kind;
    table.elementName = elementName;
    table.make = &Make<K>;
    return table;
}

}  // namespace vy_ui_rows

// The member of kind K that a row holds, for the table of K (inside a member of K).
#define VY_UI_FIELD(K, member) [](CVyUIObject& object) { return VyUIRef(&static_cast<K&>(object).member); }
