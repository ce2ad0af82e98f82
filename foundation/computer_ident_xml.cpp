// XML forms of CVyComputerIdent and CVyComputerIdentList.
#include "foundation/computer_ident.h"

#include <new>

#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_IDENTIFIER_ATTRIBUTE = "identifier";
constexpr const char* K_NAME_ELEMENT = "name";
constexpr const char* K_IPADDR_ELEMENT = "ipaddr";
constexpr const char* K_PORT_ELEMENT = "port";

// Creates the element under parent with its "identifier" attribute stored as is.
VyResult CreateIdentifiedNode(CVyXMLData*& node, CVyXMLDocument& tree, CVyXMLData* parent,
                              const std::string& elementName, const std::string& identifier) {
    node = nullptr;
    CVyXMLData* element = nullptr;
    VyResult result = tree.CreateNode(element, K_VYXML_NODE);
    if (result != K_VYRES_OK) return result;
    element->SetName(elementName);
    result = tree.AppendChild(parent, element);
    if (result != K_VYRES_OK) return result;

    CVyXMLData* attribute = nullptr;
    result = tree.CreateNode(attribute, K_VYXML_ATTRIBUTE);
    if (result != K_VYRES_OK) return result;
    attribute->SetTagName(K_IDENTIFIER_ATTRIBUTE);
    attribute->SetContent(identifier);
    result = tree.AppendChild(element, attribute);
    if (result != K_VYRES_OK) return result;
    node = element;
    return K_VYRES_OK;
}

// A record comes back as a leaf element when it was written without children.
bool IsElementKind(const CVyXMLData* node) {
    return node->GetKind() == K_VYXML_NODE || node->GetKind() == K_VYXML_ELEMENT;
}

}  // namespace

VyResult CVyComputerIdent::ReadFromXML(const CVyXMLData* node) {
    if (!node) return K_VYRES_POINTER;
    if (node->GetName() != m_elementName) return K_VYRES_OK;
    CVyXMLData* attribute = nullptr;
    const VyResult found = VyXMLFindAttribute(attribute, node, K_IDENTIFIER_ATTRIBUTE);
    if (found != K_VYRES_OK) return found;
    m_identifier = attribute->GetContent();

    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return result;
    std::string value;
    for (const CVyXMLData* child : *children) {
        if (!child) {
            if (result == K_VYRES_OK) result = K_VYRES_POINTER;
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        const std::string& name = child->GetName();
        if (name == K_NAME_ELEMENT) {
            child->GetDecodedContent(m_name);
        } else if (name == K_IPADDR_ELEMENT) {
            SetAddressText(child->GetDecodedContent(value));
        } else if (name == K_PORT_ELEMENT) {
            const VyResult port = SetPortText(child->GetDecodedContent(value));
            if (result == K_VYRES_OK) result = port;
        }
    }
    return result;
}

VyResult CVyComputerIdent::WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) const {
    if (!tree || !parent) return K_VYRES_POINTER;
    CVyXMLData* node = nullptr;
    const VyResult created = CreateIdentifiedNode(node, *tree, parent, m_elementName, m_identifier);
    if (created != K_VYRES_OK) return created;

    VyResult result = K_VYRES_OK;
    CVyXMLData* element = nullptr;
    auto add = [&](const char* name, const std::string& value) {
        const VyResult step = tree->AddChildElement(element, node, name, value, true);
        if (result == K_VYRES_OK) result = step;
    };
    if (!m_name.empty()) add(K_NAME_ELEMENT, m_name);
    if (!GetAddressText().empty()) add(K_IPADDR_ELEMENT, GetAddressText());
    if (m_port != 0) {
        std::string port;
        add(K_PORT_ELEMENT, GetPortText(port));
    }
    return result;
}

VyResult CVyComputerIdentList::ReadFromXML(const CVyXMLData* node) {
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYCOMPUTER_IDENT_LIST_ELEMENT) return SetResult(K_VYRES_OK);
    CVyXMLData* attribute = nullptr;
    const VyResult found = VyXMLFindAttribute(attribute, node, K_IDENTIFIER_ATTRIBUTE);
    if (found != K_VYRES_OK) return SetResult(found);
    m_identifier = attribute->GetContent();

    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(result);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            if (result == K_VYRES_OK) result = K_VYRES_POINTER;
            continue;
        }
        // Only identities are entries; reading another child would add an empty phantom.
        if (!IsElementKind(child) || child->GetName() != K_VYCOMPUTER_IDENT_ELEMENT) continue;
        std::unique_ptr<CVyComputerIdent> ident(new (std::nothrow) CVyComputerIdent);
        VyResult step = ident ? ident->ReadFromXML(child) : K_VYRES_NOMEMORY;
        if (step == K_VYRES_OK) {
            m_entries.push_back(std::move(ident));
        } else if (result == K_VYRES_OK) {
            result = step;
        }
    }
    return SetResult(result);
}

VyResult CVyComputerIdentList::WriteToXML(CVyXMLDocument* tree, CVyXMLData* parent) {
    if (!tree || !parent) return SetResult(K_VYRES_POINTER);
    CVyXMLData* node = nullptr;
    const VyResult created = CreateIdentifiedNode(node, *tree, parent, K_VYCOMPUTER_IDENT_LIST_ELEMENT, m_identifier);
    if (created != K_VYRES_OK) return SetResult(created);
    // Every entry is written even after a failure; the first failure is reported.
    VyResult result = K_VYRES_OK;
    for (const auto& entry : m_entries) {
        const VyResult step = entry->WriteToXML(tree, node);
        if (result == K_VYRES_OK) result = step;
    }
    return SetResult(result);
}
