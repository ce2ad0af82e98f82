// Compact text picture of a tree for test expectations, deliberately unlike the XML form:
//   root(...)  node NAME{k="v"}(...)  elem NAME{k="v"}="value"  pi NAME{...}
//   text "..."  comment "..."
#pragma once

#include <string>

#include "xml/document.h"

inline std::string DumpTree(const CVyXMLData* node);

inline std::string DumpAttributes(const CVyXMLData* node) {
    const CVyXMLDataList* attributes = node->GetAttributeList();
    if (!attributes || attributes->empty()) return "";
    std::string out = "{";
    for (const CVyXMLData* attribute : *attributes) {
        if (out.size() > 1) out += ' ';
        out += attribute ? attribute->GetName() + "=\"" + attribute->GetContent() + "\"" : "null";
    }
    return out + "}";
}

inline std::string DumpTree(const CVyXMLData* node) {
    if (!node) return "null";
    switch (node->GetKind()) {
        case K_VYXML_NODE: {
            std::string out = node->IsRoot() ? "root" : "node " + node->GetName();
            out += DumpAttributes(node) + "(";
            bool first = true;
            for (const CVyXMLData* child : *node->GetChildList()) {
                if (!first) out += ", ";
                out += DumpTree(child);
                first = false;
            }
            return out + ")";
        }
        case K_VYXML_ELEMENT: return "elem " + node->GetName() + DumpAttributes(node) + "=\"" + node->GetContent() + "\"";
        case K_VYXML_ATTRIBUTE: return "attr " + node->GetName() + "=\"" + node->GetContent() + "\"";
        case K_VYXML_PROCINSTR: return "pi " + node->GetName() + DumpAttributes(node);
        case K_VYXML_TEXT: return "text \"" + node->GetText() + "\"";
        case K_VYXML_COMMENT: return "comment \"" + node->GetContent() + "\"";
        default: return "?";
    }
}

// Serialises a node and hands back its text form, leaving the node's text empty again.
inline std::string WriteText(CVyXMLData* node, VyResult* result = nullptr) {
    const VyResult built = node->BuildText();
    if (result) *result = built;
    std::string text = node->GetText();
    if (node->GetKind() != K_VYXML_TEXT) node->ClearText();
    return text;
}
