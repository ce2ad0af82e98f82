#include "ui/objects/object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/text.h"
#include "ui/objects/value_forms.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

// The timer every object keeps: 1 s and 1 ms, on the millisecond base.
void SetUpTimer(CVyTimer& timer) { timer.SetTimeout(1, 1); }

std::vector<std::string> SplitAtCommas(const std::string& text, std::size_t most) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    while (pieces.size() < most) {
        const std::size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

std::string JoinWithCommas(const std::vector<std::string>& pieces) {
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += ',';
        text += pieces[i];
    }
    return text;
}

// The forms whose setters set the object's status.
bool IsStatusForm(teVyUIForm form) {
    return form == teVyUIForm::Signed || form == teVyUIForm::Unsigned || form == teVyUIForm::Colour ||
           form == teVyUIForm::KeptColour || form == teVyUIForm::Fraction;
}

// The most entries a text list keeps; a longer list in the file is cut there.
constexpr std::size_t kMaxListEntries = 256;

}  // namespace

const VyUIProperty* VyUIKindTable::Find(const std::string& name) const {
    for (const VyUIProperty& row : properties) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

CVyUIObject::CVyUIObject(eVyUIObjectType kind, CVyUIObjectCatalog* catalog, std::uint32_t sequenceNumber,
                         const char* identifier)
    : m_kind(kind), m_timer(0, 0), m_catalog(catalog), m_identifier(identifier != nullptr ? identifier : "") {
    SetUpTimer(m_timer);
    SetSequenceNumber(sequenceNumber);
}

void CVyUIObject::SetSequenceNumber(std::uint32_t number) {
    m_sequenceNumber = number;
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(number));
    m_sequenceNumberText = text;
}

VyUIProperty CVyUIObject::CommonRow(const char* name, teVyUICopy copy, teVyUIReset reset, double resetValue,
                                    std::uint8_t carriers, bool decoded) {
    struct Common {
        const char* name;
        teVyUIForm form;
        VyUIFieldOf field;
    };
    using F = teVyUIForm;
    static const Common kCommon[] = {
        {"width", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_width); }},
        {"height", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_height); }},
        {"positionx", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_positionX); }},
        {"positiony", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_positionY); }},
        {"roundedgex", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_roundEdgeX); }},
        {"roundedgey", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_roundEdgeY); }},
        {"backgroundcolor", F::Colour, [](CVyUIObject& o) { return VyUIRef(&o.m_backgroundColor); }},
        {"textcolor", F::Colour, [](CVyUIObject& o) { return VyUIRef(&o.m_textColor); }},
        {"textbackgroundcolor", F::Colour, [](CVyUIObject& o) { return VyUIRef(&o.m_textBackgroundColor); }},
        // Not cleared before it is read: a bad text leaves the previous colour.
        {"transparentcolor", F::KeptColour, [](CVyUIObject& o) { return VyUIRef(&o.m_transparentColor); }},
        {"backgroundimageridorfile", F::Resource, [](CVyUIObject& o) { return VyUIRef(&o.m_backgroundImage); }},
        {"flagbackgroundwallpaper", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_flagBackgroundWallpaper); }},
        {"flagbackgroundimagehastransparent", F::Flag,
         [](CVyUIObject& o) { return VyUIRef(&o.m_flagBackgroundImageHasTransparent); }},
        {"flagbackgroundimageispacked", F::Flag,
         [](CVyUIObject& o) { return VyUIRef(&o.m_flagBackgroundImageIsPacked); }},
        {"flagsizefollowbackgroundimage", F::Flag,
         [](CVyUIObject& o) { return VyUIRef(&o.m_flagSizeFollowBackgroundImage); }},
        {"childidentifierlist", F::IdentifierList,
         [](CVyUIObject& o) { return VyUIRef(&o.m_childIdentifierListText); }},
        {"anchoridentifier", F::Text, [](CVyUIObject& o) { return VyUIRef(&o.m_anchorIdentifier); }},
        {"text", F::Text, [](CVyUIObject& o) { return VyUIRef(&o.m_text); }},
        {"text2", F::Text, [](CVyUIObject& o) { return VyUIRef(&o.m_text2); }},
        {"textmagnify", F::Fraction, [](CVyUIObject& o) { return VyUIRef(&o.m_textMagnify); }},
        {"uiid", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_uiid); }},
        {"windowstyle", F::Style, [](CVyUIObject& o) { return VyUIRef(static_cast<CVyGDIStyle*>(&o.m_windowStyle)); }},
        {"windowstyleex", F::Style,
         [](CVyUIObject& o) { return VyUIRef(static_cast<CVyGDIStyle*>(&o.m_windowStyleEx)); }},
        {"fontweight", F::FontWeight, [](CVyUIObject& o) { return VyUIRef(&o.m_fontWeight); }},
        {"fontstyle", F::Style, [](CVyUIObject& o) { return VyUIRef(static_cast<CVyGDIStyle*>(&o.m_fontStyle)); }},
        {"fontescapement", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_fontEscapement); }},
        {"textstyle", F::Style, [](CVyUIObject& o) { return VyUIRef(static_cast<CVyGDIStyle*>(&o.m_textStyle)); }},
        {"tooltiptext", F::Text, [](CVyUIObject& o) { return VyUIRef(&o.m_toolTipText); }},
        {"tooltipwidth", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_toolTipWidth); }},
        {"backgroundcolorrangestart", F::Colour,
         [](CVyUIObject& o) { return VyUIRef(&o.m_backgroundColorRangeStart); }},
        {"flagroundedgeleft", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.flagRoundEdgeLeft); }},
        {"flagroundedgeright", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.flagRoundEdgeRight); }},
        {"flagbuttonasstatic", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.flagButtonAsStatic); }},
        {"imagewidth", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imageWidth); }},
        {"imageheight", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imageHeight); }},
        {"imagepositionx", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imagePositionX); }},
        {"imagepositiony", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imagePositionY); }},
        {"flagborder", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.flagBorder); }},
        {"flagimageborder", F::Flag, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.flagImageBorder); }},
        {"imageroundedgex", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imageRoundEdgeX); }},
        {"imageroundedgey", F::Unsigned, [](CVyUIObject& o) { return VyUIRef(&o.m_imageText.imageRoundEdgeY); }},
        {"textwidth", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_captionRect.width); }},
        {"textheight", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_captionRect.height); }},
        {"textpositionx", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_captionRect.positionX); }},
        {"textpositiony", F::Signed, [](CVyUIObject& o) { return VyUIRef(&o.m_captionRect.positionY); }},
    };
    for (const Common& common : kCommon) {
        if (std::strcmp(common.name, name) == 0) {
            return VyUIProperty{common.name, common.form, common.field, carriers, decoded, copy, reset, resetValue};
        }
    }
    std::abort();
}

