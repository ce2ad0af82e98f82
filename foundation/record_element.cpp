#include "foundation/record_element.h"

#include "foundation/cstring.h"
#include "xml/document.h"
#include "xml/node.h"

VyResult CVyRecordElementWriter::Begin(CVyXMLData*& element, CVyXMLData* parent, const char* name,
                                       const std::string& identifier) {
    element = nullptr;
    m_element = nullptr;
    Keep(m_document.CreateNode(element, K_VYXML_NODE));
    if (element == nullptr) return m_first;
    element->SetTagName(name);
    Keep(m_document.AppendChild(parent, element));
    m_element = element;

    CVyXMLData* attribute = nullptr;
    Keep(m_document.CreateNode(attribute, K_VYXML_ATTRIBUTE));
    if (attribute == nullptr) return m_first;
    attribute->SetTagName(K_VYRECORD_IDENTIFIER_ATTRIBUTE);
    attribute->SetContent(identifier);
    Keep(m_document.AppendChild(element, attribute));
    return m_first;
}

void CVyRecordElementWriter::AddField(const char* name, const std::string& value) {
    if (m_element == nullptr) {
        Keep(K_VYRES_POINTER);
        return;
    }
    CVyXMLData* field = nullptr;
    Keep(m_document.AddChildElement(field, m_element, name, value, true));
}

VyResult VyReadRecordIdentifier(std::string& identifier, const CVyXMLData* node) {
    CVyXMLData* attribute = nullptr;
    const VyResult found = VyXMLFindAttribute(attribute, node, K_VYRECORD_IDENTIFIER_ATTRIBUTE);
    if (attribute == nullptr) return found != K_VYRES_OK ? found : K_VYRES_NOTFOUND;
    identifier = attribute->GetContent();
    return K_VYRES_OK;
}

std::string VyDecodedValue(const CVyXMLData& node) {
    std::string text;
    return node.GetDecodedContent(text);
}

std::string VyNamedValueText(const CVyNamedValue& value) {
    std::string text = value.GetName();
    if (text.empty()) VyUIntToString(value.GetValue(), text);
    return text;
}
