#include "service/service_test_jobs.h"

#include <new>

#include "jobs/job_listen.h"

CVyData* CVyServiceTestJobs::NewDialJob(const std::string&, const CVyTestJobIdentity&) { return nullptr; }

CVyData* CVyServiceTestJobs::NewListenJob(const CVyTestJobIdentity& identity) {
    auto* job = new (std::nothrow) CVyIMSGJobDataListen();
    if (job == nullptr) return nullptr;
    job->SetIdSource(identity.jobNumber);
    job->SetFirstListenNumber(identity.listenText1);
    job->SetSecondListenNumber(identity.listenText2);
    job->SetLoginName(identity.loginName);
    job->AddClientAddress(identity.clientAddress);
    return VyJobAsData(job);
}

IVyTestJobFactory& VyServiceTestJobs() {
    static CVyServiceTestJobs factory;
    return factory;
}
