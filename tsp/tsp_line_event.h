// The two records with which the provider talks back to TAPI: the line event record (data
// type 59, "TSP_LINE_EVENT"), which calls a line event procedure, and the asynchronous
// completion record (data type 60, "TSP_ASYNC_COMPLETION"), which calls the completion
// procedure given at TSPI_providerInit.
//
// Both call out only through the process's callback gate (tsp/tsp_callback_gate.h), so no
// two callbacks overlap and nothing leaves after the gate is closed.
//
// Platform-free apart from the TSPI types.
#pragma once

#include <cstdint>

#include "foundation/lock_table.h"
#include "result/result_codes.h"
#include "tsp/tspi_types.h"

class CVyTSPCallbackGate;

// The TSPI line messages the line event record sends.
constexpr DWORD K_VYLINE_ADDRESSSTATE = 0;
constexpr DWORD K_VYLINE_CALLSTATE = 2;
constexpr DWORD K_VYLINE_CLOSE = 3;
constexpr DWORD K_VYLINE_CREATE = 19;
constexpr DWORD K_VYLINE_REMOVE = 25;
constexpr DWORD K_VYLINE_NEWCALL = 500;

class CVyTSPLineEvent {
public:
    // gate null: the process's gate.
    explicit CVyTSPLineEvent(CVyTSPCallbackGate* gate = nullptr);
    // The lock goes back to its table.
    ~CVyTSPLineEvent() = default;
    // Copies the procedure and every message field; the copy makes a lock of its own in the
    // source's table.
    CVyTSPLineEvent(const CVyTSPLineEvent& other);
    CVyTSPLineEvent& operator=(const CVyTSPLineEvent& other);

    // Keeps the table and creates the record's lock in it: 0 or the table's failure. A null
    // table: no lock, 0.
    VyResult AttachLock(CVyLockTable* table);
    // K_VYRES_FAIL for null (the procedure is left as it was); else 0.
    VyResult SetEventProc(LINEEVENT eventProc);
    LINEEVENT GetEventProc() const { return m_eventProc; }

    // Calls LineEvent with the arguments the line message takes from the record's fields:
    // LINE_ADDRESSSTATE (htLine, 0, address state 1, 2, 0), LINE_CALLSTATE (htLine, htCall,
    // call state, call-state mode, media mode), LINE_CLOSE (htLine, 0, 0, 0, 0), LINE_CREATE
    // (0, 0, hProvider, device id, 0), LINE_REMOVE (0, 0, device id, 0, 0), LINE_NEWCALL
    // (htLine, 0, hdCall, lphtCall, 0). Any other message: K_VYRES_FAIL, nothing is called.
    VyResult Send();
    // Calls the event procedure through the record's lock and the callback gate: 0.
    // K_VYRES_POINTER without a procedure; K_VYRES_FAIL with a table but no lock, or when
    // the gate is closed; nothing is called then.
    VyResult LineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD dwMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2,
                       DWORD_PTR dwParam3);

    DWORD lineMessage = 0;
    HTAPILINE htLine = nullptr;
    HTAPICALL htCall = nullptr;
    DWORD callState = 0;
    DWORD callStateMode = 0;
    DWORD_PTR mediaMode = 0;
    HDRVCALL hdCall = nullptr;
    LPHTAPICALL lphtCall = nullptr;
    DWORD deviceId = 0;
    HPROVIDER hProvider = nullptr;
    DWORD addressState1 = 0;
    DWORD addressState2 = 0;

private:
    CVyTSPCallbackGate* m_gate;
    LINEEVENT m_eventProc = nullptr;
    CVyLockTable* m_lockTable = nullptr;
    CVyKeyedLock m_lock;
};

class CVyTSPAsyncCompletion {
public:
    // gate null: the process's gate.
    explicit CVyTSPAsyncCompletion(CVyTSPCallbackGate* gate = nullptr);
    CVyTSPAsyncCompletion(const CVyTSPAsyncCompletion& other) = default;
    CVyTSPAsyncCompletion& operator=(const CVyTSPAsyncCompletion& other) = default;

    // Calls the procedure with (dwRequestID, result) through the callback gate: 0.
    // K_VYRES_POINTER for a null procedure; K_VYRES_FAIL when the gate lets the completion
    // not pass (closed, a request not open, ended with an error or completed already).
    VyResult Send(ASYNC_COMPLETION completionProc);

    LONG result = 0;
    DRV_REQUESTID dwRequestID = 0;

private:
    CVyTSPCallbackGate* m_gate;
};
