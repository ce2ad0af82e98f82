// Doubles of the service tests: a framework thread that records what reaches it (the job
// receiver 2063 and other ids), fake test-job records (data types 13 and 14) with their
// factory, and a waiting helper.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "data/record_factory.h"
#include "service/test_jobs.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

constexpr DWORD kWaitMs = 15000;

template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds = kWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) return condition();
        ::Sleep(5);
    }
    return true;
}

// The least of a dial and a listen job that the buttons fill.
struct CFakeTestJob {
    bool listen = false;
    std::uint32_t jobNumber = 0;
    std::string number, loginName, clientAddress, text1, text2;
};

class CFakeTestJobFactory : public IVyTestJobFactory {
public:
    static void Register() {
        VyRegisterDataType(K_VYDT_JOBDATA_DIAL, VyDataTypeOpsOf<CFakeTestJob>());
        VyRegisterDataType(K_VYDT_JOBDATA_LISTEN, VyDataTypeOpsOf<CFakeTestJob>());
    }
    CVyData* NewDialJob(const std::string& number, const CVyTestJobIdentity& identity) override {
        auto* job = new CFakeTestJob{false, identity.jobNumber, number, identity.loginName, identity.clientAddress, "", ""};
        return VyRecordAsData(job);
    }
    CVyData* NewListenJob(const CVyTestJobIdentity& identity) override {
        auto* job = new CFakeTestJob{true, identity.jobNumber, "", identity.loginName, identity.clientAddress,
                                     identity.listenText1, identity.listenText2};
        return VyRecordAsData(job);
    }
};

struct CReceived {
    std::int32_t kind, command, dataType;
    std::uint32_t sequence;
    std::uint16_t sender;
    CFakeTestJob job;  // filled for data types 13 and 14
};

// A framework thread under a fixed id that keeps what it received. Kill requests take the
// framework's way: the thread ends and confirms them at its exit.
class CRecordingThread : public CVyWinThread {
public:
    CRecordingThread(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyWinThread(distributor, id, ("RECORDER_" + std::to_string(id)).c_str(), FALSE) {}
    ~CRecordingThread() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kWaitMs);
        }
    }
    bool Start() { return CreateThread() && WaitFor([this] { return GetRunState() >= K_VYRUNSTATE_RUNNING; }); }
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Keep(message); }
    // Set before the start: kill requests are kept unanswered, the thread runs on.
    bool swallowKills = false;
    VyResult OnKillRequest(CVyMessage* message) override {
        if (swallowKills) return Keep(message);
        Record(message);
        return CVyWinThread::OnKillRequest(message);
    }
    // Posts a marker to the thread and waits for it: what was posted to it before has arrived.
    bool Barrier() {
        const std::size_t before = CountOf(K_VYMSG_KIND_INFO, kBarrierCommand);
        CVyMessage* marker = nullptr;
        if (!CVyMessage::NewMessage(marker)) return false;
        marker->SetKindCommand(K_VYMSG_KIND_INFO, kBarrierCommand, 0);
        if (marker->Post(GetMessageId(), 0, GetDistributor(), 0, true, false) != K_VYRES_OK) return false;
        return WaitFor([&] { return CountOf(K_VYMSG_KIND_INFO, kBarrierCommand) > before; });
    }
    static constexpr std::int32_t kBarrierCommand = 10;

    std::vector<CReceived> Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    std::size_t CountOf(std::int32_t kind, std::int32_t command) {
        std::size_t count = 0;
        for (const CReceived& r : Received()) count += r.kind == kind && r.command == command ? 1 : 0;
        return count;
    }

protected:
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        return RouteOwnId(message, wParam, lParam);
    }

private:
    void Record(CVyMessage* message) {
        CReceived r{message->GetKind(), message->GetCommand(), message->GetDataType(), message->GetSequenceNumber(),
                    message->GetSenderId(), {}};
        if ((r.dataType == K_VYDT_JOBDATA_DIAL || r.dataType == K_VYDT_JOBDATA_LISTEN) && message->GetData()) {
            r.job = *VyRecordAs<CFakeTestJob>(message->GetData());
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(r);
    }
    VyResult Keep(CVyMessage* message) {
        Record(message);
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }

    std::mutex m_mutex;
    std::vector<CReceived> m_received;
};
