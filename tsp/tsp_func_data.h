// CVyTSPFuncData: one TSPI request on its way from an entry point to the TSP manager and
// back (data type 46, "TSP_FUNCDATA").
//
// An entry point packs its arguments into a record, posts it in a message to the TSP
// manager and waits on the record's event; whoever handles the request (the manager, a line
// or a call thread) writes what TAPI asked for through the caller's pointers, sets the
// result and completes the record.
//
// Lifetime: the record is reference-counted. The waiting entry point, each message that
// carries the record and each handler that lists it hold one reference each; the record is
// deleted when the last one is released, never while anyone still holds it. A new record
// holds one reference, its creator's.
//
// Caller memory: the pointers in the record (lphdLine, lpLineDevCaps, lpCallInfo,
// lphdCall, ...) point into TAPI's memory, which is TAPI's again as soon as the entry point
// stops waiting. Writers therefore go through CVyTSPCallerAccess, which holds the record's
// lock and is open only while the request is neither answered, failed nor abandoned; the
// entry point abandons the record under the same lock when it gives up.
//
// Platform-free apart from the TSPI types (tsp/tspi_types.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "result/result_codes.h"
#include "foundation/timer.h"
#include "tsp/tspi_types.h"

constexpr std::uint32_t K_VYTSPFUNCDATA_VALID_MARK = 0xFFF00F0F;
// Lifetime of a pending request, and the shorter one of a few quick requests.
constexpr std::uint32_t K_VYTSPFUNCDATA_TIMEOUT_S = 180;
constexpr std::uint32_t K_VYTSPFUNCDATA_SHORT_TIMEOUT_S = 60;

// The TSPI function of a request.
enum TSPFunctionId : std::int32_t {
    K_VYTSPFN_NONE = 0,
    K_VYTSPFN_LINEGETCALLINFO = 1,
    K_VYTSPFN_PROVIDERINIT = 2,
    K_VYTSPFN_PROVIDERENUMDEVICES = 3,
    K_VYTSPFN_LINEGETDEVCAPS = 4,
    K_VYTSPFN_LINEOPEN = 5,
    K_VYTSPFN_LINECLOSE = 6,
    K_VYTSPFN_LINEGETNUMADDRESSIDS = 7,
    K_VYTSPFN_LINESETSTATUSMESSAGES = 8,
    K_VYTSPFN_LINEMAKECALL = 9,
    K_VYTSPFN_LINECLOSECALL = 10,
    K_VYTSPFN_PROVIDERSHUTDOWN = 11,
    K_VYTSPFN_LINEGETID = 12,
    K_VYTSPFN_LINEDROP = 13,
    K_VYTSPFN_LINEGETCALLSTATUS = 14,
    K_VYTSPFN_LINEANSWER = 15,
    K_VYTSPFN_LINEREDIRECT = 16,
    K_VYTSPFN_LINEBLINDTRANSFER = 17,
    K_VYTSPFN_LINEHOLD = 18,
    K_VYTSPFN_LINEUNHOLD = 19,
    K_VYTSPFN_LINESWAPHOLD = 20,
    K_VYTSPFN_PROVIDERCREATELINEDEVICE = 21,
    K_VYTSPFN_LINEFORWARD = 22,
    K_VYTSPFN_LINECOMPLETETRANSFER = 24,
    K_VYTSPFN_LINEGETADDRESSSTATUS = 26,
    K_VYTSPFN_PROVIDERGENERICDIALOGDATA = 27,
    K_VYTSPFN_LINESETUPTRANSFER = 28,
    K_VYTSPFN_LINEDIAL = 29,
};

class CVyTSPFuncData {
public:
    // Reset: one reference (the creator's), status, id and result 0, valid, timer started
    // with 180 s, every parameter 0, bAllAddresses 1, text empty, not answered.
    CVyTSPFuncData();
    // A copy of every parameter, the status, function id, result, key, timer and text; the
    // copy has its own event, one reference, and is closed to caller memory (nobody waits
    // on it, so it must not write there).
    CVyTSPFuncData(const CVyTSPFuncData& other);
    CVyTSPFuncData& operator=(const CVyTSPFuncData& other);

