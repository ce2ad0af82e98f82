#include "tsp/tapi_line_api_win32.h"

namespace {

// TAPI's line and call handles are 32-bit values.
HLINE LineOf(std::uint32_t line) {
    return static_cast<HLINE>(line);
}

HCALL CallOf(std::uint32_t call) {
    return static_cast<HCALL>(call);
}

template <typename Handle>
std::uint32_t ValueOf(Handle handle) {
    return static_cast<std::uint32_t>(handle);
}

class CVyTapi32LineApi : public IVyTapiLineApi {
public:
    LONG NegotiateAPIVersion(HLINEAPP app, DWORD deviceId, DWORD low, DWORD high, DWORD* version) override {
        LINEEXTENSIONID extension = {};
        return ::lineNegotiateAPIVersion(app, deviceId, low, high, version, &extension);
    }
    LONG GetDevCaps(HLINEAPP app, DWORD deviceId, DWORD version, LINEDEVCAPS* caps) override {
        return ::lineGetDevCapsA(app, deviceId, version, 0, caps);
    }
    LONG GetAddressCaps(HLINEAPP app, DWORD deviceId, DWORD addressId, DWORD version,
                        LINEADDRESSCAPS* caps) override {
        return ::lineGetAddressCapsA(app, deviceId, addressId, version, 0, caps);
    }
    LONG Open(HLINEAPP app, DWORD deviceId, std::uint32_t* line, DWORD version, DWORD privileges,
              DWORD mediaModes) override {
        HLINE opened = 0;
        const LONG result = ::lineOpenA(app, deviceId, &opened, version, 0, 0, privileges, mediaModes, nullptr);
        *line = ValueOf(opened);
        return result;
    }
    LONG Close(std::uint32_t line) override { return ::lineClose(LineOf(line)); }
    LONG MakeCall(std::uint32_t line, std::uint32_t* call, const std::string& number,
                  const LINECALLPARAMS* params) override {
        HCALL made = 0;
        const LONG result = ::lineMakeCallA(LineOf(line), &made, number.c_str(), 0, const_cast<LINECALLPARAMS*>(params));
        *call = ValueOf(made);
        return result;
    }
    LONG Drop(std::uint32_t call) override { return ::lineDrop(CallOf(call), nullptr, 0); }
    LONG Hold(std::uint32_t call) override { return ::lineHold(CallOf(call)); }
    LONG Unhold(std::uint32_t call) override { return ::lineUnhold(CallOf(call)); }
    LONG SwapHold(std::uint32_t active, std::uint32_t held) override {
        return ::lineSwapHold(CallOf(active), CallOf(held));
    }
    LONG Answer(std::uint32_t call) override { return ::lineAnswer(CallOf(call), nullptr, 0); }
    LONG CompleteTransfer(std::uint32_t call, std::uint32_t consult, std::uint32_t* conference,
                          DWORD mode) override {
        HCALL made = 0;
        const LONG result = ::lineCompleteTransfer(CallOf(call), CallOf(consult), &made, mode);
        *conference = ValueOf(made);
        return result;
    }
    LONG Redirect(std::uint32_t call, const std::string& destination) override {
        return ::lineRedirectA(CallOf(call), destination.c_str(), 0);
    }
    LONG BlindTransfer(std::uint32_t call, const std::string& destination) override {
        return ::lineBlindTransferA(CallOf(call), destination.c_str(), 0);
    }
    LONG RemoveFromConference(std::uint32_t call) override { return ::lineRemoveFromConference(CallOf(call)); }
    LONG Deallocate(std::uint32_t call) override { return ::lineDeallocateCall(CallOf(call)); }
};

}  // namespace

IVyTapiLineApi& VyTapi32LineApi() {
    static CVyTapi32LineApi api;
    return api;
}
