// The tapi32 client functions the TAPI line client uses, behind a small interface: the
// product form calls tapi32 (TapiLineApi32), the tests a scripted fake. Handles are TAPI's
// 32-bit values (HLINE, HCALL as numbers); the capability structures are passed as the
// caller's buffers, with dwTotalSize set.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <tapi.h>

#include <cstdint>
#include <string>

class IVyTapiLineApi {
public:
    virtual ~IVyTapiLineApi() = default;
    virtual LONG NegotiateAPIVersion(HLINEAPP app, DWORD deviceId, DWORD low, DWORD high, DWORD* version) = 0;
    virtual LONG GetDevCaps(HLINEAPP app, DWORD deviceId, DWORD version, LINEDEVCAPS* caps) = 0;
    virtual LONG GetAddressCaps(HLINEAPP app, DWORD deviceId, DWORD addressId, DWORD version,
                                LINEADDRESSCAPS* caps) = 0;
    virtual LONG Open(HLINEAPP app, DWORD deviceId, std::uint32_t* line, DWORD version, DWORD privileges,
                      DWORD mediaModes) = 0;
    virtual LONG Close(std::uint32_t line) = 0;
    virtual LONG MakeCall(std::uint32_t line, std::uint32_t* call, const std::string& number,
                          const LINECALLPARAMS* params) = 0;
    virtual LONG Drop(std::uint32_t call) = 0;
    virtual LONG Hold(std::uint32_t call) = 0;
    virtual LONG Unhold(std::uint32_t call) = 0;
    virtual LONG SwapHold(std::uint32_t active, std::uint32_t held) = 0;
    virtual LONG Answer(std::uint32_t call) = 0;
    virtual LONG CompleteTransfer(std::uint32_t call, std::uint32_t consult, std::uint32_t* conference,
                                  DWORD mode) = 0;
    virtual LONG Redirect(std::uint32_t call, const std::string& destination) = 0;
    virtual LONG BlindTransfer(std::uint32_t call, const std::string& destination) = 0;
    virtual LONG RemoveFromConference(std::uint32_t call) = 0;
    virtual LONG Deallocate(std::uint32_t call) = 0;
};

// The product form: tapi32's client functions (ANSI forms).
IVyTapiLineApi& VyTapi32LineApi();
