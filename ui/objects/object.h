// CVyUIObject: the description of one window, control or localised text of the
// configuration interface, as the GUI description file gives it; the abstract base of the
// fifteen object kinds.
//
// An object holds the common members (identifier, size, position, colours, texts, styles,
// child identifiers) and its kind's own; each kind's property table (ui/objects/
// property_table.h) names the properties it reads and writes, how, and what CopyFrom and
// Reset do with them. The base carries out those tables:
//   ReadFromXMLElement   the live path: the catalog hands in an object element
//   WriteToXMLElement    the same element shape back
//   ReadFromDOMNode /    a caller's document object model (ui/objects/dom.h), without the
//   WriteToDOMDocument   identifier on reading
//   CopyFrom, Clone,     a copy keeps its own identifier and child identifier set
//   CopyTo
//   Reset                the kind's defaults
// Setters of the forms marked (status) in ui/objects/value_forms.h set the object's status
// to 0 or K_VYRES_FAIL; the others never touch it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cstring.h"
#include "foundation/gdi_style.h"
#include "foundation/timer.h"
#include "result/result_codes.h"
#include "ui/objects/dom.h"
#include "ui/objects/property_table.h"
#include "ui/style/style_tables.h"

class CVyUIObjectCatalog;
class CVyXMLData;
class CVyXMLDocument;

// The kinds and their numbers.
enum eVyUIObjectType : std::int32_t {
    K_VYUIOBJ_NONE = 0,
    K_VYUIOBJ_DIALOG = 1,
    K_VYUIOBJ_XPBUTTON = 2,
    K_VYUIOBJ_IMAGEBUTTON = 3,
    K_VYUIOBJ_STATICGROUPBOX = 4,
    K_VYUIOBJ_STATIC = 5,
    K_VYUIOBJ_EDIT = 6,
    K_VYUIOBJ_CHECKBOX = 7,
    K_VYUIOBJ_BUTTONLINE = 8,
    K_VYUIOBJ_PROPERTYSHEET = 9,
    K_VYUIOBJ_LISTCTRL = 10,
    K_VYUIOBJ_COMBOBOXEX = 11,
    K_VYUIOBJ_TREECTRL = 12,
    K_VYUIOBJ_LISTBOX = 13,
    K_VYUIOBJ_STRING = 14,
    K_VYUIOBJ_BUTTONGROUPLINE = 15,
};

// The image-and-text group that several kinds share.
struct VyUIImageTextGroup {
    std::int32_t flagRoundEdgeLeft = 0;
    std::int32_t flagRoundEdgeRight = 0;
    std::int32_t flagButtonAsStatic = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t imagePositionX = 0;
    std::int32_t imagePositionY = 0;
    std::int32_t flagBorder = 0;
    std::int32_t flagImageBorder = 0;
    std::uint32_t imageRoundEdgeX = 0;
    std::uint32_t imageRoundEdgeY = 0;
};

// The caption rectangle of the button kinds.
struct VyUICaptionRect {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t positionX = 0;
    std::int32_t positionY = 0;
};

// The most child identifiers an object takes from its list.
constexpr std::int32_t K_VYUIOBJ_MAX_CHILD_IDENTIFIERS = 256;

class CVyUIObject {
public:
    virtual ~CVyUIObject() = default;
    CVyUIObject(const CVyUIObject&) = delete;
    CVyUIObject& operator=(const CVyUIObject&) = delete;

    eVyUIObjectType GetKind() const { return m_kind; }
    std::uint32_t GetSequenceNumber() const { return m_sequenceNumber; }
    // The number as lower-case hexadecimal ("%x").
    const std::string& GetSequenceNumberText() const { return m_sequenceNumberText; }
    // Sets the number and its text.
    void SetSequenceNumber(std::uint32_t number);
    CVyUIObjectCatalog* GetCatalog() const { return m_catalog; }
    void SetCatalog(CVyUIObjectCatalog* catalog) { m_catalog = catalog; }
    VyResult GetStatus() const { return m_status; }
    const CVyTimer& GetTimer() const { return m_timer; }

