// A framework thread for the tests of the connection machinery: registered under an id, it
// keeps every framework message it receives (kind, header and record untouched) for the test
// to look at. The test takes them (and then owns them) or leaves them to the destructor.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/win_thread.h"

constexpr DWORD kRecordingWaitMs = 10000;

class CRecordingThread : public CVyWinThread {
public:
    CRecordingThread(CVyMsgDistributor* distributor, std::uint16_t id)
        : CVyWinThread(distributor, id, ("RECORDER_" + std::to_string(id)).c_str(), FALSE) {}

    ~CRecordingThread() override {
        if (GetThreadHandle() != nullptr && !HasEnded()) {
            PostQuit(0);
            ::WaitForSingleObject(GetThreadHandle(), kRecordingWaitMs);
        }
        for (CVyMessage* message : m_kept) {
            CVyMessage::ReleaseMessage(message);
        }
    }

    bool Start() {
        if (!CreateThread()) return false;
        return WaitFor([this] { return m_started; }, kRecordingWaitMs);
    }

    // Waits until a kept message satisfies match; returns it (still kept) or null.
    CVyMessage* WaitForMessage(const std::function<bool(CVyMessage*)>& match, DWORD milliseconds = kRecordingWaitMs) {
        CVyMessage* found = nullptr;
        WaitFor(
            [&] {
                for (CVyMessage* message : m_kept) {
                    if (match(message)) {
                        found = message;
                        return true;
                    }
                }
                return false;
            },
            milliseconds);
        return found;
    }
    // Waits until the kept messages, in arrival order, satisfy done (called under the lock:
    // it must not call back into this object).
    bool WaitForKept(const std::function<bool(const std::vector<CVyMessage*>&)>& done,
                     DWORD milliseconds = kRecordingWaitMs) {
        return WaitFor([&] { return done(m_kept); }, milliseconds);
    }
    bool WaitCount(std::size_t count, DWORD milliseconds = kRecordingWaitMs) {
        return WaitFor([&] { return m_kept.size() >= count; }, milliseconds);
    }
    // A snapshot of the kept messages, in arrival order (still kept).
    std::vector<CVyMessage*> Kept() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kept;
    }

protected:
    BOOL VyInitInstance() override {
        Change([&] { m_started = true; });
        return TRUE;
    }
    VyResult OnVyMsgRequest(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgConf(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgInfo(CVyMessage* message) override { return Keep(message); }
    VyResult OnVyMsgSignal(CVyMessage* message) override { return Keep(message); }
    BOOL OnThreadMessageMap(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != GetMessageId()) return FALSE;
        OnThreadMessageEntry(wParam, lParam);
        return TRUE;
    }

private:
    VyResult Keep(CVyMessage* message) {
        Change([&] { m_kept.push_back(message); });
        return SetLastResult(K_VYRES_OK);
    }
    template <typename Body>
    void Change(Body body) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            body();
        }
        m_changed.notify_all();
    }
    bool WaitFor(const std::function<bool()>& done, DWORD milliseconds) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    std::vector<CVyMessage*> m_kept;
};
