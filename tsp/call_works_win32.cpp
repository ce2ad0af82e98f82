// The works of a call thread, one step per idle pass, and its stop.
#include "tsp/call_constants.h"
#include "tsp/call_thread_win32.h"
#include "tsp/tsp_line_event.h"

namespace {

constexpr std::uint32_t kTimerReply = 1;
constexpr std::uint32_t kTimerServer = 2;

// Steps of a work.
constexpr std::uint32_t kStepBegin = 0;
constexpr std::uint32_t kStepAwait = 1;          // the server's or the line's confirmation
constexpr std::uint32_t kStepAwaitReports = 2;   // the line's confirmation of the last reports
constexpr std::uint32_t kStepFinishing = 3;      // the completion's confirmation

constexpr LONG kNoMemory = static_cast<LONG>(K_VYLINEERR_NOMEM);
constexpr LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
constexpr LONG kWrongState = static_cast<LONG>(K_VYLINEERR_INVALCALLSTATE);

bool IsDialWork(teVyCallWork work) {
    return work == K_VYCALLWORK_DIAL || work == K_VYCALLWORK_DIAL_CONSULTATION ||
           work == K_VYCALLWORK_DIAL_CONSULTATION2 || work == K_VYCALLWORK_DIAL_CONFERENCE;
}

}  // namespace

bool CVyTSPCallSNOM::StepWork() {
    if (m_step == kStepFinishing) {
        return StepFinishing();
    }
    switch (m_work) {
        case K_VYCALLWORK_NONE:
            return false;
        case K_VYCALLWORK_DROP:
            return StepDrop();
        case K_VYCALLWORK_CLOSE:
            return StepClose();
        case K_VYCALLWORK_NEWCALL:
            return StepNewCall();
        case K_VYCALLWORK_UNHOLD:
        case K_VYCALLWORK_COMPLETETRANSFER:
            return StepCheckFirst();
        case K_VYCALLWORK_ANSWER:
        case K_VYCALLWORK_REDIRECT:
        case K_VYCALLWORK_BLINDTRANSFER:
        case K_VYCALLWORK_HOLD:
        case K_VYCALLWORK_SWAPHOLD:
            return StepCompleteFirst();
        default:
            return IsDialWork(m_work) ? StepDial() : false;
    }
}

bool CVyTSPCallSNOM::Finish(LONG result) {
    if (EndRequest(result)) {
        m_step = kStepFinishing;
    } else {
        FinishWork();
    }
    return true;
}

bool CVyTSPCallSNOM::StepFinishing() {
    if (m_completion.waiting) {
        return false;
    }
    FinishWork();
    return true;
}

void CVyTSPCallSNOM::FinishWork() {
    m_work = K_VYCALLWORK_NONE;
    m_step = kStepBegin;
    m_pending.Reset();
    m_requestOpen = false;
    m_requestIdReturned = false;
    m_completionPosted = false;
    m_completion.Clear();
    m_server.Clear();
    m_targetText.clear();
    GetTimers().Stop(kTimerReply);
    GetTimers().Stop(kTimerServer);
}

bool CVyTSPCallSNOM::StepSendAwaited() {
    if (VyFailed(SendCommand(VyCallWorkCommand(m_work), true))) {
        return Finish(kNoMemory);
    }
    ReturnRequestId();
    m_step = kStepAwait;
    return true;
}

bool CVyTSPCallSNOM::StepDial() {
    if (m_step == kStepBegin) {
        return StepSendAwaited();
    }
    if (!m_server.Done()) {
        return false;
    }
    const bool dialled = m_server.Succeeded();
    const bool plainDial = m_work == K_VYCALLWORK_DIAL;
    // A consultation call waits at its dial tone, a conference talks; a call the server
    // did not take is over.
    if (!dialled) {
        if (m_tapiState != K_VYLINECALLSTATE_IDLE) {
            EnterState(K_VYLINECALLSTATE_IDLE);
        }
    } else if (!plainDial && m_tapiState == K_VYLINECALLSTATE_UNKNOWN) {
        EnterState(m_work == K_VYCALLWORK_DIAL_CONFERENCE ? K_VYLINECALLSTATE_CONNECTED
                                                          : K_VYLINECALLSTATE_DIALTONE);
    }
    const LONG failure = plainDial ? kFailed : static_cast<LONG>(K_VYLINEERR_RESOURCEUNAVAIL);
    return Finish(dialled ? 0 : failure);
}

