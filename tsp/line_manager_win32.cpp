/*
 * Runs the pool that holds the line threads and reaps the ended ones when a REQUEST or INFO
 * message asks for it; both message kinds share one path.
 */
#include "tsp/line_manager_win32.h"

#include "threads/message.h"
#include "threads/record_types.h"

CVyTSPLineManagerSNOM::CVyTSPLineManagerSNOM() : CVyWinThreadPool(FALSE) {}

CVyTSPLineManagerSNOM::CVyTSPLineManagerSNOM(CVyMsgDistributor* distributor)
    : CVyWinThreadPool(distributor, 0, K_VYTSP_MAX_LINES, "TSP_LINE_MANAGER", K_VYTSP_LINE_BASE_ID,
                       K_VYTSP_LINE_ID_STEP, 0, FALSE) {}

BOOL CVyTSPLineManagerSNOM::VyInitInstance() {
    SetSignal();
    return CVyWinThreadPool::VyInitInstance();
}

VyResult CVyTSPLineManagerSNOM::ReapOnRequest(CVyMessage* message) {
    // Each path gives the message up once: ReleaseNotHandled for a foreign one, ReleaseMessage
    // after the reaping.
    if (message->GetCommand() != 1 || message->GetDataType() != K_VYDT_CSTRING) {
        return ReleaseNotHandled(message);
    }
    KillAllEnded();
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

VyResult CVyTSPLineManagerSNOM::OnVyMsgRequest(CVyMessage* message) {
    return ReapOnRequest(message);
}

VyResult CVyTSPLineManagerSNOM::OnVyMsgInfo(CVyMessage* message) {
    return ReapOnRequest(message);
}
