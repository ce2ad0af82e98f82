// CVyCallbackRecorder: stands in for TAPI's side of the provider's callbacks. Its two
// functions have the TSPI signatures of LINEEVENT (a line's event procedure, and
// lpfnLineCreateProc) and ASYNC_COMPLETION; each call is recorded with the calling thread
// and its order among all calls. For LINE_NEWCALL it writes a fresh htCall through dwParam2
// inside the callback, as TAPI does (or none, when the test says TAPI takes no handle).
// It never blocks and never calls into the provider.
//
// One recorder is the process's at a time: the one constructed last, until it goes.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "tsp/tspi_types.h"

enum teVyCallbackKind : int {
    K_VYCALLBACK_LINEEVENT = 1,
    K_VYCALLBACK_COMPLETION = 2,
};

struct CVyCallbackSeen {
    teVyCallbackKind kind = K_VYCALLBACK_LINEEVENT;
    DWORD threadId = 0;
    std::size_t order = 0;
    // When it was recorded: the performance counter, in microseconds.
    double atUs = 0;
    // LINEEVENT
    HTAPILINE htLine = nullptr;
    HTAPICALL htCall = nullptr;
    DWORD message = 0;
    DWORD_PTR param1 = 0;
    DWORD_PTR param2 = 0;
    DWORD_PTR param3 = 0;
    HTAPICALL newHtCall = nullptr;  // LINE_NEWCALL: the handle written through dwParam2
    // ASYNC_COMPLETION
    DRV_REQUESTID requestId = 0;
    LONG result = 0;
};

class CVyCallbackRecorder {
public:
    static constexpr DWORD K_WAIT_MS = 15000;

    CVyCallbackRecorder();
    ~CVyCallbackRecorder();
    CVyCallbackRecorder(const CVyCallbackRecorder&) = delete;
    CVyCallbackRecorder& operator=(const CVyCallbackRecorder&) = delete;

    // The TSPI callbacks; they record into the process's recorder (nothing without one).
    static void CALLBACK LineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD dwMsg, DWORD_PTR dwParam1,
                                   DWORD_PTR dwParam2, DWORD_PTR dwParam3);
    static void CALLBACK Completion(DRV_REQUESTID dwRequestID, LONG lResult);

    // TRUE: LINE_NEWCALL writes a null htCall (TAPI took no handle).
    void SetRefuseNewCalls(bool refuse) { m_refuseNewCalls = refuse; }

    std::vector<CVyCallbackSeen> Seen();
    // The line events with the message number, in order.
    std::vector<CVyCallbackSeen> LineEvents(DWORD message);
    // The completions of the request id.
    std::vector<CVyCallbackSeen> CompletionsOf(DRV_REQUESTID requestId);
    std::size_t Count();
    // Waits until condition holds for what was seen (at most milliseconds): its last answer.
    bool WaitFor(const std::function<bool(const std::vector<CVyCallbackSeen>&)>& condition,
                 DWORD milliseconds = K_WAIT_MS);
    // Waits until the request id has a completion: TRUE and its result (the first one's).
    bool WaitCompletion(DRV_REQUESTID requestId, LONG* result = nullptr, DWORD milliseconds = K_WAIT_MS);
    bool WaitCount(std::size_t count) {
        return WaitFor([count](const std::vector<CVyCallbackSeen>& seen) { return seen.size() >= count; });
    }

private:
    void Record(CVyCallbackSeen seen);
    HTAPICALL NextHtCall();

    static std::atomic<CVyCallbackRecorder*> s_current;
    CVyCallbackRecorder* m_previous;
    std::atomic<bool> m_refuseNewCalls{false};
    std::uintptr_t m_nextHtCall = 0x10000;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CVyCallbackSeen> m_seen;
};
