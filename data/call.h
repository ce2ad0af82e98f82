// CVyDataCall: one call, as the phone workers report it to the provider server thread and
// as call lists exchange it (data type 9).
//
// It carries the remote party's number with its state, the names that belong to it, the
// local number, the direction, the start and end times and a free comment. Its own-tree
// form is the element "DATACALL" with the attribute "identifier":
//
//   <DATACALL identifier="3912345678.042">
//     <lastname>..</lastname> <firstname>..</firstname> <companyname>..</companyname>
//     <numberint>..</numberint> <preselection>..</preselection>   (only when not empty)
//     <datetimestart>3912345678.042</datetimestart> <datetimestop>0.000</datetimestop>
//     <flagcallout>TRUE</flagcallout> <comment>..</comment>          (comment when not empty)
//     <PHONE_NUMBER identifier=".."> .. </PHONE_NUMBER>
//   </DATACALL>
//
// The link number and the new-call mark travel only inside the process (Clone, CopyTo).
//
// Platform-free: no Windows header (the DOM form is in call_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/cstring.h"
#include "foundation/ntp_time.h"
#include "foundation/phone_number.h"

constexpr const char* K_VYDATACALL_ELEMENT = "DATACALL";
// The call record's type name among the message types.
constexpr const char* K_VYDATACALL_TYPE_NAME = "DTHDLR_DATACALL";

class CVyDataCall : public CVyData {
public:
    // Reset, then the start time becomes now and the identifier its text "seconds.mmm". A
    // non-zero idNumber is kept (with its text).
    explicit CVyDataCall(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataCall() override;

    // Always data type 9, whatever dataType says: a call record is never of another type.
    // Identifier number 0, every member empty or zero, the source name empty.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATACALL) override;
    std::string GetIdentifier() const override { return m_identifier; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // The shared DOM form: element "DATACALL" with the attribute "id"; the reader stores
    // nothing.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the attribute "identifier" (required: its failure code otherwise, nothing read)
    // and the field elements by exact name, values entity-decoded; the node's name is not
    // checked and the record is not reset first. An empty identifier becomes the start
    // time's seconds. Result: the first failure (a null child 0x8000000D, the remote
    // number's code), else 0.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step's code, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetLastName() const { return m_lastName; }
    void SetLastName(const std::string& text) { m_lastName = text; }
    const std::string& GetFirstName() const { return m_firstName; }
    void SetFirstName(const std::string& text) { m_firstName = text; }
    const std::string& GetCompanyName() const { return m_companyName; }
    void SetCompanyName(const std::string& text) { m_companyName = text; }
    CVyCTIPhoneNumber& RemoteNumber() { return m_remoteNumber; }
    const CVyCTIPhoneNumber& RemoteNumber() const { return m_remoteNumber; }
    // 1 for an outgoing call.
    std::int32_t GetCallOut() const { return m_callOut.GetValue(); }
    void SetCallOut(std::int32_t callOut) { m_callOut.SetValue(callOut); }
    const std::string& GetNumberInt() const { return m_numberInt; }
    void SetNumberInt(const std::string& text) { m_numberInt = text; }
    const std::string& GetPreselection() const { return m_preselection; }
    void SetPreselection(const std::string& text) { m_preselection = text; }
    const std::string& GetComment() const { return m_comment; }
    void SetComment(const std::string& text) { m_comment = text; }
    CVyNTPTime& StartTime() { return m_startTime; }
    const CVyNTPTime& StartTime() const { return m_startTime; }
    CVyNTPTime& EndTime() { return m_endTime; }
    const CVyNTPTime& EndTime() const { return m_endTime; }
    void SetIdentifier(const std::string& identifier) { m_identifier = identifier; }
    std::uint32_t GetLinkNumber() const { return m_linkNumber; }
    void SetLinkNumber(std::uint32_t number) { m_linkNumber = number; }
    // 1 when the call is new, 0 when the state of a known call changes.
    std::uint32_t GetNewCallMark() const { return m_newCallMark; }
    void SetNewCallMark(std::uint32_t mark) { m_newCallMark = mark; }

private:
    void CopyMembersTo(CVyDataCall& target) const;
    // The text member read from the element of the name, or null.
    std::string* TextField(const std::string& name);

    std::string m_lastName;
    std::string m_firstName;
    std::string m_companyName;
    CVyCTIPhoneNumber m_remoteNumber;
    CVyBoolString m_callOut;
    std::string m_numberInt;
    std::string m_preselection;
    std::string m_comment;
    CVyNTPTime m_startTime;
    CVyNTPTime m_endTime;
    std::string m_identifier;
    std::uint32_t m_linkNumber = 0;
    std::uint32_t m_newCallMark = 0;
};
