// The bench of the CAPI job tests: the job tests' in-process bench on the test clock, the
// controller fake with two controllers of two B channels, the driver as 2061 with its
// application registered, and recorders for 2050 (status texts) and 2063 (job receiver,
// also the requester of the jobs filed through Request).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capi/capi_job.h"
#include "capi/capi_job_records.h"
#include "capi_controller_fake.h"
#include "capi_driver.h"
#include "job_bench.h"
#include "threads/message.h"
#include "threads/thread_ids.h"

class CapiJobBench : public ::testing::Test {
protected:
    CapiJobBench() {
        VyRegisterCapiJobRecords();
        bench.Attach(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, driver);
        driver.RegisterApplication();
    }

    CVyCAPIManager& Manager() { return driver.Manager(); }
    std::uint32_t ApplId() { return Manager().applId; }
    // n PLCI objects without controller entry in the manager's pool.
    void MakePlcis(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) Manager().PlciPool().MakePlci(ApplId(), i, nullptr);
    }
    // Posts job to 2061 as the job data of a REQUEST from 2063 with source reference ref; the
    // driver files it on the next Pump.
    template <typename Job>
    Job* Request(std::unique_ptr<Job> job, std::uint32_t ref = 77) {
        Job* raw = job.get();
        CVyMessage* message = nullptr;
        CVyMessage::NewMessage(message);
        message->Init(K_VYMSG_KIND_REQUEST, VyCapiJobAsData(job.release()), raw->GetJobType(), 1, 5, 0);
        message->SetReferences(0, ref, 0);
        message->Post(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, bench.Distributor(), 1,
                      true, false);
        bench.Pump();
        return raw;
    }
    // Driver passes with the messages they post delivered.
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) {
            driver.Pass();
            bench.Pump();
        }
    }
    void Advance(std::uint64_t ms) { bench.Clock().Advance(ms); }
    // The codes of what reached 2063, in order.
    std::vector<std::int32_t> JobReceiverCodes() {
        std::vector<std::int32_t> codes;
        for (const CReceived& seen : jobReceiver.Received()) codes.push_back(seen.code);
        return codes;
    }

    CJobBench bench;
    CVyCAPIControllerFake fake{{{2}, {2}}};
    CCapiDriver driver{bench.Distributor(), fake};
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CRecorder& jobReceiver = bench.Recorder(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
};
