// The bench of the tests that cross from a client computer to a server computer: the job
// tests' bench on the test clock; a client harness (owner 3000, client mode) whose client job
// is logged on at the server's port; the wire (2062) between the two ports; a server harness
// as the job receiver (2063, server mode); and the driver as 2061 in front of the controller
// fake. Cycle steps every party once and delivers what they posted.
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "capi/capi_job_records.h"
#include "capi/capi_manager.h"
#include "capi_controller_fake.h"
#include "capi_driver.h"
#include "fake_jobs.h"
#include "job_bench.h"
#include "threads/thread_ids.h"

constexpr std::uint16_t kClientOwner = 3000;
constexpr std::uint32_t kServerPort = 5100;
constexpr std::uint32_t kClientPort = 5200;

class CapiPeersBench : public ::testing::Test {
protected:
    CapiPeersBench() {
        VyRegisterCapiJobRecords();
        bench.Attach(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, driver);
        driver.RegisterApplication();
        wire.Route(kServerPort, K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID);
        wire.Route(kClientPort, kClientOwner);
        auto client = LoggedOnClient("SYSTEM", "127.0.0.1", kClientPort, 0);
        client->ServerEndpoint().SetAddressText("127.0.0.1");
        client->ServerEndpoint().SetPort(kServerPort);
        clientOwner.File(std::move(client));
    }
    // n connection objects in the manager's pool.
    void MakePlcis(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) driver.Manager().PlciPool().MakePlci(driver.Manager().applId, i, nullptr);
    }
    // The client's log-on as the server knows it: same login, the connection's real address.
    void LogOnAtServer() { server.File(LoggedOnClient("SYSTEM", "127.0.0.1", kClientPort, kLoopbackAddress)); }
    // Every party steps once (the driver unless told not to); the posts are delivered.
    void Cycle(int n, bool withDriver = true) {
        for (int i = 0; i < n; ++i) {
            clientOwner.StepAll();
            server.StepAll();
            if (withDriver) driver.Pass();
            bench.Pump();
            AfterCycle();
        }
    }
    virtual void AfterCycle() {}

    CJobBench bench;
    CVyCAPIControllerFake fake{{{2}}};
    CCapiDriver driver{bench.Distributor(), fake};
    CWireFake& wire = bench.Wire();
    CJobOwnerStandIn& clientOwner = bench.Owner(kClientOwner, K_VYJOBMODE_CLIENT);
    CJobOwnerStandIn& server = bench.Owner(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, K_VYJOBMODE_SERVER);
};
