#include "tsp/tsp_func_data.h"

#include <chrono>

CVyTSPFuncData::CVyTSPFuncData() {
    m_timer.Restart(K_VYTSPFUNCDATA_TIMEOUT_S, 0);
}

CVyTSPFuncData::CVyTSPFuncData(const CVyTSPFuncData& other) {
    *this = other;
}

CVyTSPFuncData::~CVyTSPFuncData() {
    m_validMark = 0;
}

CVyTSPFuncData& CVyTSPFuncData::operator=(const CVyTSPFuncData& other) {
    if (this == &other) {
        return *this;
    }
    std::scoped_lock lock(m_lock, other.m_lock);
    CopyParameters(other);
    m_status.store(other.m_status.load());
    m_functionId = other.m_functionId;
    m_timer = other.m_timer;
    m_result = other.m_result;
    m_handlerKey.store(other.m_handlerKey.load());
    m_validMark = K_VYTSPFUNCDATA_VALID_MARK;
    // Nobody waits on a copy: it answers no one and writes no caller memory.
    m_closed = true;
    return *this;
}

void CVyTSPFuncData::CopyParameters(const CVyTSPFuncData& o) {
    hdCall = o.hdCall;
    lpCallInfo = o.lpCallInfo;
    dwPermanentProviderID = o.dwPermanentProviderID;
    lpdwNumLines = o.lpdwNumLines;
    lpdwNumPhones = o.lpdwNumPhones;
    hProvider = o.hProvider;
    lpfnLineCreateProc = o.lpfnLineCreateProc;
    lpfnPhoneCreateProc = o.lpfnPhoneCreateProc;
    dwTSPIVersion = o.dwTSPIVersion;
    dwLineDeviceIDBase = o.dwLineDeviceIDBase;
    dwPhoneDeviceIDBase = o.dwPhoneDeviceIDBase;
    dwNumLines = o.dwNumLines;
    dwNumPhones = o.dwNumPhones;
    lpfnCompletionProc = o.lpfnCompletionProc;
    lpdwTSPIOptions = o.lpdwTSPIOptions;
    dwDeviceID = o.dwDeviceID;
    dwExtVersion = o.dwExtVersion;
    lpLineDevCaps = o.lpLineDevCaps;
    htLine = o.htLine;
    lphdLine = o.lphdLine;
    lpfnEventProc = o.lpfnEventProc;
    hdLine = o.hdLine;
    lpdwNumAddressIDs = o.lpdwNumAddressIDs;
    dwLineStates = o.dwLineStates;
    dwAddressStates = o.dwAddressStates;
    dwRequestID = o.dwRequestID;
    htCall = o.htCall;
    lphdCall = o.lphdCall;
    lpszDestAddress = o.lpszDestAddress;
    dwCountryCode = o.dwCountryCode;
    lpCallParams = o.lpCallParams;
    dwAddressID = o.dwAddressID;
    dwSelect = o.dwSelect;
    lpDeviceID = o.lpDeviceID;
    lpszDeviceClass = o.lpszDeviceClass;
    hTargetProcess = o.hTargetProcess;
    lpsUserUserInfo = o.lpsUserUserInfo;
    dwSize = o.dwSize;
    lpCallStatus = o.lpCallStatus;
    hdActiveCall = o.hdActiveCall;
    hdHeldCall = o.hdHeldCall;
    dwTempID = o.dwTempID;
    bAllAddresses = o.bAllAddresses;
    lpForwardList = o.lpForwardList;
    dwNumRingsNoAnswer = o.dwNumRingsNoAnswer;
    hdConsultCall = o.hdConsultCall;
    htConfCall = o.htConfCall;
    lphdConfCall = o.lphdConfCall;
    dwTransferMode = o.dwTransferMode;
    spare1 = o.spare1;
    spare2 = o.spare2;
    lpAddressStatus = o.lpAddressStatus;
    lpParams = o.lpParams;
    dwObjectType = o.dwObjectType;
    dwObjectID = o.dwObjectID;
    text = o.text;
}

void CVyTSPFuncData::AddRef() {
    m_refCount.fetch_add(1);
}

VyResult CVyTSPFuncData::Release() {
    std::uint32_t count = m_refCount.load();
    do {
        if (count == 0) {
            return K_VYRES_FAIL;
        }
    } while (!m_refCount.compare_exchange_weak(count, count - 1));
    if (count == 1) {
        delete this;
    }
    return K_VYRES_OK;
}

bool CVyTSPFuncData::SetResult(LONG result) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!IsOpenLocked()) {
        return false;
    }
    m_result = result;
    return true;
}

LONG CVyTSPFuncData::GetResult() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_result;
}

bool CVyTSPFuncData::Complete() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!IsOpenLocked()) {
            return false;
        }
        m_answered = true;
    }
    m_event.notify_all();
    return true;
}

bool CVyTSPFuncData::Fail(LONG result) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!IsOpenLocked()) {
            return false;
        }
        m_result = result;
        m_answered = true;
        m_closed = true;
    }
    m_event.notify_all();
    return true;
}

bool CVyTSPFuncData::Abandon() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_answered) {
        return false;
    }
    m_closed = true;
    m_abandoned = true;
    return true;
}

bool CVyTSPFuncData::IsAnswered() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_answered;
}

bool CVyTSPFuncData::IsAbandoned() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_abandoned;
}

bool CVyTSPFuncData::WaitDone(std::uint32_t milliseconds) {
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    return m_event.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_answered; });
}

void CVyTSPFuncData::RestartTimer(std::uint32_t seconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_timer.Restart(seconds, 0);
}

void CVyTSPFuncData::RestartTimer() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_timer.Start();
}

bool CVyTSPFuncData::IsOlderThan(std::uint32_t seconds) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_timer.GetElapsed() >= static_cast<std::uint64_t>(seconds) * 1000u;
}

bool CVyTSPFuncData::HasExpired() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_timer.GetElapsed() >= m_timer.GetTimeout();
}

void CVyTSPFuncData::SetFunctionId(TSPFunctionId id) {
    if (IsValid()) {
        m_functionId = id;
    }
}
