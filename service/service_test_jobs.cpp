#include "service/service_test_jobs.h"

#include <new>

#include "capi/job_dial.h"
#include "jobs/job_listen.h"

CVyData* CVyServiceTestJobs::NewDialJob(const std::string& number, const CVyTestJobIdentity& identity) {
    auto* job = new (std::nothrow) CVyIMSGJobDataDial();
    if (job == nullptr) return nullptr;
    job->SetIdSource(identity.jobNumber);
    // The call record carries the number to dial; the job dials what its target says.
    job->Call().RemoteNumber().SetNumber(number);
    job->SetTargetNumber(number);
    job->SetLoginName(identity.loginName);
    job->AddClientAddress(identity.clientAddress);
    return VyJobAsData(job);
}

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
