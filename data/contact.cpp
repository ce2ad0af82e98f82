/*
 * Keeps an address-book contact in memory and moves it to and from its XML element. Reset gives
 * the members their starting state and names the two string lists, and the XML reader later
 * recognises those lists by these names. Writing first ages the dial counts if the last call has
 * changed since they were last aged, while reading marks them as already aged, so one flag and one
 * remembered time tie both directions together. A read that succeeds also checks the last numbers
 * against the phone numbers then held. Clone and CopyTo share one member-by-member copy.
 */
#include "data/contact.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "data/record_children.h"
#include "data/record_copy.h"
#include "data/record_xml.h"
#include "foundation/named_member_list.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_LASTNAME = "lastname";
constexpr const char* K_FIRSTNAME = "firstname";
constexpr const char* K_COMPANYNAME = "companyname";
constexpr const char* K_COMMENT = "comment";
constexpr const char* K_DATETIMELASTCALL = "datetimelastcall";
constexpr const char* K_SALUTATION = "salutation";
constexpr const char* K_PROFESSION = "profession";
constexpr const char* K_DATAPOOL = "datapool";

constexpr std::uint32_t K_SECONDS_PER_DAY = 86400;

}  // namespace

CVyDataContact::CVyDataContact(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATACONTACT, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
    // Other parts reach these members by name; the list does not own them.
    CVyNamedPtrList& names = GetNameList();
    // The list gets the addresses of this object's own members, so an entry is valid only as long
    // as the object lives. A last call changed through its entry is still noticed, because
    // AreDialCountsAged compares the times themselves and does not depend on a setter.
    names.AddMember(K_VYMEMBER_PHONENUMBER_HANDLER, &m_numbers, "CTI_PHONENUMBER_HANDLER", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_lastName, "CSTRING_LASTNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_firstName, "CSTRING_FIRSTNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_companyName, "CSTRING_COMPANYNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_comment, "CSTRING_COMMENT", 0);
    names.AddMember(K_VYMEMBER_TIMESTAMP, &m_lastCall, "TIME_DATE_LASTCALL", 0);
    names.AddMember(K_VYMEMBER_ADDRESS_HANDLER, &m_addresses, "ADDRESS_HANDLER", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_lastOut, "CSTRING_NUMBER_LAST_OUT", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_lastIn, "CSTRING_NUMBER_LAST_IN", 0);
}

CVyDataContact::~CVyDataContact() = default;

VyResult CVyDataContact::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATACONTACT);
    m_numbers.Reset();
    m_numbers.SetIdentifier("");
    m_numbers.SetData("");
    m_lastName.clear();
    m_firstName.clear();
    m_companyName.clear();
    m_lastIn.clear();
    m_lastOut.clear();
    m_identifier.clear();
    m_comment.clear();
    m_lastCall.Clear();
    m_addresses.Reset();
    m_addresses.SetIdentifier("");
    m_salutation.clear();
    m_profession.clear();
    m_emails.RemoveAll();
    m_emails.SetIdentifier("");
    // ReadFromXML compares child names with the name held by each list, so the names must be in
    // place before a read.
    m_emails.SetElementName(K_VYDATACONTACT_EMAIL_LIST);
    m_urls.RemoveAll();
    m_urls.SetIdentifier("");
    m_urls.SetElementName(K_VYDATACONTACT_URL_LIST);
    m_dataPool.clear();
    m_countsAged = false;
    m_agedForLastCall.Clear();
    return GetResult();
}

// Rebuilds the text at each call and stores it in a mutable member, so even this const method
// writes to the object. Empty parts keep their commas: "A", "" and "C" give "A,,C", and only three
// empty parts give ",,", which becomes the empty text.
std::string CVyDataContact::GetIdentifier() const {
    m_identifier = m_lastName + "," + m_firstName + "," + m_companyName;
    if (m_identifier == ",,") m_identifier.clear();
    return m_identifier;
}

// ---------------------------------------------------------------------------------------
// Dial counts.

std::uint32_t CVyDataContact::DialCountDecrement(std::uint32_t days) {
    // Zero days still cost 10. One day gives 11.66, cut to 11, and ten days give 46.41, cut to 46.
    // Very large day counts can reach infinity, which also fails the test below, so no value
    // beyond the target range gets to the cast, where it would be undefined.
    const float decrement = 10.0f * std::exp(0.1535f * static_cast<float>(days));
    // Beyond about 130 days the value no longer fits the count: every count goes to 0.
    if (!(decrement < 4294967296.0f)) return UINT32_MAX;
    return static_cast<std::uint32_t>(decrement);
}

