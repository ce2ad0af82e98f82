// The phone-worker pool: one worker per profile, at most two, stopped by name, reaped, and
// all ended by the pool's quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "data/phone_profile.h"
#include "expected_requests.h"
#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "foundation/lock_table.h"
#include "net/socket_data.h"
#include "phone/phone_pool_win32.h"
#include "phone/phone_worker_win32.h"
#include "tests/net/recording_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kRequesterId = 3001;
constexpr DWORD kWaitMs = 15000;

template <typename Condition>
bool WaitUntil(Condition condition, DWORD milliseconds = kWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(5);
    }
    return true;
}

class PhonePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(requester.Start());
    }
    void TearDown() override { EXPECT_EQ(VyDeletePhonePool(pool), K_VYRES_OK); }

    void StartPool() { ASSERT_EQ(VyStartPhonePool(pool, &distributor), K_VYRES_OK); }

    // A profile of the identifier sent to the pool as a REQUEST from the recorder.
    void SendProfile(const std::string& identifier, const std::string& login = "") {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDATATYPE_SNOM_PHONE_PROFILE));
        message->Init(K_VYMSG_KIND_REQUEST, message->GetData(), K_VYDATATYPE_SNOM_PHONE_PROFILE, 1, 5, 0);
        auto* profile = VyRecordAs<CVySnomPhoneProfile>(message->GetData());
        profile->SetIdentifier(identifier);
        profile->PhoneEndpoint().SetAddressText("127.0.0.2");
        profile->SetUserLogin(login);
        profile->SetUserPassword("p\xE4ss");
        ASSERT_EQ(message->Post(K_VYTHREAD_PHONE_POOL_ID, kRequesterId, &distributor, ++sequence, true, false),
                  K_VYRES_OK);
    }
    void SendStop(const std::string& name) {
        CVyMessage* message = nullptr;
        ASSERT_TRUE(CVyMessage::NewMessageWithData(message, K_VYDT_VYCSTRING));
        message->Init(K_VYMSG_KIND_INFO, message->GetData(), K_VYDT_VYCSTRING, K_VYPHONE_POOL_CMD_STOP, 5, 0);
        VyRecordAs<CVyCString>(message->GetData())->Set("STOP", name);
        ASSERT_EQ(message->Post(K_VYTHREAD_PHONE_POOL_ID, kRequesterId, &distributor, ++sequence, true, false),
                  K_VYRES_OK);
    }
    // The running worker of the name: its id, 0 when there is none (yet).
    std::uint32_t RunningWorkerId(const std::string& name) {
        auto lock = pool->LockWorkers();
        CVyWinThread* worker = nullptr;
        if (VyFailed(pool->FindWorker(name, worker)) || worker->GetRunState() != K_VYRUNSTATE_RUNNING) return 0;
        return worker->GetMessageId();
    }
    bool WaitRunning(const std::string& name, std::uint32_t id) {
        return WaitUntil([&] { return RunningWorkerId(name) == id; });
    }
    bool IsKnown(const std::string& name) {
        CVyWinThread* worker = nullptr;
        return VySucceeded(pool->FindWorker(name, worker));
    }
    // The next confirmation the recorder got: its code, -1 when none came.
    std::int32_t NextConfirmationCode() {
        CVyMessage* answer = requester.WaitForMessage(
            [&](CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_CONFIRMATION && m->GetSequenceNumber() > seen; });
        if (answer == nullptr) return -1;
        seen = answer->GetSequenceNumber();
        return answer->GetCode();
    }

    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecordingThread requester{&distributor, kRequesterId};
    CVyWThrdPoolAPPsnomVOXphone* pool = nullptr;
    std::uint32_t sequence = 0;
    std::uint32_t seen = 0;
};

TEST_F(PhonePoolTest, ProfilesBecomeWorkersOnTheirIdsAndAThirdIsRefused) {
    StartPool();
    SendProfile("P1");
    ASSERT_TRUE(WaitRunning("P1", 16384));
    SendProfile("P2");
    ASSERT_TRUE(WaitRunning("P2", 16392));
    EXPECT_TRUE(distributor.IsRegistered(16384));
    EXPECT_TRUE(distributor.IsRegistered(16392));

    SendProfile("P3");
    EXPECT_EQ(NextConfirmationCode(), K_VYMSG_CODE_REFUSED);
    EXPECT_EQ(pool->GetLastResult(), K_VYRES_FAIL);
    EXPECT_FALSE(IsKnown("P3"));
    EXPECT_EQ(pool->GetWorkerCount(), 2u);
}

