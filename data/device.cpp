#include "data/device.h"

#include <utility>

#include "data/record_copy.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "foundation/text.h"
#include "xml/document.h"
#include "xml/node.h"

CVyDataDevice::CVyDataDevice(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATADEVICE, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataDevice::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATADEVICE);
    m_number.clear();
    m_deviceNumber.clear();
    m_virtual = 0;
    m_comment.clear();
    m_tapiLine.clear();
    m_alias.clear();
    return GetResult();
}

bool CVyDataDevice::TakeField(const std::string& name, const std::string& value) {
    if (name == K_VYDATADEVICE_FLAGVIRTUAL) {
        m_virtual = VyToLowerCopy(value) == "true" ? 1 : 0;
        return true;
    }
    const std::pair<const char*, std::string*> fields[] = {
        {K_VYDATADEVICE_NUMBER, &m_number},   {K_VYDATADEVICE_DEVICENUMBER, &m_deviceNumber},
        {K_VYDATADEVICE_COMMENT, &m_comment}, {K_VYDATADEVICE_TAPILINE, &m_tapiLine},
        {K_VYDATADEVICE_ALIAS, &m_alias},
    };
    for (const auto& field : fields) {
        if (name == field.first) {
            *field.second = value;
            return true;
        }
    }
    return false;
}

VyResult CVyDataDevice::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATADEVICE_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;

    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_NUMBER, m_number));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_DEVICENUMBER, m_deviceNumber));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_FLAGVIRTUAL, VirtualText()));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_COMMENT, m_comment));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_TAPILINE, m_tapiLine));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VYDATADEVICE_ALIAS, m_alias));
    return SetResult(result);
}

VyResult CVyDataDevice::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    return SetResult(
        VyDataReadFields(node, [this](const std::string& name, const std::string& value) { TakeField(name, value); }));
}

void CVyDataDevice::CopyMembersTo(CVyDataDevice& target) const {
    void* const owner = target.GetOwner();
    CopyBaseTo(target);
    target.SetOwner(owner);
    target.m_number = m_number;
    target.m_deviceNumber = m_deviceNumber;
    target.m_virtual = m_virtual;
    target.m_comment = m_comment;
    target.m_tapiLine = m_tapiLine;
    target.m_alias = m_alias;
}

int CVyDataDevice::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, nullptr, &CVyDataDevice::CopyMembersTo);
}

int CVyDataDevice::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataDevice::CopyMembersTo);
}
