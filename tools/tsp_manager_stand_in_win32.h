// CVyTSPManagerStandIn: a stand-in for the TSP manager (2136) as the call and line threads
// see it: it takes their asynchronous completions (REQUEST of type TSP_ASYNC_COMPLETION),
// records each with its sender and order, hands it on to the completion procedure when the
// test gave one (through the process's callback gate, as the real manager does), and
// confirms it to its sender: SUCCEEDED, or FAILED when the procedure was given and the
// completion did not pass. A test can make it stay silent instead.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "threads/thread_ids.h"
#include "tools/stand_in_thread_win32.h"
#include "tsp/tspi_types.h"

struct CVyCompletionSeen {
    DRV_REQUESTID requestId = 0;
    LONG result = 0;
    std::uint16_t sender = 0;
    std::size_t order = 0;  // 0, 1, ... over every completion the stand-in took
};

class CVyTSPManagerStandIn : public CVyStandInThread {
public:
    explicit CVyTSPManagerStandIn(CVyMsgDistributor* distributor, std::uint16_t id = K_VYTHREAD_TSP_MANAGER_ID);

    // Where completions go on; null (at first): nowhere.
    void SetCompletionProc(ASYNC_COMPLETION completionProc);
    // FALSE: completions are taken and recorded but never confirmed.
    void SetConfirming(bool confirming);

    std::vector<CVyCompletionSeen> Completions();
    // How many completions came for the request id.
    std::size_t CountFor(DRV_REQUESTID requestId);
    // Waits until count completions have come (at most milliseconds): TRUE when they have.
    bool WaitCompletions(std::size_t count, DWORD milliseconds = K_WAIT_MS);

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override;

private:
    ASYNC_COMPLETION m_completionProc = nullptr;
    bool m_confirming = true;
    std::vector<CVyCompletionSeen> m_completions;
};
