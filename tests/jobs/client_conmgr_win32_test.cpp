// The client job with the real connection manager: its connection request opens a TCP
// connection to a loopback listener of the test, and its log-on request reaches the listener.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/lock_table.h"
#include "jobs/job_client.h"
#include "jobs/job_records.h"
#include "logon_fixtures.h"
#include "loopback_listener.h"
#include "net/conmgr_thread_win32.h"
#include "net/socket_data.h"
#include "net/winsock_session_win32.h"
#include "owner_thread_win32.h"
#include "tests/net/test_ports_win32.h"
#include "threads/distributor.h"
#include "threads/record_types.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint16_t kClientId = 3002;

class ClientConMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winsock.Start());
        VyRegisterThreadLayerTypes();
        VyRegisterSocketDataType();
        VyRegisterTspLayerTypes();
        VyRegisterJobRecords();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
    }
    void TearDown() override {
        // The owner first, so that no job posts to a manager that is going.
        threads.clear();
        EXPECT_EQ(VyDeleteConMgr(conmgr), K_VYRES_OK);
        distributor.ReleaseLocks();
    }
    void Run(std::uint16_t id, IReceiverCore& core, std::function<void()> tick = {}) {
        threads.push_back(std::make_unique<CCoreThread>(&distributor, id, core, std::move(tick)));
        EXPECT_TRUE(threads.back()->Start()) << id;
    }

    CVyWinsockSession winsock;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecorder status;
    CRecorder newJobs;
    CJobOwnerStandIn client{&distributor, kClientId, K_VYJOBMODE_CLIENT};
    CVyConMgrThrd* conmgr = nullptr;
    std::vector<std::unique_ptr<CCoreThread>> threads;
};

TEST_F(ClientConMgrTest, TheConnectionRequestReachesTheListenerAndSoDoesTheLogOn) {
    CLoopbackListener listener;
    ASSERT_NE(listener.Port(), 0u);
    ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
    // Outgoing connections bind to ports of this test process, not the provider's shared list.
    const std::vector<UINT> clientPorts = TakeTestPorts(8);
    conmgr->GetHandler().GetPortSet().Clear();
    conmgr->GetHandler().GetPortSet().SetFromText(PortListText(clientPorts));

    auto job = std::make_unique<CVyIMSGJobDataClient>();
    SetConnecting(*job, 0, listener.Port());
    client.File(std::move(job));
    Run(K_VYTHREAD_SERVICE_DIALOG_ID, status);
    Run(K_VYTHREAD_DEFAULT_DATA_RECEIVER_ID, newJobs);
    Run(kClientId, client, [this] { client.StepAll(); });

    // The connection the job asked for comes first. The job's text names no local end, so the
    // manager sends it over a connection of its own.
    ASSERT_TRUE(listener.AcceptOne());
    std::string bytes;
    ASSERT_TRUE(listener.ReceiveUntil(bytes, "</JobData>")) << bytes;
    const CSentJob sent = ReadSent(bytes);
    ASSERT_NE(sent.job, nullptr) << bytes;
    EXPECT_EQ(sent.job->GetJobType(), K_VYJBDT_TP_CLIENT);
    EXPECT_EQ(sent.messageType, K_VYMSG_KIND_REQUEST);
    EXPECT_EQ(sent.idTarget, 0u);
    EXPECT_EQ(sent.job->GetLoginName(), kLogin);
    EXPECT_EQ(static_cast<const CVyIMSGJobDataClient&>(*sent.job).GetVersion(), "17564161");
    // The client's port is the local port of the connection the manager opened.
    const std::uint32_t port = sent.job->ClientEndpoint().GetPort();
    EXPECT_NE(std::find(clientPorts.begin(), clientPorts.end(), port), clientPorts.end()) << port;
}

}  // namespace