// ---- one property.

void CVyUIObject::SetFromText(const VyUIProperty& row, std::string text) {
    const VyUIFieldRef field = row.field(*this);
    switch (row.form) {
    case teVyUIForm::Signed:
        *field.number = 0;
        SetStatus(VyUIParseSigned(text, *field.number));
        break;
    case teVyUIForm::Unsigned:
        *field.unsignedNumber = 0;
        SetStatus(VyUIParseUnsigned(text, *field.unsignedNumber));
        break;
    case teVyUIForm::Colour:
        *field.unsignedNumber = 0;
        SetStatus(VyUIParseColour(text, *field.unsignedNumber));
        break;
    case teVyUIForm::KeptColour:
        SetStatus(VyUIParseColour(text, *field.unsignedNumber));
        break;
    case teVyUIForm::Fraction:
        *field.fraction = 1.0f;
        SetStatus(VyUIParseFraction(text, *field.fraction));
        break;
    case teVyUIForm::Flag:
        *field.number = VyUIParseFlag(text);
        break;
    case teVyUIForm::ExactFlag:
        field.yesNo->SetValue(VyTrimCopy(text) == "TRUE" ? 1 : 0);
        break;
    case teVyUIForm::Text:
    case teVyUIForm::IdentifierList:
        *field.text = text;
        break;
    case teVyUIForm::Resource:
        field.resource->id = 0;
        field.resource->text = VyTrimCopy(text);
        field.resource->id = VyUIResourceId(field.resource->text);
        break;
    case teVyUIForm::Style:
        field.style->SetStyleText(text);
        break;
    case teVyUIForm::FontWeight:
        field.weight->SetWeightText(text);
        break;
    case teVyUIForm::TextList:
        *field.list = SplitAtCommas(text, kMaxListEntries);
        break;
    }
}

