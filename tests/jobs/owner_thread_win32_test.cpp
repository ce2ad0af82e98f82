// Jobs on owner threads of their own, with a real distributor and the system's thread
// queues: a server's listen job gets its chat listener, and the notification it sends on
// reaches the client's owner through the connection manager's stand-in, which files it and
// announces the call.
#include <gtest/gtest.h>

#include "fake_jobs.h"
#include "foundation/lock_table.h"
#include "jobs/job_listen.h"
#include "jobs/job_records.h"
#include "net/socket_data.h"
#include "owner_thread_win32.h"
#include "threads/distributor.h"
#include "threads/record_types.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint16_t kServerId = 3001;
constexpr std::uint16_t kClientId = 3002;
constexpr std::uint32_t kClientPort = 5001;

class OwnerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterThreadLayerTypes();
        VyRegisterSocketDataType();
        VyRegisterTspLayerTypes();
        VyRegisterJobRecords();
        ASSERT_EQ(distributor.Init(&lockTable), K_VYRES_OK);
    }
    void TearDown() override {
        threads.clear();
        distributor.ReleaseLocks();
    }
    CCoreThread& Run(std::uint16_t id, IReceiverCore& core, std::function<void()> tick = {}) {
        threads.push_back(std::make_unique<CCoreThread>(&distributor, id, core, std::move(tick)));
        EXPECT_TRUE(threads.back()->Start()) << id;
        return *threads.back();
    }

    CFakeChatListenType chatListenType;  // outlives every message
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    CRecorder status;
    CRecorder calls;
    CAnsweringFake capi{&distributor, K_VYTHREAD_CAPI_JOB_RECEIVER_ID};
    CWireFake wire{&distributor};
    CJobOwnerStandIn server{&distributor, kServerId, K_VYJOBMODE_SERVER};
    CJobOwnerStandIn client{&distributor, kClientId, K_VYJOBMODE_CLIENT};
    std::vector<std::unique_ptr<CCoreThread>> threads;  // stopped before the cores go
};

TEST_F(OwnerThreadTest, ANotificationTravelsFromTheServersListenJobToTheClientsAnnouncement) {
    // Both tables are filled before their threads start; from then on only the threads touch them.
    server.File(LoggedOnClient("SYSTEM", "192.168.1.10", kClientPort, kLoopbackAddress));
    auto listen = std::make_unique<CVyIMSGJobDataListen>();
    listen->SetLoginName("SYSTEM");
    listen->SetRemoteAddress(kLoopbackAddress);
    const CVyIMSGJobDataListen* serverJob = server.File(std::move(listen));
    const std::uint32_t serverJobId = serverJob->GetJobId();
    auto loggedOn = LoggedOnClient("SYSTEM", "127.0.0.1", kClientPort, 0);
    loggedOn->ServerEndpoint().SetAddress(kLoopbackAddress);
    loggedOn->ServerEndpoint().SetPort(6000);
    client.File(std::move(loggedOn));
    capi.Script(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN, {{K_VYMSG_CODE_ACCEPTED, nullptr}});
    wire.Route(kClientPort, kClientId);

    Run(K_VYTHREAD_SERVICE_DIALOG_ID, status);
    Run(K_VYTHREAD_CALL_RECEIVER_ID, calls);
    Run(K_VYTHREAD_CAPI_JOB_RECEIVER_ID, capi);
    Run(K_VYTHREAD_CONMGR_ID, wire);
    Run(kClientId, client, [this] { client.StepAll(); });
    Run(kServerId, server, [this] { server.StepAll(); });

    ASSERT_TRUE(WaitUntilTrue([&] {
        for (const CStepRecord& step : server.Steps()) {
            if (step.jobId == serverJobId && step.state == K_VYJOBSTATE_RUN) return true;
        }
        return false;
    }));
    CVyMessagePtr notice = VyNewMessageWithData(K_VYDT_CAPI_JOBDATA_CHAT_LISTEN);
    ASSERT_NE(notice, nullptr);
    AsChatListen(notice->GetData())->calling = "0301234";
    notice->SetKindCommand(K_VYMSG_KIND_INFO, 1, 5);
    notice->SetCode(K_VYMSG_CODE_NOTIFICATION);
    notice->SetReferences(serverJobId, 0, 0);
    ASSERT_EQ(VyPostOwned(std::move(notice), kServerId, K_VYTHREAD_CAPI_JOB_RECEIVER_ID, &distributor, 1), K_VYRES_OK);

    ASSERT_TRUE(WaitUntilTrue([&] { return calls.Count() >= 1; }));
    const CReceived announced = calls.Received()[0];
    EXPECT_EQ(announced.dataType, K_VYDT_TP_DTHDLR_DATACALL);
    EXPECT_EQ(announced.callNumber, "0301234");
    EXPECT_EQ(announced.sender, kClientId);
    // The client's job ended and its owner removed it; the server's listen job runs on.
    EXPECT_TRUE(WaitUntilTrue([&] { return client.Removed().size() == 1; }));
    EXPECT_EQ(wire.ReadResults(), std::vector<VyResult>({K_VYRES_OK}));
    const std::vector<CReceived> sends = wire.Received();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].name, "127.0.0.1");
    EXPECT_EQ(sends[0].number, kClientPort);
}

}  // namespace
