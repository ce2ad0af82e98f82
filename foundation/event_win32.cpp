#include "foundation/event_win32.h"

#include <new>

CVyEvent::CVyEvent(std::uint32_t id, std::uint32_t type, bool initiallySignalled) {
    if (type != K_VYEVENT_MANUALRESET && type != K_VYEVENT_AUTORESET) {
        return;
    }
    m_handle.Reset(CreateEventA(nullptr, type == K_VYEVENT_MANUALRESET, initiallySignalled, nullptr));
    if (m_handle.IsValid()) {
        m_type = static_cast<teVyEventType>(type);
        m_id = id;
    }
}

void CVyEvent::Close() {
    if (!m_handle.IsValid()) {
        return;
    }
    m_handle.Close();
    m_type = K_VYEVENT_NONE;
    m_id = 0;
}

int CVyEvent::Wait(DWORD milliseconds) {
    const bool signalled = m_handle.IsValid() && WaitForSingleObject(m_handle.Get(), milliseconds) == WAIT_OBJECT_0;
    m_lastWaitResult = signalled ? 1 : 0;
    return m_lastWaitResult;
}

bool CVyEvent::Set() { return m_handle.IsValid() && ::SetEvent(m_handle.Get()) != FALSE; }

bool CVyEvent::Reset() { return m_handle.IsValid() && ::ResetEvent(m_handle.Get()) != FALSE; }

VyResult CVyEventMap::Create(std::uint32_t id, std::uint32_t type, bool initiallySignalled) {
    if (m_events.count(id) != 0) {
        return SetResult(K_VYRES_FAIL);
    }
    std::unique_ptr<CVyEvent> event(new (std::nothrow) CVyEvent(id, type, initiallySignalled));
    if (!event) {
        return SetResult(K_VYRES_POINTER);
    }
    // An event that could not be created is not stored: a caller would otherwise wait on a
    // null handle believing the event exists.
    if (!event->GetHandle()) {
        return SetResult(K_VYRES_FAIL);
    }
    m_events.emplace(id, std::move(event));
    return SetResult(K_VYRES_OK);
}

VyResult CVyEventMap::Delete(std::uint32_t id) {
    auto it = m_events.find(id);
    if (it == m_events.end()) {
        return SetResult(K_VYRES_FAIL);
    }
    m_events.erase(it);
    return SetResult(K_VYRES_OK);
}

VyResult CVyEventMap::GetHandle(HANDLE& handleOut, std::uint32_t id) {
    CVyEvent* event = Lookup(id);
    handleOut = event ? event->GetHandle() : nullptr;
    return SetResult(event ? K_VYRES_OK : K_VYRES_FAIL);
}

int CVyEventMap::SetEvent(std::uint32_t id) {
    CVyEvent* event = Lookup(id);
    return event && event->Set() ? 1 : 0;
}

int CVyEventMap::ResetEvent(std::uint32_t id) {
    CVyEvent* event = Lookup(id);
    return event && event->Reset() ? 1 : 0;
}

int CVyEventMap::Wait(std::uint32_t id, DWORD milliseconds) {
    CVyEvent* event = Lookup(id);
    return event ? event->Wait(milliseconds) : 0;
}

void CVyEventMap::DeleteAll() { m_events.clear(); }

CVyEvent* CVyEventMap::Lookup(std::uint32_t id) const {
    auto it = m_events.find(id);
    return it != m_events.end() ? it->second.get() : nullptr;
}