    const std::string& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::int32_t GetWidth() const { return m_width; }
    std::int32_t GetHeight() const { return m_height; }
    std::int32_t GetPositionX() const { return m_positionX; }
    std::int32_t GetPositionY() const { return m_positionY; }
    void SetPosition(std::int32_t x, std::int32_t y) {
        m_positionX = x;
        m_positionY = y;
    }
    std::uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    std::uint32_t GetTextColor() const { return m_textColor; }
    std::uint32_t GetTextBackgroundColor() const { return m_textBackgroundColor; }
    const std::string& GetAnchorIdentifier() const { return m_anchorIdentifier; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    const std::string& GetText2() const { return m_text2; }
    void SetText2(const std::string& text) { m_text2 = text; }
    float GetTextMagnify() const { return m_textMagnify; }
    std::uint32_t GetUiid() const { return m_uiid; }
    const CVyGDIWindowStyle& GetWindowStyle() const { return m_windowStyle; }
    const CVyGDIWindowStyleEx& GetWindowStyleEx() const { return m_windowStyleEx; }
    const CVyGDIFontWeight& GetFontWeight() const { return m_fontWeight; }
    const CVyGDIFontStyle& GetFontStyle() const { return m_fontStyle; }
    std::uint32_t GetFontEscapement() const { return m_fontEscapement; }
    const CVyGDITextStyle& GetTextStyle() const { return m_textStyle; }
    const std::string& GetToolTipText() const { return m_toolTipText; }
    void SetToolTipText(const std::string& text) { m_toolTipText = text; }
    std::int32_t GetToolTipWidth() const { return m_toolTipWidth; }
    void SetToolTipWidth(std::int32_t width) { m_toolTipWidth = width; }
    // The background image and the rounded corners, which every kind has.
    std::uint32_t GetRoundEdgeX() const { return m_roundEdgeX; }
    std::uint32_t GetRoundEdgeY() const { return m_roundEdgeY; }
    const VyUIResource& GetBackgroundImage() const { return m_backgroundImage; }
    std::uint32_t GetTransparentColor() const { return m_transparentColor; }
    std::int32_t GetFlagBackgroundWallpaper() const { return m_flagBackgroundWallpaper; }
    std::int32_t GetFlagBackgroundImageHasTransparent() const { return m_flagBackgroundImageHasTransparent; }
    std::int32_t GetFlagBackgroundImageIsPacked() const { return m_flagBackgroundImageIsPacked; }
    std::int32_t GetFlagSizeFollowBackgroundImage() const { return m_flagSizeFollowBackgroundImage; }
    // The shared groups (kinds without them keep the defaults).
    const VyUIImageTextGroup& GetImageTextGroup() const { return m_imageText; }
    std::uint32_t GetBackgroundColorRangeStart() const { return m_backgroundColorRangeStart; }
    const VyUICaptionRect& GetCaptionRect() const { return m_captionRect; }

    // A property by the name the GUI description gives it, through the kind's table (hidden
    // rows included): the text by the property's write rule. False for a name the kind does
    // not know (text untouched).
    bool GetPropertyText(const std::string& name, std::string& text);
    // Sets a property from its value text by the read rule of its form. K_VYRES_OK or
    // K_VYRES_FAIL for a status form (the object's status then says the same); the other forms
    // K_VYRES_OK. K_VYRES_NOTFOUND for a name the kind does not know.
    VyResult SetPropertyText(const std::string& name, const std::string& text);

    // The child identifier list text as read ("childidentifierlist").
    const std::string& GetChildIdentifierList() const { return m_childIdentifierListText; }
    // Fills the child identifier set from list (the controls pass the list text): the set is
    // emptied, then each piece between "," is trimmed and taken once, in list order, while
    // fewer than the most child identifiers are taken; empty pieces give the empty identifier.
    void ExpandChildIdentifierList(const std::string& list);
    // The set joined by "," in the order the identifiers were taken.
    void GetChildIdentifierListText(std::string& text) const;
    // Adds one identifier to the set (kept once).
    void AddChildIdentifier(const std::string& identifier);
    void RemoveAllChildIdentifiers() { m_childIdentifiers.clear(); }
    const std::vector<std::string>& GetChildIdentifiers() const { return m_childIdentifiers; }
    std::int32_t GetMaxChildIdentifiers() const { return m_maxChildIdentifiers; }

    // True when both identifiers are equal byte for byte.
    bool IsSameIdentifier(const CVyUIObject& other) const { return m_identifier == other.m_identifier; }

    // The kind's defaults: kind number, sequence number 0, timer stopped, and each property
    // as the kind's table says.
    virtual void Reset();
    // Reads the object from an object element: the attribute "identifier" (required, as it
    // stands), then every leaf child element whose name the kind reads, in document order.
    // The object's status at the end: K_VYRES_OK, K_VYRES_FAIL when the last status setter
    // failed, K_VYRES_POINTER for a missing element or child, K_VYRES_NOTFOUND without
    // "identifier" (nothing else read).
    virtual VyResult ReadFromXMLElement(const CVyXMLData* element);
    // Appends under parent an element named by the kind, with the attribute "identifier" and
    // one leaf child element per property in the kind's order; out receives it. K_VYRES_OK;
    // K_VYRES_POINTER without a parent; else the document's code of the first failed step
    // (the kind's table says whether the steps after it still run).
    virtual VyResult WriteToXMLElement(CVyXMLDocument& document, CVyXMLData*& out, CVyXMLData* parent);
    // Reads every child of node whose name the kind's DOM form carries; the identifier is not
    // read. The status: as ReadFromXMLElement, or K_VYRES_E_POINTER when the DOM yields no
    // interface (the operation ends there).
    virtual VyResult ReadFromDOMNode(IVyUIDomNode& node);
    // Appends under parent an element named by the kind with the attribute "identifier" and a
    // child element per property the DOM form carries. K_VYRES_OK or K_VYRES_E_POINTER.
    virtual VyResult WriteToDOMDocument(IVyUIDomDocument& document, IVyUIDomNode& parent);
    // A new object of this kind (no catalog, sequence number 0, empty identifier) with this
    // object copied into it; null when it cannot be made.
    virtual std::unique_ptr<CVyUIObject> Clone() const;
    // Copies this object into target: false, target unchanged, for a null target or one of
    // another kind.
    virtual bool CopyTo(CVyUIObject* target) const;

    // The kind's property table.
    virtual const VyUIKindTable& GetKindTable() const = 0;

    // For the kinds' tables: the row of a common member by its property name, with the kind's
    // rules for it (which forms carry it, whether it is read decoded, whether CopyFrom carries
    // it, what Reset does with it). A name without a common member aborts: the table is wrong.
    static VyUIProperty CommonRow(const char* name, teVyUICopy copy, teVyUIReset reset, double resetValue = 0,
                                  std::uint8_t carriers = K_VYUI_ALL, bool decoded = true);

protected:
    CVyUIObject(eVyUIObjectType kind, CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                const char* identifier);

    // The kind's copy routine: the base members every kind copies (kind, sequence number,
    // timer, catalog), then the rows the table marks copied. source must be of this kind.
    void CopyFromSameKind(const CVyUIObject& source);

    VyResult SetStatus(VyResult status) { return m_status = status; }
    void SetKind(eVyUIObjectType kind) { m_kind = kind; }

    // The common members, in the order of the description; the kinds' tables point at them.
    std::uint32_t m_sequenceNumber = 0;
    std::string m_sequenceNumberText;
    eVyUIObjectType m_kind;
    CVyTimer m_timer;
    VyResult m_status = K_VYRES_OK;
    CVyUIObjectCatalog* m_catalog = nullptr;
    std::int32_t m_maxChildIdentifiers = K_VYUIOBJ_MAX_CHILD_IDENTIFIERS;
    std::string m_identifier;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_positionX = 0;
    std::int32_t m_positionY = 0;
    std::uint32_t m_backgroundColor = 0x00FFFFFF;
    std::uint32_t m_textColor = 0;
    std::uint32_t m_textBackgroundColor = 0x00FFFFFF;
    std::string m_childIdentifierListText;
    std::string m_anchorIdentifier;
    std::vector<std::string> m_childIdentifiers;  // a set, in the order taken
    std::string m_text;
    std::string m_text2;
    float m_textMagnify = 1.0f;
    std::uint32_t m_uiid = 0;
    CVyGDIWindowStyle m_windowStyle;
    CVyGDIWindowStyleEx m_windowStyleEx;
    CVyGDIFontWeight m_fontWeight;
    CVyGDIFontStyle m_fontStyle;
    std::uint32_t m_fontEscapement = 0;
    CVyGDITextStyle m_textStyle;
    std::string m_toolTipText;
    std::int32_t m_toolTipWidth = 200;
    // The background image group, which every kind holds. The resource id starts at 0 (it is
    // read before any image text could set it).
    std::uint32_t m_roundEdgeX = 0;
    std::uint32_t m_roundEdgeY = 0;
    VyUIResource m_backgroundImage;
    std::int32_t m_flagBackgroundWallpaper = 0;
    std::int32_t m_flagBackgroundImageHasTransparent = 0;
    std::int32_t m_flagBackgroundImageIsPacked = 0;
    std::int32_t m_flagSizeFollowBackgroundImage = 0;
    std::uint32_t m_transparentColor = 0x00FFFFFF;
    // Groups that several kinds share; a kind whose table has no row for one ignores it.
    VyUIImageTextGroup m_imageText;
    std::uint32_t m_backgroundColorRangeStart = 0x00FFFFFF;
    VyUICaptionRect m_captionRect;

private:
    void SetFromText(const VyUIProperty& row, std::string text);
    std::string TextOf(const VyUIProperty& row);
    void ResetRow(const VyUIProperty& row);
    void CopyRow(const VyUIProperty& row, CVyUIObject& source);
    // The rows of the DOM writer, in its order.
    std::vector<const VyUIProperty*> DomWriteOrder() const;
};

