// CVyTSPRequests: the request methods of the TSP base, one per TSPI function that the TSP
// manager answers.
//
// Each method packs its arguments into a request record of the base's handler, posts it as
// an INFO message (command 1, subcommand 5, data type 46) to the TSP manager (2136) and
// waits for the answer (60200 ms unless set otherwise). It writes the entry point's result
// (LINEERR_OPERATIONFAILED unless the request was answered in time) and returns its status:
// 0 answered in time; K_VYRES_POINTER no distributor; K_VYRES_NOMEMORY no message or record
// (a full handler too); K_VYRES_FAIL post failed (lineGetCallInfo, lineOpen and
// lineGetNumAddressIDs return the post's own code) or no answer within the wait.
//
// Requests with a dwRequestID go through the callback gate's request book: the entry point
// returns dwRequestID, and the request gets exactly one completion, unless it ends with a
// negative result (then it gets none).
//
// The thread that holds these methods supplies the distributor, the sequence numbers and
// the last-result word (the TSP base, a CVyWinThread).
//
// Platform-free apart from the TSPI types.
#pragma once

#include <cstdint>
#include <functional>

#include "result/result_codes.h"
#include "tsp/tsp_func_data.h"
#include "tsp/tsp_func_data_handler.h"
#include "tsp/tspi_types.h"

class CVyMsgDistributor;
class CVyTSPCallbackGate;

// How long an entry point waits for its request.
constexpr std::uint32_t K_VYTSP_REQUEST_WAIT_MS = 60200;

class CVyTSPRequests {
public:
    // gate null: the process's callback gate.
    explicit CVyTSPRequests(CVyTSPCallbackGate* gate = nullptr);
    virtual ~CVyTSPRequests() = default;
    CVyTSPRequests(const CVyTSPRequests&) = delete;
    CVyTSPRequests& operator=(const CVyTSPRequests&) = delete;

    CVyTSPFuncDataHandler& GetHandler() { return m_handler; }
    void SetRequestWaitMs(std::uint32_t milliseconds) { m_waitMs = milliseconds; }
    std::uint32_t GetRequestWaitMs() const { return m_waitMs; }

