// The provider's TSPI and TUISPI entry points. Each export is defined against the system's
// tspi.h declaration, so that the compiler checks its arguments.
//
// Every export first makes sure the application object has run its initialisation (once;
// the load itself only constructs). The forwarding exports call the TSP base's request
// method and return the result the TSP manager gave (LINEERR_OPERATIONFAILED when it gave
// none in time); the others answer here.
#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <cstring>

#include "provider/provider_entry.h"
#include "tsp/call_constants.h"
#include "tsp/call_manager_win32.h"
#include "tsp/line_thread_win32.h"
#include "tsp/provider_answers.h"
#include "tsp/provider_app_win32.h"
#include "tsp/tsp_manager_win32.h"

namespace {

constexpr LONG kFailed = static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED);
constexpr const wchar_t* kUiDllName = L"QuellTAPIvox.tsp";
constexpr const char* kProviderFile = "QuellTAPIvox.tsp";
// {23F7C678-24E1-48DB-AEAC-54A6F2A010A0}
constexpr GUID kMspClassId = {0x23F7C678, 0x24E1, 0x48DB, {0xAE, 0xAC, 0x54, 0xA6, 0xF2, 0xA0, 0x10, 0xA0}};

CVyCTItspSNOM_00App* App() {
    VyRegisterProviderLayers();
    CVyCTItspSNOM_00App* app = VyProviderApp();
    if (app != nullptr) {
        app->EnsureInitialised();
    }
    return app;
}

// The lazy start and the purge of finished request records, as the export's row asks.
CVyTSPBase* Prepare(bool start, bool purge) {
    CVyCTItspSNOM_00App* app = App();
    if (app == nullptr) {
        return nullptr;
    }
    if (start) {
        app->EnsureManagersStarted();
    }
    if (purge) {
        app->GetBase().GetHandler().Reap();
    }
    return &app->GetBase();
}

// Runs the forwarding call: its result, LINEERR_OPERATIONFAILED without a base.
template <typename Call>
LONG Forward(CVyTSPBase* base, Call call) {
    LONG result = kFailed;
    if (base != nullptr) {
        call(*base, &result);
    }
    return result;
}

bool ManagerRunning() {
    CVyCTItspSNOM_00App* app = App();
    return app != nullptr && app->HasTSPManager();
}

}  // namespace