std::string CVyUIObject::TextOf(const VyUIProperty& row) {
    const VyUIFieldRef field = row.field(*this);
    switch (row.form) {
    case teVyUIForm::Signed:
        return VyUISignedText(*field.number);
    case teVyUIForm::Unsigned:
        return VyUIUnsignedText(*field.unsignedNumber);
    case teVyUIForm::Colour:
    case teVyUIForm::KeptColour:
        return VyUIColourText(*field.unsignedNumber);
    case teVyUIForm::Fraction:
        return VyUIFractionText(*field.fraction);
    case teVyUIForm::Flag:
        return VyUIFlagText(*field.number);
    case teVyUIForm::ExactFlag:
        return VyUIFlagText(field.yesNo->GetValue());
    case teVyUIForm::Text:
    case teVyUIForm::IdentifierList:
        return *field.text;
    case teVyUIForm::Resource:
        return field.resource->text;
    case teVyUIForm::Style:
        return field.style->GetStyleText();
    case teVyUIForm::FontWeight:
        return field.weight->GetWeightText();
    case teVyUIForm::TextList:
        return JoinWithCommas(*field.list);
    }
    return std::string();
}

void CVyUIObject::ResetRow(const VyUIProperty& row) {
    if (row.reset == teVyUIReset::Keep) return;
    const VyUIFieldRef field = row.field(*this);
    if (row.reset == teVyUIReset::ResourceText) {
        field.resource->text.clear();
        return;
    }
    switch (row.form) {
    case teVyUIForm::Signed:
    case teVyUIForm::Flag:
        *field.number = static_cast<std::int32_t>(row.resetValue);
        break;
    case teVyUIForm::Unsigned:
    case teVyUIForm::Colour:
    case teVyUIForm::KeptColour:
        *field.unsignedNumber = static_cast<std::uint32_t>(row.resetValue);
        break;
    case teVyUIForm::Fraction:
        *field.fraction = static_cast<float>(row.resetValue);
        break;
    case teVyUIForm::ExactFlag:
        field.yesNo->SetValue(static_cast<std::int32_t>(row.resetValue));
        break;
    case teVyUIForm::Text:
        field.text->clear();
        break;
    case teVyUIForm::IdentifierList:
        field.text->clear();
        RemoveAllChildIdentifiers();
        break;
    case teVyUIForm::Resource:
        *field.resource = VyUIResource();
        break;
    case teVyUIForm::Style:
        field.style->SetStyleValue(static_cast<std::uint32_t>(row.resetValue));
        break;
    case teVyUIForm::FontWeight:
        field.weight->SetWeightValue(static_cast<std::uint32_t>(row.resetValue));
        break;
    case teVyUIForm::TextList:
        field.list->clear();
        break;
    }
}

void CVyUIObject::CopyRow(const VyUIProperty& row, CVyUIObject& source) {
    if (row.copy == teVyUICopy::None) return;
    const VyUIFieldRef to = row.field(*this);
    const VyUIFieldRef from = row.field(source);
    const bool byValue = row.copy == teVyUICopy::Value;
    switch (row.form) {
    case teVyUIForm::Signed:
    case teVyUIForm::Flag:
        *to.number = *from.number;
        break;
    case teVyUIForm::Unsigned:
    case teVyUIForm::Colour:
    case teVyUIForm::KeptColour:
        *to.unsignedNumber = *from.unsignedNumber;
        break;
    case teVyUIForm::Fraction:
        *to.fraction = *from.fraction;
        break;
    case teVyUIForm::ExactFlag:
        *to.yesNo = *from.yesNo;
        break;
    case teVyUIForm::Text:
    case teVyUIForm::IdentifierList:
        *to.text = *from.text;
        break;
    case teVyUIForm::Resource:
        if (row.copy == teVyUICopy::ResourceText) {
            to.resource->text = from.resource->text;
        } else {
            *to.resource = *from.resource;
        }
        break;
    case teVyUIForm::Style:
        // A set given its value rebuilds its text; copied as a record it keeps it.
        if (byValue) {
            to.style->SetStyleValue(from.style->GetStyleValue());
        } else {
            *to.style = *from.style;
        }
        break;
    case teVyUIForm::FontWeight:
        if (byValue) {
            to.weight->SetWeightValue(from.weight->GetWeightValue());
        } else {
            *to.weight = *from.weight;
        }
        break;
    case teVyUIForm::TextList:
        *to.list = *from.list;
        break;
    }
}

bool CVyUIObject::GetPropertyText(const std::string& name, std::string& text) {
    const VyUIProperty* row = GetKindTable().Find(name);
    if (row == nullptr) return false;
    text = TextOf(*row);
    return true;
}

VyResult CVyUIObject::SetPropertyText(const std::string& name, const std::string& text) {
    const VyUIProperty* row = GetKindTable().Find(name);
    if (row == nullptr) return K_VYRES_NOTFOUND;
    SetFromText(*row, text);
    return IsStatusForm(row->form) ? m_status : K_VYRES_OK;
}

