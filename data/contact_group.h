// CVyDataContactGroup: a named group of contacts owned by a user (data type 56): name, the
// owner's identifier, a comment, a category bit field, one contact that presents the group
// and the identifiers of the member contacts.
//
// Own-tree form; the group is written under the same element name as a contact, and its
// presentation contact nests inside it:
//
//   <DATACONTACT>
//     <name>..</name>                         (only when not empty)
//     <owneridentifier>..</owneridentifier>
//     <comment>..</comment>                   (only when not empty)
//     <bitfieldcategory>5</bitfieldcategory>
//     <DATACONTACT> .. the presentation contact .. </DATACONTACT>
//     <CONTACT_IDENTIFIER identifier=".."> <VYSTRING ..> .. </CONTACT_IDENTIFIER>
//   </DATACONTACT>
//
// Texts are entity-encoded when written and decoded when read. The DOM form is the shared
// element "DATACONTACT" with the attribute "id"; its reader stores nothing.
//
// Platform-free: no Windows header (the DOM form is in contact_group_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/contact.h"
#include "data/data.h"
#include "foundation/cstring.h"

constexpr const char* K_VYDATACONTACTGROUP_MEMBERS = "CONTACT_IDENTIFIER";

class CVyDataContactGroup : public CVyData {
public:
    explicit CVyDataContactGroup(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataContactGroup() override;

    // Always data type 56. Texts empty, category 0, the presentation contact reset, the
    // members emptied and named.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATACONTACTGROUP) override;
    // Name, "|", owner identifier.
    std::string GetIdentifier() const override;
    // 1 for a group (data type 56) with the same identifier, else 0.
    int IsSameIdentifier(const CVyData* other) const override;
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the fields, the nested contact and the member list without resetting first. A
    // null node 0x8000000D; else the last failure among a null child and the nested reads.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failure ends the writing.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // The copies take the fields, the contact and the members; identifier number, owner
    // and the other base fields stay the target's.
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& text) { m_name = text; }
    const std::string& GetOwnerIdentifier() const { return m_ownerIdentifier; }
    void SetOwnerIdentifier(const std::string& text) { m_ownerIdentifier = text; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& text) { m_comment = text; }
    std::uint32_t GetCategoryBits() const { return m_categoryBits; }
    void SetCategoryBits(std::uint32_t bits) { m_categoryBits = bits; }
    CVyDataContact& PresentationContact() { return m_contact; }
    const CVyDataContact& PresentationContact() const { return m_contact; }
    CVyCStringHandler& MemberIdentifiers() { return m_members; }
    const CVyCStringHandler& MemberIdentifiers() const { return m_members; }

private:
    void CopyMembersTo(CVyDataContactGroup& target) const;

    std::string m_name;
    std::string m_ownerIdentifier;
    std::string m_comment;
    std::uint32_t m_categoryBits = 0;
    CVyDataContact m_contact;
    CVyCStringHandler m_members;
    mutable std::string m_identifier;
};