extern "C" {

// ---- provider

LONG WINAPI TSPI_providerInit(DWORD dwTSPIVersion, DWORD dwPermanentProviderID, DWORD dwLineDeviceIDBase,
                               DWORD dwPhoneDeviceIDBase, DWORD_PTR dwNumLines, DWORD_PTR dwNumPhones,
                               ASYNC_COMPLETION lpfnCompletionProc, LPDWORD lpdwTSPIOptions) {
    CVyTSPBase* base = Prepare(true, true);
    // Without both pointers no completion could reach TAPI: nothing is forwarded.
    if (lpfnCompletionProc == nullptr || lpdwTSPIOptions == nullptr) {
        return kFailed;
    }
    const LONG result = Forward(base, [&](CVyTSPBase& b, LONG* r) {
        b.ProviderInit(r, dwTSPIVersion, dwPermanentProviderID, dwLineDeviceIDBase, dwPhoneDeviceIDBase,
                       static_cast<DWORD>(dwNumLines), static_cast<DWORD>(dwNumPhones), lpfnCompletionProc,
                       lpdwTSPIOptions);
    });
    *lpdwTSPIOptions = 0;
    return result;
}

LONG WINAPI TSPI_providerShutdown(DWORD dwTSPIVersion, DWORD dwPermanentProviderID) {
    CVyTSPBase* base = Prepare(false, true);
    CVyCTItspSNOM_00App* app = App();
    if (base != nullptr && ManagerRunning()) {
        LONG result = 0;
        base->ProviderShutdown(&result, dwTSPIVersion, dwPermanentProviderID);
    }
    if (app != nullptr) {
        app->StopAll();
    }
    return 0;
}

LONG WINAPI TSPI_providerEnumDevices(DWORD dwPermanentProviderID, LPDWORD lpdwNumLines, LPDWORD lpdwNumPhones,
                                      HPROVIDER hProvider, LINEEVENT lpfnLineCreateProc,
                                      PHONEEVENT lpfnPhoneCreateProc) {
    CVyTSPBase* base = Prepare(true, false);
    if (!ManagerRunning()) {
        if (lpdwNumLines != nullptr) *lpdwNumLines = 0;
        if (lpdwNumPhones != nullptr) *lpdwNumPhones = 0;
        return 0;
    }
    return Forward(base, [&](CVyTSPBase& b, LONG* r) {
        b.ProviderEnumDevices(r, dwPermanentProviderID, lpdwNumLines, lpdwNumPhones, hProvider, lpfnLineCreateProc,
                              lpfnPhoneCreateProc);
    });
}

LONG WINAPI TSPI_providerCreateLineDevice(DWORD_PTR dwTempID, DWORD dwDeviceID) {
    CVyTSPBase* base = Prepare(false, false);
    if (!ManagerRunning()) {
        return 0;
    }
    return Forward(base, [&](CVyTSPBase& b, LONG* r) { b.ProviderCreateLineDevice(r, dwTempID, dwDeviceID); });
}

LONG WINAPI TSPI_providerGenericDialogData(DWORD_PTR dwObjectID, DWORD dwObjectType, LPVOID lpParams,
                                            DWORD dwSize) {
    CVyTSPBase* base = Prepare(false, true);
    if (!ManagerRunning()) {
        return 0;
    }
    return Forward(base,
                   [&](CVyTSPBase& b, LONG* r) { b.ProviderGenericDialogData(r, dwObjectID, dwObjectType, lpParams, dwSize); });
}

LONG WINAPI TSPI_providerInstall(HWND, DWORD) {
    Prepare(false, true);
    return 0;
}

LONG WINAPI TSPI_providerRemove(HWND, DWORD) {
    App();
    return 0;
}

LONG WINAPI TSPI_providerConfig(HWND, DWORD) {
    Prepare(false, true);
    return 0;
}

LONG WINAPI TSPI_providerUIIdentify(LPWSTR lpszUIDLLName) {
    App();
    if (lpszUIDLLName == nullptr) {
        return kFailed;
    }
    std::wcscpy(lpszUIDLLName, kUiDllName);
    return 0;
}

// ---- versions

LONG WINAPI TSPI_lineNegotiateTSPIVersion(DWORD, DWORD dwLowVersion, DWORD dwHighVersion, LPDWORD lpdwTSPIVersion) {
    Prepare(true, false);
    return static_cast<LONG>(VyNegotiateVersion(dwLowVersion, dwHighVersion,
                                                reinterpret_cast<std::uint32_t*>(lpdwTSPIVersion)));
}

LONG WINAPI TSPI_lineNegotiateExtVersion(DWORD, DWORD, DWORD dwLowVersion, DWORD dwHighVersion,
                                          LPDWORD lpdwExtVersion) {
    Prepare(true, false);
    return static_cast<LONG>(VyNegotiateVersion(dwLowVersion, dwHighVersion,
                                                reinterpret_cast<std::uint32_t*>(lpdwExtVersion)));
}

// ---- lines

LONG WINAPI TSPI_lineGetDevCaps(DWORD dwDeviceID, DWORD dwTSPIVersion, DWORD dwExtVersion,
                                 LPLINEDEVCAPS lpLineDevCaps) {
    return Forward(Prepare(true, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineGetDevCaps(r, dwDeviceID, dwTSPIVersion, dwExtVersion, lpLineDevCaps);
    });
}

LONG WINAPI TSPI_lineOpen(DWORD dwDeviceID, HTAPILINE htLine, LPHDRVLINE lphdLine, DWORD dwTSPIVersion,
                           LINEEVENT lpfnEventProc) {
    return Forward(Prepare(false, true), [&](CVyTSPBase& b, LONG* r) {
        b.LineOpen(r, dwDeviceID, htLine, lphdLine, dwTSPIVersion, lpfnEventProc);
    });
}

LONG WINAPI TSPI_lineClose(HDRVLINE hdLine) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) { b.LineClose(r, hdLine); });
}

