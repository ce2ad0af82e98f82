// Windows event objects, and a map that keeps them by a 32-bit id. The pipe threads and the
// job objects wait on them.
//
// Neither class locks. Events themselves are set and waited on from different threads (that
// is their use), but the map must not be changed while another thread looks an event up.
//
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/handle.h"
#include "result/result_codes.h"

enum teVyEventType : std::uint32_t {
    K_VYEVENT_NONE = 0,
    K_VYEVENT_MANUALRESET = 1,
    K_VYEVENT_AUTORESET = 2,
};

class CVyEvent {
public:
    // An unnamed event with default security. When none could be created (or the type is
    // neither manual- nor auto-reset), type and id are 0 and the handle is null.
    CVyEvent(std::uint32_t id, std::uint32_t type, bool initiallySignalled);
    ~CVyEvent() { Close(); }
    CVyEvent(const CVyEvent&) = delete;
    CVyEvent& operator=(const CVyEvent&) = delete;

    HANDLE GetHandle() const { return m_handle.Get(); }
    teVyEventType GetType() const { return m_type; }
    std::uint32_t GetId() const { return m_id; }
    // 1 when the last Wait found the event signalled, else 0.
    int GetLastWaitResult() const { return m_lastWaitResult; }

    // Closes the handle; type and id become 0. Nothing happens without a handle.
    void Close();
    // 1 when the event is signalled within the time, else 0.
    int Wait(DWORD milliseconds);
    bool Set();
    bool Reset();

private:
    CVyHandle m_handle;
    teVyEventType m_type = K_VYEVENT_NONE;
    std::uint32_t m_id = 0;
    int m_lastWaitResult = 0;
};

class CVyEventMap {
public:
    CVyEventMap() = default;
    ~CVyEventMap() { DeleteAll(); }
    CVyEventMap(const CVyEventMap&) = delete;
    CVyEventMap& operator=(const CVyEventMap&) = delete;

    VyResult GetResult() const { return m_result; }

    // K_VYRES_FAIL when the id is taken (the first event stays) or no event could be created;
    // K_VYRES_POINTER when allocation failed; else the event is stored, 0.
    VyResult Create(std::uint32_t id, std::uint32_t type, bool initiallySignalled);
    // Removes, closes and frees the event; K_VYRES_FAIL when the id is not present.
    VyResult Delete(std::uint32_t id);
    // handleOut = the event's handle (null when absent); K_VYRES_FAIL when not present.
    VyResult GetHandle(HANDLE& handleOut, std::uint32_t id);
    // 1 when the event exists and the call succeeded, else 0.
    int SetEvent(std::uint32_t id);
    int ResetEvent(std::uint32_t id);
    // 1 only when the event exists and became signalled in time.
    int Wait(std::uint32_t id, DWORD milliseconds);
    void DeleteAll();

    std::size_t GetCount() const { return m_events.size(); }

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    CVyEvent* Lookup(std::uint32_t id) const;

    VyResult m_result = K_VYRES_OK;
    std::map<std::uint32_t, std::unique_ptr<CVyEvent>> m_events;
};
