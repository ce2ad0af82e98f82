// The writer: BuildText of every node kind. Values are written as stored (callers convert
// them with SetConvertedText); nothing is indented and no line break is added.
#include "xml/node.h"

VyResult CVyXMLData::AppendAttributeTexts(const CVyXMLDataList& attributes, std::string& out) const {
    VyResult result = K_VYRES_OK;
    for (CVyXMLData* attribute : attributes) {
        if (!attribute) {
            result = K_VYRES_FAIL;
            continue;
        }
        // A refused attribute is left out; the failure keeps the text from being saved or sent.
        if (VyFailed(attribute->BuildText())) {
            result = K_VYRES_FAIL;
        } else {
            out += ' ';
            out += attribute->GetText();
        }
        attribute->ClearText();
    }
    return result;
}

VyResult CVyXMLDataAttribute::BuildText() {
    m_text.clear();
    // The reader finds the end of a value at the next double quote, and the end of a tag
    // outside quotes, so a quote in the name or the value would break the whole document.
    if (GetName().find('"') != std::string::npos || m_value.find('"') != std::string::npos) {
        return K_VYRES_FAIL;
    }
    m_text.reserve(GetName().size() + m_value.size() + 3);
    m_text += GetName();
    m_text += "=\"";
    m_text += m_value;
    m_text += '"';
    return K_VYRES_OK;
}

namespace {

// "<name attributes>inner</name>", or "<name attributes />" when there is no inner text.
std::string ElementText(const std::string& name, const std::string& attributes, const std::string& inner) {
    std::string text;
    text.reserve(2 * name.size() + attributes.size() + inner.size() + 5);
    text += '<';
    text += name;
    text += attributes;
    if (inner.empty()) {
        text += " />";
    } else {
        text += '>';
        text += inner;
        text += "</";
        text += name;
        text += '>';
    }
    return text;
}

}  // namespace

VyResult CVyXMLDataElement::BuildText() {
    std::string attributes;
    const VyResult result = AppendAttributeTexts(m_attributes, attributes);
    m_text = ElementText(GetName(), attributes, m_value);
    return result;
}

VyResult CVyXMLDataNode::BuildText() {
    VyResult result = K_VYRES_OK;
    std::string buffer;
    for (CVyXMLData* child : m_children) {
        if (!child) {
            result = K_VYRES_FAIL;
            continue;
        }
        if (VyFailed(child->BuildText())) result = K_VYRES_FAIL;
        buffer += child->GetText();
        if (child->GetKind() != K_VYXML_TEXT) child->ClearText();
    }
    if (GetName().empty()) {
        m_text = std::move(buffer);
        return result;
    }
    std::string attributes;
    if (VyFailed(AppendAttributeTexts(m_attributes, attributes))) result = K_VYRES_FAIL;
    m_text = ElementText(GetName(), attributes, buffer);
    return result;
}

VyResult CVyXMLDataProcInstr::BuildText() {
    std::string text = "<?";
    text += GetName();
    const VyResult result = AppendAttributeTexts(m_attributes, text);
    text += "?>";
    m_text = std::move(text);
    return result;
}

VyResult CVyXMLDataComment::BuildText() {
    m_text.clear();
    m_text.reserve(m_comment.size() + 7);
    m_text += "<--";
    m_text += m_comment;
    m_text += "-->";
    return K_VYRES_OK;
}
