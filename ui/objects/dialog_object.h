// CVyUIObjectDialog (kind 1, "UIOBJECTDIALOG"): the description of a top-level window, a
// dialog or a property page: its size and place, background (a gradient from
// "backgroundcolorrangestart" to "backgroundcolor" while "style" holds VDS_GRADIENT), its
// background and border images, title, window and dialog styles, and the identifiers of the
// controls it holds.
//
// The DOM forms carry every property but "diverseflags". CopyFrom carries the images, colours
// (not the text colour), styles, title and "diverseflags", not the identifier, size, position,
// child identifiers or control id. Reset clears the images, "windowstyle", "dialogstyle",
// "diverseflags" and the colours but the text colour, and keeps the title, "style" and
// "windowstyleex".
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "ui/objects/object.h"

class CVyUIObjectDialog : public CVyUIObject {
public:
    // A dialog description with the defaults of Reset.
    explicit CVyUIObjectDialog(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                               const char* identifier = nullptr);

    // Copies source into this object as said above.
    void CopyFrom(const CVyUIObjectDialog& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    const CVyGDIVyUIDialogStyle& GetStyle() const { return m_style; }
    const VyUIResource& GetBorderImage() const { return m_borderImage; }
    const CVyGDIDialogStyle& GetDialogStyle() const { return m_dialogStyle; }
    const std::string& GetDiverseFlags() const { return m_diverseFlags; }

private:
    static const VyUIKindTable& KindTable();

    CVyGDIVyUIDialogStyle m_style;
    VyUIResource m_borderImage;
    CVyGDIDialogStyle m_dialogStyle;
    std::string m_diverseFlags;
};
