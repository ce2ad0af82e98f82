// CVyIMSGJobDataTAPIListen: the TAPI listen job (type 53, K_VYJBDT_TP_TAPI_LISTEN, data type
// JOBDATA_TAPI_LISTEN). Created and ended like the listen2 job (jobs/job_listen2.h), with
// the same numbers, and it carries the calls of its line, which its XML form is:
// WriteToXML writes the calls manager's "VYTAPICALLSMANAGER" element under the envelope and
// ReadFromXML reads the first such node among the envelope's children. Each machine only
// ends it (SHUTDOWN 8, CLEANUP 9; any other state K_VYRES_BADSTATE).
//
// Platform-free: no Windows header.
#pragma once

#include "jobs/passive_job.h"
#include "jobs/listen_numbers.h"
#include "tsp/tapi_calls_manager.h"

class CVyIMSGJobDataTAPIListen : public CVyIMSGJobDataPassive {
public:
    CVyIMSGJobDataTAPIListen() : CVyIMSGJobDataPassive(K_VYJBDT_TP_TAPI_LISTEN) {}

    // The calls manager's read of the first "VYTAPICALLSMANAGER" node of nodes;
    // K_VYRES_NOTFOUND when there is none.
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // The calls manager's write under parent (a node of the job's document); nothing and 0
    // when writing is suppressed; K_VYRES_POINTER for a null parent.
    VyResult WriteToXML(CVyXMLData* parent) override;
    // Copies the base fields, the numbers and the calls.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    CVyListenNumbers& Numbers() { return m_numbers; }
    const CVyListenNumbers& Numbers() const { return m_numbers; }
    CVyTAPICallsManager& Calls() { return m_calls; }
    const CVyTAPICallsManager& Calls() const { return m_calls; }

private:
    CVyListenNumbers m_numbers;
    CVyTAPICallsManager m_calls;
};
