#include "threads/msg_thread_base.h"

#include "threads/distributor.h"
#include "threads/message.h"

namespace {

// The framework's own event ids; the events are kept by object, not in a map.
constexpr std::uint32_t kSignalEventId = 1;
constexpr std::uint32_t kExitEventId = 2;

// Waits on the handle itself: these waits run on other threads than the owner's, and the
// event object's own wait records its result in the object.
bool IsSet(const CVyEvent& event, DWORD milliseconds) {
    return event.GetHandle() != nullptr && ::WaitForSingleObject(event.GetHandle(), milliseconds) == WAIT_OBJECT_0;
}

}  // namespace

CVyMsgThreadBase::CVyMsgThreadBase(BOOL autoDelete, CVyMsgDistributor* distributor, std::uint16_t messageId,
                                   const char* name)
    : CVyUIThread(autoDelete),
      m_distributor(distributor),
      m_signalEvent(kSignalEventId, K_VYEVENT_MANUALRESET, false),
      m_exitEvent(kExitEventId, K_VYEVENT_MANUALRESET, false),
      m_messageId(messageId),
      m_name(name != nullptr ? name : "") {}

void CVyMsgThreadBase::SetName(const char* name) { m_name = name != nullptr ? name : ""; }

bool CVyMsgThreadBase::IsExitEventSet(DWORD milliseconds) const { return IsSet(m_exitEvent, milliseconds); }

bool CVyMsgThreadBase::IsSignalEventSet(DWORD milliseconds) const { return IsSet(m_signalEvent, milliseconds); }

void CVyMsgThreadBase::MarkSignalledBeforeStart() {
    std::uint32_t created = K_VYRUNSTATE_CREATED;
    m_runState.compare_exchange_strong(created, K_VYRUNSTATE_SIGNALLED);
}

bool CVyMsgThreadBase::RegisterOwnId() {
    m_ownThreadId.store(::GetCurrentThreadId());
    if (m_distributor == nullptr || m_messageId == 0) {
        return false;
    }
    m_registered = VySucceeded(m_distributor->RegisterThread(m_messageId, ::GetCurrentThreadId(), m_name));
    return m_registered.load();
}

bool CVyMsgThreadBase::UnregisterOwnId() {
    if (!m_registered.exchange(false)) {
        return false;
    }
    m_distributor->Unregister(m_messageId);
    return true;
}

DWORD CVyMsgThreadBase::GetOwnThreadId() const {
    const DWORD own = m_ownThreadId.load();
    return own != 0 ? own : GetThreadId();
}

VyResult CVyMsgThreadBase::PostKillToSelf() {
    if (m_distributor == nullptr) {
        return K_VYRES_POINTER;
    }
    CVyMessage* kill = nullptr;
    if (!CVyMessage::NewMessage(kill)) {
        return K_VYRES_NOMEMORY;
    }
    kill->Init(K_VYMSG_KIND_INFO, nullptr, 0, K_VYMSG_CMD_KILLTHREAD, 0, 0);
    const auto sequence = static_cast<std::uint32_t>(IncrementSequenceCounter());
    if (m_registered.load() || m_messageId == 0) {
        return kill->Post(m_messageId, m_messageId, m_distributor, sequence, true, false);
    }
    // The id is not this object's in the distributor (taken by another thread, or not
    // registered yet): the message goes to this thread's own queue, where routing by the id
    // number takes it.
    kill->SetSenderId(m_messageId);
    kill->SetReceiverId(m_messageId);
    kill->SetSequenceNumber(sequence);
    const DWORD thread = GetOwnThreadId();
    if (thread == 0 || !::PostThreadMessageA(thread, m_messageId, static_cast<WPARAM>(K_VYMSG_KIND_INFO),
                                             reinterpret_cast<LPARAM>(kill))) {
        CVyMessage::ReleaseMessage(kill);
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}

void CVyMsgThreadBase::ReleaseQueuedMessages(std::uint16_t id, CVyMsgDistributor* confirmKillsThrough) {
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

BOOL CVyMsgThreadBase::PreTranslateMessage(MSG* message) {
    if (m_idRouting && m_messageId != 0 && message->message == m_messageId) {
        OnThreadMessageEntry(message->wParam, message->lParam);
        return TRUE;
    }
    return CVyUIThread::PreTranslateMessage(message);
}

BOOL CVyMsgThreadBase::RouteOwnId(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_messageId == 0 || message != m_messageId) {
        return FALSE;
    }
    OnThreadMessageEntry(wParam, lParam);
    return TRUE;
}

BOOL CVyMsgThreadBase::OnIdle(LONG count) {
    // Both run on every pass: no short-circuit.
    const BOOL base = CVyUIThread::OnIdle(count);
    const BOOL more = RunDoSomething();
    return (base || more) ? TRUE : FALSE;
}

void CVyMsgThreadBase::OnThreadMessageEntry(WPARAM wParam, LPARAM lParam) {
    OnThreadMessage(static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)),
                    reinterpret_cast<CVyMessage*>(lParam));
}

bool CVyMsgThreadBase::IsRoutable(const CVyMessage&) const { return true; }

VyResult CVyMsgThreadBase::OnThreadMessage(std::int32_t kind, CVyMessage* message) {
    SetLastResult(K_VYRES_OK);
    if (message == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    // A pointer that is not a live message (released already, or never one) is not read.
    if (!CVyMessage::IsLive(message) || !IsRoutable(*message)) {
        return SetLastResult(K_VYRES_FAIL);
    }
    switch (kind) {
        case K_VYMSG_KIND_REQUEST:
            if (message->GetCommand() == K_VYMSG_CMD_KILLTHREAD) {
                OnKillRequest(message);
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
            RouteSignal(message);
            break;
        default:
            CVyMessage::ReleaseMessage(message);
            SetLastResult(K_VYRES_UNKNOWNKIND);
            break;
    }
    return GetLastResult();
}

VyResult CVyMsgThreadBase::RouteSignal(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_UNKNOWNKIND);
}

VyResult CVyMsgThreadBase::ReleaseNotHandled(CVyMessage* message) {
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_NOTHANDLED);
}

VyResult CVyMsgThreadBase::OnVyMsgRequest(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyMsgThreadBase::OnVyMsgConf(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyMsgThreadBase::OnVyMsgInfo(CVyMessage* message) { return ReleaseNotHandled(message); }
VyResult CVyMsgThreadBase::OnVyMsgLog(CVyMessage* message) { return ReleaseNotHandled(message); }

VyResult CVyMsgThreadBase::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (message != nullptr) {
        CVyMessage::ReleaseMessage(message);
    }
    if (GetRunState() != K_VYRUNSTATE_QUITTING) {
        ::PostQuitMessage(0);
        SetRunState(K_VYRUNSTATE_QUITTING);
    }
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyMsgThreadBase::VyInitInstance() { return TRUE; }
void CVyMsgThreadBase::VyExitInstance() {}
BOOL CVyMsgThreadBase::VyCanStart() { return TRUE; }
void CVyMsgThreadBase::VyStep() {}
BOOL CVyMsgThreadBase::RunDoSomething() { return FALSE; }
