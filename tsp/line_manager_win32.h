// CVyTSPLineManagerSNOM: the pool in which the TSP manager keeps its line threads
// (CVyTSPLineSNOM). The TSP manager configures it with message id 0, at most 8 lines, name
// "TSP_LINE_MANAGER", first id 19456 and step 16, so that every line leaves the eight ids
// above its own to its calls.
//
// Messages: REQUEST or INFO "CSTRING" (23) with command 1 reaps the lines that have ended;
// anything else is not handled.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>

#include "threads/thread_ids.h"
#include "threads/win_thread_pool.h"

class CVyTSPLineManagerSNOM : public CVyWinThreadPool {
public:
    // Not configured (the TSP manager configures it before the start); server port 59895.
    CVyTSPLineManagerSNOM();
    // The line manager's usual settings: id 0, 8 lines, "TSP_LINE_MANAGER", 19456, step 16.
    explicit CVyTSPLineManagerSNOM(CVyMsgDistributor* distributor);

    std::uint32_t GetSpareValue() const { return m_spareValue; }
    std::uint32_t GetServerPort() const { return m_serverPort; }
    void SetServerPort(std::uint32_t port) { m_serverPort = port; }

protected:
    // Signals its start, then starts as a pool.
    BOOL VyInitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;

private:
    VyResult ReapOnRequest(CVyMessage* message);

    std::uint32_t m_spareValue = 0;
    std::uint32_t m_serverPort = 59895;
};
