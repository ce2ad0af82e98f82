#include "tsp/tsp_requests.h"

#include "threads/message.h"
#include "tsp/tsp_callback_gate.h"
#include "tsp/tsp_ids.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::int32_t kRequestCommand = 1;
constexpr std::int32_t kRequestSubcommand = 5;

bool HasShortTimeout(TSPFunctionId id) {
    return id == K_VYTSPFN_LINESETSTATUSMESSAGES || id == K_VYTSPFN_LINECLOSECALL ||
           id == K_VYTSPFN_PROVIDERSHUTDOWN || id == K_VYTSPFN_LINEGETADDRESSSTATUS;
}

// These report the post's own failure instead of K_VYRES_FAIL.
bool KeepsPostResult(TSPFunctionId id) {
    return id == K_VYTSPFN_LINEGETCALLINFO || id == K_VYTSPFN_LINEOPEN || id == K_VYTSPFN_LINEGETNUMADDRESSIDS;
}

}  // namespace

CVyTSPRequests::CVyTSPRequests(CVyTSPCallbackGate* gate)
    : m_gate(gate != nullptr ? *gate : CVyTSPCallbackGate::Process()) {}

VyResult CVyTSPRequests::Run(LONG* result, TSPFunctionId id, const Fill& fill, bool async, DRV_REQUESTID requestId) {
    const LONG failed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
    if (result != nullptr) {
        *result = failed;
    }
    SetRequestLastResult(K_VYRES_OK);
    m_handler.Reap();
    CVyMsgDistributor* distributor = RequestDistributor();
    if (distributor == nullptr) {
        return K_VYRES_POINTER;
    }
    CVyTSPFuncDataRef record;
    if (m_handler.CreateAndAdd(record) != K_VYRES_OK) {
        return K_VYRES_NOMEMORY;
    }
    record->SetFunctionId(id);
    fill(*record);
    if (HasShortTimeout(id)) {
        record->RestartTimer(K_VYTSPFUNCDATA_SHORT_TIMEOUT_S);
    }
    if (async) {
        record->dwRequestID = requestId;
        m_gate.BeginRequest(requestId);
    }

    VyResult status = Post(*record);
    LONG answer = failed;
    if (status == K_VYRES_OK) {
        const bool answered = record->WaitDone(m_waitMs);
        answer = Settle(*record, answered, status);
    } else {
        record->Abandon();
        if (status != K_VYRES_NOMEMORY && !KeepsPostResult(id)) {
            status = K_VYRES_FAIL;
        }
    }
    if (async) {
        answer = m_gate.EndRequest(requestId, answer);
        if (answer == static_cast<LONG>(requestId)) {
            // The request goes on (or its completion went out already): it was answered.
            status = K_VYRES_OK;
        }
    }
    if (result != nullptr) {
        *result = answer;
    }
    SetRequestLastResult(status);
    return status;
}

VyResult CVyTSPRequests::Post(CVyTSPFuncData& record) {
    CVyMessage* message = nullptr;
    if (!CVyMessage::NewMessage(message)) {
        return K_VYRES_NOMEMORY;
    }
    // The message holds a reference of its own; releasing the message drops it.
    record.AddRef();
    message->Init(K_VYMSG_KIND_INFO, VyTSPFuncDataAsRecord(&record), K_VYDT_TSP_FUNCDATA, kRequestCommand,
                  kRequestSubcommand, 0);
    const VyResult result = message->Post(K_VYTHREAD_TSP_MANAGER_ID, 0, RequestDistributor(), NextRequestSequence(),
                                          false, false);
    if (result != K_VYRES_OK) {
        CVyMessage::ReleaseMessage(message);
    }
    return result;
}

LONG CVyTSPRequests::Settle(CVyTSPFuncData& record, bool answered, VyResult& status) {
    // An answer that came in while the wait ended still counts; otherwise the record is
    // abandoned and nothing may write caller memory or complete it any more.
    if (!answered && record.Abandon()) {
        status = K_VYRES_FAIL;
        return static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
    }
    status = K_VYRES_OK;
    return record.GetResult();
}

VyResult CVyTSPRequests::RunCallOnly(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall) {
    return Run(result, id, [&](CVyTSPFuncData& r) { r.hdCall = hdCall; }, true, requestId);
}

