// The document: node creation and ownership, linking, the root and the name searches.
#include "xml/document.h"

#include <algorithm>
#include <new>
#include <unordered_set>

CVyXMLDocument::CVyXMLDocument() = default;

CVyXMLDocument::~CVyXMLDocument() { Clear(); }

bool CVyXMLDocument::IsListed(const CVyXMLData* node) const { return node && m_store.Contains(node); }

CVyXMLDataList& CVyXMLDocument::KindList(teXMLDataType kind) { return m_kindLists[kind]; }

namespace {

// Is target the node itself or linked somewhere below it? Walks the child lists without
// recursion, each node once, so a tree that already holds a cycle is walked to an end too.
bool IsAtOrBelow(const CVyXMLData* target, const CVyXMLData* node) {
    std::vector<const CVyXMLData*> pending{node};
    std::unordered_set<const CVyXMLData*> seen;
    while (!pending.empty()) {
        const CVyXMLData* next = pending.back();
        pending.pop_back();
        if (next == target) return true;
        const CVyXMLDataList* children = next->GetChildList();
        if (!children || children->empty() || !seen.insert(next).second) continue;
        for (const CVyXMLData* child : *children) {
            if (child) pending.push_back(child);
        }
    }
    return false;
}

// Every kind has CVyXMLData as its only base, so the node's address is the slot's.
CVyXMLData* ConstructNode(void* slot, teXMLDataType kind, std::uint32_t sequenceNumber) {
    switch (kind) {
        case K_VYXML_NODE: return new (slot) CVyXMLDataNode(sequenceNumber);
        case K_VYXML_ELEMENT: return new (slot) CVyXMLDataElement(sequenceNumber);
        case K_VYXML_ATTRIBUTE: return new (slot) CVyXMLDataAttribute(sequenceNumber);
        case K_VYXML_PROCINSTR: return new (slot) CVyXMLDataProcInstr(sequenceNumber);
        case K_VYXML_TEXT: return new (slot) CVyXMLDataText(sequenceNumber);
        default: return new (slot) CVyXMLDataComment(sequenceNumber);
    }
}

}  // namespace

VyResult CVyXMLDocument::CreateNode(CVyXMLData*& out, teXMLDataType kind) {
    out = nullptr;
    if (kind < K_VYXML_NODE || kind > K_VYXML_COMMENT) return SetResult(K_VYRES_NOMEMORY);
    try {
        if (m_nodes.size() == m_nodes.capacity()) m_nodes.reserve(std::max<std::size_t>(16, 2 * m_nodes.capacity()));
    } catch (const std::bad_alloc&) {
        return SetResult(K_VYRES_NOMEMORY);
    }
    void* slot = m_store.Allocate();
    if (!slot) return SetResult(K_VYRES_NOMEMORY);
    out = ConstructNode(slot, kind, static_cast<std::uint32_t>(m_nodes.size() + 1));
    m_nodes.push_back(out);
    try {
        KindList(kind).push_back(out);
    } catch (const std::bad_alloc&) {
        // The node stays owned and listed; only its kind list lacks it.
        return SetResult(K_VYRES_FAIL);
    }
    return SetResult(K_VYRES_OK);
}

VyResult CVyXMLDocument::AppendChild(CVyXMLData* parent, CVyXMLData* child) {
    if (!parent || !child) return SetResult(K_VYRES_POINTER);
    // Membership is checked before anything is read through the pointers.
    if (!IsListed(parent) || !IsListed(child)) return SetResult(K_VYRES_FAIL);
    const teXMLDataType childKind = child->GetKind();
    switch (parent->GetKind()) {
        case K_VYXML_NODE:
            if (childKind == K_VYXML_ATTRIBUTE) {
                parent->GetAttributeList()->push_back(child);
            } else {
                // A node linked under itself or under one of its descendants makes a cycle.
                if (IsAtOrBelow(parent, child)) return SetResult(K_VYRES_FAIL);
                parent->GetChildList()->push_back(child);
            }
            return SetResult(K_VYRES_OK);
        case K_VYXML_PROCINSTR:
            if (childKind != K_VYXML_ATTRIBUTE) return SetResult(K_VYRES_FAIL);
            parent->GetAttributeList()->push_back(child);
            return SetResult(K_VYRES_OK);
        default:
            // Elements, attributes, texts and comments take no children; an element's
            // attributes come only from the parser.
            return SetResult(K_VYRES_FAIL);
    }
}

VyResult CVyXMLDocument::AddChildElement(CVyXMLData*& out, CVyXMLData* parent, const char* name,
                                         const std::string& value, bool convert) {
    out = nullptr;
    if (!IsListed(parent)) return SetResult(K_VYRES_POINTER);
    if (VyFailed(CreateNode(out, K_VYXML_ELEMENT))) return m_result;
    out->SetTagName(name);
    if (convert) {
        out->SetConvertedText(value);
    } else {
        out->SetContent(value);
    }
    return AppendChild(parent, out);
}

VyResult CVyXMLDocument::AddXmlDeclaration(CVyXMLData*& out, const char* version, CVyXMLData* parent) {
    out = nullptr;
    if (!version) return SetResult(K_VYRES_POINTER);
    if (!parent) parent = GetOrCreateRoot();
    if (!parent) return SetResult(K_VYRES_POINTER);
    CVyXMLData* instruction = nullptr;
    if (VyFailed(CreateNode(instruction, K_VYXML_PROCINSTR))) return m_result;
    out = instruction;
    instruction->SetTagName("xml");
    CVyXMLData* attribute = nullptr;
    if (VyFailed(CreateNode(attribute, K_VYXML_ATTRIBUTE))) return m_result;
    attribute->SetTagName("version");
    attribute->SetContent(version);
    if (VyFailed(AppendChild(instruction, attribute))) return m_result;
    return AppendChild(parent, instruction);
}

CVyXMLDataNode* CVyXMLDocument::GetOrCreateRoot() {
    if (m_root && IsListed(m_root)) {
        SetResult(K_VYRES_OK);
        return m_root;
    }
    m_root = nullptr;
    CVyXMLData* node = nullptr;
    if (VyFailed(CreateNode(node, K_VYXML_NODE))) return nullptr;
    node->SetRootMark(true);
    m_root = static_cast<CVyXMLDataNode*>(node);
    return m_root;
}

VyResult CVyXMLDocument::SetRootElement(CVyXMLData* node) {
    if (!node) return SetResult(K_VYRES_POINTER);
    if (!IsListed(node) || node->GetKind() != K_VYXML_NODE) return SetResult(K_VYRES_FAIL);
    if (m_root) m_root->SetRootMark(false);
    node->SetRootMark(true);
    m_root = static_cast<CVyXMLDataNode*>(node);
    return SetResult(K_VYRES_OK);
}

VyResult CVyXMLDocument::FindNodeByName(CVyXMLData*& out, const std::string& name, teXMLDataType kind) {
    out = nullptr;
    if (kind == K_VYXML_ANY) return SetResult(VyXMLFindByName(out, name, m_nodes));
    if (kind > K_VYXML_COMMENT) return SetResult(K_VYRES_NOTFOUND);
    return SetResult(VyXMLFindByName(out, name, KindList(kind)));
}

VyResult CVyXMLDocument::Clear() {
    for (CVyXMLData* node : m_nodes) node->~CVyXMLData();
    m_nodes.clear();
    m_store.Release();
    for (CVyXMLDataList& list : m_kindLists) list.clear();
    m_root = nullptr;
    return SetResult(K_VYRES_OK);
}
