// The bed of the SIP-trace manager tests: Winsock, the record types, a distributor, the
// test clock, the real connection manager, simulated phones in trace mode, a recorder under
// the provider server thread's id (2165) and one under the phone worker's id (the owner of
// the manager), and managers that run test code on their own thread.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/call.h"
#include "data/record_factory.h"
#include "foundation/clock.h"
#include "foundation/cstring.h"
#include "foundation/lock_table.h"
#include "net/conmgr_thread_win32.h"
#include "net/socket_data.h"
#include "net/winsock_session_win32.h"
#include "phone/sip/sip_trace_mgr_win32.h"
#include "sim_phone_win32.h"
#include "sip_trace_text.h"
#include "tests/net/test_ports_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"

constexpr DWORD kTraceWaitMs = 20000;
// How long the test clock waits for an answer that is on its way. Under parallel load an
// answer can take seconds; were the clock to run on meanwhile, the manager would ask again
// (a clear sent twice, polls whose answers overtake each other) and the test would see what
// a slow phone does rather than what it means to test.
constexpr ULONGLONG kAnswerWaitMs = 10000;
constexpr std::uint16_t kTraceWorkerId = 0x4000;

// What a recorder saw of one message.
struct CSeenRecord {
    std::int32_t kind = 0;
    std::int32_t code = 0;
    std::int32_t dataType = 0;
    std::uint16_t sender = 0;
    // Call records.
    std::uint32_t state = 0;
    std::uint32_t newCall = 0;
    std::int32_t callOut = 0;
    std::string number;
    std::string numberInt;
    std::string comment;
    // Strings.
    std::string identifier;
    std::string data;
};

// Runs test code on the thread of T (a framework thread), posted to it as SIGNAL messages.
template <typename T>
class CRunOnThread : public T {
public:
    using T::T;
    // Runs the code on the thread and waits for it: false when it did not run.
    bool Run(std::function<void(CRunOnThread&)> code) {
        bool done = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work.push_back([&, code] {
                code(*this);
                std::lock_guard<std::mutex> held(m_mutex);
                done = true;
            });
        }
        CVyMessage* signal = nullptr;
        if (!CVyMessage::NewMessage(signal)) return false;
        signal->SetKindCommand(K_VYMSG_KIND_SIGNAL, 1, 5);
        if (VyFailed(signal->Post(this->GetMessageId(), this->GetMessageId(), this->GetDistributor(), 0, true, false))) {
            return false;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTraceWaitMs), [&] { return done; });
    }
    // One idle step of the thread, as its message loop takes it when the queue is empty
    // (a test that keeps the queue busy would otherwise starve the idle steps). Only on the
    // thread itself.
    void IdleStep() { this->RunDoSomething(); }
    // Started, and waited for until it runs.
    bool StartAndWait() {
        if (!this->CreateThread()) return false;
        const ULONGLONG deadline = ::GetTickCount64() + kTraceWaitMs;
        while (this->GetRunState() < K_VYRUNSTATE_RUNNING && ::GetTickCount64() < deadline) ::Sleep(2);
        return this->GetRunState() == K_VYRUNSTATE_RUNNING;
    }
    ~CRunOnThread() override {
        if (this->GetThreadHandle() != nullptr && !this->HasEnded()) {
            this->PostQuit(0);
            ::WaitForSingleObject(this->GetThreadHandle(), kTraceWaitMs);
        }
    }

protected:
    VyResult OnVyMsgSignal(CVyMessage* message) override {
        CVyMessage::ReleaseMessage(message);
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_work.empty()) break;
                next = std::move(m_work.front());
                m_work.pop_front();
            }
            next();
            m_changed.notify_all();
        }
        return K_VYRES_OK;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
};