VyResult CVyTSPRequests::RunUserInfo(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall,
                                     LPCSTR userUserInfo, DWORD size) {
    return Run(
        result, id,
        [&](CVyTSPFuncData& r) {
            r.hdCall = hdCall;
            r.lpsUserUserInfo = userUserInfo;
            r.dwSize = size;
        },
        true, requestId);
}

VyResult CVyTSPRequests::RunDestination(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall,
                                        LPCWSTR destAddress, DWORD countryCode) {
    return Run(
        result, id,
        [&](CVyTSPFuncData& r) {
            r.hdCall = hdCall;
            r.lpszDestAddress = destAddress;
            r.dwCountryCode = countryCode;
        },
        true, requestId);
}

VyResult CVyTSPRequests::LineGetCallInfo(LONG* result, HDRVCALL hdCall, LPLINECALLINFO lpCallInfo) {
    return Run(result, K_VYTSPFN_LINEGETCALLINFO, [&](CVyTSPFuncData& r) {
        r.hdCall = hdCall;
        r.lpCallInfo = lpCallInfo;
    });
}

VyResult CVyTSPRequests::ProviderInit(LONG* result, DWORD dwTSPIVersion, DWORD dwPermanentProviderID,
                                      DWORD dwLineDeviceIDBase, DWORD dwPhoneDeviceIDBase, DWORD_PTR dwNumLines,
                                      DWORD_PTR dwNumPhones, ASYNC_COMPLETION lpfnCompletionProc,
                                      LPDWORD lpdwTSPIOptions) {
    return Run(result, K_VYTSPFN_PROVIDERINIT, [&](CVyTSPFuncData& r) {
        r.dwTSPIVersion = dwTSPIVersion;
        r.dwPermanentProviderID = dwPermanentProviderID;
        r.dwLineDeviceIDBase = dwLineDeviceIDBase;
        r.dwPhoneDeviceIDBase = dwPhoneDeviceIDBase;
        r.dwNumLines = dwNumLines;
        r.dwNumPhones = dwNumPhones;
        r.lpfnCompletionProc = lpfnCompletionProc;
        r.lpdwTSPIOptions = lpdwTSPIOptions;
    });
}

VyResult CVyTSPRequests::ProviderEnumDevices(LONG* result, DWORD dwPermanentProviderID, LPDWORD lpdwNumLines,
                                             LPDWORD lpdwNumPhones, HPROVIDER hProvider,
                                             LINEEVENT lpfnLineCreateProc, PHONEEVENT lpfnPhoneCreateProc) {
    return Run(result, K_VYTSPFN_PROVIDERENUMDEVICES, [&](CVyTSPFuncData& r) {
        r.dwPermanentProviderID = dwPermanentProviderID;
        r.lpdwNumLines = lpdwNumLines;
        r.lpdwNumPhones = lpdwNumPhones;
        r.hProvider = hProvider;
        r.lpfnLineCreateProc = lpfnLineCreateProc;
        r.lpfnPhoneCreateProc = lpfnPhoneCreateProc;
    });
}

VyResult CVyTSPRequests::LineGetDevCaps(LONG* result, DWORD dwDeviceID, DWORD dwTSPIVersion, DWORD dwExtVersion,
                                        LPLINEDEVCAPS lpLineDevCaps) {
    return Run(result, K_VYTSPFN_LINEGETDEVCAPS, [&](CVyTSPFuncData& r) {
        r.dwDeviceID = dwDeviceID;
        r.dwTSPIVersion = dwTSPIVersion;
        r.dwExtVersion = dwExtVersion;
        r.lpLineDevCaps = lpLineDevCaps;
    });
}

VyResult CVyTSPRequests::LineOpen(LONG* result, DWORD dwDeviceID, HTAPILINE htLine, LPHDRVLINE lphdLine,
                                  DWORD dwTSPIVersion, LINEEVENT lpfnEventProc) {
    return Run(result, K_VYTSPFN_LINEOPEN, [&](CVyTSPFuncData& r) {
        r.dwDeviceID = dwDeviceID;
        r.htLine = htLine;
        r.lphdLine = lphdLine;
        r.dwTSPIVersion = dwTSPIVersion;
        r.lpfnEventProc = lpfnEventProc;
    });
}

VyResult CVyTSPRequests::LineClose(LONG* result, HDRVLINE hdLine) {
    return Run(result, K_VYTSPFN_LINECLOSE, [&](CVyTSPFuncData& r) { r.hdLine = hdLine; });
}

