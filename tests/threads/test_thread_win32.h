// A framework thread for tests: it records every framework message it handles, can confirm
// requests, and can be held inside a handler or its clean-up by a gate.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "fake_record.h"
#include "platform/handle.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

// Generous: the suite runs in parallel with many other wine processes, and a wait only takes
// this long when something is wrong.
constexpr DWORD kTestWaitMs = 15000;

// Polls the condition until it holds or the time is over; the result of its last look.
template <typename Condition>
bool WaitUntilTrue(Condition condition, DWORD milliseconds = kTestWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (!condition()) {
        if (::GetTickCount64() >= deadline) {
            return condition();
        }
        ::Sleep(5);
    }
    return true;
}

// What a handler saw of a message (the message itself is gone afterwards).
struct CSeen {
    std::int32_t routedKind = 0;  // the kind the framework routed on
    std::int32_t kind = 0;
    std::int32_t command = 0;
    std::uint32_t sequence = 0;
    std::uint16_t sender = 0;
    std::uint16_t receiver = 0;
    std::uint32_t destinationRef = 0;
    std::uint32_t sourceRef = 0;
    std::int32_t dataType = 0;
    int recordValue = -1;  // the fake record's value, -1 without a record
};

class CTestThread : public CVyWinThread {
public:
    CTestThread(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyWinThread(distributor, id, ("TEST_" + std::to_string(id)).c_str(), FALSE),
          m_gate(::CreateEventA(nullptr, TRUE, TRUE, nullptr)),
          m_insideGate(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    ~CTestThread() override {
        OpenGate();
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kTestWaitMs);
        }
    }

    // Settings, before the start.
    BOOL initResult = TRUE;
    bool confirmRequests = false;  // OnVyMsgRequest confirms instead of releasing
    bool useMessageMap = true;     // the message map routes the thread's own id
    bool holdInRequest = false;    // OnVyMsgRequest waits at the gate
    bool holdInExit = false;       // VyExitInstance waits at the gate
    int busyIdlePasses = 0;        // RunDoSomething asks for this many more passes

    // The gate is open unless a test closes it; a held thread waits until it opens again.
    void CloseGate() { ::ResetEvent(m_gate.Get()); }
    void OpenGate() { ::SetEvent(m_gate.Get()); }
    bool WaitInsideGate() { return ::WaitForSingleObject(m_insideGate.Get(), kTestWaitMs) == WAIT_OBJECT_0; }

    bool Start() {
        if (!CreateThread()) {
            return false;
        }
        // Registration runs in InitInstance, on the new thread; the run state follows
        // VyInitInstance.
        if (!WaitUntil([this] { return m_initDone; })) {
            return false;
        }
        // A signalled thread starts in run state 1, so wait for the running state itself.
        return !initResult || WaitUntilTrue([this] { return GetRunState() >= K_VYRUNSTATE_RUNNING; });
    }

    // Waits until the thread has routed at least count messages.
    bool WaitRouted(std::size_t count) {
        return WaitUntil([&] { return m_routed.size() >= count; });
    }
    // Waits until the handlers have seen at least count messages.
    bool WaitSeen(std::size_t count) {
        return WaitUntil([&] { return m_seen.size() >= count; });
    }
    std::vector<CSeen> Seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // The last result of each routed message, in order.
    std::vector<VyResult> Routed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_routed;
    }
    std::uint32_t RunStateAtExit() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runStateAtExit;
    }
    int RunDoSomethingCalls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runDoSomethingCalls;
    }

    VyResult OnThreadMessage(std::int32_t kind, CVyMessage* message) override {
        m_routedKind = kind;
        const VyResult result = CVyWinThread::OnThreadMessage(kind, message);
        Notify([&] { m_routed.push_back(result); });
        return result;
    }
    VyResult OnVyMsgRequest(CVyMessage* message) override {
        Record(message);
        if (holdInRequest) {
            WaitAtGate();
        }
        if (confirmRequests) {
            return SetLastResult(message->Confirm(GetMessageId(), GetDistributor(), true));
        }
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }
    VyResult OnVyMsgConf(CVyMessage* message) override { return RecordAndRelease(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return RecordAndRelease(message); }
    VyResult OnVyMsgSignal(CVyMessage* message) override { return RecordAndRelease(message); }

protected:
    BOOL VyInitInstance() override {
        Notify([&] { m_initDone = true; });
        return initResult;
    }
    void VyExitInstance() override {
        Notify([&] { m_runStateAtExit = GetRunState(); });
        if (holdInExit) {
            WaitAtGate();
        }
    }
    BOOL RunDoSomething() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_runDoSomethingCalls;
        return m_runDoSomethingCalls <= busyIdlePasses ? TRUE : FALSE;
    }
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (!useMessageMap || message != GetMessageId()) {
            return FALSE;
        }
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }

private:
    template <typename Change>
    void Notify(Change change) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }
    bool WaitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTestWaitMs), done);
    }
    void WaitAtGate() {
        ::SetEvent(m_insideGate.Get());
        ::WaitForSingleObject(m_gate.Get(), INFINITE);
    }
    void Record(CVyMessage* message) {
        CSeen seen;
        seen.routedKind = m_routedKind;
        seen.kind = message->GetKind();
        seen.command = message->GetCommand();
        seen.sequence = message->GetSequenceNumber();
        seen.sender = message->GetSenderId();
        seen.receiver = message->GetReceiverId();
        seen.destinationRef = message->GetDestinationRef();
        seen.sourceRef = message->GetSourceRef();
        seen.dataType = message->GetDataType();
        if (message->GetData() != nullptr) {
            seen.recordValue = AsFake(message->GetData())->value;
        }
        Notify([&] { m_seen.push_back(seen); });
    }
    VyResult RecordAndRelease(CVyMessage* message) {
        Record(message);
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_OK);
    }

    CVyHandle m_gate;
    CVyHandle m_insideGate;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_initDone = false;
    std::int32_t m_routedKind = 0;  // only touched on the thread
    std::vector<CSeen> m_seen;
    std::vector<VyResult> m_routed;
    std::uint32_t m_runStateAtExit = 0xFFFFFFFF;
    int m_runDoSomethingCalls = 0;
};

// A new message with the header set; with a data type of the fake record, the record too.
inline CVyMessage* NewTestMessage(std::int32_t kind, std::int32_t command, std::int32_t dataType = 0) {
    CVyMessage* message = nullptr;
    if (dataType != 0) {
        CVyMessage::NewMessageWithData(message, dataType);
    } else {
        CVyMessage::NewMessage(message);
    }
    if (message != nullptr) {
        message->Init(kind, message->GetData(), dataType, command, 5, 0);
    }
    return message;
}
