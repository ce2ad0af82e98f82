// IVyTSPCallLine: what a call thread sees of the TSP line it belongs to. The line keeps a
// small table of information on its calls, computes their call features (it knows the
// conference members), raises their events to TAPI and names the server thread and the
// line's texts.
//
// A call thread calls these from its own thread; the line guards its table itself.
//
// Windows-only header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"
#include "tsp/tspi_types.h"

class IVyTSPCallLine {
public:
    virtual ~IVyTSPCallLine() = default;

    // A call thread starts: the line makes its entry in the call table. 0, or K_VYRES_FAIL
    // when the call has one already.
    virtual VyResult RegisterCall(HDRVCALL hdCall, std::uint32_t kind) = 0;
    // The call thread ends: its entry goes.
    virtual void LeaveCall(HDRVCALL hdCall) = 0;
    // The call's state and features for the table: 0, K_VYRES_FAIL for a call without entry.
    virtual VyResult SetCallInfo(HDRVCALL hdCall, std::uint32_t kind, std::uint32_t callState,
                                 std::uint32_t features, std::uint32_t features2) = 0;
    // The call features of the call in callState; the line may change the state (a
    // conference member's CONNECTED becomes CONFERENCED, and back). 0 when it has computed
    // them; any other result leaves the computation to the call.
    virtual VyResult ComputeCallFeatures(std::uint32_t& features, std::uint32_t& features2, std::uint32_t& callState,
                                         std::uint32_t kind, HDRVCALL hdCall) = 0;

    // The TAPI device id of the line.
    virtual DWORD GetDeviceId() const = 0;
    // The line's name (the server's key of the line) and its own address part.
    virtual std::string GetLineName() const = 0;
    virtual std::string GetAddressPart() const = 0;
    // The id of the provider server thread, to which the calls send their commands.
    virtual std::uint16_t GetServerId() const = 0;
    // The line thread's id: LINE_CALLSTATE and LINE_NEWCALL go there as requests carrying a
    // line event record, and it confirms each (SUCCEEDED when TAPI took it, FAILED if not;
    // a LINE_NEWCALL comes back with TAPI's htCall in the record, 0 when TAPI took none).
    virtual std::uint16_t GetLineMessageId() const = 0;
    // TAPI's handle of the line, carried in every event.
    virtual HTAPILINE GetHtLine() const = 0;
};