TEST_F(PhonePoolTest, SecondProfileOfANameIsRefused) {
    StartPool();
    SendProfile("P1");
    ASSERT_TRUE(WaitRunning("P1", 16384));
    SendProfile("P1");
    EXPECT_EQ(NextConfirmationCode(), K_VYMSG_CODE_REFUSED);
    EXPECT_EQ(pool->GetLastResult(), K_VYRES_DUPLICATE);
    EXPECT_EQ(pool->GetWorkerCount(), 1u);
    EXPECT_EQ(RunningWorkerId("P1"), 16384u);
}

TEST_F(PhonePoolTest, StopByNameEndsTheWorkerAndItsIdIsReused) {
    StartPool();
    SendProfile("P1");
    SendProfile("P2");
    ASSERT_TRUE(WaitRunning("P1", 16384));
    ASSERT_TRUE(WaitRunning("P2", 16392));

    // A name no worker has changes nothing.
    SendStop("PX");
    EXPECT_TRUE(WaitUntil([&] { return pool->GetLastResult() == K_VYRES_NOTINLIST; }));
    EXPECT_EQ(pool->GetWorkerCount(), 2u);

    SendStop("P1");
    EXPECT_TRUE(WaitUntil([&] { return !IsKnown("P1"); }));
    EXPECT_FALSE(distributor.IsRegistered(16384));
    EXPECT_EQ(RunningWorkerId("P2"), 16392u);

    SendProfile("P3");
    EXPECT_TRUE(WaitRunning("P3", 16384));
}

TEST_F(PhonePoolTest, PoolQuitEndsBothWorkers) {
    StartPool();
    SendProfile("P1");
    SendProfile("P2");
    ASSERT_TRUE(WaitRunning("P1", 16384));
    ASSERT_TRUE(WaitRunning("P2", 16392));
    // Well inside the pool's own deadline: the workers end on their own.
    const ULONGLONG started = ::GetTickCount64();
    EXPECT_EQ(VyDeletePhonePool(pool), K_VYRES_OK);
    EXPECT_LT(::GetTickCount64() - started, 10000u);
    EXPECT_FALSE(distributor.IsRegistered(16384));
    EXPECT_FALSE(distributor.IsRegistered(16392));
    EXPECT_FALSE(distributor.IsRegistered(K_VYTHREAD_PHONE_POOL_ID));
}

// Init on a hand-set clock: the settings refresh lies on the pool's 10 s grid, the second
// worker's 500 ms after the first; the authorisation value comes from the profile's login.
TEST_F(PhonePoolTest, WorkersStartOnThePoolsRefreshGrid) {
    CVyManualClock clock(5000000);
    CVyScopedClock installed(clock);
    StartPool();
    ASSERT_EQ(pool->GetStartTime(), 5000000u);
    clock.Set(5023456);
    SendProfile("P1", "user");
    ASSERT_TRUE(WaitRunning("P1", 16384));
    SendProfile("P2");
    ASSERT_TRUE(WaitRunning("P2", 16392));
    {
        auto lock = pool->LockWorkers();
        CVyWinThread* first = nullptr;
        CVyWinThread* second = nullptr;
        ASSERT_EQ(pool->FindWorker("P1", first), K_VYRES_OK);
        ASSERT_EQ(pool->FindWorker("P2", second), K_VYRES_OK);
        auto* p1 = static_cast<CVyWThrdAPPsnomVOXphone*>(first);
        auto* p2 = static_cast<CVyWThrdAPPsnomVOXphone*>(second);
        EXPECT_EQ(p1->GetNextRefresh(), 5021500u);
        EXPECT_EQ(p2->GetNextRefresh(), 5022000u);
        EXPECT_EQ(p1->GetAuthValue(), kExpectedAuthValue);
        EXPECT_EQ(p2->GetAuthValue(), "");
    }
    // The workers' stop runs on the clock: keep it going until the pool has gone.
    std::atomic<bool> ticking{true};
    std::thread ticker([&] {
        while (ticking) {
            clock.Advance(10);
            ::Sleep(1);
        }
    });
    EXPECT_EQ(VyDeletePhonePool(pool), K_VYRES_OK);
    ticking = false;
    ticker.join();
}

}  // namespace
