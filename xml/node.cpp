// Node operations shared by all kinds, and the name searches over node lists.
#include "xml/node.h"

#include "xml/document.h"

const std::string& CVyXMLData::GetContent() const {
    static const std::string empty;
    return empty;
}

void CVyXMLData::SetContent(const std::string&) {}
void CVyXMLData::AssignContent(const char*, std::size_t) {}

void CVyXMLData::SetNameAndContent(const char* name, const char* content) {
    SetTagName(name);
    SetContent(content);
}

void CVyXMLData::SetConvertedText(const std::string& text) { SetContent(VyXMLEncodeEntities(text)); }

std::string& CVyXMLData::GetDecodedContent(std::string& out) const {
    out = GetContent();
    return VyXMLDecodeEntities(out);
}

VyResult VyXMLFindByName(CVyXMLData*& out, const std::string& name, const CVyXMLDataList& list) {
    out = nullptr;
    bool metNull = false;
    for (CVyXMLData* node : list) {
        if (!node) {
            metNull = true;
            continue;
        }
        if (node->GetName() == name) {
            out = node;
            break;
        }
    }
    if (metNull) return K_VYRES_FAIL;
    return out ? K_VYRES_OK : K_VYRES_NOTFOUND;
}

VyResult VyXMLFindAttribute(CVyXMLData*& out, const CVyXMLData* node, const std::string& name) {
    out = nullptr;
    if (!node) return K_VYRES_POINTER;
    const CVyXMLDataList* attributes = node->GetAttributeList();
    if (!attributes) return K_VYRES_NOTFOUND;
    return VyXMLFindByName(out, name, *attributes);
}

VyResult CVyXMLDataNode::FindChildElement(CVyXMLData*& out, const std::string& name) const {
    return VyXMLFindByName(out, name, m_children);
}

VyResult CVyXMLDataNode::FindAttribute(CVyXMLData*& out, const std::string& name) const {
    return VyXMLFindByName(out, name, m_attributes);
}

VyResult CVyXMLDataElement::FindAttribute(CVyXMLData*& out, const std::string& name) const {
    return VyXMLFindByName(out, name, m_attributes);
}
