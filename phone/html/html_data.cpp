#include "phone/html/html_data.h"

#include <algorithm>
#include <cstring>

#include "foundation/cstring.h"

namespace {

struct CEntity {
    char character;
    const char* text;
};

// The named entities the pages use; "&nbsp;" gives an ordinary blank.
const CEntity kEntities[] = {
    {'\xFC', "&uuml;"}, {'\xDC', "&Uuml;"}, {'\xE4', "&auml;"}, {'\xC4', "&Auml;"},
    {'\xF6', "&ouml;"}, {'\xD6', "&Ouml;"}, {'\xDF', "&szlig;"}, {'\xA7', "&sect;"},
    {'>', "&gt;"},      {'<', "&lt;"},      {' ', "&nbsp;"},    {'&', "&amp;"},
};

// Longest run of digits a numeric entity may have.
constexpr std::size_t kMaxEntityDigits = 3;

// The byte of a numeric entity "&#n;" at pos (n: 1 to 3 decimal digits, 1 to 255) and the
// entity's length; FALSE for anything else.
bool ReadNumericEntity(const std::string& text, std::size_t pos, char& byte, std::size_t& length) {
    const std::size_t end = text.find(';', pos + 2);
    if (end == std::string::npos) return false;
    const std::size_t digits = end - (pos + 2);
    if (digits == 0 || digits > kMaxEntityDigits) return false;
    unsigned value = 0;
    for (std::size_t i = pos + 2; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value == 0 || value > 255) return false;
    byte = static_cast<char>(value);
    length = end + 1 - pos;
    return true;
}

bool ReadNamedEntity(const std::string& text, std::size_t pos, char& character, std::size_t& length) {
    for (const CEntity& entity : kEntities) {
        const std::size_t size = std::strlen(entity.text);
        if (text.compare(pos, size, entity.text) == 0) {
            character = entity.character;
            length = size;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- attribute lists

VyResult CVyHTMLAttributeList::FindAttribute(const std::string& name, CVyHTMLDataAttribute*& attribute) const {
    for (CVyHTMLDataAttribute* candidate : m_attributes) {
        if (candidate != nullptr && candidate->GetName() == name) {
            attribute = candidate;
            return K_VYRES_OK;
        }
    }
    attribute = nullptr;
    return K_VYRES_NOTFOUND;
}

bool CVyHTMLAttributeList::GetAttributeValue(const std::string& name, std::string& value) const {
    CVyHTMLDataAttribute* attribute = nullptr;
    if (VyFailed(FindAttribute(name, attribute))) return false;
    value = attribute->GetValue();
    return true;
}

bool CVyHTMLAttributeList::HasAttribute(const std::string& name) const {
    CVyHTMLDataAttribute* attribute = nullptr;
    return VySucceeded(FindAttribute(name, attribute));
}

VyResult CVyHTMLAttributeList::WriteAttributes(std::string& out) const {
    VyResult result = K_VYRES_OK;
    for (CVyHTMLDataAttribute* attribute : m_attributes) {
        if (attribute == nullptr) {
            result = K_VYRES_FAIL;
            continue;
        }
        attribute->Write();
        out += " " + attribute->GetText();
    }
    return result;
}

// ---- entities

std::string& CVyHTMLData::DecodeEntities(std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string::npos) break;
        out.append(text, pos, amp - pos);
        char character = 0;
        std::size_t length = 0;
        const bool numeric = amp + 1 < text.size() && text[amp + 1] == '#';
        if ((numeric && ReadNumericEntity(text, amp, character, length)) ||
            (!numeric && ReadNamedEntity(text, amp, character, length))) {
            out += character;
            pos = amp + length;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
    return text;
}

// ---- writing

bool CVyHTMLDataNode::HasChild(const CVyHTMLData* child) const {
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

VyResult CVyHTMLDataNode::FindChildrenByName(std::vector<CVyHTMLData*>& out, const std::string& name) const {
    out.clear();
    for (CVyHTMLData* child : m_children) {
        if (child != nullptr && child->GetName() == name) out.push_back(child);
    }
    return K_VYRES_OK;
}

VyResult CVyHTMLDataNode::Write() {
    VyResult result = K_VYRES_OK;
    std::string children;
    for (CVyHTMLData* child : m_children) {
        if (child == nullptr) {
            result = K_VYRES_FAIL;
            continue;
        }
        child->Write();
        children += child->GetText();
    }
    if (GetName().empty()) {
        SetText(children);
        return result;
    }
    std::string text = "<" + GetName();
    if (VyFailed(WriteAttributes(text))) result = K_VYRES_FAIL;
    text += children.empty() ? " />" : ">" + children + "</" + GetName() + ">";
    SetText(text);
    return result;
}

VyResult CVyHTMLDataElement::Write() {
    std::string text = "<" + GetName();
    const VyResult result = WriteAttributes(text);
    text += m_innerText.empty() ? " />" : ">" + m_innerText + "</" + GetName() + ">";
    SetText(text);
    return result;
}

void CVyHTMLDataAttribute::SetValue(const std::string& value) {
    m_value = value;
    m_quoted = 1;
}

void CVyHTMLDataAttribute::SetUnquotedValue(const std::string& value) {
    m_value = value;
    m_quoted = 0;
}

bool CVyHTMLDataAttribute::SetNumber(const std::string& text) {
    std::uint32_t number = 0;
    VyStringToUnsigned(number, text, 10);
    VyUIntToString(number, m_value);
    m_quoted = 0;
    return m_value == text;
}

VyResult CVyHTMLDataAttribute::Write() {
    SetText(m_quoted != 0 ? GetName() + "=\"" + m_value + "\"" : GetName() + "=" + m_value);
    return K_VYRES_OK;
}

VyResult CVyHTMLDataProcInstr::Write() {
    std::string text = "<?" + GetName();
    const VyResult result = WriteAttributes(text);
    SetText(text + "?>");
    return result;
}

VyResult CVyHTMLDataComment::Write() {
    SetText("<--" + m_comment + "-->");
    return K_VYRES_OK;
}
