#include "tsp/tsp_base_win32.h"

CVyTSPBase::CVyTSPBase(CVyTSPCallbackGate* gate) : CVyWinThread(FALSE), CVyTSPRequests(gate) {}

CVyTSPBase::~CVyTSPBase() {
    Shutdown();
}

BOOL CVyTSPBase::VyInitInstance() {
    SetLastResult(K_VYRES_OK);
    return TRUE;
}

VyResult CVyTSPBase::Shutdown() {
    return GetHandler().Shutdown();
}

std::uint32_t CVyTSPBase::NextRequestSequence() {
    return static_cast<std::uint32_t>(IncrementSequenceCounter());
}
