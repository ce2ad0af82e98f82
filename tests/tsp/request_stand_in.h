// A stand-in for the TSP manager in the native build: a distributor whose poster hands the
// posted messages to a thread of ours, which answers each request record as the test says.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/lock_table.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "tsp/tsp_func_data.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_record_types.h"
#include "tsp/tsp_requests.h"

// Answers a request record; returns false to keep the message (the record stays carried)
// until the stand-in ends.
using RequestAnswer = std::function<bool(CVyTSPFuncData& record)>;

class CStandInManager : public IVyMessagePoster {
public:
    CStandInManager() : m_distributor(this) {
        VyRegisterTspLayerTypes();
        m_distributor.Init(&m_locks);
        m_distributor.RegisterThread(K_VYTHREAD_TSP_MANAGER_ID, 1, "TSP_MANAGER");
        m_thread = std::thread([this] { Run(); });
    }
    ~CStandInManager() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        for (CVyMessage* message : m_kept) CVyMessage::ReleaseMessage(message);
        for (CVyMessage* message : m_queue) CVyMessage::ReleaseMessage(message);
    }

    CVyMsgDistributor* Distributor() { return &m_distributor; }
    void SetAnswer(RequestAnswer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    // Lets the messages kept so far go (their records lose the message's reference).
    void ReleaseKept() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (CVyMessage* message : m_kept) CVyMessage::ReleaseMessage(message);
        m_kept.clear();
    }
    std::size_t HandledCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled;
    }

    bool Post(const CVyMsgDistributeData&, std::uint32_t, std::uintptr_t, std::intptr_t lParam) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(reinterpret_cast<CVyMessage*>(lParam));
        }
        m_changed.notify_all();
        return true;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            CVyMessage* message = m_queue.front();
            m_queue.pop_front();
            RequestAnswer answer = m_answer;
            lock.unlock();
            CVyTSPFuncData* record = VyRecordAsTSPFuncData(message->GetData());
            const bool done = !answer || answer(*record);
            lock.lock();
            ++m_handled;
            if (done) {
                CVyMessage::ReleaseMessage(message);
            } else {
                m_kept.push_back(message);
            }
        }
    }

    CVyLockTable m_locks;
    CVyMsgDistributor m_distributor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CVyMessage*> m_queue;
    std::deque<CVyMessage*> m_kept;
    RequestAnswer m_answer;
    std::size_t m_handled = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// The request methods on a stand-in thread object.
class CTestRequests : public CVyTSPRequests {
public:
    CTestRequests(CVyMsgDistributor* distributor, CVyTSPCallbackGate* gate)
        : CVyTSPRequests(gate), m_distributor(distributor) {
        GetHandler().AttachLock(&m_locks);
    }
    // The handler's lock lives in this object's table.
    ~CTestRequests() override { GetHandler().Shutdown(); }
    VyResult lastResult = 0xFFFFFFFF;

protected:
    CVyMsgDistributor* RequestDistributor() const override { return m_distributor; }
    std::uint32_t NextRequestSequence() override { return ++m_sequence; }
    void SetRequestLastResult(VyResult result) override { lastResult = result; }

private:
    CVyLockTable m_locks;
    CVyMsgDistributor* m_distributor;
    std::uint32_t m_sequence = 0;
};
