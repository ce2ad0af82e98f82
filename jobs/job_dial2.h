// CVyIMSGJobDataDial2: the dial2 job (type 39, K_VYJBDT_TP_DIAL2, data type JOBDATA_DIAL2).
// The root creates it for a call request: it copies the call's numbers into it, hands it
// the call record (the job owns it) and posts it to the job receiver (2063). It has no XML
// form (reader and writer K_VYRES_FAIL) and no exchange of its own: each machine only ends it
// (SHUTDOWN 8, CLEANUP 9; any other state K_VYRES_BADSTATE).
//
// Platform-free: no Windows header.
#pragma once

#include <memory>
#include <string>

#include "data/call.h"
#include "jobs/passive_job.h"

class CVyIMSGJobDataDial2 : public CVyIMSGJobDataPassive {
public:
    CVyIMSGJobDataDial2() : CVyIMSGJobDataPassive(K_VYJBDT_TP_DIAL2) {}

    // Copies the base fields, the numbers and a clone of the call record (none when the
    // source has none); false, this job unchanged, when the clone cannot be made.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    const std::string& GetSourceNumber() const { return m_sourceNumber; }
    void SetSourceNumber(const std::string& number) { m_sourceNumber = number; }
    const std::string& GetTargetNumber() const { return m_targetNumber; }
    void SetTargetNumber(const std::string& number) { m_targetNumber = number; }
    // The call record the job was started for; null when none.
    const CVyDataCall* GetCall() const { return m_call.get(); }
    void SetCall(std::unique_ptr<CVyDataCall> call) { m_call = std::move(call); }

private:
    std::string m_sourceNumber;
    std::string m_targetNumber;
    std::unique_ptr<CVyDataCall> m_call;
};
