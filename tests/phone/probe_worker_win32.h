// A phone worker for the tests: it runs test code on its own thread (posted to it as SIGNAL
// messages) and records every reply that arrived whole.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "phone/phone_worker_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"

// What a worker saw of a complete reply.
struct CSeenReply {
    std::uint32_t status = 0;
    std::string reason;
    std::string body;
    teVyHttpFraming framing = K_VYHTTP_FRAMING_NONE;
};

class CProbeWorker : public CVyWThrdAPPsnomVOXphone {
public:
    // What the state machine and the request handling do, for the tests to do by hand.
    using CVyWThrdAPPsnomVOXphone::EnterState;
    using CVyWThrdAPPsnomVOXphone::KeepPreparedRequest;
    using CVyWThrdAPPsnomVOXphone::MutablePageFlags;
    using CVyWThrdAPPsnomVOXphone::RunPhoneStateMachine;
    using CVyWThrdAPPsnomVOXphone::RunRequestQueueStep;
    using CVyWThrdAPPsnomVOXphone::HandleActionUrlRequest;
    using CVyWThrdAPPsnomVOXphone::ParsePhoneReply;
    using CVyWThrdAPPsnomVOXphone::CheckPageWait;
    using CVyWThrdAPPsnomVOXphone::CheckPendingMakeCall;

    // The state machine runs on its own only when asked for (and always once the worker
    // stops); otherwise a test sets the states by hand.
    std::atomic<bool> runMachine{false};
    // While the worker is in this state its machine takes no step (-1: none held).
    std::atomic<std::int32_t> holdInState{-1};

    static constexpr DWORD kWaitMs = 15000;

    ~CProbeWorker() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kWaitMs);
        }
    }

    // Registered under id with the distributor, as the pool files a worker, and started.
    bool Start(CVyMsgDistributor* distributor, std::uint16_t id) {
        SetDistributor(distributor, id);
        SetIdRouting(TRUE);
        if (!CreateThread()) return false;
        const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
        while (GetRunState() < K_VYRUNSTATE_RUNNING && ::GetTickCount64() < deadline) ::Sleep(2);
        return GetRunState() == K_VYRUNSTATE_RUNNING;
    }

    // Runs the code on the worker's thread and waits for it: FALSE when it did not run.
    bool Run(std::function<void(CProbeWorker&)> code) {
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
        if (VyFailed(signal->Post(GetMessageId(), GetMessageId(), GetDistributor(), 0, true, false))) return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return done; });
    }

    // Waits until count replies arrived whole: them, or those there were.
    std::vector<CSeenReply> WaitForReplies(std::size_t count, DWORD milliseconds = kWaitMs) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_replies.size() >= count; });
        return m_replies;
    }
    std::vector<CSeenReply> Replies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }

protected:
    BOOL RunDoSomething() override {
        const std::int32_t state = GetState();
        if (state == holdInState.load()) return FALSE;
        if (runMachine.load() || state == K_VYPHONE_STATE_STOP || state == K_VYPHONE_STATE_ENDED) {
            return CVyWThrdAPPsnomVOXphone::RunDoSomething();
        }
        return FALSE;
    }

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
        return SetLastResult(K_VYRES_OK);
    }

    void OnReplyComplete() override {
        CVyWThrdAPPsnomVOXphone::OnReplyComplete();
        const CVyHTMLGetHeaderAndBody& reply = GetReplyReader();
        CSeenReply seen;
        seen.status = reply.GetHeader().GetStatusCode();
        seen.reason = reply.GetHeader().GetReason();
        seen.body = reply.GetBody();
        seen.framing = reply.GetFraming();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_replies.push_back(seen);
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    std::vector<CSeenReply> m_replies;
};
