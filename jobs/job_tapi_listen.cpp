#include "jobs/job_tapi_listen.h"

bool CVyIMSGJobDataTAPIListen::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    const auto& listen = static_cast<const CVyIMSGJobDataTAPIListen&>(source);
    CopyBaseFrom(source);
    m_numbers = listen.m_numbers;
    m_calls = listen.m_calls;
    return true;
}

VyResult CVyIMSGJobDataTAPIListen::ReadFromXML(const CVyXMLDataList& nodes) {
    for (const CVyXMLData* node : nodes) {
        // Without calls the element comes back from the parser as a leaf element.
        const bool named = node != nullptr && node->GetName() == K_VYTAPICALLSMANAGER_ELEMENT;
        if (named && (node->GetKind() == K_VYXML_NODE || node->GetKind() == K_VYXML_ELEMENT)) {
            return m_calls.ReadFromXML(node);
        }
    }
    return K_VYRES_NOTFOUND;
}

VyResult CVyIMSGJobDataTAPIListen::WriteToXML(CVyXMLData* parent) {
    if (IsXMLWritingSuppressed()) {
        return K_VYRES_OK;
    }
    if (parent == nullptr) {
        return K_VYRES_POINTER;
    }
    return m_calls.WriteToXML(&Document(), parent);
}
