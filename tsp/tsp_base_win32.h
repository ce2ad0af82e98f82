// CVyTSPBase: the provider's TSP base, the thread object through which the TSPI entry
// points reach the TSP manager. It holds the request methods (tsp/tsp_requests.h) and the
// pending request records; the application object holds one for the life of the DLL.
//
// The request methods run on the telephony service's threads; they use the thread's
// distributor, sequence counter and last-result word.
//
// Windows-only header.
#pragma once

#include "foundation/lock_table.h"
#include "threads/win_thread.h"
#include "tsp/tsp_requests.h"

class CVyTSPBase : public CVyWinThread, public CVyTSPRequests {
public:
    // gate null: the process's callback gate.
    explicit CVyTSPBase(CVyTSPCallbackGate* gate = nullptr);
    ~CVyTSPBase() override;

    // Sets the last result to 0: TRUE.
    BOOL VyInitInstance() override;
    // Gives the handler the process lock table (its lock is made there): the handler's result.
    VyResult AttachLock(CVyLockTable* table) { return GetHandler().AttachLock(table); }
    // Drops every pending record and gives the handler's lock back: 0.
    VyResult Shutdown();

protected:
    CVyMsgDistributor* RequestDistributor() const override { return GetDistributor(); }
    std::uint32_t NextRequestSequence() override;
    void SetRequestLastResult(VyResult result) override { SetLastResult(result); }
};
