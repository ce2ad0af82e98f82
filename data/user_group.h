// CVyDataUserGroup: a named group of users (data type 6). The group keeps the identifiers of
// its members (user identifiers, "anna;201"), a member count and a maximum size, and can
// resolve the identifiers into copies of the user records its owner keeps.
//
// Its own-tree form is the element "DATAUSERGROUP" without an "identifier" attribute:
//
//   <DATAUSERGROUP><name>team</name><identifierlist>anna;201,bert</identifierlist><count>2</count></DATAUSERGROUP>
//
// The DOM form is the element "DATAUSERGROUP" with the attribute "id" and the children
// "name", "count", "identifierlist" in this order. Readers take the last "count" or
// "identifierlist" they meet for the count: in the own-tree order the written count wins,
// in the DOM order the count of the list.
//
// A group accepts 16 members unless its maximum is set (at most 1024); a group read under
// the name "ALL" accepts 1024.
//
// Platform-free: no Windows header (the DOM form is in user_group_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/data.h"
#include "data/user.h"

constexpr const char* K_VYDATAUSERGROUP_ELEMENT = "DATAUSERGROUP";
// The group name that takes every user.
constexpr const char* K_VYDATAUSERGROUP_ALL = "ALL";
constexpr std::uint32_t K_VYDATAUSERGROUP_DEFAULT_MAXIMUM = 16;
constexpr std::uint32_t K_VYDATAUSERGROUP_LIMIT = 1024;

class CVyDataUserGroup : public CVyData {
public:
    // Member identifier to the resolved user record (null until resolved). Walked in
    // ascending byte order of the identifiers.
    using Members = std::map<std::string, std::unique_ptr<CVyDataUser>>;

    explicit CVyDataUserGroup(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataUserGroup() override;

    // Always data type 6. Identifier number 0, name empty, count 0 "0", no members (their
    // records destroyed), job value 0, resolved flag 0, maximum 16.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAUSERGROUP) override;
    // The name.
    std::string GetIdentifier() const override { return m_name; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads "name", "identifierlist" (through the record filter) and "count" by exact name,
    // entity-decoded; no attribute is needed and the record is not reset first. A null node
    // 0x8000000D; a null child 0x8000000D, the others still read; else 0.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step ends the writing and is returned.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies name, count, maximum, the base's word, timer and owner, then enters this group's
    // identifiers into the target anew (up to this group's maximum); a resolved group has
    // the target resolve its members itself.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetName() const { return m_name; }
    // Stored trimmed of white space at both ends.
    void SetName(const std::string& text);
    // What the readers do with a name: exactly "ALL" (before trimming) raises the maximum to
    // 1024, then SetName.
    void SetNameFromReader(const std::string& text);

    std::int32_t GetCount() const { return m_count; }
    const std::string& GetCountText() const { return m_countText; }
    // Base 10 writes the text in decimal, base 16 as eight hex digits; another base leaves
    // the text.
    void SetCount(std::int32_t count, int base);
    // The text as given; the number read from it in the base (10 or 16).
    void SetCountText(const std::string& text, int base);

    std::uint32_t GetMaximum() const { return m_maximum; }
    // Limited to 1024.
    void SetMaximum(std::uint32_t maximum);

    std::int32_t GetJobValue() const { return m_jobValue; }
    void SetJobValue(std::int32_t value) { m_jobValue = value; }
    int IsResolved() const { return m_resolved; }

    // Enters the identifier: 0. Already a member: its resolved record is dropped and the
    // count stays. A group holding its maximum: 0x80000026, nothing changes.
    VyResult AddMember(const std::string& identifier);
    // Takes the member out and lowers the count by 1 (not below 0). Its record is destroyed
    // with deleteRecord, else handed to *taken (destroyed when taken is null).
    // Not a member: 0x80000028.
    VyResult RemoveMember(const std::string& identifier, int deleteRecord,
                          std::unique_ptr<CVyDataUser>* taken = nullptr);
    // Replaces the members by the identifiers of the comma-separated text, each trimmed,
    // empty ones included, at most the maximum of them. Returns the last failing AddMember's
    // code, else 0.
    VyResult SetIdentifierList(const std::string& text);
    // The identifiers joined with "," in walk order; empty for no members.
    std::string GetIdentifierList() const;
    // Destroys the resolved records (the identifiers stay), count 0 "0", resolved flag 0.
    void ReleaseMembers();
    // ReleaseMembers, then asks the owner (a CVyDataOwnerContext, data/owner_context.h) for
    // its handler of user records and gives each identifier, trimmed, at most the maximum of
    // them, a copy of the user record with that identifier; each copy raises the count.
    // The resolved flag is then set. Results: no owner context or no user handler
    // 0x80000000 (nothing resolved, flag not set); else the last failure: an identifier
    // without a user record 0x8000000D, a copy that could not be made 0x80000000; or 0.
    VyResult ResolveMembers();

    const Members& GetMembers() const { return m_members; }
    std::size_t GetMemberCount() const { return m_members.size(); }
    // The resolved record of the member; null when it is none or not resolved.
    CVyDataUser* FindMemberRecord(const std::string& identifier) const;

private:
    void CopyMembersTo(CVyDataUserGroup& target) const;
    // Applies one child of either form; false when the name is no field of the record.
    bool ApplyField(const std::string& name, const std::string& value);

    std::string m_name;
    std::int32_t m_count = 0;
    std::string m_countText;
    Members m_members;
    std::int32_t m_jobValue = 0;
    int m_resolved = 0;
    std::uint32_t m_maximum = K_VYDATAUSERGROUP_DEFAULT_MAXIMUM;
};