LONG WINAPI TSPI_lineGetNumAddressIDs(HDRVLINE hdLine, LPDWORD lpdwNumAddressIDs) {
    return Forward(Prepare(false, true),
                   [&](CVyTSPBase& b, LONG* r) { b.LineGetNumAddressIDs(r, hdLine, lpdwNumAddressIDs); });
}

LONG WINAPI TSPI_lineSetStatusMessages(HDRVLINE hdLine, DWORD dwLineStates, DWORD dwAddressStates) {
    return Forward(Prepare(false, true),
                   [&](CVyTSPBase& b, LONG* r) { b.LineSetStatusMessages(r, hdLine, dwLineStates, dwAddressStates); });
}

LONG WINAPI TSPI_lineMakeCall(DRV_REQUESTID dwRequestID, HDRVLINE hdLine, HTAPICALL htCall, LPHDRVCALL lphdCall,
                               LPCWSTR lpszDestAddress, DWORD dwCountryCode, LPLINECALLPARAMS const lpCallParams) {
    return Forward(Prepare(false, true), [&](CVyTSPBase& b, LONG* r) {
        b.LineMakeCall(r, dwRequestID, hdLine, htCall, lphdCall, lpszDestAddress, dwCountryCode, lpCallParams);
    });
}

LONG WINAPI TSPI_lineCloseCall(HDRVCALL hdCall) {
    return Forward(Prepare(false, true), [&](CVyTSPBase& b, LONG* r) { b.LineCloseCall(r, hdCall); });
}

LONG WINAPI TSPI_lineGetID(HDRVLINE hdLine, DWORD dwAddressID, HDRVCALL hdCall, DWORD dwSelect,
                            LPVARSTRING lpDeviceID, LPCWSTR lpszDeviceClass, HANDLE hTargetProcess) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineGetID(r, hdLine, dwAddressID, hdCall, dwSelect, lpDeviceID, lpszDeviceClass, hTargetProcess);
    });
}

LONG WINAPI TSPI_lineDrop(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR lpsUserUserInfo, DWORD dwSize) {
    return Forward(Prepare(false, false),
                   [&](CVyTSPBase& b, LONG* r) { b.LineDrop(r, dwRequestID, hdCall, lpsUserUserInfo, dwSize); });
}

LONG WINAPI TSPI_lineGetCallStatus(HDRVCALL hdCall, LPLINECALLSTATUS lpCallStatus) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) { b.LineGetCallStatus(r, hdCall, lpCallStatus); });
}

LONG WINAPI TSPI_lineAnswer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCSTR lpsUserUserInfo, DWORD dwSize) {
    return Forward(Prepare(false, false),
                   [&](CVyTSPBase& b, LONG* r) { b.LineAnswer(r, dwRequestID, hdCall, lpsUserUserInfo, dwSize); });
}

LONG WINAPI TSPI_lineRedirect(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                               DWORD dwCountryCode) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineRedirect(r, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
    });
}

LONG WINAPI TSPI_lineBlindTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress,
                                    DWORD dwCountryCode) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineBlindTransfer(r, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
    });
}

LONG WINAPI TSPI_lineHold(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) { b.LineHold(r, dwRequestID, hdCall); });
}

LONG WINAPI TSPI_lineUnhold(DRV_REQUESTID dwRequestID, HDRVCALL hdCall) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) { b.LineUnhold(r, dwRequestID, hdCall); });
}