VyResult CVyDataContact::AgeDialCounts() {
    CVyNTPTime now;
    now.SetNow();
    return AgeDialCounts(now);
}

// Ages unconditionally: each direct call lowers the counts again, even for the same last call.
// AgeDialCountsWhenDue is the guarded way in.
VyResult CVyDataContact::AgeDialCounts(const CVyNTPTime& now) {
    SetResult(K_VYRES_OK);
    const std::uint64_t last = m_lastCall.GetSeconds();
    const std::uint64_t current = now.GetSeconds();
    // Full days elapsed plus one: 3600 seconds give 1 and 90000 seconds give 2. The comparison
    // keeps the unsigned difference from wrapping when the last call lies in the future. A last
    // call still at 0 lies so far back from the present that every count drops to 0.
    const std::uint64_t days = current > last ? (current - last + K_SECONDS_PER_DAY) / K_SECONDS_PER_DAY : 0;
    const std::uint32_t decrement =
        DialCountDecrement(static_cast<std::uint32_t>(days < UINT32_MAX ? days : UINT32_MAX));
    CVyCTIPhoneNumberHandler::Position position;
    m_numbers.GetStartPosition(position);
    CVyCTIPhoneNumber* number = nullptr;
    while (m_numbers.GetNext(position, number)) {
        const std::uint32_t count = number->GetDialCount();
        // Comparing first keeps the unsigned subtraction from wrapping: with a decrement of 11, a
        // count of 30 becomes 19 and a count of 8 becomes 0.
        if (count != 0) number->SetDialCount(count < decrement ? 0 : count - decrement);
    }
    m_countsAged = true;
    m_agedForLastCall = m_lastCall;
    return GetResult();
}

// The flag is needed beside the time: after Reset both times are cleared and would compare equal
// although nothing has been aged.
bool CVyDataContact::AreDialCountsAged() const { return m_countsAged && m_agedForLastCall.IsEqual(m_lastCall); }

void CVyDataContact::AgeDialCountsWhenDue() {
    if (!AreDialCountsAged()) AgeDialCounts();
}

// ---------------------------------------------------------------------------------------
// Last numbers.

VyResult CVyDataContact::SetLastNumber(std::string& field, const std::string& number) {
    if (!number.empty()) {
        CVyCTIPhoneNumberHandler::Position position;
        m_numbers.GetStartPosition(position);
        CVyCTIPhoneNumber* entry = nullptr;
        while (m_numbers.GetNext(position, entry)) {
            if (entry->GetNumber() != number) continue;
            field = number;
            return SetResult(K_VYRES_OK);
        }
    }
    field.clear();
    return SetResult(K_VYRES_FAIL);
}

VyResult CVyDataContact::SetLastIncomingNumber(const std::string& number) { return SetLastNumber(m_lastIn, number); }
VyResult CVyDataContact::SetLastOutgoingNumber(const std::string& number) {
    return SetLastNumber(m_lastOut, number);
}

// ---------------------------------------------------------------------------------------
// Own-tree form.

VyResult CVyDataContact::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATACONTACT_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    // Must come before the phone numbers are written, so that the text carries the lowered counts
    // a reader will take as aged. Without a node the method has already returned, and the counts
    // stay as they were.
    AgeDialCountsWhenDue();

    std::string text;
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_LASTNAME, m_lastName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_FIRSTNAME, m_firstName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_COMPANYNAME, m_companyName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_COMMENT, m_comment, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_DATETIMELASTCALL, m_lastCall.GetText(text)));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_SALUTATION, m_salutation, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_PROFESSION, m_profession, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_DATAPOOL, m_dataPool, true));
    CVyXMLData* listNode = nullptr;
    VyKeepFirstFailure(result, m_numbers.WriteToXML(listNode, document, node));
    VyKeepFirstFailure(result, m_addresses.WriteToXML(listNode, document, node));
    // The two string lists are left out when empty, while the number and address lists above are
    // written in any case.
    if (m_emails.GetCount() > 0) VyKeepFirstFailure(result, m_emails.WriteToXML(document, node));
    if (m_urls.GetCount() > 0) VyKeepFirstFailure(result, m_urls.WriteToXML(document, node));
    return SetResult(result);
}

