#include "threads/client_general.h"

#include <new>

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
    std::unique_ptr<CVyDataClientGeneral> copy(new (std::nothrow) CVyDataClientGeneral(GetOwner(), 0));
    if (!copy) {
        out.reset();
        return 0;
    }
    CopyMembersTo(*copy);
    out = std::move(copy);
    return 1;
}

int CVyDataClientGeneral::CopyTo(CVyData* target) const {
    auto* settings = target && target->GetDataType() == GetDataType() ? dynamic_cast<CVyDataClientGeneral*>(target)
                                                                       : nullptr;
    if (!settings) return 0;
    if (settings != this) CopyMembersTo(*settings);
    return 1;
}
