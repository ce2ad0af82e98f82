// The program's test jobs: LISTEN's listen job carries the test identity; DIAL has no dial job
// record to make yet.
#include <gtest/gtest.h>

#include "jobs/job_listen.h"
#include "jobs/job_types.h"
#include "service/service_test_jobs.h"

namespace {

TEST(ServiceTestJobs, TheListenJobCarriesTheTestIdentityAndDialMakesNothingYet) {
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
    EXPECT_EQ(VyServiceTestJobs().NewDialJob("*12", identity), nullptr);
}

}  // namespace
