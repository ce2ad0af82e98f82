#include "foundation/phone_number.h"

#include <iterator>
#include <vector>

#include "foundation/cstring.h"
#include "foundation/record_element.h"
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

std::string BoolText(std::int32_t flag) {
    CVyBoolString text;
    text.SetValue(flag);
    return text.ToText();
}

// Record flags read from files and peers accept "TRUE" in any letter case.
std::int32_t FlagFromText(const std::string& text) { return VyToUpperCopy(text) == "TRUE" ? 1 : 0; }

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

    CVyRecordElementWriter writer(*document);
    writer.Begin(newnode, parent, K_VYPHONE_NUMBER_ELEMENT, m_identifier);
    if (newnode == nullptr) return m_result = writer.GetResult();

    std::string text;
    writer.AddField("number", m_number);
    writer.AddField("category", VyNamedValueText(m_category));
    if (!VyTrim(m_data).empty()) writer.AddField("data", m_data);
    writer.AddField("flagdata", FlagDataText());
    writer.AddField("flagactive", FlagActiveText());
    writer.AddField("dialcount", VyUIntToString(m_dialcount, text));
    if (!m_lineid.empty()) writer.AddField("lineid", m_lineid);
    if (!m_alias.empty()) writer.AddField("alias", m_alias);
    return m_result = writer.GetResult();
}

VyResult CVyCTIPhoneNumber::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return m_result = K_VYRES_POINTER;
    if (node->GetName() != K_VYPHONE_NUMBER_ELEMENT) return m_result = K_VYRES_FAIL;
    const VyResult found = VyReadRecordIdentifier(m_identifier, node);
    if (found != K_VYRES_OK) return m_result = found;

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
            m_number = VyDecodedValue(*child);
        } else if (name == "data") {
            m_data = VyDecodedValue(*child);
        } else if (name == "category") {
            SetCategoryByName(VyDecodedValue(*child));
        } else if (name == "flagdata") {
            m_flagdata = FlagFromText(child->GetContent());
        } else if (name == "flagactive") {
            m_flagactive = FlagFromText(child->GetContent());
        } else if (name == "dialcount") {
            VyStringToUnsigned(m_dialcount, child->GetContent(), 10);
        } else if (name == "lineid") {
            m_lineid = VyDecodedValue(*child);
        } else if (name == "alias") {
            m_alias = VyDecodedValue(*child);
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
    return SetResult(m_numbers.Add(std::move(number)));
}

VyResult CVyCTIPhoneNumberHandler::CreateAndAdd(CVyCTIPhoneNumber*& out, std::string& identifier) {
    return SetResult(m_numbers.CreateAndAdd(out, identifier));
}

VyResult CVyCTIPhoneNumberHandler::CreateAndAdd(CVyCTIPhoneNumber*& out, const std::string& identifier) {
    return SetResult(m_numbers.CreateAndAdd(out, identifier));
}

VyResult CVyCTIPhoneNumberHandler::Find(const std::string& identifier, CVyCTIPhoneNumber*& out) {
    out = nullptr;
    const std::string key = VyTrimCopy(identifier);
    if (key.empty()) return SetResult(K_VYRES_FAIL);
    out = m_numbers.Find(key);
    return SetResult(out == nullptr ? K_VYRES_NOTINLIST : K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::ContainsNumber(const std::string& text) {
    const std::string wanted = VyTrimCopy(text);
    for (const auto& entry : m_numbers) {
        if (entry.second->GetNumber() == wanted) return SetResult(K_VYRES_OK);
    }
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyCTIPhoneNumberHandler::RemoveAll() {
    m_numbers.RemoveAll();
    return SetResult(K_VYRES_OK);
}

int CVyCTIPhoneNumberHandler::GetStartPosition(Position& position) const {
    return m_numbers.GetStartPosition(position);
}

int CVyCTIPhoneNumberHandler::GetNext(Position& position, CVyCTIPhoneNumber*& out) const {
    return m_numbers.GetNext(position, out);
}

VyResult CVyCTIPhoneNumberHandler::CopyFrom(const CVyCTIPhoneNumberHandler& other) {
    // The state is left out: copied numbers start UNSPECIFIED.
    const VyResult first = m_numbers.CopyRecords(other.m_numbers, [](const CVyCTIPhoneNumber& source,
                                                                    CVyCTIPhoneNumber& copy) {
        copy.SetCategory(source.GetCategory());
        copy.SetNumber(source.GetNumber());
        copy.SetData(source.GetData());
        copy.SetFlagData(source.GetFlagData());
        copy.SetFlagActive(source.GetFlagActive());
        copy.SetDialCount(source.GetDialCount());
        copy.SetLineId(source.GetLineId());
        copy.SetAlias(source.GetAlias());
    });
    m_identifier = other.m_identifier;
    m_data = other.m_data;
    m_value = other.m_value;
    return SetResult(first);
}

VyResult CVyCTIPhoneNumberHandler::FilterDialable(std::uint32_t maxdigits, int dropinactive) {
    // Decide first, remove afterwards: the walk must not erase under its own feet.
    std::vector<std::string> undialable;
    std::string digits;
    for (const auto& entry : m_numbers) {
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
    for (const std::string& key : undialable) m_numbers.Remove(key);
    return SetResult(K_VYRES_OK);
}

VyResult CVyCTIPhoneNumberHandler::WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent) {
    newnode = nullptr;
    if (document == nullptr || parent == nullptr) return SetResult(K_VYRES_POINTER);

    CVyRecordElementWriter writer(*document);
    writer.Begin(newnode, parent, K_VYPHONE_NUMBER_LIST_ELEMENT, m_identifier);
    if (newnode == nullptr) return SetResult(writer.GetResult());
    if (!m_data.empty()) writer.AddField("data", m_data);
    for (const auto& entry : m_numbers) {
        CVyXMLData* element = nullptr;
        writer.Keep(entry.second->WriteToXML(element, document, newnode));
    }
    return SetResult(writer.GetResult());
}

VyResult CVyCTIPhoneNumberHandler::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYPHONE_NUMBER_LIST_ELEMENT) return SetResult(K_VYRES_OK);
    const VyResult found = VyReadRecordIdentifier(m_identifier, node);
    if (found != K_VYRES_OK) return SetResult(found);

    m_result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return m_result;  // an empty list comes back as a leaf
    return SetResult(m_numbers.ReadRecords(*children, [this](const CVyXMLData* child) {
        const bool isLeaf = child->GetKind() == K_VYXML_ELEMENT;
        if (isLeaf && child->GetName() == "data") {
            m_data = VyDecodedValue(*child);
            return false;
        }
        // A number element that holds no children comes back from the parser as a leaf.
        return child->GetKind() == K_VYXML_NODE || (isLeaf && child->GetName() == K_VYPHONE_NUMBER_ELEMENT);
    }));
}
