// The button kinds of the GUI description.
//
// CVyUIObjectXPButton (kind 2, "UIOBJECTXPBUTTON"): an XP-style push button: size and place
// (relative to "anchoridentifier"), caption with its font and rectangle, rounded ends (left
// and right; top and bottom, read trimmed and exactly "TRUE", only while neither left nor
// right is set), a fixed pale look ("flagbuttonasstatic") and a tooltip. The DOM forms leave
// out the caption rectangle and the anchor. CopyFrom carries all but the identifier,
// background colour, child identifiers and the background image's resource id; Reset clears
// the shape, texts, caption rectangle, tooltip and anchor, and keeps size, place, colours,
// control id, magnification and font.
//
// CVyUIObjectImageButton (kind 3, "UIOBJECTIMAGEBUTTON"): a picture in an image area with an
// optional caption. The DOM forms carry the properties up to "imageroundedgey" only. CopyFrom
// carries all but the identifier, background colour and child identifiers (the second text
// too, which no form carries); Reset sets everything but those (and the status) back.
//
// Platform-free: no Windows header.
#pragma once

#include "foundation/cstring.h"
#include "ui/objects/object.h"

class CVyUIObjectXPButton final : public CVyUIObject {
public:
    explicit CVyUIObjectXPButton(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                                 const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectXPButton& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    std::int32_t GetFlagRoundEdgeTop() const { return m_roundEdgeTop.GetValue(); }
    std::int32_t GetFlagRoundEdgeBottom() const { return m_roundEdgeBottom.GetValue(); }

private:
    static const VyUIKindTable& KindTable();

    CVyBoolString m_roundEdgeTop;
    CVyBoolString m_roundEdgeBottom;
};

class CVyUIObjectImageButton final : public CVyUIObject {
public:
    explicit CVyUIObjectImageButton(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                                    const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectImageButton& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

private:
    static const VyUIKindTable& KindTable();
};