bool CVyTSPCallSNOM::StepCompleteFirst() {
    if (m_step == kStepBegin) {
        if (!BeginCompletion(0)) {
            return Finish(kNoMemory);
        }
        m_step = kStepAwait;
        return true;
    }
    if (m_completion.waiting) {
        return false;
    }
    if (m_completion.timedOut) {
        // Whether TAPI took the completion is unknown; the entry point's book decides.
        AnswerPending(kWrongState);
    } else {
        if (VyCallCommandAllowed(m_work, m_tapiState)) {
            SendCommand(VyCallWorkCommand(m_work), false);
        }
        ReturnRequestId();
    }
    FinishWork();
    return true;
}

bool CVyTSPCallSNOM::StepCheckFirst() {
    if (m_work == K_VYCALLWORK_UNHOLD && !VyCallCommandAllowed(m_work, m_tapiState)) {
        AnswerPending(kWrongState);
        FinishWork();
        return true;
    }
    ReturnRequestId();
    const VyResult sent = SendCommand(VyCallWorkCommand(m_work), false);
    return Finish(VySucceeded(sent) ? 0 : kWrongState);
}

bool CVyTSPCallSNOM::StepDrop() {
    if (m_step == kStepBegin) {
        return StepSendAwaited();
    }
    if (!m_server.Done()) {
        return false;
    }
    return Finish(m_server.Succeeded() ? 0 : kFailed);
}

bool CVyTSPCallSNOM::StepClose() {
    if (m_step == kStepBegin && m_reportsOutstanding > 0) {
        m_lastReports.Begin(0);
        GetTimers().Start(kTimerReply);
        m_step = kStepAwaitReports;
        return true;
    }
    if (m_step == kStepBegin || m_step == kStepAwaitReports) {
        if (m_step == kStepAwaitReports && m_lastReports.waiting) {
            return false;
        }
        // From here on TAPI hears nothing more of the call.
        m_silent = true;
        LeaveLine();
        SendCommand(VyCallWorkCommand(m_work), true);
        AnswerPending(0);
        m_requestOpen = false;
        m_step = kStepAwait;
        return true;
    }
    if (m_server.waiting) {
        return false;
    }
    Quit();
    return true;
}

bool CVyTSPCallSNOM::StepNewCall() {
    if (m_step == kStepBegin) {
        if (VyFailed(PostLineEvent(K_VYLINE_NEWCALL, m_tapiState))) {
            Quit();
            return true;
        }
        m_newCall.Begin(K_VYLINE_NEWCALL);
        GetTimers().Start(kTimerReply);
        m_step = kStepAwait;
        return true;
    }
    if (m_newCall.waiting) {
        return false;
    }
    if (m_newHtCall == nullptr) {
        // TAPI took no handle: the call ends without a word.
        Quit();
        return true;
    }
    m_htCall = m_newHtCall;
    m_announced = true;
    m_newCall.Clear();
    FinishWork();
    EnterState(m_tapiState);
    return true;
}

bool CVyTSPCallSNOM::StepStopping() {
    // A new call still waiting for its handle learns it first: TAPI then hears its end.
    if (m_newCall.waiting) {
        return false;
    }
    if (!m_announced && m_newHtCall != nullptr) {
        m_htCall = m_newHtCall;
        m_announced = true;
    }
    bool progressed = false;
    if (!m_stopWorkEnded) {
        m_stopWorkEnded = true;
        m_server.Clear();
        EndRequest(kFailed);
        m_pending.Reset();
        m_work = K_VYCALLWORK_NONE;
        progressed = true;
    }
    if (!m_stopReported) {
        m_stopReported = true;
        const std::uint32_t state = m_tapiState;
        if (state != K_VYLINECALLSTATE_IDLE) {
            const bool talking = state == K_VYLINECALLSTATE_CONNECTED || state == K_VYLINECALLSTATE_CONFERENCED;
            EnterState(talking ? K_VYLINECALLSTATE_DISCONNECTED : K_VYLINECALLSTATE_IDLE);
        }
        progressed = true;
    }
    if (m_completion.waiting || m_reportsOutstanding > 0 || m_requests.GetCount() > 0) {
        return progressed;
    }
    Quit();
    return true;
}