// ---- child identifiers.

void CVyUIObject::AddChildIdentifier(const std::string& identifier) {
    if (std::find(m_childIdentifiers.begin(), m_childIdentifiers.end(), identifier) == m_childIdentifiers.end()) {
        m_childIdentifiers.push_back(identifier);
    }
}

void CVyUIObject::ExpandChildIdentifierList(const std::string& list) {
    RemoveAllChildIdentifiers();
    if (list.empty() || m_maxChildIdentifiers <= 0) return;
    for (const std::string& piece : SplitAtCommas(list, static_cast<std::size_t>(m_maxChildIdentifiers))) {
        AddChildIdentifier(VyTrimCopy(piece));
    }
}

void CVyUIObject::GetChildIdentifierListText(std::string& text) const {
    const std::size_t most = m_maxChildIdentifiers > 0 ? static_cast<std::size_t>(m_maxChildIdentifiers) + 1 : 1;
    std::vector<std::string> shown(m_childIdentifiers.begin(),
                                   m_childIdentifiers.begin() + std::min(most, m_childIdentifiers.size()));
    text = JoinWithCommas(shown);
}

// ---- the eight operations.

void CVyUIObject::Reset() {
    const VyUIKindTable& table = GetKindTable();
    SetKind(static_cast<eVyUIObjectType>(table.kind));
    SetSequenceNumber(0);
    SetUpTimer(m_timer);
    m_timer.Stop();
    if (table.resetClearsIdentity) {
        m_catalog = nullptr;
        m_identifier.clear();
        m_maxChildIdentifiers = 0;
    }
    if (table.resetClearsIdentity || table.resetClearsStatus) SetStatus(K_VYRES_OK);
    for (const VyUIProperty& row : table.properties) ResetRow(row);
}

VyResult CVyUIObject::ReadFromXMLElement(const CVyXMLData* element) {
    SetStatus(K_VYRES_OK);
    if (element == nullptr) return SetStatus(K_VYRES_POINTER);
    CVyXMLData* identifier = nullptr;
    if (VyXMLFindAttribute(identifier, element, "identifier") != K_VYRES_OK || identifier == nullptr) {
        return SetStatus(K_VYRES_NOTFOUND);
    }
    m_identifier = identifier->GetContent();
    const CVyXMLDataList* children = element->GetChildList();
    if (children == nullptr) return m_status;
    const VyUIKindTable& table = GetKindTable();
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) {
            SetStatus(K_VYRES_POINTER);
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        const VyUIProperty* row = table.Find(child->GetName());
        if (row == nullptr || (row->carriers & K_VYUI_OWN_READ) == 0) continue;
        std::string text;
        if (row->decoded) {
            child->GetDecodedContent(text);
        } else {
            text = child->GetContent();
        }
        SetFromText(*row, text);
    }
    return m_status;
}

VyResult CVyUIObject::WriteToXMLElement(CVyXMLDocument& document, CVyXMLData*& out, CVyXMLData* parent) {
    SetStatus(K_VYRES_OK);
    out = nullptr;
    if (parent == nullptr) return SetStatus(K_VYRES_POINTER);
    const VyUIKindTable& table = GetKindTable();
    CVyXMLData* element = nullptr;
    VyResult result = document.CreateNode(element, K_VYXML_NODE);
    if (result == K_VYRES_OK) {
        element->SetName(table.elementName);
        result = document.AppendChild(parent, element);
    }
    if (result == K_VYRES_OK) {
        out = element;
        CVyXMLData* attribute = nullptr;
        result = document.CreateNode(attribute, K_VYXML_ATTRIBUTE);
        if (result == K_VYRES_OK) {
            attribute->SetName("identifier");
            attribute->SetContent(m_identifier);
            result = document.AppendChild(element, attribute);
        }
    }
    // Every property of a kind that writes them all; otherwise up to the first failure. Either
    // way the first failure is what is reported.
    for (const VyUIProperty& row : table.properties) {
        if ((row.carriers & K_VYUI_OWN_WRITE) == 0) continue;
        if (result != K_VYRES_OK && !table.writeEveryProperty) break;
        CVyXMLData* child = nullptr;
        // The writer encodes exactly the properties that the reader decodes.
        const VyResult step = document.AddChildElement(child, out, row.name, TextOf(row), row.decoded);
        if (result == K_VYRES_OK) result = step;
    }
    return SetStatus(result);
}

