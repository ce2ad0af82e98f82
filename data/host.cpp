#include "data/host.h"

#include <cstdlib>

#include "data/record_copy.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "xml/document.h"
#include "xml/node.h"

CVyDataComputer::CVyDataComputer(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATACOMPUTER, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataComputer::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATACOMPUTER);
    m_hostIdent.Reset();
    m_deviceNumber.clear();
    m_acceptAllUsers = 0;
    m_comparisonOrder = 0;
    m_ctiDeviceNumbers.RemoveAll();
    return GetResult();
}

int CVyDataComputer::IsSameIdentifier(const CVyData* other) const {
    const CVyDataComputer* host =
        other && other->GetDataType() == GetDataType() ? dynamic_cast<const CVyDataComputer*>(other) : nullptr;
    if (!host) return 0;
    const CVyComputerIdent& mine = m_hostIdent;
    const CVyComputerIdent& theirs = host->m_hostIdent;
    if (m_comparisonOrder == 0) {
        if (!mine.GetName().empty() && mine.GetName() == theirs.GetName()) return 1;
        if (mine.GetAddress() == 0) return 0;
        return mine.GetAddress() == theirs.GetAddress() ? 1 : 0;
    }
    if (mine.GetAddress() != 0 && mine.GetAddress() == theirs.GetAddress()) return 1;
    // Address first: two set addresses that differ are two computers, whatever their
    // names say.
    if (mine.GetAddress() != 0 && theirs.GetAddress() != 0) return 0;
    if (mine.GetName().empty()) return 0;
    return mine.GetName() == theirs.GetName() ? 1 : 0;
}

bool CVyDataComputer::TakeField(const std::string& name, const std::string& value) {
    if (name == K_VYDATAHOST_IPADDRESS) {
        m_hostIdent.SetAddressText(value);
    } else if (name == K_VYDATAHOST_NAME) {
        m_hostIdent.SetName(value);
    } else if (name == K_VYDATAHOST_DEVICENUMBER) {
        m_deviceNumber = value;
    } else if (name == K_VYDATAHOST_FLAGACCEPTALLUSER) {
        m_acceptAllUsers = std::strtol(value.c_str(), nullptr, 10) > 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

VyResult CVyDataComputer::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAHOST_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;

    std::string cti;
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATAHOST_IPADDRESS, m_hostIdent.GetAddressText()));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATAHOST_NAME, m_hostIdent.GetName()));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATAHOST_DEVICENUMBER, m_deviceNumber));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATAHOST_FLAGACCEPTALLUSER, AcceptAllUsersText()));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATAHOST_CTIDEVICENMBS, m_ctiDeviceNumbers.GetCommaText(cti)));
    return SetResult(result);
}

VyResult CVyDataComputer::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    return SetResult(VyDataReadFields(node, [this](const std::string& name, const std::string& value) {
        if (TakeField(name, value) || name != K_VYDATAHOST_CTIDEVICENMBS) return;
        // The element gives the whole list: a record read twice holds each number once.
        m_ctiDeviceNumbers.RemoveAll();
        m_ctiDeviceNumbers.SetFromCommaText(value);
    }));
}

void CVyDataComputer::CopyMembersTo(CVyDataComputer& target) const {
    CopyBaseTo(target);
    target.m_hostIdent = m_hostIdent;
    target.m_deviceNumber = m_deviceNumber;
    target.m_acceptAllUsers = m_acceptAllUsers;
    target.m_ctiDeviceNumbers = m_ctiDeviceNumbers;
}

int CVyDataComputer::Clone(std::unique_ptr<CVyData>& out) const {
    if (!VyCloneRecord(out, *this, GetOwner(), &CVyDataComputer::CopyMembersTo)) return 0;
    static_cast<CVyDataComputer&>(*out).m_comparisonOrder = m_comparisonOrder;
    return 1;
}

int CVyDataComputer::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataComputer::CopyMembersTo);
}
