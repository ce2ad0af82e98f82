// CVyDataContact: one person or organisation of an address book (data type 8): names, a
// comment, the time of the last call, phone numbers, postal addresses, e-mail and web
// addresses, and the last number dialled to or received from it.
//
// Own-tree form, the element "DATACONTACT" without an identifier attribute:
//
//   <DATACONTACT>
//     <lastname>..</lastname> <firstname>..</firstname> <companyname>..</companyname>
//     <comment>..</comment>                          (each only when not empty)
//     <datetimelastcall>3912345678.042</datetimelastcall>   (seconds since 1900)
//     <salutation>..</salutation> <profession>..</profession> <datapool>..</datapool>
//     <PHONE_NUMBER_LIST ..> <ADDRESS_LIST ..>
//     <VYSTRING_LIST_EMAIL ..> <VYSTRING_LIST_URL ..>  (each only when it holds entries)
//   </DATACONTACT>
//
// Values are entity-encoded when written and decoded when read. The DOM form is the shared
// one: the element with the attribute "id", and a reader that stores nothing.
//
// Dial counts. The counts of the phone numbers rank the numbers a user calls; they decay
// with the days since the last call (AgeDialCounts). They age once for each last call: the
// first write after the last-call time changed ages them, and later writes of the same
// state do not, so saving a contact or sending it over a pipe does not wear its counts
// down. Counts read from text count as aged for the last call they came with, since their
// writer aged them before writing; copies carry the mark with them.
//
// The members are also published by name (CVyData::GetNameList): "CTI_PHONENUMBER_HANDLER",
// "CSTRING_LASTNAME", "CSTRING_FIRSTNAME", "CSTRING_COMPANYNAME", "CSTRING_COMMENT",
// "TIME_DATE_LASTCALL" (a CVyNTPTime), "ADDRESS_HANDLER", "CSTRING_NUMBER_LAST_OUT",
// "CSTRING_NUMBER_LAST_IN".
//
// Platform-free: no Windows header (the DOM form is in contact_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/address.h"
#include "foundation/cstring.h"
#include "foundation/ntp_time.h"
#include "foundation/phone_number.h"

constexpr const char* K_VYDATACONTACT_ELEMENT = "DATACONTACT";
constexpr const char* K_VYDATACONTACT_EMAIL_LIST = "VYSTRING_LIST_EMAIL";
constexpr const char* K_VYDATACONTACT_URL_LIST = "VYSTRING_LIST_URL";

class CVyDataContact : public CVyData {
public:
    explicit CVyDataContact(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataContact() override;

    // Always data type 8. Identifier number 0, every field empty, the last call 0, the
    // lists emptied and named, the dial counts not yet aged.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATACONTACT) override;
    // Last name, first name and company joined by ","; empty when all three are empty.
    std::string GetIdentifier() const override;
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    // Ages the dial counts when due, then writes the shared element.
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads fields and lists without resetting first; then checks the last numbers against
    // the phone numbers and lifts a last call before 1970 to 1970. A null node 0x8000000D;
    // else the last failure among a null child and the nested reads.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Ages the dial counts when due, then writes the form above; every part is written even
    // after a failure, and the first failure is returned.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    // Lowers every non-zero dial count by floor(10 * e^(0.1535 * D)), D the whole days
    // from the last call to now rounded up (0 when now is not after the last call), at
    // least to 0. Marks the counts aged for the present last call. Result 0.
    VyResult AgeDialCounts();
    VyResult AgeDialCounts(const CVyNTPTime& now);
    // The decrement AgeDialCounts applies for a number of days.
    static std::uint32_t DialCountDecrement(std::uint32_t days);
    // True when the counts were aged (or read) for the present last call.
    bool AreDialCountsAged() const;

    // Stores the text only when it is not empty and one of the phone numbers has exactly
    // this number text: 0; otherwise the field becomes empty and the result 0x80000000.
    VyResult SetLastIncomingNumber(const std::string& number);
    VyResult SetLastOutgoingNumber(const std::string& number);
    const std::string& GetLastIncomingNumber() const { return m_lastIn; }
    const std::string& GetLastOutgoingNumber() const { return m_lastOut; }

    CVyCTIPhoneNumberHandler& PhoneNumbers() { return m_numbers; }
    const CVyCTIPhoneNumberHandler& PhoneNumbers() const { return m_numbers; }
    const std::string& GetLastName() const { return m_lastName; }
    void SetLastName(const std::string& text) { m_lastName = text; }
    const std::string& GetFirstName() const { return m_firstName; }
    void SetFirstName(const std::string& text) { m_firstName = text; }
    const std::string& GetCompanyName() const { return m_companyName; }
    void SetCompanyName(const std::string& text) { m_companyName = text; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& text) { m_comment = text; }
    // Seconds since 1900 and milliseconds.
    CVyNTPTime& LastCall() { return m_lastCall; }
    const CVyNTPTime& LastCall() const { return m_lastCall; }
    CVyAddressHandler& Addresses() { return m_addresses; }
    const CVyAddressHandler& Addresses() const { return m_addresses; }
    const std::string& GetSalutation() const { return m_salutation; }
    void SetSalutation(const std::string& text) { m_salutation = text; }
    const std::string& GetProfession() const { return m_profession; }
    void SetProfession(const std::string& text) { m_profession = text; }
    CVyCStringHandler& EmailAddresses() { return m_emails; }
    const CVyCStringHandler& EmailAddresses() const { return m_emails; }
    CVyCStringHandler& WebAddresses() { return m_urls; }
    const CVyCStringHandler& WebAddresses() const { return m_urls; }
    const std::string& GetDataPool() const { return m_dataPool; }
    void SetDataPool(const std::string& text) { m_dataPool = text; }

private:
    // Ages the counts unless they are aged for the present last call.
    void AgeDialCountsWhenDue();
    // Stores number into field when a phone number has exactly that text.
    VyResult SetLastNumber(std::string& field, const std::string& number);
    // The text member of a field element, or null.
    std::string* TextField(const std::string& name);
    void CopyMembersTo(CVyDataContact& target) const;

    CVyCTIPhoneNumberHandler m_numbers;
    std::string m_lastName;
    std::string m_firstName;
    std::string m_companyName;
    std::string m_lastIn;
    std::string m_lastOut;
    mutable std::string m_identifier;
    std::string m_comment;
    CVyNTPTime m_lastCall;
    CVyAddressHandler m_addresses;
    std::string m_salutation;
    std::string m_profession;
    CVyCStringHandler m_emails;
    CVyCStringHandler m_urls;
    std::string m_dataPool;
    // The last call the dial counts were aged for; only meaningful when m_countsAged.
    bool m_countsAged = false;
    CVyNTPTime m_agedForLastCall;
};
