// XML forms of CVyCString and CVyCStringHandler, kept apart from the text helpers so that
// users of the helpers alone do not pull in the XML tree.
#include "foundation/cstring.h"

#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_IDENTIFIER_ATTRIBUTE = "identifier";
constexpr const char* K_DATA_ELEMENT = "data";

// Creates the record's element under parent and its "identifier" attribute; the value goes
// through the entity encoder when encode is set, else it is stored as is.
VyResult CreateRecordNode(CVyXMLData*& node, CVyXMLDocument& tree, CVyXMLData* parent,
                          const char* elementName, const std::string& identifier, bool encode) {
    node = nullptr;
    CVyXMLData* element = nullptr;
    VyResult result = tree.CreateNode(element, K_VYXML_NODE);
    if (result != K_VYRES_OK) return result;
    element->SetTagName(elementName);
    result = tree.AppendChild(parent, element);
    if (result != K_VYRES_OK) return result;

    CVyXMLData* attribute = nullptr;
    result = tree.CreateNode(attribute, K_VYXML_ATTRIBUTE);
    if (result != K_VYRES_OK) return result;
    attribute->SetTagName(K_IDENTIFIER_ATTRIBUTE);
    if (encode) {
        attribute->SetConvertedText(identifier);
    } else {
        attribute->SetContent(identifier);
    }
    result = tree.AppendChild(element, attribute);
    if (result != K_VYRES_OK) return result;
    node = element;
    return K_VYRES_OK;
}

}  // namespace

VyResult CVyCString::ReadFromXML(const CVyXMLData* node) {
    if (!node) return K_VYRES_POINTER;
    if (node->GetName() != K_VYSTRING_ELEMENT) return K_VYRES_OK;
    CVyXMLData* attribute = nullptr;
    const VyResult result = VyXMLFindAttribute(attribute, node, K_IDENTIFIER_ATTRIBUTE);
    if (result != K_VYRES_OK) return result;
    attribute->GetDecodedContent(m_identifier);
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child && child->GetKind() == K_VYXML_ELEMENT && child->GetName() == K_DATA_ELEMENT) {
            child->GetDecodedContent(m_data);
        }
    }
    return K_VYRES_OK;
}

VyResult CVyCString::WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) const {
    if (!tree || !parent) return K_VYRES_POINTER;
    CVyXMLData* node = nullptr;
    const VyResult result = CreateRecordNode(node, *tree, parent, K_VYSTRING_ELEMENT, m_identifier, true);
    if (result != K_VYRES_OK) return result;
    CVyXMLData* data = nullptr;
    return tree->AddChildElement(data, node, K_DATA_ELEMENT, m_data, true);
}

VyResult CVyCStringHandler::ReadFromXML(const CVyXMLData* node) {
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != m_elementName) return SetResult(K_VYRES_OK);
    CVyXMLData* attribute = nullptr;
    const VyResult found = VyXMLFindAttribute(attribute, node, K_IDENTIFIER_ATTRIBUTE);
    if (found != K_VYRES_OK) return SetResult(found);
    m_identifier = attribute->GetContent();

    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children) {
        for (const CVyXMLData* child : *children) {
            if (!child) continue;
            const teXMLDataType kind = child->GetKind();
            // Only VYSTRING children are strings; reading others would add a phantom entry
            // with an empty identifier and report later ones as duplicates.
            if ((kind != K_VYXML_NODE && kind != K_VYXML_ELEMENT) || child->GetName() != K_VYSTRING_ELEMENT) {
                continue;
            }
            auto string = std::make_unique<CVyCString>();
            VyResult step = string->ReadFromXML(child);
            if (step == K_VYRES_OK) step = Add(std::move(string));
            if (step != K_VYRES_OK) result = step;
        }
    }
    return SetResult(result);
}

VyResult CVyCStringHandler::WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) {
    if (!tree || !parent) return SetResult(K_VYRES_POINTER);
    CVyXMLData* node = nullptr;
    const VyResult created = CreateRecordNode(node, *tree, parent, m_elementName.c_str(), m_identifier, false);
    if (created != K_VYRES_OK) return SetResult(created);
    // Every entry is written even after a failure; the first failure is reported.
    VyResult result = K_VYRES_OK;
    for (const auto& entry : m_entries) {
        const VyResult step = entry.second->WriteToXML(tree, node);
        if (result == K_VYRES_OK) result = step;
    }
    return SetResult(result);
}