VyResult CVyTSPRequests::LineGetNumAddressIDs(LONG* result, HDRVLINE hdLine, LPDWORD lpdwNumAddressIDs) {
    return Run(result, K_VYTSPFN_LINEGETNUMADDRESSIDS, [&](CVyTSPFuncData& r) {
        r.hdLine = hdLine;
        r.lpdwNumAddressIDs = lpdwNumAddressIDs;
    });
}

VyResult CVyTSPRequests::LineSetStatusMessages(LONG* result, HDRVLINE hdLine, DWORD dwLineStates,
                                               DWORD dwAddressStates) {
    return Run(result, K_VYTSPFN_LINESETSTATUSMESSAGES, [&](CVyTSPFuncData& r) {
        r.hdLine = hdLine;
        r.dwLineStates = dwLineStates;
        r.dwAddressStates = dwAddressStates;
    });
}

VyResult CVyTSPRequests::LineMakeCall(LONG* result, DRV_REQUESTID dwRequestID, HDRVLINE hdLine, HTAPICALL htCall,
                                      LPHDRVCALL lphdCall, LPCWSTR lpszDestAddress, DWORD dwCountryCode,
                                      LPLINECALLPARAMS lpCallParams) {
    return Run(
        result, K_VYTSPFN_LINEMAKECALL,
        [&](CVyTSPFuncData& r) {
            r.hdLine = hdLine;
            r.htCall = htCall;
            r.lphdCall = lphdCall;
            r.lpszDestAddress = lpszDestAddress;
            r.dwCountryCode = dwCountryCode;
            r.lpCallParams = lpCallParams;
        },
        true, dwRequestID);
}

VyResult CVyTSPRequests::LineCloseCall(LONG* result, HDRVCALL hdCall) {
    return Run(result, K_VYTSPFN_LINECLOSECALL, [&](CVyTSPFuncData& r) { r.hdCall = hdCall; });
}

VyResult CVyTSPRequests::ProviderShutdown(LONG* result, DWORD dwTSPIVersion, DWORD dwPermanentProviderID) {
    return Run(result, K_VYTSPFN_PROVIDERSHUTDOWN, [&](CVyTSPFuncData& r) {
        r.dwTSPIVersion = dwTSPIVersion;
        r.dwPermanentProviderID = dwPermanentProviderID;
    });
}

VyResult CVyTSPRequests::LineGetID(LONG* result, HDRVLINE hdLine, DWORD dwAddressID, HDRVCALL hdCall,
                                   DWORD dwSelect, LPVARSTRING lpDeviceID, LPCWSTR lpszDeviceClass,
                                   HANDLE hTargetProcess) {
    return Run(result, K_VYTSPFN_LINEGETID, [&](CVyTSPFuncData& r) {
        r.hdLine = hdLine;
        r.dwAddressID = dwAddressID;
        r.hdCall = hdCall;
        r.dwSelect = dwSelect;
        r.lpDeviceID = lpDeviceID;
        r.lpszDeviceClass = lpszDeviceClass;
        r.hTargetProcess = hTargetProcess;
    });
}

VyResult CVyTSPRequests::LineDrop(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR lpsUserUserInfo,
                                  DWORD dwSize) {
    return RunUserInfo(result, K_VYTSPFN_LINEDROP, dwRequestID, hdCall, lpsUserUserInfo, dwSize);
}

VyResult CVyTSPRequests::LineGetCallStatus(LONG* result, HDRVCALL hdCall, LPLINECALLSTATUS lpCallStatus) {
    return Run(result, K_VYTSPFN_LINEGETCALLSTATUS, [&](CVyTSPFuncData& r) {
        r.hdCall = hdCall;
        r.lpCallStatus = lpCallStatus;
    });
}

VyResult CVyTSPRequests::LineAnswer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall,
                                    LPCSTR lpsUserUserInfo, DWORD dwSize) {
    return RunUserInfo(result, K_VYTSPFN_LINEANSWER, dwRequestID, hdCall, lpsUserUserInfo, dwSize);
}

VyResult CVyTSPRequests::LineRedirect(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall,
                                      LPCWSTR lpszDestAddress, DWORD dwCountryCode) {
    return RunDestination(result, K_VYTSPFN_LINEREDIRECT, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
}

VyResult CVyTSPRequests::LineBlindTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall,
                                           LPCWSTR lpszDestAddress, DWORD dwCountryCode) {
    return RunDestination(result, K_VYTSPFN_LINEBLINDTRANSFER, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
}

VyResult CVyTSPRequests::LineHold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
    return RunCallOnly(result, K_VYTSPFN_LINEHOLD, dwRequestID, hdCall);
}

