/*
 * Holds a contact group, made of a name, an owner identifier, a comment, category bits, one nested
 * contact and a member list, and converts it to and from XML. The nested contact and the list read
 * and write their own elements, and the group adds its simple fields around them. Writing stops at
 * the first failure, whereas reading goes on and reports the first nested failure at the end. The
 * identifier is derived from name and owner whenever it is asked for.
 */
#include "data/contact_group.h"

#include <utility>

#include "data/record_children.h"
#include "data/record_copy.h"
#include "data/record_decimal.h"
#include "data/record_xml.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_NAME = "name";
constexpr const char* K_OWNERIDENTIFIER = "owneridentifier";
constexpr const char* K_COMMENT = "comment";
constexpr const char* K_BITFIELDCATEGORY = "bitfieldcategory";

}  // namespace

CVyDataContactGroup::CVyDataContactGroup(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATACONTACTGROUP, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

CVyDataContactGroup::~CVyDataContactGroup() = default;

VyResult CVyDataContactGroup::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATACONTACTGROUP);
    m_name.clear();
    m_ownerIdentifier.clear();
    m_comment.clear();
    m_categoryBits = 0;
    m_contact.Reset();
    m_members.RemoveAll();
    // ReadFromXML finds the member list by this name, so it must be set before a read.
    m_members.SetElementName(K_VYDATACONTACTGROUP_MEMBERS);
    m_identifier.clear();
    return GetResult();
}

// Rebuilt at each call, which is why CopyMembersTo need not copy the stored text. Name "A" and
// owner "B" give "A|B". A group with both parts empty yields "|", not an empty text.
std::string CVyDataContactGroup::GetIdentifier() const {
    m_identifier = m_name + "|" + m_ownerIdentifier;
    return m_identifier;
}

// The type check comes first, so a record of another type with the same identifier text does not
// match. Two groups with empty name and owner do count as the same.
int CVyDataContactGroup::IsSameIdentifier(const CVyData* other) const {
    if (!other || other->GetDataType() != K_VYDT_TP_DTHDLR_DATACONTACTGROUP) return 0;
    return other->GetIdentifier() == GetIdentifier() ? 1 : 0;
}

VyResult CVyDataContactGroup::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATACONTACT_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    std::string bits;
    // Each step runs only if the ones before it succeeded. After a failure outNode still points to
    // the element, which then holds just the parts written so far.
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_NAME, m_name, true);
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_OWNERIDENTIFIER, m_ownerIdentifier);
    if (result == K_VYRES_OK) result = VyDataAddField(*document, node, K_COMMENT, m_comment, true);
    if (result == K_VYRES_OK) {
        result = VyDataAddField(*document, node, K_BITFIELDCATEGORY, VyUIntToString(m_categoryBits, bits));
    }
    CVyXMLData* contactNode = nullptr;
    // Writing can change the nested contact, since its writer ages its dial counts when that is
    // due.
    if (result == K_VYRES_OK) result = m_contact.WriteToXML(contactNode, document, node);
    if (result == K_VYRES_OK) result = m_members.WriteToXML(document, node);
    return SetResult(result);
}

// Nothing is reset first, so a field whose element is absent keeps its old value.
VyResult CVyDataContactGroup::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    VyResult nested = K_VYRES_OK;
    const VyResult walked = VyDataForEachElement(*node, [&](const CVyXMLData& child) {
        const std::string& name = child.GetName();
        // A child of this name is the nested contact. The name of the node passed in is not
        // checked.
        if (name == K_VYDATACONTACT_ELEMENT) {
            VyKeepFirstFailure(nested, m_contact.ReadFromXML(&child));
        } else if (name == m_members.GetElementName()) {
            VyKeepFirstFailure(nested, m_members.ReadFromXML(&child));
        } else if (child.GetKind() == K_VYXML_ELEMENT) {
            std::string value;
            child.GetDecodedContent(value);
            if (name == K_NAME) {
                m_name = value;
            } else if (name == K_OWNERIDENTIFIER) {
                m_ownerIdentifier = value;
            } else if (name == K_COMMENT) {
                m_comment = value;
            } else if (name == K_BITFIELDCATEGORY) {
                // The category bits travel as a single number: bits 0 and 2 set are the value 5.
                m_categoryBits = VyDataUnsignedDecimal(value);
            }
        }
    });
    return SetResult(nested != K_VYRES_OK ? nested : walked);
}

void CVyDataContactGroup::CopyMembersTo(CVyDataContactGroup& target) const {
    target.SetDataType(K_VYDT_TP_DTHDLR_DATACONTACTGROUP);
    target.m_name = m_name;
    target.m_ownerIdentifier = m_ownerIdentifier;
    target.m_comment = m_comment;
    target.m_categoryBits = m_categoryBits;
    // Going through the contact's own CopyTo takes along the mark for aged dial counts, so writing
    // the copy does not lower them again for the same last call.
    m_contact.CopyTo(&target.m_contact);
    target.m_members = m_members;
}

int CVyDataContactGroup::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, nullptr, &CVyDataContactGroup::CopyMembersTo);
}

int CVyDataContactGroup::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataContactGroup::CopyMembersTo);
}