// A thread under a fixed id that records every message it gets.
class CRecorderThreadBase : public CVyWinThread {
public:
    CRecorderThreadBase(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyWinThread(distributor, id, ("RECORDER_" + std::to_string(id)).c_str(), FALSE) {
        SetIdRouting(TRUE);
    }
    std::vector<CSeenRecord> Seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Waits until at least count messages were seen: them then, or those there were.
    std::vector<CSeenRecord> WaitFor(std::size_t count, DWORD milliseconds = kTraceWaitMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_seen.size() >= count; });
        return m_seen;
    }

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Record(message); }
    VyResult OnVyMsgConf(CVyMessage* message) override { return Record(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Record(message); }

private:
    VyResult Record(CVyMessage* message) {
        CSeenRecord seen;
        seen.kind = message->GetKind();
        seen.code = message->GetCode();
        seen.dataType = message->GetDataType();
        seen.sender = message->GetSenderId();
        if (const CVyDataCall* call = VyRecordAs<CVyDataCall>(message->GetData());
            call != nullptr && seen.dataType == K_VYDT_TP_DTHDLR_DATACALL) {
            seen.state = call->RemoteNumber().GetState();
            seen.newCall = call->GetNewCallMark();
            seen.callOut = call->GetCallOut();
            seen.number = call->RemoteNumber().GetNumber();
            seen.numberInt = call->GetNumberInt();
            seen.comment = call->GetComment();
        }
        if (const CVyCString* text = VyRecordAs<CVyCString>(message->GetData());
            text != nullptr && seen.dataType == K_VYDT_VYCSTRING) {
            seen.identifier = text->GetIdentifier();
            seen.data = text->GetData();
        }
        CVyMessage::ReleaseMessage(message);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(seen);
        }
        m_changed.notify_all();
        return K_VYRES_OK;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CSeenRecord> m_seen;
};
using CRecorderThread = CRunOnThread<CRecorderThreadBase>;
using CProbeTraceMgr = CRunOnThread<CVyWThrdAPPsnomVphoneSIPTraceMgr>;

// What a test reads of a manager, copied on its own thread.
struct CTraceMgrView {
    std::int32_t pollState = -1;
    std::uint64_t nextPoll = 0;
    std::uint32_t unanswered = 0;
    int outstanding = 0;
    std::string hiddenTag;
    bool pending = false;
};

class CSipTraceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winsock.Start());
        VyRegisterSocketDataType();
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(phone.IsReady());
        ASSERT_EQ(phone.Command("trace on"), "OK");
        ASSERT_EQ(VyStartConMgr(conmgr, &distributor, &locks), K_VYRES_OK);
        conmgr->GetHandler().GetPortSet().Clear();
        conmgr->GetHandler().GetPortSet().SetFromText(PortListText(TakeTestPorts(120)));
        server = std::make_unique<CRecorderThread>(&distributor, K_VYTHREAD_TSP_SERVER_ID);
        owner = std::make_unique<CRecorderThread>(&distributor, kTraceWorkerId);
        ASSERT_TRUE(server->StartAndWait());
        ASSERT_TRUE(owner->StartAndWait());
    }
    void TearDown() override {
        managers.clear();
        server.reset();
        owner.reset();
        EXPECT_EQ(VyDeleteConMgr(conmgr), K_VYRES_OK);
    }

    // A manager for the phone, started with the test clock at the pool's start time.
    CProbeTraceMgr& StartManager(CSimPhone& sim, const std::string& clearValue, int useHiddenTag = 1,
                                 float phase = 1.0f, std::uint16_t workerId = kTraceWorkerId,
                                 const std::string& auth = "") {
        auto manager = std::make_unique<CProbeTraceMgr>(
            &distributor, static_cast<std::uint16_t>(workerId + K_VYPHONE_SIP_TRACE_ID_OFFSET), "P1");
        CVyComputerIdent endpoint;
        endpoint.SetAddressText(sim.GetAddress());
        endpoint.SetPort(sim.GetHttpPort());
        manager->SetPhoneEndpoint(endpoint);
        manager->SetNextPoll(clock.NowMs());
        manager->SetPhase(phase);
        manager->SetClearValue(clearValue);
        manager->SetOwnerId(kTraceWorkerId);
        manager->SetUseHiddenTag(useHiddenTag);
        manager->SetAuthValue(auth);
        manager->SetLocalTime(&siptext::Utc());
        EXPECT_TRUE(manager->StartAndWait());
        managers.push_back(std::move(manager));
        return *managers.back();
    }
    CTraceMgrView View(CProbeTraceMgr& manager) {
        CTraceMgrView view;
        EXPECT_TRUE(manager.Run([&](CProbeTraceMgr& m) {
            view.pollState = m.GetPollState();
            view.nextPoll = m.GetNextPoll();
            view.unanswered = m.GetUnanswered();
            view.outstanding = m.IsRequestOutstanding();
            view.hiddenTag = m.GetHiddenTag();
            view.pending = m.HasPendingRequest();
        }));
        return view;
    }
    // Moves the test clock on in steps (10 ms unless given) until done holds (checked after
    // each step): true, or false once the real-time deadline has passed. The clock stands
    // still while a manager waits for an answer, unless the phone is not to answer: so no
    // time-out on the test clock overtakes an answer that is on its way in real time.
    bool Drive(const std::function<bool()>& done, std::uint64_t stepMs = 10) {
        const ULONGLONG deadline = ::GetTickCount64() + kTraceWaitMs;
        ULONGLONG waitingSince = 0;
        while (::GetTickCount64() < deadline) {
            if (done()) return true;
            bool waiting = false;
            for (auto& manager : managers) waiting = waiting || View(*manager).outstanding != 0;
            if (!waiting) waitingSince = 0;
            if (waiting && waitingSince == 0) waitingSince = ::GetTickCount64();
            // An answer lost on its way is no reason to stop: the next poll asks again.
            const bool lost = waiting && ::GetTickCount64() - waitingSince > kAnswerWaitMs;
            if (!waiting || !answersExpected || lost) clock.Advance(stepMs);
            // Every manager takes an idle step at the new time.
            for (auto& manager : managers) manager->Run([](CProbeTraceMgr& m) { m.IdleStep(); });
        }
        return done();
    }
    // Drives a manager that clears the trace until it polls and the phone has had every
    // request the manager sent on the way (they are all it has sent: it reports nothing
    // before it polls), and that poll has been answered. A clear sent again while the clock
    // ran past a slow answer would otherwise reach the phone after the test's first call and
    // empty the trace under it.
    bool ClearedAndPolling(CProbeTraceMgr& manager, CSimPhone& sim) {
        if (!Drive([&] { return View(manager).pollState == K_VYSIPTRACE_STATE_POLL; })) return false;
        std::int32_t sent = 0;
        if (!manager.Run([&](CProbeTraceMgr& m) { sent = m.GetSequenceCounter(); })) return false;
        return Drive([&] { return sim.Log().size() >= static_cast<std::size_t>(sent); }) && PollOnce(manager);
    }
    // Drives the clock to the manager's next poll and until that poll has been answered.
    bool PollOnce(CProbeTraceMgr& manager) {
        const std::uint64_t due = View(manager).nextPoll;
        return Drive([&] { return View(manager).nextPoll > due; }) && Answered(manager);
    }
    bool Answered(CProbeTraceMgr& manager) {
        return Drive([&] { return View(manager).outstanding == 0; }, 0);
    }
    // The requests of the phone's log with the method and path.
    static std::vector<CSimRequest> Requests(CSimPhone& sim, const std::string& startLine) {
        std::vector<CSimRequest> found;
        for (const CSimRequest& request : sim.Log()) {
            if (request.head.compare(0, startLine.size(), startLine) == 0) found.push_back(request);
        }
        return found;
    }
    // The call records the server recorder has seen, once at least count have come.
    std::vector<CSeenRecord> Calls(std::size_t count) { return server->WaitFor(count); }

    // Cleared by the tests whose phone does not answer (or refuses).
    bool answersExpected = true;
    CVyManualClock clock{100000};
    CVyScopedClock scopedClock{clock};
    CVyWinsockSession winsock;
    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CSimPhone phone;
    CVyConMgrThrd* conmgr = nullptr;
    std::unique_ptr<CRecorderThread> server;
    std::unique_ptr<CRecorderThread> owner;
    std::vector<std::unique_ptr<CProbeTraceMgr>> managers;
};