VyResult CVyTSPRequests::LineUnhold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
    return RunCallOnly(result, K_VYTSPFN_LINEUNHOLD, dwRequestID, hdCall);
}

VyResult CVyTSPRequests::LineSwapHold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdActiveCall,
                                      HDRVCALL hdHeldCall) {
    return Run(
        result, K_VYTSPFN_LINESWAPHOLD,
        [&](CVyTSPFuncData& r) {
            r.hdActiveCall = hdActiveCall;
            r.hdHeldCall = hdHeldCall;
        },
        true, dwRequestID);
}

VyResult CVyTSPRequests::ProviderCreateLineDevice(LONG* result, DWORD_PTR dwTempID, DWORD dwDeviceID) {
    return Run(result, K_VYTSPFN_PROVIDERCREATELINEDEVICE, [&](CVyTSPFuncData& r) {
        r.dwTempID = dwTempID;
        r.dwDeviceID = dwDeviceID;
    });
}

VyResult CVyTSPRequests::LineForward(LONG* result, DRV_REQUESTID dwRequestID, HDRVLINE hdLine, DWORD bAllAddresses,
                                     DWORD dwAddressID, LPLINEFORWARDLIST lpForwardList, DWORD dwNumRingsNoAnswer,
                                     HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall,
                                     LPLINECALLPARAMS lpCallParams) {
    return Run(
        result, K_VYTSPFN_LINEFORWARD,
        [&](CVyTSPFuncData& r) {
            r.hdLine = hdLine;
            r.bAllAddresses = static_cast<LONG>(bAllAddresses);
            r.dwAddressID = dwAddressID;
            r.lpForwardList = lpForwardList;
            r.dwNumRingsNoAnswer = dwNumRingsNoAnswer;
            r.htCall = htConsultCall;
            r.lphdCall = lphdConsultCall;
            r.lpCallParams = lpCallParams;
        },
        true, dwRequestID);
}

VyResult CVyTSPRequests::LineCompleteTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall,
                                              HDRVCALL hdConsultCall, HTAPICALL htConfCall, LPHDRVCALL lphdConfCall,
                                              DWORD dwTransferMode) {
    return Run(
        result, K_VYTSPFN_LINECOMPLETETRANSFER,
        [&](CVyTSPFuncData& r) {
            r.hdCall = hdCall;
            r.hdConsultCall = hdConsultCall;
            r.htConfCall = htConfCall;
            r.lphdConfCall = lphdConfCall;
            r.dwTransferMode = dwTransferMode;
        },
        true, dwRequestID);
}

VyResult CVyTSPRequests::LineGetAddressStatus(LONG* result, HDRVLINE hdLine, DWORD dwAddressID,
                                              LPLINEADDRESSSTATUS lpAddressStatus) {
    return Run(result, K_VYTSPFN_LINEGETADDRESSSTATUS, [&](CVyTSPFuncData& r) {
        r.hdLine = hdLine;
        r.dwAddressID = dwAddressID;
        r.lpAddressStatus = lpAddressStatus;
    });
}

VyResult CVyTSPRequests::ProviderGenericDialogData(LONG* result, DWORD_PTR dwObjectID, DWORD dwObjectType,
                                                   LPVOID lpParams, DWORD dwSize) {
    return Run(result, K_VYTSPFN_PROVIDERGENERICDIALOGDATA, [&](CVyTSPFuncData& r) {
        r.dwObjectID = dwObjectID;
        r.dwObjectType = dwObjectType;
        r.lpParams = lpParams;
        r.dwSize = dwSize;
    });
}

VyResult CVyTSPRequests::LineSetupTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall,
                                           HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall,
                                           LPLINECALLPARAMS lpCallParams) {
    return Run(
        result, K_VYTSPFN_LINESETUPTRANSFER,
        [&](CVyTSPFuncData& r) {
            r.hdCall = hdCall;
            r.htCall = htConsultCall;
            r.lphdCall = lphdConsultCall;
            r.lpCallParams = lpCallParams;
        },
        true, dwRequestID);
}

VyResult CVyTSPRequests::LineDial(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                                  DWORD dwCountryCode) {
    return RunDestination(result, K_VYTSPFN_LINEDIAL, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
}
