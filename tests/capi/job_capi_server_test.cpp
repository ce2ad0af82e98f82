// The relay of CAPI operations: a caller on the client computer waits on each record while
// the client job carries it over the wire to the server job, the CAPI server job and the
// controller fake, and the answer comes back the same way.
#include "capi/job_capi_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "capi/capi_job_records.h"
#include "capi/capi_manager.h"
#include "capi/capi_record_types.h"
#include "capi/capi_results.h"
#include "capi_peers_bench.h"
#include "jobs/job_text.h"
#include "xml/document.h"
#include "threads/thread_ids.h"

namespace {

// The caller's records, kept by a base so that they outlive every job of the bench.
struct CCallerRecords {
    std::vector<std::unique_ptr<CVyCAPIFuncData>> records;
};

class JobCapiServer : public CCallerRecords, public CapiPeersBench {
protected:
    // A record the test keeps (the caller's): it outlives every job.
    CVyCAPIFuncData* Record(std::uint32_t id, std::uint32_t type, std::uint32_t applicationId = 0) {
        records.push_back(std::make_unique<CVyCAPIFuncData>());
        CVyCAPIFuncData* record = records.back().get();
        record->SetId(id);
        record->SetType(type);
        record->SetApplicationId(applicationId);
        return record;
    }

    JobCapiServer() { MakePlcis(1); }
    CVyIMSGJobDataCAPIServer* Start(CVyCAPIFuncData* first) {
        auto job = std::make_unique<CVyIMSGJobDataCAPIServer>();
        job->SetCurrentRecord(first);
        job->SetApplicationRegistry(&registry);
        return clientOwner.File(std::move(job));
    }
    // A local operation for the client job; the caller keeps record.
    void Put(CVyIMSGJobDataCAPIServer& job, CVyCAPIFuncData& record) {
        CVyMessage* message = nullptr;
        CVyMessage::NewMessage(message);
        message->Init(K_VYMSG_KIND_INFO, VyRecordAsData(&record), K_VYDT_CAPI_FUNCDATA, 1, 5, 0);
        message->SetReferences(job.GetJobId(), 0, 0);
        message->Post(kClientOwner, 4000, bench.Distributor(), 1, true, false);
        bench.Pump();
    }
    // A client job in RUN after its REGISTER went through; applicationId is its application's.
    CVyIMSGJobDataCAPIServer* Registered(std::uint32_t& applicationId) {
        LogOnAtServer();
        CVyCAPIFuncData* first = Record(1, K_CAPIFUNC_REGISTER);
        CVyIMSGJobDataCAPIServer* job = Start(first);
        Cycle(8);
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
        applicationId = first->GetApplicationId();
        return job;
    }

    // Before the bench's parties in the fixture's life: the records outlive every job.
    CVyCAPIApplicationRegistry registry;
};

}  // namespace

TEST_F(JobCapiServer, ACallerWaitsOnEachRecordThroughTheWholeRelay) {
    LogOnAtServer();
    auto registerRecord = Record(1, K_CAPIFUNC_REGISTER);
    registerRecord->SetMaxBDataBlocks(7);
    CVyCAPIFuncData* waited = registerRecord;
    bool woke = false;
    std::thread caller([&] { woke = waited->GetAnswerEvent().Wait(60000); });
    CVyIMSGJobDataCAPIServer* job = Start(registerRecord);
    Cycle(8);
    caller.join();
    ASSERT_TRUE(woke);
    EXPECT_EQ(registerRecord->GetFlagReturn(), 1u);
    EXPECT_EQ(registerRecord->GetReturnValue(), 0u);
    const std::uint32_t applicationId = registerRecord->GetApplicationId();
    ASSERT_NE(applicationId, 0u);
    EXPECT_EQ(job->GetState(), K_VYJOBSTATE_RUN);
    EXPECT_EQ(registry.Find(applicationId), job);

    auto put = Record(2, K_CAPIFUNC_PUT_MESSAGE, applicationId);
    CVyCAPIMessage listen;
    listen.applId = applicationId;
    listen.controller = 1;
    listen.BuildListenReq(3);
    std::memcpy(put->MessageBytes(), listen.GetWire(), listen.GetTotalLength());
    Put(*job, *put);
    Cycle(6);
    ASSERT_TRUE(put->GetAnswerEvent().IsSet());
    EXPECT_EQ(put->GetReturnValue(), 0u);
    EXPECT_EQ(fake.PutsOf(0x05, 0x80).size(), 1u);
    EXPECT_EQ(job->GetPendingCount(), 0u);
}

TEST_F(JobCapiServer, ADuplicateIdOnTheClientIsAbortedAtOnce) {
    std::uint32_t applicationId = 0;
    CVyIMSGJobDataCAPIServer* job = Registered(applicationId);
    auto wait = Record(7, K_CAPIFUNC_WAIT_FOR_SIGNAL, applicationId);
    auto again = Record(7, K_CAPIFUNC_GET_VERSION, applicationId);
    Put(*job, *wait);
    Put(*job, *again);
    clientOwner.StepAll();
    EXPECT_FALSE(wait->GetAnswerEvent().IsSet());
    ASSERT_TRUE(again->GetAnswerEvent().IsSet());
    EXPECT_EQ(again->GetFlagReturn(), 1u);
    EXPECT_EQ(job->GetPendingCount(), 1u);
}

