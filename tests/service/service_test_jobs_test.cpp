// The program's test jobs: LISTEN's listen job and DIAL's dial job carry the test identity.
#include <gtest/gtest.h>

#include "capi/job_dial.h"
#include "jobs/job_listen.h"
#include "jobs/job_types.h"
#include "service/service_test_jobs.h"

namespace {

TEST(ServiceTestJobs, TheListenJobCarriesTheTestIdentity) {
    CVyTestJobIdentity identity;
    CVyData* record = VyServiceTestJobs().NewListenJob(identity);
    ASSERT_NE(record, nullptr);
    auto* job = static_cast<CVyIMSGJobDataListen*>(VyJobOf(record));
    EXPECT_EQ(job->GetJobType(), K_VYJBDT_TP_LISTEN);
    EXPECT_EQ(job->GetIdSource(), 4711u);
    EXPECT_EQ(job->GetFirstListenNumber(), "38");
    EXPECT_EQ(job->GetSecondListenNumber(), "31");
    EXPECT_EQ(job->GetLoginName(), "SYSTEM");
    EXPECT_EQ(job->ClientEndpoint().GetAddressText(), "192.168.1.10");
    delete job;
}

TEST(ServiceTestJobs, TheDialJobCarriesTheTestIdentityAndTheNumberAsItIs) {
    CVyTestJobIdentity identity;
    for (const std::string number : {"*12", ""}) {
        CVyData* record = VyServiceTestJobs().NewDialJob(number, identity);
        ASSERT_NE(record, nullptr);
        auto* job = static_cast<CVyIMSGJobDataDial*>(VyJobOf(record));
        EXPECT_EQ(job->GetJobType(), K_VYJBDT_TP_DIAL);
        EXPECT_EQ(job->GetIdSource(), 4711u);
        EXPECT_EQ(job->Call().RemoteNumber().GetNumber(), number);
        EXPECT_EQ(job->GetTargetNumber(), number);
        EXPECT_EQ(job->GetLoginName(), "SYSTEM");
        EXPECT_EQ(job->ClientEndpoint().GetAddressText(), "192.168.1.10");
        delete job;
    }
}

}  // namespace