    // ---- references
    void AddRef();
    // Drops one reference and deletes the record with the last: 0. K_VYRES_FAIL when the
    // record holds none (it is not touched further).
    VyResult Release();
    std::uint32_t GetRefCount() const { return m_refCount.load(); }
    bool IsValid() const { return m_validMark == K_VYTSPFUNCDATA_VALID_MARK; }

    // ---- the answer
    // Sets the result while the request is open (neither answered, failed nor abandoned):
    // TRUE; else nothing changes.
    bool SetResult(LONG result);
    LONG GetResult() const;
    // Answers the request (sets the event) while it is open: TRUE; else nothing happens.
    bool Complete();
    // Ends an open request with the result (the expiry of a request nobody answers): TRUE;
    // a request answered or abandoned already is left as it is: FALSE. A later answer is
    // refused.
    bool Fail(LONG result);
    // The entry point gives up waiting: TRUE when the request was still open (it is now
    // abandoned and nothing may complete it or write caller memory); FALSE when it had been
    // answered or failed in the meantime, so its result stands.
    bool Abandon();
    bool IsAnswered() const;
    bool IsAbandoned() const;
    // TRUE when the event is set within the time.
    bool WaitDone(std::uint32_t milliseconds);

    // ---- the timer (process clock)
    // Starts the timer anew with the time-out.
    void RestartTimer(std::uint32_t seconds);
    void RestartTimer();
    // Elapsed milliseconds >= seconds * 1000.
    bool IsOlderThan(std::uint32_t seconds) const;
    // Elapsed time >= the timer's own time-out.
    bool HasExpired() const;

    VyResult GetStatus() const { return m_status.load(); }
    void SetStatus(VyResult status) { m_status.store(status); }
    TSPFunctionId GetFunctionId() const { return m_functionId; }
    // Only while the record is valid.
    void SetFunctionId(TSPFunctionId id);
    std::uint32_t GetHandlerKey() const { return m_handlerKey.load(); }
    void SetHandlerKey(std::uint32_t key) { m_handlerKey.store(key); }

    // ---- the TSPI parameters (written by the request method before the post)
    HDRVCALL hdCall = nullptr;
    LPLINECALLINFO lpCallInfo = nullptr;
    DWORD dwPermanentProviderID = 0;
    LPDWORD lpdwNumLines = nullptr;
    LPDWORD lpdwNumPhones = nullptr;
    HPROVIDER hProvider = nullptr;
    LINEEVENT lpfnLineCreateProc = nullptr;
    PHONEEVENT lpfnPhoneCreateProc = nullptr;
    DWORD dwTSPIVersion = 0;
    DWORD dwLineDeviceIDBase = 0;
    DWORD dwPhoneDeviceIDBase = 0;
    DWORD_PTR dwNumLines = 0;
    DWORD_PTR dwNumPhones = 0;
    ASYNC_COMPLETION lpfnCompletionProc = nullptr;
    LPDWORD lpdwTSPIOptions = nullptr;
    DWORD dwDeviceID = 0;
    DWORD dwExtVersion = 0;
    LPLINEDEVCAPS lpLineDevCaps = nullptr;
    HTAPILINE htLine = nullptr;
    LPHDRVLINE lphdLine = nullptr;
    LINEEVENT lpfnEventProc = nullptr;
    HDRVLINE hdLine = nullptr;
    LPDWORD lpdwNumAddressIDs = nullptr;
    DWORD dwLineStates = 0;
    DWORD dwAddressStates = 0;
    DWORD dwRequestID = 0;
    HTAPICALL htCall = nullptr;  // also htConsultCall
    LPHDRVCALL lphdCall = nullptr;  // also lphdConsultCall
    LPCWSTR lpszDestAddress = nullptr;
    DWORD dwCountryCode = 0;
    LPLINECALLPARAMS lpCallParams = nullptr;
    DWORD dwAddressID = 0;
    DWORD dwSelect = 0;
    LPVARSTRING lpDeviceID = nullptr;
    LPCWSTR lpszDeviceClass = nullptr;
    HANDLE hTargetProcess = nullptr;
    LPCSTR lpsUserUserInfo = nullptr;
    DWORD dwSize = 0;
    LPLINECALLSTATUS lpCallStatus = nullptr;
    HDRVCALL hdActiveCall = nullptr;
    HDRVCALL hdHeldCall = nullptr;
    DWORD_PTR dwTempID = 0;
    LONG bAllAddresses = 1;
    LPLINEFORWARDLIST lpForwardList = nullptr;
    DWORD dwNumRingsNoAnswer = 0;
    HDRVCALL hdConsultCall = nullptr;
    HTAPICALL htConfCall = nullptr;
    LPHDRVCALL lphdConfCall = nullptr;
    DWORD dwTransferMode = 0;
    DWORD_PTR spare1 = 0;
    DWORD_PTR spare2 = 0;
    LPLINEADDRESSSTATUS lpAddressStatus = nullptr;
    LPVOID lpParams = nullptr;
    DWORD dwObjectType = 0;
    DWORD_PTR dwObjectID = 0;
    std::string text;

private:
    friend class CVyTSPCallerAccess;
    ~CVyTSPFuncData();
    void CopyParameters(const CVyTSPFuncData& other);
    // Open: neither answered, failed nor abandoned (under m_lock).
    bool IsOpenLocked() const { return IsValid() && !m_answered && !m_closed; }

