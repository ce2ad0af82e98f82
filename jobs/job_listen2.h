// CVyIMSGJobDataListen2: the listen2 job (type 40, K_VYJBDT_TP_LISTEN2, data type
// JOBDATA_LISTEN2). The root and the client job create it, give it its numbers, endpoints,
// connection mode and owner, and post it to the job receiver (2063); they end it by setting
// SHUTDOWN. It has no XML form (reader and writer K_VYRES_FAIL) and no exchange of its own:
// each machine only ends it (SHUTDOWN 8, CLEANUP 9; any other state K_VYRES_BADSTATE).
//
// Platform-free: no Windows header.
#pragma once

#include "jobs/listen_numbers.h"
#include "jobs/passive_job.h"

class CVyIMSGJobDataListen2 : public CVyIMSGJobDataPassive {
public:
    CVyIMSGJobDataListen2() : CVyIMSGJobDataPassive(K_VYJBDT_TP_LISTEN2) {}

    // Copies the base fields and the numbers.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    CVyListenNumbers& Numbers() { return m_numbers; }
    const CVyListenNumbers& Numbers() const { return m_numbers; }

private:
    CVyListenNumbers m_numbers;
};
