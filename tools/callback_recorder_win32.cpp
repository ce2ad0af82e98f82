#include "tools/callback_recorder_win32.h"

#include <chrono>

namespace {

constexpr DWORD kLineNewCall = 500;  // LINE_NEWCALL

}  // namespace

std::atomic<CVyCallbackRecorder*> CVyCallbackRecorder::s_current{nullptr};

CVyCallbackRecorder::CVyCallbackRecorder() : m_previous(s_current.exchange(this)) {}

CVyCallbackRecorder::~CVyCallbackRecorder() {
    CVyCallbackRecorder* self = this;
    s_current.compare_exchange_strong(self, m_previous);
}

void CALLBACK CVyCallbackRecorder::LineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD dwMsg, DWORD_PTR dwParam1,
                                             DWORD_PTR dwParam2, DWORD_PTR dwParam3) {
    CVyCallbackRecorder* recorder = s_current.load();
    if (recorder == nullptr) {
        return;
    }
    CVyCallbackSeen seen;
    seen.kind = K_VYCALLBACK_LINEEVENT;
    seen.htLine = htLine;
    seen.htCall = htCall;
    seen.message = dwMsg;
    seen.param1 = dwParam1;
    seen.param2 = dwParam2;
    seen.param3 = dwParam3;
    if (dwMsg == kLineNewCall && dwParam2 != 0) {
        seen.newHtCall = recorder->m_refuseNewCalls ? nullptr : recorder->NextHtCall();
        *reinterpret_cast<HTAPICALL*>(dwParam2) = seen.newHtCall;
    }
    recorder->Record(seen);
}

void CALLBACK CVyCallbackRecorder::Completion(DRV_REQUESTID dwRequestID, LONG lResult) {
    CVyCallbackRecorder* recorder = s_current.load();
    if (recorder == nullptr) {
        return;
    }
    CVyCallbackSeen seen;
    seen.kind = K_VYCALLBACK_COMPLETION;
    seen.requestId = dwRequestID;
    seen.result = lResult;
    recorder->Record(seen);
}

HTAPICALL CVyCallbackRecorder::NextHtCall() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return reinterpret_cast<HTAPICALL>(++m_nextHtCall);
}

void CVyCallbackRecorder::Record(CVyCallbackSeen seen) {
    seen.threadId = ::GetCurrentThreadId();
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    seen.atUs = static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        seen.order = m_seen.size();
        m_seen.push_back(seen);
    }
    m_changed.notify_all();
}

std::vector<CVyCallbackSeen> CVyCallbackRecorder::Seen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

std::vector<CVyCallbackSeen> CVyCallbackRecorder::LineEvents(DWORD message) {
    std::vector<CVyCallbackSeen> events;
    for (const CVyCallbackSeen& seen : Seen()) {
        if (seen.kind == K_VYCALLBACK_LINEEVENT && seen.message == message) events.push_back(seen);
    }
    return events;
}

std::vector<CVyCallbackSeen> CVyCallbackRecorder::CompletionsOf(DRV_REQUESTID requestId) {
    std::vector<CVyCallbackSeen> completions;
    for (const CVyCallbackSeen& seen : Seen()) {
        if (seen.kind == K_VYCALLBACK_COMPLETION && seen.requestId == requestId) completions.push_back(seen);
    }
    return completions;
}

bool CVyCallbackRecorder::WaitCompletion(DRV_REQUESTID requestId, LONG* result, DWORD milliseconds) {
    const bool came = WaitFor(
        [requestId](const std::vector<CVyCallbackSeen>& seen) {
            for (const CVyCallbackSeen& s : seen) {
                if (s.kind == K_VYCALLBACK_COMPLETION && s.requestId == requestId) return true;
            }
            return false;
        },
        milliseconds);
    if (came && result != nullptr) {
        *result = CompletionsOf(requestId).front().result;
    }
    return came;
}

std::size_t CVyCallbackRecorder::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen.size();
}

bool CVyCallbackRecorder::WaitFor(const std::function<bool(const std::vector<CVyCallbackSeen>&)>& condition,
                                  DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return condition(m_seen); });
}
