// The static kinds of the GUI description.
//
// CVyUIObjectStaticGroupBox (kind 4, "UIOBJECTSTATICGROUPBOX"): a frame with rounded corners
// ("roundedgex", "roundedgey") in "pencolor" and a caption. CopyFrom carries size, place,
// anchor, caption, magnification, text colour, control id, corners and pen colour only;
// Reset clears the corners, images, the image-and-text group and the anchor, and puts the pen
// colour back to red 212, green 208, blue 200.
//
// CVyUIObjectStatic (kind 5, "UIOBJECTSTATIC"): a text, a coloured or gradient field
// ("backgroundcolorrangestart" to "backgroundcolor", VDS_GRADIENT in "style") or a picture.
// The own-XML reader decodes character references only in "text" and
// "backgroundimageridorfile"; the writer writes every property and reports the first failure.
// CopyFrom carries all but the identifier, status, child identifiers, second text, extended
// window style, tooltip and the image-and-text group, and also the window style, which no
// form carries. Reset clears the corners, images, the image-and-text group, the gradient start,
// the text style and the anchor.
//
// Platform-free: no Windows header.
#pragma once

#include "ui/objects/object.h"

class CVyUIObjectStaticGroupBox : public CVyUIObject {
public:
    explicit CVyUIObjectStaticGroupBox(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                                       const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectStaticGroupBox& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    std::uint32_t GetPenColor() const { return m_penColor; }

private:
    static const VyUIKindTable& KindTable();

    std::uint32_t m_penColor = 0;
};

class CVyUIObjectStatic : public CVyUIObject {
public:
    explicit CVyUIObjectStatic(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                               const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectStatic& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    const CVyGDIVyUIDialogStyle& GetStyle() const { return m_style; }

private:
    static const VyUIKindTable& KindTable();

    CVyGDIVyUIDialogStyle m_style;
};
