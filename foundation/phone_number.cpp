#include "foundation/phone_number.h"

#include <iterator>
#include <new>
#include <vector>

#include "foundation/cstring.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

const char* const kCategoryNames[] = {
    "UNSPECIFIED", "OFFICE",     "PRIVAT",      "OFFICE_MOBILE", "PRIVAT_MOBILE",
    "OFFICE_FAX",  "PRIVAT_FAX", "OFFICE_VOIP", "PRIVAT_VOIP",   "VIRTUAL",
};

const char* const kStateNames[] = {
    "UNSPECIFIED", "IDLE",      "ALERTING_OUT", "ALERTING_IN", "BUSY",
    "WAITING",     "CONNECTED", "DISCONNECTED", "HOLD",        "CONFERENCE",
};

const char* const kIdentifierAttribute = "identifier";

std::string BoolText(std::int32_t flag) {
    CVyBoolString text;
    text.SetValue(flag);
    return text.ToText();
}

// Record flags read from files and peers accept "TRUE" in any letter case.
std::int32_t FlagFromText(const std::string& text) { return VyToUpperCopy(text) == "TRUE" ? 1 : 0; }

std::string Decoded(const CVyXMLData& node) {
    std::string text;
    return node.GetDecodedContent(text);
}

// Writes a record's element and its identifier attribute under parent, in the order every
// record writer follows. Every step is taken; the first failure is returned.
VyResult WriteRecordElement(CVyXMLData*& element, CVyXMLDocument& document, CVyXMLData* parent,
                            const char* name, const std::string& identifier) {
    VyResult first = document.CreateNode(element, K_VYXML_NODE);
    if (element == nullptr) return first;
    element->SetTagName(name);
    VyResult step = document.AppendChild(parent, element);
    if (first == K_VYRES_OK) first = step;

    CVyXMLData* attribute = nullptr;
    step = document.CreateNode(attribute, K_VYXML_ATTRIBUTE);
    if (first == K_VYRES_OK) first = step;
    if (attribute == nullptr) return first;
    attribute->SetTagName(kIdentifierAttribute);
    attribute->SetContent(identifier);
    step = document.AppendChild(element, attribute);
    return first == K_VYRES_OK ? step : first;
}

}  // namespace

CVyCTIPhoneNumberCategory::CVyCTIPhoneNumberCategory() {
    for (std::uint32_t value = 0; value < std::size(kCategoryNames); ++value) {
        AddName(kCategoryNames[value], value);
    }
    SetDefault(K_VYPHONECAT_UNSPECIFIED);
}

CVyCTIPhoneNumberState::CVyCTIPhoneNumberState() {
    for (std::uint32_t value = 0; value < std::size(kStateNames); ++value) {
        AddName(kStateNames[value], value);
    }
}

// ---------------------------------------------------------------------------------------
CVyCTIPhoneNumber::CVyCTIPhoneNumber() { Reset(); }

void CVyCTIPhoneNumber::Reset() {
    m_identifier.clear();
    m_result = K_VYRES_OK;
    m_category.SetByValue(K_VYPHONECAT_UNSPECIFIED);
    m_number.clear();
    m_data.clear();
    m_flagdata = 0;
    m_dialcount = 0;
    m_lineid.clear();
    m_alias.clear();
    m_state.SetByValue(K_VYPHONESTATE_UNSPECIFIED);
    m_flagactive = 1;
}

VyResult CVyCTIPhoneNumber::CopyFrom(const CVyCTIPhoneNumber& other) {
    m_identifier = other.m_identifier;
    m_category.SetByValue(other.GetCategory());
    m_number = other.m_number;
    m_data = other.m_data;
    m_flagdata = other.m_flagdata;
    m_flagactive = other.m_flagactive;
    m_state.SetByValue(other.GetState());
    m_dialcount = other.m_dialcount;
    m_lineid = other.m_lineid;
    m_alias = other.m_alias;
    return m_result = K_VYRES_OK;
}

std::string CVyCTIPhoneNumber::FlagDataText() const { return BoolText(m_flagdata); }
std::string CVyCTIPhoneNumber::FlagActiveText() const { return BoolText(m_flagactive); }

int CVyCTIPhoneNumber::ContainsAt() const {
    return (m_number.find('@') != std::string::npos || m_identifier.find('@') != std::string::npos) ? 1 : 0;
}

