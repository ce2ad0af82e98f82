// CVyIMSGJobDataPassive: the base of the jobs that are created, filled and ended by other
// jobs and carry no exchange of their own here (dial2, listen2, TAPI listen). Each machine
// only ends such a job: SHUTDOWN goes to CLEANUP, CLEANUP to ENDED; any other state is left
// with K_VYRES_BADSTATE. Without an XML form of their own, reader and writer give
// K_VYRES_FAIL.
//
// Platform-free: no Windows header.
#pragma once

#include "jobs/job_data.h"

class CVyIMSGJobDataPassive : public CVyIMSGJobData {
public:
    VyResult ReadFromXML(const CVyXMLDataList&) override { return K_VYRES_FAIL; }
    VyResult WriteToXML(CVyXMLData*) override { return K_VYRES_FAIL; }
    VyResult StateMachineClient() override { return StepEnding(); }
    VyResult StateMachineServer() override { return StepEnding(); }
    VyResult StateMachineClientStandAlone() override { return StepEnding(); }

protected:
    explicit CVyIMSGJobDataPassive(eVyJobDataType jobType) : CVyIMSGJobData(jobType) {}
};
