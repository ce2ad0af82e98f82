// CVyDataComputer: one computer taking part in the client/server exchanges of the jobs
// (data type 3): its network identity, the device number it serves, whether it accepts
// every user, and the CTI device numbers.
//
// Own-tree form, the element "DATAHOST" without an "identifier" attribute:
//
//   <DATAHOST>
//     <ipaddress>192.168.1.20</ipaddress> <name>pc-17</name> <devicenumber>..</devicenumber>
//     <flagacceptalluser>1</flagacceptalluser> <ctidevicenmbs>201,202</ctidevicenmbs>
//   </DATAHOST>
//
// Every field is written, empty texts too. The DOM form (host_dom_win32.cpp) is the element
// "DATAHOST" with the attribute "id" and the same fields but the CTI device numbers.
//
// The record's identifier is the base identifier-number text; whether two records name the
// same computer is decided by the host identities (IsSameIdentifier).
//
// Platform-free: no Windows header (the DOM form is in host_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/computer_ident.h"
#include "foundation/string_list.h"

constexpr const char* K_VYDATAHOST_ELEMENT = "DATAHOST";
// Field names of both forms ("ctidevicenmbs" only in the own tree).
constexpr const char* K_VYDATAHOST_IPADDRESS = "ipaddress";
constexpr const char* K_VYDATAHOST_NAME = "name";
constexpr const char* K_VYDATAHOST_DEVICENUMBER = "devicenumber";
constexpr const char* K_VYDATAHOST_FLAGACCEPTALLUSER = "flagacceptalluser";
constexpr const char* K_VYDATAHOST_CTIDEVICENMBS = "ctidevicenmbs";
// The host record's type name among the message types.
constexpr const char* K_VYDATACOMPUTER_TYPE_NAME = "DTHDLR_DATACOMPUTER";

class CVyDataComputer : public CVyData {
public:
    // Reset; a non-zero idNumber is kept (with its text).
    explicit CVyDataComputer(void* owner = nullptr, std::uint32_t idNumber = 0);

    // Always data type 3. Identifier number 0, host identity cleared, device number empty,
    // accept flag 0, comparison order 0 (name first), no CTI device numbers.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATACOMPUTER) override;
    std::string GetIdentifier() const override { return GetIdNumberText(); }
    // Whether other, a host record, is the same computer. Comparison order 0: equal
    // non-empty names, else equal addresses when this one's address is set. Any other
    // order: equal addresses when this one's is set; two set addresses that differ are not
    // the same; else equal non-empty names. Records of another type: 0.
    int IsSameIdentifier(const CVyData* other) const override;
#ifdef _WIN32
    // DOM form: children "ipaddress", "name", "devicenumber", "flagacceptalluser" by name;
    // the CTI device numbers are not in this form.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the field elements by exact name, values entity-decoded; neither the node's name
    // nor an "identifier" attribute is looked at, and the record is not reset first.
    // "flagacceptalluser" is 1 for a decimal number above 0, else 0. A null node
    // 0x8000000D; a null child 0x8000000D and the others are still read.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step's code, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies the base state, owner and members; the comparison order is not copied.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    CVyComputerIdent& HostIdent() { return m_hostIdent; }
    const CVyComputerIdent& HostIdent() const { return m_hostIdent; }
    const std::string& GetDeviceNumber() const { return m_deviceNumber; }
    void SetDeviceNumber(const std::string& text) { m_deviceNumber = text; }
    std::uint8_t GetAcceptAllUsers() const { return m_acceptAllUsers; }
    void SetAcceptAllUsers(std::uint8_t accept) { m_acceptAllUsers = accept ? 1 : 0; }
    // 0 compares by name first, any other value by IP address first.
    std::uint32_t GetComparisonOrder() const { return m_comparisonOrder; }
    void SetComparisonOrder(std::uint32_t order) { m_comparisonOrder = order; }
    CVyStringList& CtiDeviceNumbers() { return m_ctiDeviceNumbers; }
    const CVyStringList& CtiDeviceNumbers() const { return m_ctiDeviceNumbers; }

private:
    void CopyMembersTo(CVyDataComputer& target) const;
    // The field of the name takes the value; false for another name. Shared by both forms.
    bool TakeField(const std::string& name, const std::string& value);
    std::string AcceptAllUsersText() const { return m_acceptAllUsers ? "1" : "0"; }

    CVyComputerIdent m_hostIdent;
    std::string m_deviceNumber;
    std::uint8_t m_acceptAllUsers = 0;
    std::uint32_t m_comparisonOrder = 0;
    CVyStringList m_ctiDeviceNumbers;
};