// Maps an element name to the member that stores it, by exact comparison. The last call is not in
// the table because it is no plain text and has to be parsed.
std::string* CVyDataContact::TextField(const std::string& name) {
    const std::pair<const char*, std::string*> fields[] = {
        {K_LASTNAME, &m_lastName}, {K_FIRSTNAME, &m_firstName},   {K_COMPANYNAME, &m_companyName},
        {K_COMMENT, &m_comment},   {K_SALUTATION, &m_salutation}, {K_PROFESSION, &m_profession},
        {K_DATAPOOL, &m_dataPool},
    };
    for (const auto& field : fields) {
        if (name == field.first) return field.second;
    }
    return nullptr;
}

VyResult CVyDataContact::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    // The first failed nested read reports for all of them.
    VyResult nested = K_VYRES_OK;
    // The list elements are tested first, so that only the remaining elements are treated as
    // simple fields. Unknown names are ignored, and if a field occurs twice the later one wins.
    const VyResult walked = VyDataForEachElement(*node, [&](const CVyXMLData& child) {
        const std::string& name = child.GetName();
        if (name == K_VYPHONE_NUMBER_LIST_ELEMENT) {
            VyKeepFirstFailure(nested, m_numbers.ReadFromXML(&child));
        } else if (name == K_VYADDRESS_LIST_ELEMENT) {
            VyKeepFirstFailure(nested, m_addresses.ReadFromXML(&child));
        } else if (name == m_emails.GetElementName()) {
            VyKeepFirstFailure(nested, m_emails.ReadFromXML(&child));
        } else if (name == m_urls.GetElementName()) {
            VyKeepFirstFailure(nested, m_urls.ReadFromXML(&child));
        } else if (child.GetKind() == K_VYXML_ELEMENT) {
            std::string value;
            child.GetDecodedContent(value);
            if (std::string* text = TextField(name)) {
                *text = value;
            } else if (name == K_DATETIMELASTCALL) {
                m_lastCall.SetText(value);
            }
        }
    });
    // A nested failure takes precedence over the result of the walk itself.
    const VyResult result = nested != K_VYRES_OK ? nested : walked;
    if (result == K_VYRES_OK) {
        // A last number that is none of the phone numbers is dropped.
        const std::string lastIn = m_lastIn;
        const std::string lastOut = m_lastOut;
        SetLastIncomingNumber(lastIn);
        SetLastOutgoingNumber(lastOut);
    }
    // This has to precede the mark below. If the time were lifted afterwards, it would differ from
    // the remembered one and the next write would age the counts a second time.
    if (m_lastCall.GetSeconds() < K_VYNTP_UNIX_OFFSET) m_lastCall.Set(K_VYNTP_UNIX_OFFSET, 0);
    // The writer aged these counts for the last call it wrote with them.
    m_countsAged = true;
    m_agedForLastCall = m_lastCall;
    // Replaces the failure code that SetLastNumber leaves behind when it drops a number, so a
    // dropped last number does not make the read fail.
    return SetResult(result);
}

// ---------------------------------------------------------------------------------------
// Copy.

void CVyDataContact::CopyMembersTo(CVyDataContact& target) const {
    // The base part comes first, then each member by hand. A new member has to be added here as
    // well as in Reset, or clones and copies will lack it.
    CopyBaseTo(target);
    target.SetDataType(K_VYDT_TP_DTHDLR_DATACONTACT);
    target.m_numbers = m_numbers;
    target.m_lastName = m_lastName;
    target.m_firstName = m_firstName;
    target.m_companyName = m_companyName;
    target.m_lastIn = m_lastIn;
    target.m_lastOut = m_lastOut;
    target.m_identifier = m_identifier;
    target.m_comment = m_comment;
    target.m_lastCall = m_lastCall;
    target.m_addresses = m_addresses;
    target.m_salutation = m_salutation;
    target.m_profession = m_profession;
    target.m_emails = m_emails;
    target.m_urls = m_urls;
    target.m_dataPool = m_dataPool;
    target.m_countsAged = m_countsAged;
    target.m_agedForLastCall = m_agedForLastCall;
}

int CVyDataContact::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataContact::CopyMembersTo);
}

int CVyDataContact::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataContact::CopyMembersTo);
}