std::string& CVyCTIPhoneNumber::DigitsOnly(std::string& out) {
    VyTrim(m_number);
    out.clear();
    for (char c : m_number) {
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

VyResult CVyCTIPhoneNumber::WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent) {
    newnode = nullptr;
    if (document == nullptr || parent == nullptr) return m_result = K_VYRES_POINTER;

    VyResult first = WriteRecordElement(newnode, *document, parent, K_VYPHONE_NUMBER_ELEMENT, m_identifier);
    if (newnode == nullptr) return m_result = first;

    auto add = [&](const char* name, const std::string& value) {
        CVyXMLData* element = nullptr;
        VyResult step = document->AddChildElement(element, newnode, name, value, true);
        if (first == K_VYRES_OK) first = step;
    };
    std::string text;
    add("number", m_number);
    // A value without a name (a category this build does not know) is written as its
    // number, which reads back as the same value; an empty text would read back as 0.
    text = m_category.GetName();
    if (text.empty()) VyUIntToString(m_category.GetValue(), text);
    add("category", text);
    if (!VyTrim(m_data).empty()) add("data", m_data);
    add("flagdata", FlagDataText());
    add("flagactive", FlagActiveText());
    add("dialcount", VyUIntToString(m_dialcount, text));
    if (!m_lineid.empty()) add("lineid", m_lineid);
    if (!m_alias.empty()) add("alias", m_alias);
    return m_result = first;
}

VyResult CVyCTIPhoneNumber::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return m_result = K_VYRES_POINTER;
    if (node->GetName() != K_VYPHONE_NUMBER_ELEMENT) return m_result = K_VYRES_FAIL;
    CVyXMLData* attribute = nullptr;
    VyResult found = VyXMLFindAttribute(attribute, node, kIdentifierAttribute);
    if (attribute == nullptr) return m_result = (found != K_VYRES_OK ? found : K_VYRES_NOTFOUND);
    m_identifier = attribute->GetContent();

    m_result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return m_result;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) {
            m_result = K_VYRES_POINTER;
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        const std::string& name = child->GetName();
        if (name == "number") {
            m_number = Decoded(*child);
        } else if (name == "data") {
            m_data = Decoded(*child);
        } else if (name == "category") {
            SetCategoryByName(Decoded(*child));
        } else if (name == "flagdata") {
            m_flagdata = FlagFromText(child->GetContent());
        } else if (name == "flagactive") {
            m_flagactive = FlagFromText(child->GetContent());
        } else if (name == "dialcount") {
            VyStringToUnsigned(m_dialcount, child->GetContent(), 10);
        } else if (name == "lineid") {
            m_lineid = Decoded(*child);
        } else if (name == "alias") {
            m_alias = Decoded(*child);
        }
    }
    return m_result;
}

// ---------------------------------------------------------------------------------------
CVyCTIPhoneNumberHandler::CVyCTIPhoneNumberHandler(const CVyCTIPhoneNumberHandler& other) { CopyFrom(other); }

CVyCTIPhoneNumberHandler& CVyCTIPhoneNumberHandler::operator=(const CVyCTIPhoneNumberHandler& other) {
    CopyFrom(other);
    return *this;
}

