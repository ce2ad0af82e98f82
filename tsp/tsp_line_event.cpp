#include "tsp/tsp_line_event.h"

#include "tsp/keyed_lock_guard.h"
#include "tsp/tsp_callback_gate.h"

namespace {

CVyTSPCallbackGate* GateOrProcess(CVyTSPCallbackGate* gate) {
    return gate != nullptr ? gate : &CVyTSPCallbackGate::Process();
}

template <typename T>
DWORD_PTR AsParam(T value) {
    return reinterpret_cast<DWORD_PTR>(value);
}

}  // namespace

CVyTSPLineEvent::CVyTSPLineEvent(CVyTSPCallbackGate* gate) : m_gate(GateOrProcess(gate)) {}

CVyTSPLineEvent::CVyTSPLineEvent(const CVyTSPLineEvent& other) : m_gate(other.m_gate) {
    *this = other;
}

CVyTSPLineEvent& CVyTSPLineEvent::operator=(const CVyTSPLineEvent& other) {
    if (this == &other) {
        return *this;
    }
    lineMessage = other.lineMessage;
    htLine = other.htLine;
    htCall = other.htCall;
    callState = other.callState;
    callStateMode = other.callStateMode;
    mediaMode = other.mediaMode;
    hdCall = other.hdCall;
    lphtCall = other.lphtCall;
    deviceId = other.deviceId;
    hProvider = other.hProvider;
    addressState1 = other.addressState1;
    addressState2 = other.addressState2;
    m_gate = other.m_gate;
    m_eventProc = other.m_eventProc;
    // Two records never share one lock: each gives its own back.
    m_lock.Release();
    AttachLock(other.m_lockTable);
    return *this;
}

VyResult CVyTSPLineEvent::AttachLock(CVyLockTable* table) {
    m_lock.Release();
    m_lockTable = table;
    if (table == nullptr) {
        return K_VYRES_OK;
    }
    return m_lock.Create(table);
}

VyResult CVyTSPLineEvent::SetEventProc(LINEEVENT eventProc) {
    if (eventProc == nullptr) {
        return K_VYRES_FAIL;
    }
    m_eventProc = eventProc;
    return K_VYRES_OK;
}

VyResult CVyTSPLineEvent::Send() {
    switch (lineMessage) {
        case K_VYLINE_ADDRESSSTATE:
            return LineEvent(htLine, nullptr, lineMessage, addressState1, addressState2, 0);
        case K_VYLINE_CALLSTATE:
            return LineEvent(htLine, htCall, lineMessage, callState, callStateMode, mediaMode);
        case K_VYLINE_CLOSE:
            return LineEvent(htLine, nullptr, lineMessage, 0, 0, 0);
        case K_VYLINE_CREATE:
            return LineEvent(nullptr, nullptr, lineMessage, AsParam(hProvider), deviceId, 0);
        case K_VYLINE_REMOVE:
            return LineEvent(nullptr, nullptr, lineMessage, deviceId, 0, 0);
        case K_VYLINE_NEWCALL:
            return LineEvent(htLine, nullptr, lineMessage, AsParam(hdCall), AsParam(lphtCall), 0);
        default:
            return K_VYRES_FAIL;
    }
}

VyResult CVyTSPLineEvent::LineEvent(HTAPILINE line, HTAPICALL call, DWORD dwMsg, DWORD_PTR dwParam1,
                                    DWORD_PTR dwParam2, DWORD_PTR dwParam3) {
    if (m_eventProc == nullptr) {
        return K_VYRES_POINTER;
    }
    if (m_lockTable != nullptr && !m_lock.IsValid()) {
        return K_VYRES_FAIL;
    }
    CVyKeyedLockGuard guard(m_lock);
    const LINEEVENT eventProc = m_eventProc;
    return m_gate->Run([&] { eventProc(line, call, dwMsg, dwParam1, dwParam2, dwParam3); });
}

CVyTSPAsyncCompletion::CVyTSPAsyncCompletion(CVyTSPCallbackGate* gate) : m_gate(GateOrProcess(gate)) {}

VyResult CVyTSPAsyncCompletion::Send(ASYNC_COMPLETION completionProc) {
    if (completionProc == nullptr) {
        return K_VYRES_POINTER;
    }
    const DRV_REQUESTID requestId = dwRequestID;
    const LONG requestResult = result;
    return m_gate->Complete(requestId, [&] { completionProc(requestId, requestResult); });
}