LONG WINAPI TSPI_lineSwapHold(DRV_REQUESTID dwRequestID, HDRVCALL hdActiveCall, HDRVCALL hdHeldCall) {
    return Forward(Prepare(false, false),
                   [&](CVyTSPBase& b, LONG* r) { b.LineSwapHold(r, dwRequestID, hdActiveCall, hdHeldCall); });
}

LONG WINAPI TSPI_lineForward(DRV_REQUESTID dwRequestID, HDRVLINE hdLine, DWORD bAllAddresses, DWORD dwAddressID,
                              LPLINEFORWARDLIST const lpForwardList, DWORD dwNumRingsNoAnswer,
                              HTAPICALL htConsultCall, LPHDRVCALL lphdConsultCall,
                              LPLINECALLPARAMS const lpCallParams) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineForward(r, dwRequestID, hdLine, bAllAddresses != 0 ? 1 : 0, dwAddressID, lpForwardList,
                      dwNumRingsNoAnswer, htConsultCall, lphdConsultCall, lpCallParams);
    });
}

LONG WINAPI TSPI_lineCompleteTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HDRVCALL hdConsultCall,
                                       HTAPICALL htConfCall, LPHDRVCALL lphdConfCall, DWORD dwTransferMode) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineCompleteTransfer(r, dwRequestID, hdCall, hdConsultCall, htConfCall, lphdConfCall, dwTransferMode);
    });
}

LONG WINAPI TSPI_lineGetAddressStatus(HDRVLINE hdLine, DWORD dwAddressID, LPLINEADDRESSSTATUS lpAddressStatus) {
    return Forward(Prepare(false, false),
                   [&](CVyTSPBase& b, LONG* r) { b.LineGetAddressStatus(r, hdLine, dwAddressID, lpAddressStatus); });
}

LONG WINAPI TSPI_lineSetupTransfer(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, HTAPICALL htConsultCall,
                                    LPHDRVCALL lphdConsultCall, LPLINECALLPARAMS const lpCallParams) {
    // An asynchronous request without a manager gets no completion: it fails here.
    if (!ManagerRunning()) {
        return kFailed;
    }
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineSetupTransfer(r, dwRequestID, hdCall, htConsultCall, lphdConsultCall, lpCallParams);
    });
}

LONG WINAPI TSPI_lineDial(DRV_REQUESTID dwRequestID, HDRVCALL hdCall, LPCWSTR lpszDestAddress, DWORD dwCountryCode) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) {
        b.LineDial(r, dwRequestID, hdCall, lpszDestAddress, dwCountryCode);
    });
}

LONG WINAPI TSPI_lineGetCallInfo(HDRVCALL hdCall, LPLINECALLINFO lpCallInfo) {
    return Forward(Prepare(false, false), [&](CVyTSPBase& b, LONG* r) { b.LineGetCallInfo(r, hdCall, lpCallInfo); });
}

LONG WINAPI TSPI_lineGetAddressCaps(DWORD dwDeviceID, DWORD dwAddressID, DWORD, DWORD,
                                     LPLINEADDRESSCAPS lpAddressCaps) {
    App();
    return static_cast<LONG>(VyWriteLineAddressCaps(lpAddressCaps, dwDeviceID, dwAddressID));
}

LONG WINAPI TSPI_lineGetLineDevStatus(HDRVLINE hdLine, LPLINEDEVSTATUS lpLineDevStatus) {
    CVyCTItspSNOM_00App* app = App();
    CVyTSPManagerSNOM* manager = app != nullptr ? app->GetRunningTSPManager() : nullptr;
    if (manager == nullptr || lpLineDevStatus == nullptr) {
        return kFailed;
    }
    // The handle is looked up among the open lines, never dereferenced.
    LONG result = static_cast<LONG>(K_VYLINEERR_INVALLINEHANDLE);
    manager->VisitOpenLine(hdLine, [&](CVyTSPLineSNOM& line) {
        const bool hasCall = line.GetCallManager() != nullptr && line.GetCallManager()->GetWorkerCount() > 0;
        result = static_cast<LONG>(VyWriteLineDevStatus(lpLineDevStatus, hasCall));
    });
    return result;
}

