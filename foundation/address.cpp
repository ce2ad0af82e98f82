#include "foundation/address.h"

#include <iterator>

#include "foundation/record_element.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

const char* const kCategoryNames[] = {"UNSPECIFIED", "OFFICE", "PRIVAT", "DIVERSE"};

// An address element comes back from the parser as a leaf when it holds no children.
bool IsAddressElement(const CVyXMLData* node) {
    return (node->GetKind() == K_VYXML_NODE || node->GetKind() == K_VYXML_ELEMENT) &&
           node->GetName() == K_VYADDRESS_ELEMENT;
}

}  // namespace

CVyAddressCategory::CVyAddressCategory() {
    for (std::uint32_t value = 0; value < std::size(kCategoryNames); ++value) {
        AddName(kCategoryNames[value], value);
    }
    SetDefault(K_VYADDRCAT_UNSPECIFIED);
}

// ---------------------------------------------------------------------------------------
const CVyAddress::TextField CVyAddress::kTextFields[6] = {
    {"city", &CVyAddress::m_city},       {"streetandnumber", &CVyAddress::m_streetandnumber},
    {"zipcode", &CVyAddress::m_zipcode}, {"region", &CVyAddress::m_region},
    {"country", &CVyAddress::m_country}, {"comment", &CVyAddress::m_comment},
};

CVyAddress::CVyAddress() { Reset(); }

void CVyAddress::Reset() {
    m_identifier.clear();
    m_result = K_VYRES_OK;
    m_category.SetByValue(K_VYADDRCAT_UNSPECIFIED);
    for (const TextField& field : kTextFields) (this->*field.member).clear();
}

VyResult CVyAddress::CopyFrom(const CVyAddress& other) {
    m_identifier = other.m_identifier;
    m_category.SetByValue(other.GetCategory());
    for (const TextField& field : kTextFields) this->*field.member = other.*field.member;
    return m_result = K_VYRES_OK;
}

VyResult CVyAddress::WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent) {
    newnode = nullptr;
    if (document == nullptr || parent == nullptr) return m_result = K_VYRES_POINTER;

    CVyRecordElementWriter writer(*document);
    writer.Begin(newnode, parent, K_VYADDRESS_ELEMENT, m_identifier);
    if (newnode == nullptr) return m_result = writer.GetResult();

    writer.AddField("category", VyNamedValueText(m_category));
    for (const TextField& field : kTextFields) {
        std::string& value = this->*field.member;
        if (!VyTrim(value).empty()) writer.AddField(field.name, value);
    }
    return m_result = writer.GetResult();
}

VyResult CVyAddress::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return m_result = K_VYRES_POINTER;
    if (node->GetName() != K_VYADDRESS_ELEMENT) return m_result = K_VYRES_OK;
    const VyResult found = VyReadRecordIdentifier(m_identifier, node);
    if (found != K_VYRES_OK) return m_result = found;

    m_result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return m_result;  // an address without fields comes back as a leaf
    for (const CVyXMLData* child : *children) {
        if (child == nullptr) {
            m_result = K_VYRES_POINTER;
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        const std::string& name = child->GetName();
        if (name == "category") {
            SetCategoryByName(VyDecodedValue(*child));
            continue;
        }
        for (const TextField& field : kTextFields) {
            if (name == field.name) this->*field.member = VyDecodedValue(*child);
        }
    }
    return m_result;
}

// ---------------------------------------------------------------------------------------
CVyAddressHandler::CVyAddressHandler(const CVyAddressHandler& other) { CopyFrom(other); }

CVyAddressHandler& CVyAddressHandler::operator=(const CVyAddressHandler& other) {
    CopyFrom(other);
    return *this;
}

VyResult CVyAddressHandler::Reset() {
    RemoveAll();
    return SetResult(K_VYRES_OK);
}

VyResult CVyAddressHandler::Add(std::unique_ptr<CVyAddress>&& address) {
    return SetResult(m_addresses.Add(std::move(address)));
}

VyResult CVyAddressHandler::CreateAndAdd(CVyAddress*& out, std::string& identifier) {
    return SetResult(m_addresses.CreateAndAdd(out, identifier));
}

VyResult CVyAddressHandler::CreateAndAdd(CVyAddress*& out, const std::string& identifier) {
    return SetResult(m_addresses.CreateAndAdd(out, identifier));
}

VyResult CVyAddressHandler::RemoveAll() {
    m_addresses.RemoveAll();
    return SetResult(K_VYRES_OK);
}

int CVyAddressHandler::GetStartPosition(Position& position) const { return m_addresses.GetStartPosition(position); }

int CVyAddressHandler::GetNext(Position& position, CVyAddress*& out) const { return m_addresses.GetNext(position, out); }

VyResult CVyAddressHandler::CopyFrom(const CVyAddressHandler& other) {
    const VyResult first =
        m_addresses.CopyRecords(other.m_addresses, [](const CVyAddress& source, CVyAddress& copy) {
            // The copy keeps the trimmed identifier it is stored under.
            const std::string key = copy.GetIdentifier();
            copy.CopyFrom(source);
            copy.SetIdentifier(key);
        });
    m_identifier = other.m_identifier;
    return SetResult(first);
}

VyResult CVyAddressHandler::WriteToXML(CVyXMLData*& newnode, CVyXMLDocument* document, CVyXMLData* parent) {
    newnode = nullptr;
    if (document == nullptr || parent == nullptr) return SetResult(K_VYRES_POINTER);

    CVyRecordElementWriter writer(*document);
    writer.Begin(newnode, parent, K_VYADDRESS_LIST_ELEMENT, m_identifier);
    if (newnode == nullptr) return SetResult(writer.GetResult());
    for (const auto& entry : m_addresses) {
        CVyXMLData* element = nullptr;
        writer.Keep(entry.second->WriteToXML(element, document, newnode));
    }
    return SetResult(writer.GetResult());
}

VyResult CVyAddressHandler::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != K_VYADDRESS_LIST_ELEMENT) return SetResult(K_VYRES_OK);
    const VyResult found = VyReadRecordIdentifier(m_identifier, node);
    if (found != K_VYRES_OK) return SetResult(found);

    m_result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) return m_result;  // an empty list comes back as a leaf
    // The address reader passes over other names with success, so an element of another name
    // taken here would become an empty address.
    return SetResult(m_addresses.ReadRecords(*children, IsAddressElement));
}
