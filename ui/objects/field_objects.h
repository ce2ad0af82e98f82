// The input kinds of the GUI description.
//
// CVyUIObjectEdit (kind 6, "UIOBJECTEDIT"): an edit field (or IP address field): place, size,
// colours (the background while disabled in "backgroundcolorrangestart"), the edit and window
// styles, the 7-bit character filter ("flagonlyia5chars"), append-only input
// ("flagrestricted") and a tooltip. The own-XML reader decodes character references only in
// "backgroundimageridorfile", "text", "tooltiptext" and "tooltipwidth"; the DOM writer puts
// "editstyle" before "windowstyle". CopyFrom carries the status too, and not the corners,
// images, image-and-text group, disabled colour or edit style. Reset sets everything back,
// the identifier and catalog included, the window style to WS_CHILD, and the most child
// identifiers to 0.
//
// CVyUIObjectCheckBox (kind 7, "UIOBJECTCHECKBOX"): a check box with its label, label
// background ("textbackgroundcolor") and tooltip. CopyFrom carries neither size, place,
// colours, child identifiers nor the image's resource id (a check box reads those from the
// catalog object itself); Reset clears the corners, images, image-and-text group, tooltip and
// anchor.
//
// Platform-free: no Windows header.
#pragma once

#include "ui/objects/object.h"

class CVyUIObjectEdit : public CVyUIObject {
public:
    explicit CVyUIObjectEdit(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                             const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectEdit& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

    std::uint32_t GetEditStyleValue() const { return m_editStyle.GetStyleValue(); }
    const CVyGDIEditStyle& GetEditStyle() const { return m_editStyle; }
    std::int32_t GetFlagOnlyIa5Chars() const { return m_flagOnlyIa5Chars; }
    std::int32_t GetFlagRestricted() const { return m_flagRestricted; }

private:
    static const VyUIKindTable& KindTable();

    std::int32_t m_flagOnlyIa5Chars = 0;
    std::int32_t m_flagRestricted = 0;
    CVyGDIEditStyle m_editStyle;
};

class CVyUIObjectCheckBox : public CVyUIObject {
public:
    explicit CVyUIObjectCheckBox(CVyUIObjectCatalog* catalog = nullptr, std::uint32_t sequenceNumber = 0,
                                 const char* identifier = nullptr);

    void CopyFrom(const CVyUIObjectCheckBox& source) { CopyFromSameKind(source); }
    const VyUIKindTable& GetKindTable() const override { return KindTable(); }

private:
    static const VyUIKindTable& KindTable();
};