TEST_F(JobCapiServer, AnAnswerThatNeverComesGivesAbortValuesOnBothSides) {
    std::uint32_t applicationId = 0;
    CVyIMSGJobDataCAPIServer* job = Registered(applicationId);
    // The CAPI side stays silent: the driver does not run.
    auto put = Record(2, K_CAPIFUNC_GET_MESSAGE, applicationId);
    Put(*job, *put);
    Cycle(2, false);
    EXPECT_FALSE(put->GetAnswerEvent().IsSet());
    bench.Clock().Advance(1100);
    const std::size_t sentBefore = wire.Received().size();
    server.StepAll();
    bench.Pump();
    // The server answers CONFIRMATION/TIMEOUT ...
    bool timeout = false;
    const auto sent = wire.Received();
    for (std::size_t i = sentBefore; i < sent.size(); ++i) {
        timeout |= sent[i].text.find("<attribute>18</attribute>") != std::string::npos;
    }
    EXPECT_TRUE(timeout);
    // ... and the caller gets the abort value.
    clientOwner.StepAll();
    ASSERT_TRUE(put->GetAnswerEvent().IsSet());
    EXPECT_EQ(put->GetReturnValue(), K_CAPI_MSGOSRESOURCEERR);
    EXPECT_EQ(put->GetFlagReturn(), 1u);
}

TEST_F(JobCapiServer, APeerWithoutAMatchingClientJobIsRefused) {
    auto first = Record(1, K_CAPIFUNC_REGISTER);
    CVyIMSGJobDataCAPIServer* job = Start(first);
    const std::uint32_t id = job->GetJobId();
    Cycle(6);
    ASSERT_TRUE(first->GetAnswerEvent().IsSet());
    EXPECT_EQ(first->GetFlagReturn(), 1u);
    EXPECT_EQ(first->GetReturnValue(), K_CAPI_REGOSRESOURCEERR);
    EXPECT_EQ(clientOwner.StatesOf(id).back(), K_VYJOBSTATE_ENDED);
    EXPECT_EQ(driver.JobCount(), 0u);
}

TEST_F(JobCapiServer, ShutdownWithCallersWaitingSetsEachEventOnceAndFreesNothing) {
    std::uint32_t applicationId = 0;
    CVyIMSGJobDataCAPIServer* job = Registered(applicationId);
    auto a = Record(5, K_CAPIFUNC_WAIT_FOR_SIGNAL, applicationId);
    auto b = Record(6, K_CAPIFUNC_WAIT_FOR_SIGNAL, applicationId);
    Put(*job, *a);
    Put(*job, *b);
    clientOwner.StepAll();
    ASSERT_EQ(job->GetPendingCount(), 2u);
    job->SetState(K_VYJOBSTATE_SHUTDOWN);
    clientOwner.StepAll();
    EXPECT_TRUE(a->GetAnswerEvent().IsSet());
    EXPECT_TRUE(b->GetAnswerEvent().IsSet());
    EXPECT_EQ(a->GetReturnValue(), K_CAPI_MSGOSRESOURCEERR);
    EXPECT_EQ(job->GetPendingCount(), 0u);
    EXPECT_EQ(registry.Find(applicationId), nullptr);
    // The records are still the test's: it frees them at its end.
}

TEST_F(JobCapiServer, AnIdTheRegistryRefusesEndsTheClient) {
    LogOnAtServer();
    // The fake gives the next application id 2; another job holds it already.
    CVyIMSGJobDataCAPIServer holder;
    ASSERT_EQ(registry.Register(2, &holder), K_VYRES_OK);
    auto first = Record(1, K_CAPIFUNC_REGISTER);
    CVyIMSGJobDataCAPIServer* job = Start(first);
    const std::uint32_t id = job->GetJobId();
    Cycle(8);
    ASSERT_TRUE(first->GetAnswerEvent().IsSet());
    EXPECT_EQ(first->GetApplicationId(), 2u);
    const auto states = clientOwner.StatesOf(id);
    EXPECT_NE(std::find(states.begin(), states.end(), K_VYJOBSTATE_SHUTDOWN), states.end());
    EXPECT_EQ(registry.Find(2), &holder);
}

TEST_F(JobCapiServer, ANodeWithoutARecordReadsAndKeepsTheCurrentOne) {
    CVyXMLDocument document;
    ASSERT_EQ(document.Parse("<JobDataCAPIServer><loginname>SYSTEM</loginname><hostname>pc</hostname>"
                             "<hostip>127.0.0.1</hostip><portnumber>5200</portnumber></JobDataCAPIServer>"),
              K_VYRES_OK);
    auto record = Record(9, K_CAPIFUNC_INSTALLED);
    CVyIMSGJobDataCAPIServer job;
    job.SetCurrentRecord(record);
    EXPECT_EQ(job.ReadFromXML(document.GetRoot()->Children()), K_VYRES_OK);
    EXPECT_EQ(job.GetCurrentRecord(), record);
    EXPECT_EQ(record->GetId(), 9u);
    EXPECT_EQ(job.GetLoginName(), "SYSTEM");
    job.SetCurrentRecord(nullptr);
    // Three of the four elements are refused.
    CVyXMLDocument short3;
    ASSERT_EQ(short3.Parse("<JobDataCAPIServer><loginname>SYSTEM</loginname><hostname>pc</hostname>"
                           "<hostip>127.0.0.1</hostip></JobDataCAPIServer>"),
              K_VYRES_OK);
    CVyIMSGJobDataCAPIServer other;
    EXPECT_EQ(other.ReadFromXML(short3.GetRoot()->Children()), K_VYRES_FAIL);
}