VyResult CVyCTIPhoneNumberHandler::Reset() {
    m_value = 0;
    RemoveAll();
    return SetResult(K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::Add(std::unique_ptr<CVyCTIPhoneNumber>&& number) {
    if (!number) return SetResult(K_VYRES_POINTER);
    if (m_numbers.size() >= K_VYPHONE_NUMBER_LIST_CAPACITY) return SetResult(K_VYRES_FULL);
    if (m_numbers.count(number->GetIdentifier()) != 0) return SetResult(K_VYRES_DUPLICATE);
    const std::string key = number->GetIdentifier();
    m_numbers.emplace(key, std::move(number));
    return SetResult(K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::CreateAndAdd(CVyCTIPhoneNumber*& out, std::string& identifier) {
    out = nullptr;
    VyTrim(identifier);
    std::unique_ptr<CVyCTIPhoneNumber> number(new (std::nothrow) CVyCTIPhoneNumber);
    if (!number) return SetResult(K_VYRES_NOMEMORY);
    if (identifier.empty()) return SetResult(K_VYRES_FAIL);
    number->SetIdentifier(identifier);
    CVyCTIPhoneNumber* created = number.get();
    if (Add(std::move(number)) != K_VYRES_OK) return m_result;
    out = created;
    return m_result;
}

VyResult CVyCTIPhoneNumberHandler::CreateAndAdd(CVyCTIPhoneNumber*& out, const std::string& identifier) {
    std::string trimmed = identifier;
    return CreateAndAdd(out, trimmed);
}

VyResult CVyCTIPhoneNumberHandler::Find(const std::string& identifier, CVyCTIPhoneNumber*& out) {
    out = nullptr;
    const std::string key = VyTrimCopy(identifier);
    if (key.empty()) return SetResult(K_VYRES_FAIL);
    auto found = m_numbers.find(key);
    if (found == m_numbers.end()) return SetResult(K_VYRES_NOTINLIST);
    out = found->second.get();
    return SetResult(K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::ContainsNumber(const std::string& text) {
    const std::string wanted = VyTrimCopy(text);
    for (const auto& entry : m_numbers) {
        if (entry.second->GetNumber() == wanted) return SetResult(K_VYRES_OK);
    }
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyCTIPhoneNumberHandler::RemoveAll() {
    m_numbers.clear();
    return SetResult(K_VYRES_OK);
}

int CVyCTIPhoneNumberHandler::GetStartPosition(Position& position) const {
    position = Position(m_numbers.begin(), m_numbers.end());
    return m_numbers.empty() ? 0 : 1;
}

int CVyCTIPhoneNumberHandler::GetNext(Position& position, CVyCTIPhoneNumber*& out) const {
    out = nullptr;
    if (position.IsEnd()) return 0;
    out = position.Advance()->second.get();
    return 1;
}

VyResult CVyCTIPhoneNumberHandler::CopyFrom(const CVyCTIPhoneNumberHandler& other) {
    // Copying a list into itself would first free the numbers it copies from.
    if (&other == this) return SetResult(K_VYRES_OK);
    RemoveAll();
    VyResult first = K_VYRES_OK;
    for (const auto& entry : other.m_numbers) {
        const CVyCTIPhoneNumber& source = *entry.second;
        if (source.GetIdentifier().empty()) continue;
        CVyCTIPhoneNumber* copy = nullptr;
        if (CreateAndAdd(copy, source.GetIdentifier()) != K_VYRES_OK) {
            if (first == K_VYRES_OK) first = m_result;
            continue;
        }
        copy->SetCategory(source.GetCategory());
        copy->SetNumber(source.GetNumber());
        copy->SetData(source.GetData());
        copy->SetFlagData(source.GetFlagData());
        copy->SetFlagActive(source.GetFlagActive());
        copy->SetDialCount(source.GetDialCount());
        copy->SetLineId(source.GetLineId());
        copy->SetAlias(source.GetAlias());
    }
    m_identifier = other.m_identifier;
    m_data = other.m_data;
    m_value = other.m_value;
    return SetResult(first);
}

VyResult CVyCTIPhoneNumberHandler::FilterDialable(std::uint32_t maxdigits, int dropinactive) {
    // Decide first, remove afterwards: the walk must not erase under its own feet.
    std::vector<std::string> undialable;
    std::string digits;
    for (auto& entry : m_numbers) {
        CVyCTIPhoneNumber& number = *entry.second;
        number.DigitsOnly(digits);
        const bool drop = digits.empty() || digits.size() > maxdigits ||
                          (dropinactive != 0 && number.GetFlagActive() == 0) || number.ContainsAt() == 1;
        if (drop) {
            undialable.push_back(entry.first);
        } else {
            number.SetNumber(digits);
        }
    }
    for (const std::string& key : undialable) m_numbers.erase(key);
    return SetResult(K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent) {
    newnode = nullptr;
    if (document == nullptr || parent == nullptr) return SetResult(K_VYRES_POINTER);

    VyResult first =
        WriteRecordElement(newnode, *document, parent, K_VYPHONE_NUMBER_LIST_ELEMENT, m_identifier);
    if (newnode == nullptr) return SetResult(first);
    if (!m_data.empty()) {
        CVyXMLData* element = nullptr;
        VyResult step = document->AddChildElement(element, newnode, "data", m_data, true);
        if (first == K_VYRES_OK) first = step;
    }
    for (auto& entry : m_numbers) {
        CVyXMLData* element = nullptr;
        VyResult step = entry.second->WriteToXML(element, document, newnode);
        if (first == K_VYRES_OK) first = step;
    }
    return SetResult(first);
}

VyResult CVyCTIPhoneNumberHandler::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYPHONE_NUMBER_LIST_ELEMENT) return SetResult(K_VYRES_OK);
    CVyXMLData* attribute = nullptr;
    VyResult found = VyXMLFindAttribute(attribute, node, kIdentifierAttribute);
    if (attribute == nullptr) return SetResult(found != K_VYRES_OK ? found : K_VYRES_NOTFOUND);
    m_identifier = attribute->GetContent();

    m_result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return m_result;  // an empty list comes back as a leaf
    VyResult first = K_VYRES_OK;
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) {
            if (first == K_VYRES_OK) first = K_VYRES_POINTER;
            continue;
        }
        const bool isLeaf = child->GetKind() == K_VYXML_ELEMENT;
        if (isLeaf && child->GetName() == "data") {
            m_data = Decoded(*child);
            continue;
        }
        // A number element that holds no children comes back from the parser as a leaf.
        const bool isNumber = child->GetKind() == K_VYXML_NODE ||
                              (isLeaf && child->GetName() == K_VYPHONE_NUMBER_ELEMENT);
        if (!isNumber) continue;
        std::unique_ptr<CVyCTIPhoneNumber> number(new (std::nothrow) CVyCTIPhoneNumber);
        VyResult step = number ? number->ReadFromXML(child) : K_VYRES_NOMEMORY;
        if (step == K_VYRES_OK) step = Add(std::move(number));
        if (first == K_VYRES_OK) first = step;
    }
    return SetResult(first);
}