    std::atomic<std::uint32_t> m_refCount{1};
    std::uint32_t m_validMark = K_VYTSPFUNCDATA_VALID_MARK;
    std::atomic<VyResult> m_status{K_VYRES_OK};
    TSPFunctionId m_functionId = K_VYTSPFN_NONE;
    CVyTimer m_timer;
    LONG m_result = 0;
    std::atomic<std::uint32_t> m_handlerKey{0};

    mutable std::recursive_mutex m_lock;
    std::condition_variable_any m_event;
    bool m_answered = false;   // the event is set
    bool m_closed = false;     // failed, abandoned or a copy: no more answers
    bool m_abandoned = false;  // the entry point stopped waiting before an answer
};

// The record's lock for a writer of caller memory: while IsOpen(), the entry point still
// waits and the memory behind the record's pointers is the caller's to write. Hold it only
// briefly, and send no callback and call no request handler while holding it (the handler
// takes its own lock before a record's).
class CVyTSPCallerAccess {
public:
    explicit CVyTSPCallerAccess(CVyTSPFuncData& record) : m_record(record), m_guard(record.m_lock) {}
    CVyTSPCallerAccess(const CVyTSPCallerAccess&) = delete;
    CVyTSPCallerAccess& operator=(const CVyTSPCallerAccess&) = delete;
    bool IsOpen() const { return m_record.IsOpenLocked(); }

private:
    CVyTSPFuncData& m_record;
    std::lock_guard<std::recursive_mutex> m_guard;
};

// A counted reference to a record: holds one reference for its life.
class CVyTSPFuncDataRef {
public:
    CVyTSPFuncDataRef() = default;
    // Takes over a reference the caller holds already.
    static CVyTSPFuncDataRef Adopt(CVyTSPFuncData* record) {
        CVyTSPFuncDataRef ref;
        ref.m_record = record;
        return ref;
    }
    // Adds a reference of its own.
    static CVyTSPFuncDataRef Share(CVyTSPFuncData* record) {
        if (record) record->AddRef();
        return Adopt(record);
    }
    ~CVyTSPFuncDataRef() { Reset(); }
    CVyTSPFuncDataRef(const CVyTSPFuncDataRef& other) : m_record(other.m_record) {
        if (m_record) m_record->AddRef();
    }
    CVyTSPFuncDataRef& operator=(CVyTSPFuncDataRef other) {
        std::swap(m_record, other.m_record);
        return *this;
    }
    CVyTSPFuncDataRef(CVyTSPFuncDataRef&& other) noexcept : m_record(other.m_record) { other.m_record = nullptr; }
    void Reset() {
        if (m_record) m_record->Release();
        m_record = nullptr;
    }
    // Gives the reference up to the caller.
    CVyTSPFuncData* Detach() {
        CVyTSPFuncData* record = m_record;
        m_record = nullptr;
        return record;
    }
    CVyTSPFuncData* Get() const { return m_record; }
    CVyTSPFuncData* operator->() const { return m_record; }
    CVyTSPFuncData& operator*() const { return *m_record; }
    explicit operator bool() const { return m_record != nullptr; }

private:
    CVyTSPFuncData* m_record = nullptr;
};
