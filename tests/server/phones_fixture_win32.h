// The bed of the tests that run the provider server thread with real phone workers against
// simulated phones: Winsock, the record types, the real connection manager on ports of the
// test process, two simulated phones (127.0.0.2 and 127.0.0.3), the phone-worker pool, the
// server thread and a recording TSP manager. Real time: the workers' timers run on the
// process clock.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "foundation/lock_table.h"
#include "net/conmgr_thread_win32.h"
#include "net/socket_data.h"
#include "net/winsock_session_win32.h"
#include "phone/phone_pool_win32.h"
#include "pipes/pipe_records.h"
#include "server/server_thread_win32.h"
#include "server_peers_win32.h"
#include "tests/foundation/telephony_fakes.h"
#include "tests/net/test_ports_win32.h"
#include "tests/phone/sim_phone_win32.h"
#include "threads/distributor.h"
#include "threads/record_types.h"
#include "threads/thread_ids.h"


// A phone's set-up takes several page reads and posts.
constexpr int kPhoneSetupWaitMs = 60000;

class CServerPhonesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winsock.Start());
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        VyRegisterTspLayerTypes();
        VyRegisterPipeRecords();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(first.IsReady());
        ASSERT_TRUE(second.IsReady());
        ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
        conmgr->GetHandler().GetPortSet().Clear();
        conmgr->GetHandler().GetPortSet().SetFromText(PortListText(TakeTestPorts(40)));
        ASSERT_TRUE(tsp.Start());
        server = std::make_unique<CVyWThrdSNOMtspSERVER>(&distributor, FALSE);
        CVyServerSettings settings;
        server->Configure(settings, profiles);
        server->SetNotifyPipeName("\\\\.\\pipe\\VOSKARI_NOTIFY_phones_" + std::to_string(::GetCurrentProcessId()));
        ASSERT_TRUE(server->CreateThread());
        ASSERT_EQ(VyStartPhonePool(pool, &distributor), K_VYRES_OK);
    }
    void TearDown() override {
        EXPECT_EQ(VyDeletePhonePool(pool), K_VYRES_OK);
        if (server) {
            server->StopThread(0);
            EXPECT_TRUE(server->WaitExit(kPeerWaitMs));
            server.reset();
        }
        EXPECT_EQ(VyDeleteConMgr(conmgr), K_VYRES_OK);
    }

    // The profile of a phone sent to the pool, as the provider's start does. keepNumbers: the
    // phone dials numbers as TAPI gives them.
    void StartWorker(const std::string& identifier, const CSimPhone& phone, bool keepNumbers = false) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDATATYPE_SNOM_PHONE_PROFILE));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDATATYPE_SNOM_PHONE_PROFILE, 1, 5, 0);
        auto* profile = VyRecordAs<CVySnomPhoneProfile>(message->GetData());
        profile->SetIdentifier(identifier);
        profile->PhoneEndpoint().SetAddressText(phone.GetAddress());
        profile->PhoneEndpoint().SetPort(phone.GetHttpPort());
        profile->SetHostPort(TakeTestPort());
        profile->SetUseActionUrlData(1);
        profile->SetOutgoingNumbersSuppressModification(keepNumbers ? 1 : 0);
        ASSERT_EQ(tsp.Send(message, K_VYTHREAD_PHONE_POOL_ID), K_VYRES_OK);
    }

    // The phone rings with callId until the server announces the call: the worker takes
    // callbacks only once it is idle, and a call id it knows makes no second call. TRUE once
    // the call is there.
    bool RingUntilAnnounced(CSimPhone& phone, const std::string& callId) {
        const std::size_t before = CountAnnounced(tsp.Seen());
        const auto more = [&](const std::vector<CSeen>& seen) { return CountAnnounced(seen) > before; };
        const ULONGLONG deadline = ::GetTickCount64() + kPhoneSetupWaitMs;
        bool arrived = false;
        while (!arrived && ::GetTickCount64() < deadline) {
            if (phone.Command("callback IncomingCall " + callId + " sip:200@pbx.local") != "OK") ::Sleep(50);
            arrived = tsp.WaitSeen(more, 1000);
        }
        return arrived;
    }
    // The new calls the server has announced to the TSP manager.
    static std::size_t CountAnnounced(const std::vector<CSeen>& seen) {
        std::size_t count = 0;
        for (const CSeen& one : seen) {
            count += one.kind == K_VYMSG_KIND_INFO && one.type == K_VYDT_TAPI_CALL && one.call.function == 14 ? 1 : 0;
        }
        return count;
    }

    // Waits until a line set with exactly these names has reached the TSP manager.
    bool WaitLineSet(const std::vector<std::string>& names) {
        return tsp.WaitSeen(
            [&](const std::vector<CSeen>& seen) {
                for (const CSeen& one : seen) {
                    if (one.type == K_VYDT_TAPI_LINEDATA_MANAGER && one.kind == K_VYMSG_KIND_INFO &&
                        one.lineNames == names) {
                        return true;
                    }
                }
                return false;
            },
            kPhoneSetupWaitMs);
    }

    // No telephony location: numbers go to the phones as the dialling rules leave them.
    CVyFakeLocationSource location;
    CVyFakeAddressTranslator translator;
    CVyFakeCountryRules countries;
    CVyScopedTelephony telephony{&location, &translator, &countries};
    CVyWinsockSession winsock;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CSimPhone first{"127.0.0.2"};
    CSimPhone second{"127.0.0.3"};
    CVyConMgrThrd* conmgr = nullptr;
    CServerPeer tsp{&distributor, K_VYTHREAD_TSP_MANAGER_ID};
    CVySnomPhoneProfileHandler profiles;
    std::unique_ptr<CVyWThrdSNOMtspSERVER> server;
    CVyWThrdPoolAPPsnomVOXphone* pool = nullptr;
};
