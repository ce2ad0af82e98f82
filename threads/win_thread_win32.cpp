#include "threads/win_thread.h"

#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/trace.h"

namespace {

// The framework's own event ids; the events are kept by object, not in a map.
constexpr std::uint32_t kSignalEventId = 1;
constexpr std::uint32_t kExitEventId = 2;
constexpr std::uint32_t kThirdEventId = 3;

// Waits on the handle itself: these waits run on other threads than the owner's, and the
// event object's own wait records its result in the object.
bool IsSet(const CVyEvent& event, DWORD milliseconds) {
    return event.GetHandle() != nullptr && ::WaitForSingleObject(event.GetHandle(), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace

CVyWinThread::CVyWinThread(BOOL autoDelete) : CVyWinThread(nullptr, 0, nullptr, autoDelete) {}

CVyWinThread::CVyWinThread(CVyMsgDistributor* distributor, std::uint16_t messageId, const char* name,
                           BOOL autoDelete)
    : CVyUIThread(autoDelete),
      m_distributor(distributor),
      m_signalEvent(kSignalEventId, K_VYEVENT_MANUALRESET, false),
      m_exitEvent(kExitEventId, K_VYEVENT_MANUALRESET, false),
      m_messageId(messageId),
      m_name(name != nullptr ? name : ""),
      m_thirdEvent(kThirdEventId, K_VYEVENT_MANUALRESET, false) {}

CVyWinThread::~CVyWinThread() {
    if (m_keptKillRequest != nullptr) {
        CVyMessage::ReleaseMessage(m_keptKillRequest);
    }
}

BOOL CVyWinThread::InitInstance() {
    if (m_signalEvent.GetHandle() == nullptr || m_exitEvent.GetHandle() == nullptr) {
        return FALSE;
    }
    // The message queue exists already (the start handshake), so posts after the
    // registration cannot fail for want of it.
    // A refused registration (the id is taken) leaves the thread running unregistered.
    if (m_distributor != nullptr && m_messageId != 0) {
        m_registered = VySucceeded(m_distributor->RegisterThread(m_messageId, ::GetCurrentThreadId(), m_name));
    }
    const BOOL started = VyInitInstance();
    if (started) {
        SetRunState(K_VYRUNSTATE_RUNNING);
        TraceStartOrEnd("CVyWinThread::InitInstance()");
    }
    return started;
}

int CVyWinThread::ExitInstance() {
    VyExitInstance();
    if (m_distributor != nullptr) {
        ConfirmKeptKill();
        // Only the thread's own registration goes: when the id was taken by another thread,
        // that thread's registration and the messages it parked stay.
        if (m_messageId != 0 && m_registered) {
            m_distributor->Unregister(m_messageId);
            m_distributor->DropPendingFrom(m_messageId);
            m_registered = false;
        }
    }
    if (VyTraceWanted(m_logThreadId)) {
        TraceStartOrEnd("CVyWinThread::ExitInstance()");
        // Gives the log thread time to take the line before this thread is gone.
        ::Sleep(50);
    }
    // After Unregister no message reaches this queue through the distributor any more.
    ReleaseQueuedMessages(m_messageId, m_distributor);
    const int exitCode = CVyUIThread::ExitInstance();
    SetRunState(K_VYRUNSTATE_EXITED);
    // The owner may delete this object from here on.
    m_exitEvent.Set();
    return exitCode;
}

void CVyWinThread::TraceLine(const char* method, const std::string& text) {
    if (m_distributor == nullptr || !VyTraceWanted(m_logThreadId)) {
        return;
    }
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    VyPostTraceLine(m_distributor, m_messageId, m_logThreadId, sequence, method, text);
}

void CVyWinThread::TraceStartOrEnd(const char* method) {
    if (!VyTraceWanted(m_logThreadId)) {
        return;
    }
    TraceLine(method, VyTraceFormat("Thread[%p] >%s< WM[%04x] Id(%x)", static_cast<void*>(this), m_name.c_str(),
                                    static_cast<unsigned>(m_messageId), static_cast<unsigned>(::GetCurrentThreadId())));
}

void CVyWinThread::ConfirmKeptKill() {
    if (m_keptKillRequest == nullptr) {
        return;
    }
    CVyMessage* request = m_keptKillRequest;
    m_keptKillRequest = nullptr;
    request->Confirm(m_messageId, m_distributor, true);
}

void CVyWinThread::ReleaseQueuedMessages(std::uint16_t id, CVyMsgDistributor* confirmKillsThrough) {
    if (id == 0) {
        return;
    }
    MSG queued;
    while (::PeekMessageA(&queued, nullptr, id, id, PM_REMOVE)) {
        auto* message = reinterpret_cast<CVyMessage*>(queued.lParam);
        if (queued.hwnd != nullptr || !CVyMessage::IsLive(message)) {
            continue;
        }
        // The thread has ended, which is what a kill request asks for: its sender hears so.
        if (confirmKillsThrough != nullptr && message->IsValid() && message->GetKind() == K_VYMSG_KIND_REQUEST &&
            message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
            message->Confirm(id, confirmKillsThrough, true);
        } else {
            CVyMessage::ReleaseMessage(message);
        }
    }
}

BOOL CVyWinThread::PreTranslateMessage(MSG* message) {
    if (m_idRouting && m_messageId != 0 && message->message == m_messageId) {
        OnThreadMessageEntry(message->wParam, message->lParam);
        return TRUE;
    }
    return CVyUIThread::PreTranslateMessage(message);
}

BOOL CVyWinThread::OnIdle(LONG count) {
    // Both run on every pass: no short-circuit.
    const BOOL base = CVyUIThread::OnIdle(count);
    const BOOL more = RunDoSomething();
    return (base || more) ? TRUE : FALSE;
}

void CVyWinThread::OnThreadMessageEntry(WPARAM wParam, LPARAM lParam) {
    OnThreadMessage(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)),
                    reinterpret_cast<CVyMessage*>(lParam));
}

VyResult CVyWinThread::OnThreadMessage(std::int32_t kind, CVyMessage* message) {
    SetLastResult(K_VYRES_OK);
    if (message == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    // A pointer that is not a live message (released already, or never one) is not read.
    if (!CVyMessage::IsLive(message) || !message->IsValid()) {
        return SetLastResult(K_VYRES_FAIL);
    }
    switch (kind) {
        case K_VYMSG_KIND_REQUEST:
            if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
                // Kept for the one confirmation at exit; a later kill request adds nothing.
                if (m_keptKillRequest == nullptr) {
                    CVyMessage* kept = nullptr;
                    if (VySucceeded(message->CloneHeader(kept))) {
                        m_keptKillRequest = kept;
                    }
                }
                OnVyMsgInfoKillThread(message);
            } else if (message->GetCommand() == K_VYMSG_CMD_PING && message->GetDestinationRef() == 0) {
                if (m_distributor != nullptr) {
                    SetLastResult(message->Confirm(m_messageId, m_distributor, true));
                } else {
                    CVyMessage::ReleaseMessage(message);
                }
            } else {
                OnVyMsgRequest(message);
            }
            break;
        case K_VYMSG_KIND_CONFIRMATION:
            OnVyMsgConf(message);
            break;
        case K_VYMSG_KIND_LOG:
            OnVyMsgLog(message);
            break;
        case K_VYMSG_KIND_INFO:
            if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
                OnVyMsgInfoKillThread(message);
            } else {
                OnVyMsgInfo(message);
            }
            break;
        case K_VYMSG_KIND_SIGNAL:
            OnVyMsgSignal(message);
            break;
        default:
            CVyMessage::ReleaseMessage(message);
            SetLastResult(K_VYRES_UNKNOWNKIND);
            break;
    }
    return GetLastResult();
}

