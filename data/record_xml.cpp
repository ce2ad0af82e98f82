#include "data/record_xml.h"

#include <algorithm>

#include "data/data.h"
#include "xml/document.h"
#include "xml/node.h"

VyResult VyDataCreateRecordNode(CVyXMLData*& node, CVyXMLDocument* document, CVyXMLData* parent,
                                const char* elementName, const std::string* identifier) {
    node = nullptr;
    // IsListed never reads through the pointer, so a stale parent is refused safely.
    if (!document || !document->IsListed(parent)) return K_VYRES_POINTER;
    CVyXMLData* created = nullptr;
    VyResult result = document->CreateNode(created, K_VYXML_NODE);
    if (result != K_VYRES_OK) return result;
    created->SetTagName(elementName);
    result = document->AppendChild(parent, created);
    if (result != K_VYRES_OK) return result;
    node = created;
    if (!identifier) return K_VYRES_OK;
    return VyDataAddAttribute(*document, created, K_VYDATA_IDENTIFIER_ATTRIBUTE, *identifier);
}

VyResult VyDataAddAttribute(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value) {
    CVyXMLData* attribute = nullptr;
    const VyResult result = document.CreateNode(attribute, K_VYXML_ATTRIBUTE);
    if (result != K_VYRES_OK) return result;
    attribute->SetTagName(name);
    attribute->SetContent(value);
    return document.AppendChild(node, attribute);
}

VyResult VyDataAddField(CVyXMLDocument& document, CVyXMLData* node, const char* name, const std::string& value,
                        bool skipEmpty) {
    if (skipEmpty && value.empty()) return K_VYRES_OK;
    CVyXMLData* element = nullptr;
    return document.AddChildElement(element, node, name, value, true);
}

VyResult VyDataReadIdentifier(std::string& identifier, const CVyXMLData* node) {
    if (!node) return K_VYRES_POINTER;
    CVyXMLData* attribute = nullptr;
    const VyResult result = VyXMLFindAttribute(attribute, node, K_VYDATA_IDENTIFIER_ATTRIBUTE);
    if (!attribute) return result == K_VYRES_OK ? K_VYRES_NOTFOUND : result;
    identifier = attribute->GetContent();
    return K_VYRES_OK;
}

int VyDataElementDepth(const CVyXMLData* node) {
    if (!node) return 0;
    if (node->GetKind() == K_VYXML_ELEMENT) return 1;
    if (node->GetKind() != K_VYXML_NODE) return 0;
    int deepest = 0;
    if (const CVyXMLDataList* children = node->GetChildList()) {
        for (const CVyXMLData* child : *children) deepest = std::max(deepest, VyDataElementDepth(child));
    }
    return node->GetName().empty() ? deepest : deepest + 1;
}
