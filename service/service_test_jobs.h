// The test jobs of the service program's dialog, made from the job layer's records: LISTEN
// posts a listen job (data type 14) with the test identity. DIAL would post a dial job (data
// type 13), whose record the job layer does not offer yet: until it does, DIAL posts nothing.
//
// Platform-free: no Windows header.
#pragma once

#include "service/test_jobs.h"

class CVyServiceTestJobs : public IVyTestJobFactory {
public:
    // Null: no dial job record exists in this program yet.
    CVyData* NewDialJob(const std::string& number, const CVyTestJobIdentity& identity) override;
    // A CVyIMSGJobDataListen with idsource = the job number, the two listen numbers, the login
    // name and the client address of the identity; null when it cannot be made.
    CVyData* NewListenJob(const CVyTestJobIdentity& identity) override;
};

// The process's one factory of the program.
IVyTestJobFactory& VyServiceTestJobs();
