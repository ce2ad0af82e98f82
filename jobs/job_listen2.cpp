/*
 * Copies a listen2 job, refusing a source of another type before the cast that reads its numbers.
 */
#include "jobs/job_listen2.h"

bool CVyIMSGJobDataListen2::CopyFrom(const CVyIMSGJobData& source) {
    if (source.GetJobType() != GetJobType()) {
        return false;
    }
    CopyBaseFrom(source);
    m_numbers = static_cast<const CVyIMSGJobDataListen2&>(source).m_numbers;
    return true;
}
