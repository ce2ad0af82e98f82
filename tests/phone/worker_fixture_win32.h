// The bed of the tests that drive a phone worker against the simulated phone: Winsock, the
// record types, a distributor, the real connection manager on ports of this test process,
// one simulated phone on 127.0.0.2, and a probe worker started for it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/lock_table.h"
#include "net/conmgr_thread_win32.h"
#include "net/socket_data.h"
#include "net/winsock_session_win32.h"
#include "probe_worker_win32.h"
#include "sim_phone_win32.h"
#include "tests/net/test_ports_win32.h"
#include "threads/distributor.h"
#include "threads/record_types.h"

constexpr std::uint16_t kWorkerId = 0x4000;

class CPhoneWorkerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winsock.Start());
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(phone.IsReady());
        ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
        // Outgoing connections bind to ports of this test process only.
        conmgr->GetHandler().GetPortSet().Clear();
        conmgr->GetHandler().GetPortSet().SetFromText(PortListText(TakeTestPorts(40)));
    }
    void TearDown() override {
        worker.reset();
        EXPECT_EQ(VyDeleteConMgr(conmgr), K_VYRES_OK);
    }

    // A worker for the simulated phone with the login, started and given its endpoints.
    void StartWorker(const std::string& login = "", const std::string& password = "") {
        CVySnomPhoneProfile profile;
        profile.SetIdentifier("P1");
        profile.PhoneEndpoint().SetAddressText(phone.GetAddress());
        profile.PhoneEndpoint().SetPort(phone.GetHttpPort());
        profile.SetUserLogin(login);
        profile.SetUserPassword(password);
        worker.reset(new CProbeWorker());
        worker->SetName("P1");
        worker->SetProfile(profile);
        ASSERT_TRUE(worker->Start(&distributor, kWorkerId));
        ASSERT_TRUE(worker->Run([](CProbeWorker& w) { w.TakeProfileEndpoints(); }));
    }
    // Sends a GET of the path from the worker's thread: its result.
    VyResult SendGet(const std::string& path) {
        VyResult result = K_VYRES_FAIL;
        EXPECT_TRUE(worker->Run([&](CProbeWorker& w) { result = w.SendPhoneGet(path, K_VYPHONE_TAG_INFO_PAGE, 1); }));
        return result;
    }
    // The replies once count have arrived, and a short while later (no second completion).
    std::vector<CSeenReply> SettledReplies(std::size_t count) {
        worker->WaitForReplies(count);
        ::Sleep(200);
        return worker->Replies();
    }

    CVyWinsockSession winsock;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CSimPhone phone;
    CVyConMgrThrd* conmgr = nullptr;
    std::unique_ptr<CProbeWorker> worker;
};