VyResult CVyWinThread::ReleaseNotHandled(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_NOTHANDLED);
}

VyResult CVyWinThread::OnVyMsgRequest(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinThread::OnVyMsgConf(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinThread::OnVyMsgInfo(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinThread::OnVyMsgLog(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyWinThread::OnVyMsgSignal(CVyMessage* message) { return ReleaseNotHandled(message); }

VyResult CVyWinThread::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    if (GetRunState() != K_VYRUNSTATE_QUITTING) {
        ::PostQuitMessage(0);
        SetRunState(K_VYRUNSTATE_QUITTING);
    }
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWinThread::VyInitInstance() { return TRUE; }
void CVyWinThread::VyExitInstance() {}
BOOL CVyWinThread::VyCanStart() { return TRUE; }
void CVyWinThread::VyStep() {}
BOOL CVyWinThread::RunDoSomething() { return FALSE; }

void CVyWinThread::SetDistributor(CVyMsgDistributor* distributor, std::uint16_t messageId) {
    m_distributor = distributor;
    m_messageId = messageId;
}

void CVyWinThread::SetName(const char* name) { m_name = name != nullptr ? name : ""; }

VyResult CVyWinThread::StopThread(DWORD milliseconds) {
    SetLastResult(K_VYRES_OK);
    // An ended thread has its exit event set: nothing to ask. A thread on its way out refuses.
    if (IsSet(m_exitEvent, 0)) {
        return K_VYRES_OK;
    }
    const std::uint32_t state = GetRunState();
    if (state == K_VYRUNSTATE_QUITTING || state == K_VYRUNSTATE_EXITED) {
        return SetLastResult(K_VYRES_STOPREFUSED);
    }
    if (m_distributor == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    CVyMessage* kill = nullptr;
    if (!CVyMessage::NewMessage(kill)) {
        return SetLastResult(K_VYRES_NOMEMORY);
    }
    kill->Init(K_VYMSG_KIND_INFO, nullptr, 0, K_VYMSG_CMD_KILLTHREAD, 0, 0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    const VyResult posted = kill->Post(m_messageId, m_messageId, m_distributor, sequence, true, false);
    SetLastResult(posted);
    if (VySucceeded(posted) && milliseconds != 0 && !IsSet(m_exitEvent, milliseconds)) {
        return SetLastResult(K_VYRES_STOPTIMEOUT);
    }
    return posted;
}

void CVyWinThread::SetSignal() {
    m_signalEvent.Set();
    std::uint32_t created = K_VYRUNSTATE_CREATED;
    m_runState.compare_exchange_strong(created, K_VYRUNSTATE_SIGNALLED);
}

BOOL CVyWinThread::IsSignalled(DWORD milliseconds) {
    return IsSet(m_signalEvent, milliseconds);
}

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
    if (!IsSet(m_exitEvent, milliseconds)) {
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
        if (IsSet(m_exitEvent, milliseconds)) {
            if (HasEnded()) {
                return TRUE;
            }
            ::Sleep(10);
        }
    }
    return FALSE;
}
