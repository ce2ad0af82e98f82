// The writer: the text form of every node kind. Values are written as stored (callers
// convert them with SetConvertedText); nothing is indented and no line break is added.
//
// A node writes its whole subtree into one buffer, so a deep tree is not copied once per
// level; the node asked fills its text form, its children's stay empty, as if each had
// built its text and the parent had emptied it after copying.
#include "xml/document.h"
#include "xml/node.h"

VyResult CVyXMLData::BuildTextByWriting() {
    std::string text;
    const VyResult result = WriteTo(text, 0);
    m_text = std::move(text);
    return result;
}

VyResult CVyXMLData::AppendAttributeTexts(const CVyXMLDataList& attributes, std::string& out) const {
    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* attribute : attributes) {
        if (!attribute) {
            result = K_VYRES_FAIL;
            continue;
        }
        // A refused attribute is left out; the failure keeps the text from being saved or sent.
        const std::size_t before = out.size();
        out += ' ';
        if (VyFailed(WriteNode(*attribute, out, 0))) {
            out.resize(before);
            result = K_VYRES_FAIL;
        }
    }
    return result;
}

bool CVyXMLData::TooDeep(int depth) { return depth >= K_VYXML_MAX_DEPTH; }

VyResult CVyXMLDataAttribute::WriteTo(std::string& out, int) const {
    // The reader ends a value at the next double quote and a tag at the first ">" outside
    // quotes: a quote in the name or the value, or a ">" in the name, would break the
    // document around it.
    if (GetName().find_first_of("\">") != std::string::npos || m_value.find('"') != std::string::npos) {
        return K_VYRES_FAIL;
    }
    out += GetName();
    out += "=\"";
    out += m_value;
    out += '"';
    return K_VYRES_OK;
}

VyResult CVyXMLDataElement::WriteTo(std::string& out, int depth) const {
    if (TooDeep(depth)) return K_VYRES_FAIL;
    out += '<';
    out += GetName();
    const VyResult result = AppendAttributeTexts(m_attributes, out);
    if (m_value.empty()) {
        out += " />";
        return result;
    }
    out += '>';
    out += m_value;
    out += "</";
    out += GetName();
    out += '>';
    return result;
}

VyResult CVyXMLDataNode::WriteTo(std::string& out, int depth) const {
    VyResult result = K_VYRES_OK;
    const bool named = !GetName().empty();  // the root writes its children alone
    if (named) {
        if (TooDeep(depth)) return K_VYRES_FAIL;
        ++depth;
        out += '<';
        out += GetName();
        result = AppendAttributeTexts(m_attributes, out);
        out += '>';
    }
    const std::size_t childrenBegin = out.size();
    for (const CVyXMLData* child : m_children) {
        if (!child) {
            result = K_VYRES_FAIL;
        } else if (VyFailed(WriteNode(*child, out, depth))) {
            result = K_VYRES_FAIL;
        }
    }
    if (!named) return result;
    if (out.size() == childrenBegin) {
        out.replace(childrenBegin - 1, 1, " />");
        return result;
    }
    out += "</";
    out += GetName();
    out += '>';
    return result;
}

VyResult CVyXMLDataProcInstr::WriteTo(std::string& out, int) const {
    out += "<?";
    out += GetName();
    const VyResult result = AppendAttributeTexts(m_attributes, out);
    out += "?>";
    return result;
}

VyResult CVyXMLDataComment::WriteTo(std::string& out, int) const {
    out += "<--";
    out += m_comment;
    out += "-->";
    return K_VYRES_OK;
}
