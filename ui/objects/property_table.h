// The property tables of the UI object kinds: one row per property, so that a kind is mostly
// data. A row names the property as the GUI description writes it, its value form
// (ui/objects/value_forms.h), the member that holds it, which of the four forms carry it
// (own XML read and write, DOM read and write), whether the own-XML reader takes its text
// with character references decoded, whether CopyFrom carries it and what Reset does to it.
// Rows that no form carries ("hidden") hold members that only CopyFrom or Reset touch.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cstring.h"
#include "foundation/gdi_style.h"

class CVyUIObject;

// A resource-or-file value: the kept text and its resource id (0 unless all digits).
struct VyUIResource {
    std::string text;
    std::uint32_t id = 0;
};

enum class teVyUIForm : std::uint8_t {
    Signed,          // signed decimal (status)
    Unsigned,        // unsigned decimal (status)
    Colour,          // colour (status), cleared to 0 before it is read
    KeptColour,      // colour (status), not cleared first: a bad text leaves the previous colour
    Fraction,        // fraction (status), 1.0 before it is read
    Flag,            // flag: upper-cased, equal to "TRUE"
    ExactFlag,       // flag of a yes/no record: trimmed, exactly "TRUE"
    Text,            // text as read
    Resource,        // resource or file
    IdentifierList,  // the child identifier list text
    Style,           // a style-flag set
    FontWeight,      // the font-weight record
    TextList,        // texts separated by ","
};

// Which forms carry a property.
enum : std::uint8_t {
    K_VYUI_HIDDEN = 0,
    K_VYUI_OWN_READ = 1,
    K_VYUI_OWN_WRITE = 2,
    K_VYUI_DOM_READ = 4,
    K_VYUI_DOM_WRITE = 8,
    K_VYUI_OWN = K_VYUI_OWN_READ | K_VYUI_OWN_WRITE,
    K_VYUI_ALL = K_VYUI_OWN | K_VYUI_DOM_READ | K_VYUI_DOM_WRITE,
};

enum class teVyUICopy : std::uint8_t {
    None,          // the target keeps its own
    Value,         // the value (a style set or font weight: its value, the text rebuilt)
    Record,        // a style set or font weight as it stands, text included
    ResourceText,  // of a resource or file: the text only, not the id
};

enum class teVyUIReset : std::uint8_t {
    Keep,          // left as it is
    Value,         // set to the row's reset value (texts, lists and resources: emptied)
    ResourceText,  // of a resource or file: the text emptied, the id kept
};

// Where a row's member lies in one object: exactly one pointer is set, the one of its form.
struct VyUIFieldRef {
    std::int32_t* number = nullptr;       // Signed, Flag
    std::uint32_t* unsignedNumber = nullptr;  // Unsigned, Colour, KeptColour
    float* fraction = nullptr;
    std::string* text = nullptr;          // Text, IdentifierList
    CVyBoolString* yesNo = nullptr;       // ExactFlag
    VyUIResource* resource = nullptr;
    CVyGDIStyle* style = nullptr;
    CVyGDIFontWeight* weight = nullptr;
    std::vector<std::string>* list = nullptr;  // TextList
};

inline VyUIFieldRef VyUIRef(std::int32_t* p) { VyUIFieldRef r; r.number = p; return r; }
inline VyUIFieldRef VyUIRef(std::uint32_t* p) { VyUIFieldRef r; r.unsignedNumber = p; return r; }
inline VyUIFieldRef VyUIRef(float* p) { VyUIFieldRef r; r.fraction = p; return r; }
inline VyUIFieldRef VyUIRef(std::string* p) { VyUIFieldRef r; r.text = p; return r; }
inline VyUIFieldRef VyUIRef(CVyBoolString* p) { VyUIFieldRef r; r.yesNo = p; return r; }
inline VyUIFieldRef VyUIRef(VyUIResource* p) { VyUIFieldRef r; r.resource = p; return r; }
inline VyUIFieldRef VyUIRef(CVyGDIStyle* p) { VyUIFieldRef r; r.style = p; return r; }
inline VyUIFieldRef VyUIRef(CVyGDIFontWeight* p) { VyUIFieldRef r; r.weight = p; return r; }
inline VyUIFieldRef VyUIRef(std::vector<std::string>* p) { VyUIFieldRef r; r.list = p; return r; }

using VyUIFieldOf = VyUIFieldRef (*)(CVyUIObject&);

struct VyUIProperty {
    const char* name;
    teVyUIForm form;
    VyUIFieldOf field;
    std::uint8_t carriers = K_VYUI_ALL;
    bool decoded = true;
    teVyUICopy copy = teVyUICopy::None;
    teVyUIReset reset = teVyUIReset::Keep;
    double resetValue = 0;
};

// A row of a kind's own member.
inline VyUIProperty VyUIRow(const char* name, teVyUIForm form, VyUIFieldOf field, teVyUICopy copy,
                            teVyUIReset reset, double resetValue = 0, std::uint8_t carriers = K_VYUI_ALL,
                            bool decoded = true) {
    return VyUIProperty{name, form, field, carriers, decoded, copy, reset, resetValue};
}

// One kind: its number, element name, rows in the own-XML writer's order and its quirks.
struct VyUIKindTable {
    std::int32_t kind = 0;
    const char* elementName = "";
    std::vector<VyUIProperty> properties;
    // The own-XML writer writes every property even after a failed one (it still reports
    // the first failure); otherwise it stops at the first failure.
    bool writeEveryProperty = false;
    // CopyFrom carries the status too.
    bool copiesStatus = false;
    // Reset also empties identifier and catalog, sets the status to 0 and the most child
    // identifiers to 0.
    bool resetClearsIdentity = false;
    // Reset sets the status to 0.
    bool resetClearsStatus = false;
    // The DOM writer puts "editstyle" before "windowstyle".
    bool domEditStyleFirst = false;
    // A new object of the kind (no catalog, sequence number 0, no identifier).
    std::unique_ptr<CVyUIObject> (*make)() = nullptr;

    // The row of a property name, or null.
    const VyUIProperty* Find(const std::string& name) const;
};