    VyResult LineGetCallInfo(LONG* result, HDRVCALL hdCall, LPLINECALLINFO lpCallInfo);
    VyResult ProviderInit(LONG* result, DWORD dwTSPIVersion, DWORD dwPermanentProviderID, DWORD dwLineDeviceIDBase,
                          DWORD dwPhoneDeviceIDBase, DWORD_PTR dwNumLines, DWORD_PTR dwNumPhones,
                          ASYNC_COMPLETION lpfnCompletionProc, LPDWORD lpdwTSPIOptions);
    VyResult ProviderEnumDevices(LONG* result, DWORD dwPermanentProviderID, LPDWORD lpdwNumLines,
                                 LPDWORD lpdwNumPhones, HPROVIDER hProvider, LINEEVENT lpfnLineCreateProc,
                                 PHONEEVENT lpfnPhoneCreateProc);
    VyResult LineGetDevCaps(LONG* result, DWORD dwDeviceID, DWORD dwTSPIVersion, DWORD dwExtVersion,
                            LPLINEDEVCAPS lpLineDevCaps);
    VyResult LineOpen(LONG* result, DWORD dwDeviceID, HTAPILINE htLine, LPHDRVLINE lphdLine, DWORD dwTSPIVersion,
                      LINEEVENT lpfnEventProc);
    VyResult LineClose(LONG* result, HDRVLINE hdLine);
    VyResult LineGetNumAddressIDs(LONG* result, HDRVLINE hdLine, LPDWORD lpdwNumAddressIDs);
    VyResult LineSetStatusMessages(LONG* result, HDRVLINE hdLine, DWORD dwLineStates, DWORD dwAddressStates);
    VyResult LineMakeCall(LONG* result, DRV_REQUESTID dwRequestID, HDRVLINE hdLine, HTAPICALL htCall,
                          LPHDRVCALL lphdCall, LPCWSTR lpszDestAddress, DWORD dwCountryCode,
                          LPLINECALLPARAMS lpCallParams);
    VyResult LineCloseCall(LONG* result, HDRVCALL hdCall);
    VyResult ProviderShutdown(LONG* result, DWORD dwTSPIVersion, DWORD dwPermanentProviderID);
    VyResult LineGetID(LONG* result, HDRVLINE hdLine, DWORD dwAddressID, HDRVCALL hdCall, DWORD dwSelect,
                       LPVARSTRING lpDeviceID, LPCWSTR lpszDeviceClass, HANDLE hTargetProcess);
    VyResult LineDrop(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR lpsUserUserInfo,
                      DWORD dwSize);
    VyResult LineGetCallStatus(LONG* result, HDRVCALL hdCall, LPLINECALLSTATUS lpCallStatus);
    VyResult LineAnswer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR lpsUserUserInfo,
                        DWORD dwSize);
    VyResult LineRedirect(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                          DWORD dwCountryCode);
    VyResult LineBlindTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                               DWORD dwCountryCode);
    VyResult LineHold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall);
    VyResult LineUnhold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall);
    VyResult LineSwapHold(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdActiveCall, HDRVCALL hdHeldCall);
    VyResult ProviderCreateLineDevice(LONG* result, DWORD_PTR dwTempID, DWORD dwDeviceID);
    VyResult LineForward(LONG* result, DRV_REQUESTID dwRequestID, HDRVLINE hdLine, DWORD bAllAddresses,
                         DWORD dwAddressID, LPLINEFORWARDLIST lpForwardList, DWORD dwNumRingsNoAnswer,
                         HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall, LPLINECALLPARAMS lpCallParams);
    VyResult LineCompleteTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HDRVCALL hdConsultCall,
                                  HTAPICALL htConfCall, LPHDRVCALL lphdConfCall, DWORD dwTransferMode);
    VyResult LineGetAddressStatus(LONG* result, HDRVLINE hdLine, DWORD dwAddressID,
                                  LPLINEADDRESSSTATUS lpAddressStatus);
    VyResult ProviderGenericDialogData(LONG* result, DWORD_PTR dwObjectID, DWORD dwObjectType, LPVOID lpParams,
                                       DWORD dwSize);
    VyResult LineSetupTransfer(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HTAPICALL htConsultCall,
                               LPHDRVCALL lphdConsultCall, LPLINECALLPARAMS lpCallParams);
    VyResult LineDial(LONG* result, DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                      DWORD dwCountryCode);

protected:
    // Supplied by the thread that holds the methods.
    virtual CVyMsgDistributor* RequestDistributor() const = 0;
    virtual std::uint32_t NextRequestSequence() = 0;
    virtual void SetRequestLastResult(VyResult result) = 0;

private:
    using Fill = std::function<void(CVyTSPFuncData&)>;
    // The steps every request method shares.
    VyResult Run(LONG* result, TSPFunctionId id, const Fill& fill, bool async = false, DRV_REQUESTID requestId = 0);
    // The shapes several asynchronous requests share.
    VyResult RunCallOnly(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall);
    VyResult RunUserInfo(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall,
                         LPCSTR userUserInfo, DWORD size);
    VyResult RunDestination(LONG* result, TSPFunctionId id, DRV_REQUESTID requestId, HDRVCALL hdCall,
                            LPCWSTR destAddress, DWORD countryCode);
    // Posts the record to the TSP manager: the post's result.
    VyResult Post(CVyTSPFuncData& record);
    // After the wait: the entry point's result; status set to 0 when the request was answered.
    LONG Settle(CVyTSPFuncData& record, bool answered, VyResult& status);

    CVyTSPCallbackGate& m_gate;
    CVyTSPFuncDataHandler m_handler;
    std::uint32_t m_waitMs = K_VYTSP_REQUEST_WAIT_MS;
};
