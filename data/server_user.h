// CVyDataServerUser: a user as a server knows it (data type 11): login name, first and last
// name, the host name or address the user works from, a device number and a list of further
// device numbers, and the computers the user may log on from.
//
// Its own-tree form is the element "DATASERVERUSER" without an "identifier" attribute; every
// field is written, also when empty:
//
//   <DATASERVERUSER>
//     <loginname>..</loginname> <firstname>..</firstname> <lastname>..</lastname>
//     <hostnameip>..</hostnameip> <devicenmb>..</devicenmb> <devicenmbs>201,202</devicenmbs>
//     <COMPUTER_IDENT_LIST identifier=".."> <COMPUTER_IDENT ..>..</COMPUTER_IDENT> </COMPUTER_IDENT_LIST>
//   </DATASERVERUSER>
//
// The DOM form is the element "DATASERVERUSER" with the attribute "id" and the five text
// fields only. The computers the user is logged on from (the first identity list), the
// state value and the notify-calls flag live only inside the process.
//
// Platform-free: no Windows header (the DOM form is in server_user_dom_win32.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "data/data.h"
#include "foundation/computer_ident.h"
#include "foundation/string_list.h"

constexpr const char* K_VYDATASERVERUSER_ELEMENT = "DATASERVERUSER";

class CVyDataServerUser : public CVyData {
public:
    explicit CVyDataServerUser(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataServerUser() override = default;

    // Always data type 11. Identifier number 0, the five texts empty, the state value 1, the
    // notify-calls flag 1,
    // both identity lists and the device numbers emptied.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATASERVERUSER) override;
    // The login name.
    std::string GetIdentifier() const override { return m_loginName; }
    // 1 for a server user whose login name is byte-equal (case counts).
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the text fields by exact name, entity-decoded and otherwise unchanged;
    // "devicenmbs" replaces the device numbers; a "COMPUTER_IDENT_LIST" child is appended to
    // the second identity list. No attribute is needed and the record is not reset first.
    // Result: the first failure (null node or child 0x8000000D, the identity list's code).
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step ends the writing and is returned.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // A copy without the owner: the new record has none.
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies everything but the owner, which the target keeps.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetLoginName() const { return m_loginName; }
    void SetLoginName(const std::string& text) { m_loginName = text; }
    const std::string& GetFirstName() const { return m_firstName; }
    void SetFirstName(const std::string& text) { m_firstName = text; }
    const std::string& GetLastName() const { return m_lastName; }
    void SetLastName(const std::string& text) { m_lastName = text; }
    const std::string& GetHostNameIp() const { return m_hostNameIp; }
    void SetHostNameIp(const std::string& text) { m_hostNameIp = text; }
    const std::string& GetDeviceNmb() const { return m_deviceNmb; }
    void SetDeviceNmb(const std::string& text) { m_deviceNmb = text; }
    std::int32_t GetState() const { return m_state; }
    void SetState(std::int32_t state) { m_state = state; }
    // Whether the user wants call notifications (non-zero: yes); the log-on jobs carry it.
    std::int32_t GetNotifyCalls() const { return m_notifyCalls; }
    void SetNotifyCalls(std::int32_t notify) { m_notifyCalls = notify; }

    // The computers the user is logged on from (never serialised).
    CVyComputerIdentList& LoggedOnIdents() { return m_loggedOnIdents; }
    const CVyComputerIdentList& LoggedOnIdents() const { return m_loggedOnIdents; }
    // The computers the user may log on from ("COMPUTER_IDENT_LIST" of the own tree).
    CVyComputerIdentList& ComputerIdents() { return m_computerIdents; }
    const CVyComputerIdentList& ComputerIdents() const { return m_computerIdents; }
    // Further device numbers ("devicenmbs", comma-separated in the own tree).
    CVyStringList& DeviceNmbs() { return m_deviceNmbs; }
    const CVyStringList& DeviceNmbs() const { return m_deviceNmbs; }

private:
    // The five text fields with their element names, in written order.
    using FieldText = std::pair<const char*, std::string*>;
    std::array<FieldText, 5> TextFields();
    // Stores value in the text field of the name; false when there is none.
    bool ApplyTextField(const std::string& name, const std::string& value);
    void CopyMembersTo(CVyDataServerUser& target) const;

    std::string m_loginName;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_hostNameIp;
    std::string m_deviceNmb;
    std::int32_t m_state = 1;
    std::int32_t m_notifyCalls = 1;
    CVyComputerIdentList m_loggedOnIdents;
    CVyComputerIdentList m_computerIdents;
    CVyStringList m_deviceNmbs;
};