VyResult CVyUIObject::ReadFromDOMNode(IVyUIDomNode& node) {
    SetStatus(K_VYRES_OK);
    std::vector<std::unique_ptr<IVyUIDomNode>> children;
    if (node.GetChildren(children) != K_VYRES_OK) return SetStatus(K_VYRES_E_POINTER);
    const VyUIKindTable& table = GetKindTable();
    for (const std::unique_ptr<IVyUIDomNode>& child : children) {
        std::string name;
        std::string text;
        if (child == nullptr || child->GetName(name) != K_VYRES_OK || child->GetText(text) != K_VYRES_OK) {
            return SetStatus(K_VYRES_E_POINTER);
        }
        const VyUIProperty* row = table.Find(name);
        if (row == nullptr || (row->carriers & K_VYUI_DOM_READ) == 0) continue;
        SetFromText(*row, text);
    }
    return m_status;
}

std::vector<const VyUIProperty*> CVyUIObject::DomWriteOrder() const {
    const VyUIKindTable& table = GetKindTable();
    std::vector<const VyUIProperty*> order;
    std::vector<const VyUIProperty*> colours;
    for (const VyUIProperty& row : table.properties) {
        if ((row.carriers & K_VYUI_DOM_WRITE) == 0) continue;
        const std::string name = row.name;
        // The DOM form gives the colours right after the position.
        if (name == "backgroundcolor" || name == "textcolor" || name == "transparentcolor" || name == "pencolor") {
            colours.push_back(&row);
        } else {
            order.push_back(&row);
        }
    }
    auto afterPosition = std::find_if(order.begin(), order.end(),
                                      [](const VyUIProperty* row) { return std::strcmp(row->name, "positiony") == 0; });
    if (afterPosition != order.end()) ++afterPosition;
    order.insert(afterPosition, colours.begin(), colours.end());
    if (table.domEditStyleFirst) {
        auto edit = std::find_if(order.begin(), order.end(),
                                 [](const VyUIProperty* row) { return std::strcmp(row->name, "editstyle") == 0; });
        auto window = std::find_if(order.begin(), order.end(),
                                   [](const VyUIProperty* row) { return std::strcmp(row->name, "windowstyle") == 0; });
        if (edit != order.end() && window != order.end() && window < edit) {
            const VyUIProperty* moved = *edit;
            order.erase(edit);
            order.insert(window, moved);
        }
    }
    return order;
}

VyResult CVyUIObject::WriteToDOMDocument(IVyUIDomDocument& document, IVyUIDomNode& parent) {
    SetStatus(K_VYRES_OK);
    std::unique_ptr<IVyUIDomNode> element;
    if (document.CreateElement(GetKindTable().elementName, element) != K_VYRES_OK || element == nullptr ||
        element->SetAttribute("identifier", m_identifier) != K_VYRES_OK) {
        return SetStatus(K_VYRES_E_POINTER);
    }
    for (const VyUIProperty* row : DomWriteOrder()) {
        std::unique_ptr<IVyUIDomNode> child;
        if (document.CreateElement(row->name, child) != K_VYRES_OK || child == nullptr ||
            child->SetText(TextOf(*row)) != K_VYRES_OK || element->AppendChild(*child) != K_VYRES_OK) {
            return SetStatus(K_VYRES_E_POINTER);
        }
    }
    if (parent.AppendChild(*element) != K_VYRES_OK) return SetStatus(K_VYRES_E_POINTER);
    return m_status;
}

void CVyUIObject::CopyFromSameKind(const CVyUIObject& source) {
    CVyUIObject& from = const_cast<CVyUIObject&>(source);  // the rows' fields are only read
    const VyUIKindTable& table = GetKindTable();
    SetKind(static_cast<eVyUIObjectType>(table.kind));
    SetSequenceNumber(source.m_sequenceNumber);
    m_timer = source.m_timer;
    m_catalog = source.m_catalog;
    if (table.copiesStatus) m_status = source.m_status;
    for (const VyUIProperty& row : table.properties) CopyRow(row, from);
}

std::unique_ptr<CVyUIObject> CVyUIObject::Clone() const {
    const VyUIKindTable& table = GetKindTable();
    std::unique_ptr<CVyUIObject> copy = table.make != nullptr ? table.make() : nullptr;
    if (copy != nullptr) copy->CopyFromSameKind(*this);
    return copy;
}

bool CVyUIObject::CopyTo(CVyUIObject* target) const {
    if (target == nullptr || target->GetKind() != GetKind()) return false;
    target->CopyFromSameKind(*this);
    return true;
}
