#include "threads/client_general.h"

#include <new>

#include "data/record_copy.h"

CVyDataClientGeneral::CVyDataClientGeneral(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, owner, idNumber) {}

VyResult CVyDataClientGeneral::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL);
    m_firstText.clear();
    m_secondText.clear();
    m_firstValue = 0;
    m_thirdText.clear();
    m_secondValue = 0;
    m_ports.Clear();
    GetTimer().Stop();
    return SetResult(K_VYRES_OK);
}

#ifdef _WIN32
VyResult CVyDataClientGeneral::ReadFromDOM(IXMLDOMNode*) { return SetResult(K_VYRES_FAIL); }
VyResult CVyDataClientGeneral::WriteToDOM(IXMLDOMDocument*, IXMLDOMNode*) { return SetResult(K_VYRES_FAIL); }
#endif

VyResult CVyDataClientGeneral::ReadFromXML(const CVyXMLData*) { return SetResult(K_VYRES_FAIL); }

VyResult CVyDataClientGeneral::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument*, CVyXMLData*) {
    outNode = nullptr;
    return SetResult(K_VYRES_FAIL);
}

void CVyDataClientGeneral::CopyMembersTo(CVyDataClientGeneral& target) const {
    CopyBaseTo(target);
    target.m_firstText = m_firstText;
    target.m_secondText = m_secondText;
    target.m_firstValue = m_firstValue;
    target.m_thirdText = m_thirdText;
    target.m_secondValue = m_secondValue;
    target.m_ports = m_ports;
}

int CVyDataClientGeneral::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataClientGeneral::CopyMembersTo);
}

int CVyDataClientGeneral::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataClientGeneral::CopyMembersTo);
}
