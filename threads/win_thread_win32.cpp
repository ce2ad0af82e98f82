#include "threads/win_thread.h"

#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"

namespace {

constexpr std::uint32_t kThirdEventId = 3;

}  // namespace

CVyWinThread::CVyWinThread(BOOL autoDelete) : CVyWinThread(nullptr, 0, nullptr, autoDelete) {}

CVyWinThread::CVyWinThread(CVyMsgDistributor* distributor, std::uint16_t messageId, const char* name,
                           BOOL autoDelete)
    : CVyMsgThreadBase(autoDelete, distributor, messageId, name),
      m_thirdEvent(kThirdEventId, K_VYEVENT_MANUALRESET, false) {}

CVyWinThread::~CVyWinThread() {
    if (m_keptKillRequest != nullptr) {
        CVyMessage::ReleaseMessage(m_keptKillRequest);
    }
}

BOOL CVyWinThread::InitInstance() {
    if (!EventsExist()) {
        return FALSE;
    }
    // The message queue exists already (the start handshake), so posts after the
    // registration cannot fail for want of it.
    RegisterOwnId();
    const BOOL started = VyInitInstance();
    if (started) {
        SetRunState(K_VYRUNSTATE_RUNNING);
        TraceStartOrEnd("CVyWinThread::InitInstance()");
    }
    return started;
}

int CVyWinThread::ExitInstance() {
    VyExitInstance();
    if (GetDistributor() != nullptr) {
        ConfirmKeptKill();
        // Only the thread's own registration goes: when the id was taken by another thread,
        // that thread's registration and the messages it parked stay.
        if (UnregisterOwnId()) {
            GetDistributor()->DropPendingFrom(GetMessageId());
        }
    }
    if (VyTraceWanted(m_logThreadId)) {
        TraceStartOrEnd("CVyWinThread::ExitInstance()");
        // Gives the log thread time to take the line before this thread is gone.
        ::Sleep(50);
    }
    // After Unregister no message reaches this queue through the distributor any more.
    ReleaseQueuedMessages(GetMessageId(), GetDistributor());
    const int exitCode = CVyUIThread::ExitInstance();
    SetRunState(K_VYRUNSTATE_EXITED);
    // The owner may delete this object from here on.
    SetExitEvent();
    return exitCode;
}

void CVyWinThread::TraceLine(const char* method, const std::string& text) {
    if (GetDistributor() == nullptr || !VyTraceWanted(m_logThreadId)) {
        return;
    }
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    VyPostTraceLine(GetDistributor(), GetMessageId(), m_logThreadId, sequence, method, text);
}

void CVyWinThread::TraceStartOrEnd(const char* method) {
    if (!VyTraceWanted(m_logThreadId)) {
        return;
    }
    TraceLine(method, VyTraceFormat("Thread[%p] >%s< WM[%04x] Id(%x)", static_cast<void*>(this), GetName().c_str(),
                                    static_cast<unsigned>(GetMessageId()), static_cast<unsigned>(::GetCurrentThreadId())));
}

void CVyWinThread::ConfirmKeptKill() {
    if (m_keptKillRequest == nullptr) {
        return;
    }
    CVyMessage* request = m_keptKillRequest;
    m_keptKillRequest = nullptr;
    request->Confirm(GetMessageId(), GetDistributor(), true);
}

bool CVyWinThread::IsRoutable(const CVyMessage& message) const { return message.IsValid(); }

VyResult CVyWinThread::OnKillRequest(CVyMessage* message) {
    // Kept for the one confirmation at exit; a later kill request adds nothing.
    if (m_keptKillRequest == nullptr) {
        CVyMessage* kept = nullptr;
        if (VySucceeded(message->CloneHeader(kept))) {
            m_keptKillRequest = kept;
        }
    }
    return OnVyMsgInfoKillThread(message);
}

VyResult CVyWinThread::RouteSignal(CVyMessage* message) { return OnVyMsgSignal(message); }

VyResult CVyWinThread::OnVyMsgSignal(CVyMessage* message) { return ReleaseNotHandled(message); }

void CVyWinThread::SetDistributor(CVyMsgDistributor* distributor, std::uint16_t messageId) {
    SetRoutingDistributor(distributor, messageId);
}

VyResult CVyWinThread::StopThread(DWORD milliseconds) {
    SetLastResult(K_VYRES_OK);
    // An ended thread has its exit event set: nothing to ask. A thread on its way out refuses.
    if (IsExitEventSet(0)) {
        return K_VYRES_OK;
    }
    const std::uint32_t state = GetRunState();
    if (state == K_VYRUNSTATE_QUITTING || state == K_VYRUNSTATE_EXITED) {
        return SetLastResult(K_VYRES_STOPREFUSED);
    }
    const VyResult posted = PostKillToSelf();
    SetLastResult(posted);
    if (VySucceeded(posted) && milliseconds != 0 && !IsExitEventSet(milliseconds)) {
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    return posted;
}

void CVyWinThread::SetSignal() {
    SetSignalEvent();
    MarkSignalledBeforeStart();
}

BOOL CVyWinThread::IsSignalled(DWORD milliseconds) { return IsSignalEventSet(milliseconds) ? TRUE : FALSE; }

BOOL CVyWinThread::PostQuit(int exitCode) {
    return PostThreadMessage(WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL CVyWinThread::HasEnded() const {
    DWORD exitCode = 0;
    return GetExitCode(&exitCode) && exitCode != STILL_ACTIVE;
}

BOOL CVyWinThread::WaitEnded(int tries, DWORD milliseconds) const {
    const int attempts = tries > 1 ? tries : 1;
    for (int attempt = 1;; ++attempt) {
        DWORD exitCode = 0;
        if (!GetExitCode(&exitCode)) {
            return FALSE;
        }
        if (exitCode != STILL_ACTIVE) {
            return TRUE;
        }
        if (attempt == attempts) {
            return FALSE;
        }
        ::Sleep(milliseconds);
    }
}

BOOL CVyWinThread::WaitExit(DWORD milliseconds) {
    const ULONGLONG started = ::GetTickCount64();
    if (!IsExitEventSet(milliseconds)) {
        return FALSE;
    }
    // The event is set just before the thread returns: give the end the rest of the time
    // rather than report a finished stop as a failure.
    const ULONGLONG spent = ::GetTickCount64() - started;
    const DWORD rest = spent < milliseconds ? static_cast<DWORD>(milliseconds - spent) : 0;
    if (GetThreadHandle() != nullptr) {
        ::WaitForSingleObject(GetThreadHandle(), rest);
    }
    return HasEnded();
}

BOOL CVyWinThread::WaitExitRetry(int count, DWORD milliseconds) {
    const int passes = count > 1 ? count : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (IsExitEventSet(milliseconds)) {
            if (HasEnded()) {
                return TRUE;
            }
            ::Sleep(10);
        }
    }
    return FALSE;
}
