// The test jobs of the service program's dialog, made from the job layer's records: LISTEN
// posts a listen job (data type 14) and DIAL a dial job (data type 13), each with the test
// identity.
//
// Platform-free: no Windows header.
#pragma once

#include "service/test_jobs.h"

class CVyServiceTestJobs : public IVyTestJobFactory {
public:
    // A CVyIMSGJobDataDial with idsource = the job number, the number as its call record's
    // number and its target, the login name and the client address of the identity; null when
    // it cannot be made.
    CVyData* NewDialJob(const std::string& number, const CVyTestJobIdentity& identity) override;
    // A CVyIMSGJobDataListen with idsource = the job number, the two listen numbers, the login
    // name and the client address of the identity; null when it cannot be made.
    CVyData* NewListenJob(const CVyTestJobIdentity& identity) override;
};

// The process's one factory of the program.
IVyTestJobFactory& VyServiceTestJobs();