LONG WINAPI TSPI_lineGetCallAddressID(HDRVCALL, LPDWORD lpdwAddressID) {
    App();
    if (lpdwAddressID != nullptr) {
        *lpdwAddressID = 0;
    }
    return 0;
}

LONG WINAPI TSPI_lineConditionalMediaDetection(HDRVLINE, DWORD, LPLINECALLPARAMS const) {
    App();
    return 0;
}

LONG WINAPI TSPI_lineSetDefaultMediaDetection(HDRVLINE, DWORD) {
    App();
    return 0;
}

LONG WINAPI TSPI_lineCreateMSPInstance(HDRVLINE hdLine, DWORD, HTAPIMSPLINE htMSPLine, LPHDRVMSPLINE lphdMSPLine) {
    CVyCTItspSNOM_00App* app = Prepare(false, true) != nullptr ? App() : nullptr;
    CVyTSPManagerSNOM* manager = app != nullptr ? app->GetRunningTSPManager() : nullptr;
    if (manager == nullptr ||
        !manager->VisitOpenLine(hdLine, [&](CVyTSPLineSNOM& line) { line.SetMspLine(htMSPLine); })) {
        return static_cast<LONG>(K_VYLINEERR_INVALLINEHANDLE);
    }
    if (lphdMSPLine != nullptr) {
        *lphdMSPLine = HDRVMSPLINE{};
    }
    return 0;
}

LONG WINAPI TSPI_lineCloseMSPInstance(HDRVMSPLINE) {
    Prepare(false, true);
    return 0;
}

LONG WINAPI TSPI_lineReceiveMSPData(HDRVLINE, HDRVCALL, HDRVMSPLINE, LPVOID, DWORD) {
    Prepare(false, true);
    return 0;
}

LONG WINAPI TSPI_lineMSPIdentify(DWORD, GUID* pCLSID) {
    Prepare(false, true);
    if (pCLSID == nullptr) {
        return kFailed;
    }
    *pCLSID = kMspClassId;
    return 0;
}

// ---- user interface

LONG WINAPI TUISPI_providerInstall(TUISPIDLLCALLBACK, HWND, DWORD) {
    Prepare(false, true);
    return VyIsProviderInstalled(kProviderFile);
}

LONG WINAPI TUISPI_providerConfig(TUISPIDLLCALLBACK lpfnUIDLLCallback, HWND hwndOwner, DWORD dwPermanentProviderID) {
    CVyCTItspSNOM_00App* app = App();
    if (app != nullptr) {
        VyRunConfigDialog(*app, lpfnUIDLLCallback, hwndOwner, dwPermanentProviderID);
    }
    return 0;
}

LONG WINAPI TUISPI_providerRemove(TUISPIDLLCALLBACK, HWND, DWORD) {
    App();
    return 0;
}

LONG WINAPI TUISPI_lineConfigDialog(TUISPIDLLCALLBACK, DWORD, HWND, LPCWSTR) {
    App();
    return 0;
}

LONG WINAPI TUISPI_lineConfigDialogEdit(TUISPIDLLCALLBACK, DWORD, HWND, LPCWSTR, LPVOID const, DWORD, LPVARSTRING) {
    App();
    return 0;
}

LONG WINAPI TUISPI_providerGenericDialog(TUISPIDLLCALLBACK, HTAPIDIALOGINSTANCE, LPVOID, DWORD, HANDLE) {
    App();
    return 0;
}

LONG WINAPI TUISPI_providerGenericDialogData(HTAPIDIALOGINSTANCE, LPVOID, DWORD) {
    App();
    return 0;
}

// The self-test of the test-string reader.
LONG WINAPI VY_TSP_TEST() {
    CVyTestString fields;
    VyParseTestString(K_VYTSP_TEST_TEXT, fields);
    return 0;
}

}  // extern "C"
