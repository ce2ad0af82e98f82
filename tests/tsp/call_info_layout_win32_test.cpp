// The writers' offsets against the system's own structures, whose members up to the TAPI 2.x
// size have the same places in every later version.
#include <gtest/gtest.h>

#include <cstddef>

#include "tsp/call_info_writer.h"
#include "tsp/tspi_types.h"

namespace {

// The compiler makes these comparisons, so a writer constant that differs from the system's member
// offset stops the build instead of sending a value into the wrong DWORD.
static_assert(offsetof(LINECALLINFO, dwBearerMode) == K_VYCALLINFO_BEARERMODE);
static_assert(offsetof(LINECALLINFO, dwMediaMode) == K_VYCALLINFO_MEDIAMODE);
static_assert(offsetof(LINECALLINFO, dwCallStates) == K_VYCALLINFO_CALLSTATES);
static_assert(offsetof(LINECALLINFO, dwOrigin) == K_VYCALLINFO_ORIGIN);
static_assert(offsetof(LINECALLINFO, dwReason) == K_VYCALLINFO_REASON);
static_assert(offsetof(LINECALLINFO, dwCallerIDFlags) == K_VYCALLINFO_CALLERIDFLAGS);
// Size and offset are neighbouring DWORDs of the same type, so a swapped pair would compile and
// write without complaint; comparing both members tells them apart.
static_assert(offsetof(LINECALLINFO, dwCallerIDSize) == K_VYCALLINFO_CALLERIDSIZE);
static_assert(offsetof(LINECALLINFO, dwCallerIDOffset) == K_VYCALLINFO_CALLERIDOFFSET);
static_assert(offsetof(LINECALLINFO, dwCalledIDFlags) == K_VYCALLINFO_CALLEDIDFLAGS);
static_assert(offsetof(LINECALLINFO, dwCalledIDSize) == K_VYCALLINFO_CALLEDIDSIZE);
static_assert(offsetof(LINECALLINFO, dwCalledIDOffset) == K_VYCALLINFO_CALLEDIDOFFSET);
// The connected, redirection and redirecting parties have just their flags compared; the caller
// and the called party, whose texts the writer places, have size and offset compared too.
static_assert(offsetof(LINECALLINFO, dwConnectedIDFlags) == K_VYCALLINFO_CONNECTEDIDFLAGS);
static_assert(offsetof(LINECALLINFO, dwRedirectionIDFlags) == K_VYCALLINFO_REDIRECTIONIDFLAGS);
static_assert(offsetof(LINECALLINFO, dwRedirectingIDFlags) == K_VYCALLINFO_REDIRECTINGIDFLAGS);
// The fixed part ends after this 4-byte member. sizeof would not do here, because later TAPI
// versions append members and it would grow with them.
static_assert(offsetof(LINECALLINFO, dwReceivingFlowspecOffset) + 4 == K_VYLINECALLINFO_FIXED_SIZE);
static_assert(offsetof(LINECALLSTATUS, dwCallState) == K_VYCALLSTATUS_CALLSTATE);
static_assert(offsetof(LINECALLSTATUS, dwCallStateMode) == K_VYCALLSTATUS_CALLSTATEMODE);
static_assert(offsetof(LINECALLSTATUS, dwCallPrivilege) == K_VYCALLSTATUS_CALLPRIVILEGE);
static_assert(offsetof(LINECALLSTATUS, dwCallFeatures) == K_VYCALLSTATUS_CALLFEATURES);
static_assert(offsetof(LINECALLSTATUS, dwDevSpecificSize) == K_VYCALLSTATUS_DEVSPECIFICSIZE);
static_assert(offsetof(LINECALLSTATUS, dwCallFeatures2) == K_VYCALLSTATUS_CALLFEATURES2);
static_assert(offsetof(LINECALLSTATUS, tStateEntryTime) == K_VYCALLSTATUS_STATEENTRYTIME);
// Here the whole structure is the fixed part: the 16-byte SYSTEMTIME at 40 ends it at 56.
static_assert(sizeof(LINECALLSTATUS) == K_VYLINECALLSTATUS_FIXED_SIZE);

TEST(CallInfoLayout, SystemStructuresAgreeWithTheWritersOffsets) {
    // The checks are the static assertions above; this case makes them part of the run.
    SUCCEED();
}

}  // namespace
