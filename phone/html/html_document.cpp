#include "phone/html/html_document.h"

#include <new>

namespace {

std::unique_ptr<CVyHTMLData> MakeNode(std::int32_t kind) {
    switch (kind) {
        case K_VYHTML_NODE:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataNode());
        case K_VYHTML_ELEMENT:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataElement());
        case K_VYHTML_ATTRIBUTE:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataAttribute());
        case K_VYHTML_PROCINSTR:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataProcInstr());
        case K_VYHTML_TEXT:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataText());
        case K_VYHTML_COMMENT:
            return std::unique_ptr<CVyHTMLData>(new (std::nothrow) CVyHTMLDataComment());
        default:
            return nullptr;
    }
}

bool TakesAsChild(std::int32_t kind) {
    return kind == K_VYHTML_NODE || kind == K_VYHTML_ELEMENT || kind == K_VYHTML_PROCINSTR || kind == K_VYHTML_TEXT ||
           kind == K_VYHTML_COMMENT;
}

}  // namespace

CVyHTMLDocument::CVyHTMLDocument() : m_voidTags{"meta", "link", "br", "hr", "img", "input", "!doctype"} {}

VyResult CVyHTMLDocument::CreateNode(std::int32_t kind, CVyHTMLData*& node) {
    node = nullptr;
    std::unique_ptr<CVyHTMLData> made = MakeNode(kind);
    if (!made) return K_VYRES_NOMEMORY;
    node = made.get();
    m_byKind[kind].push_back(node);
    m_listed.insert(node);
    m_nodes.push_back(std::move(made));
    return K_VYRES_OK;
}

VyResult CVyHTMLDocument::AppendChild(CVyHTMLData* parent, CVyHTMLData* child) {
    if (parent == nullptr || child == nullptr) return K_VYRES_POINTER;
    if (!Owns(parent) || !Owns(child)) return K_VYRES_FAIL;
    const std::int32_t kind = child->GetKind();
    if (parent->GetKind() == K_VYHTML_NODE) {
        auto* node = static_cast<CVyHTMLDataNode*>(parent);
        if (kind == K_VYHTML_ATTRIBUTE) {
            node->AppendAttribute(static_cast<CVyHTMLDataAttribute*>(child));
            return K_VYRES_OK;
        }
        if (!TakesAsChild(kind) || node->HasChild(child)) return K_VYRES_FAIL;
        node->AppendChildNode(child);
        return K_VYRES_OK;
    }
    if (parent->GetKind() == K_VYHTML_PROCINSTR && kind == K_VYHTML_ATTRIBUTE) {
        auto* instruction = static_cast<CVyHTMLDataProcInstr*>(parent);
        const auto& attributes = instruction->GetAttributes();
        for (const CVyHTMLDataAttribute* held : attributes) {
            if (held == child) return K_VYRES_FAIL;
        }
        instruction->AppendAttribute(static_cast<CVyHTMLDataAttribute*>(child));
        return K_VYRES_OK;
    }
    return K_VYRES_FAIL;
}

CVyHTMLDataNode* CVyHTMLDocument::GetRoot() {
    if (m_root != nullptr && Owns(m_root)) return m_root;
    CVyHTMLData* made = nullptr;
    if (VyFailed(CreateNode(K_VYHTML_NODE, made))) return nullptr;
    m_root = static_cast<CVyHTMLDataNode*>(made);
    m_root->SetRootMark(1);
    return m_root;
}

VyResult CVyHTMLDocument::SetRoot(CVyHTMLData* node) {
    if (node == nullptr) return K_VYRES_POINTER;
    if (!Owns(node) || node->GetKind() != K_VYHTML_NODE) return K_VYRES_FAIL;
    if (m_root != nullptr && Owns(m_root)) m_root->SetRootMark(0);
    m_root = static_cast<CVyHTMLDataNode*>(node);
    m_root->SetRootMark(1);
    return K_VYRES_OK;
}

VyResult CVyHTMLDocument::FindNodesByName(std::vector<CVyHTMLData*>& out, const std::string& name,
                                          std::int32_t kind) const {
    out.clear();
    if (kind == K_VYHTML_NONE) {
        for (const auto& node : m_nodes) {
            if (node->GetName() == name) out.push_back(node.get());
        }
        return K_VYRES_OK;
    }
    const auto list = m_byKind.find(kind);
    if (list == m_byKind.end()) return K_VYRES_FAIL;
    for (CVyHTMLData* node : list->second) {
        if (node->GetName() == name) out.push_back(node);
    }
    return K_VYRES_OK;
}

VyResult CVyHTMLDocument::FindNodeByName(CVyHTMLData*& node, const std::string& name, std::int32_t kind) const {
    node = nullptr;
    std::vector<CVyHTMLData*> found;
    if (VyFailed(FindNodesByName(found, name, kind)) || found.empty()) return K_VYRES_NOTFOUND;
    node = found.front();
    return K_VYRES_OK;
}

void CVyHTMLDocument::Clear() {
    m_root = nullptr;
    m_byKind.clear();
    m_listed.clear();
    m_nodes.clear();
}

bool CVyHTMLDocument::IsVoidTag(const std::string& name) const { return m_voidTags.count(name) != 0; }
