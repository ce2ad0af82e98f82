#include "jobs/job_dial2.h"

bool CVyIMSGJobDataDial2::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    const auto& dial = static_cast<const CVyIMSGJobDataDial2&>(source);
    std::unique_ptr<CVyDataCall> call;
    if (dial.m_call != nullptr) {
        std::unique_ptr<CVyData> clone;
        if (dial.m_call->Clone(clone) == 0) {
            return false;
        }
        call.reset(static_cast<CVyDataCall*>(clone.release()));
    }
    CopyBaseFrom(source);
    m_sourceNumber = dial.m_sourceNumber;
    m_targetNumber = dial.m_targetNumber;
    m_call = std::move(call);
    return true;
}
