// CVyWThrdPIPEManager: the one thread of a process through which all pipe work goes
// (PIPE_MANAGER, id 2135). Other threads post it PIPEDATA records (data type 58):
//
//   direction 3, REQUEST  open a client connection to pipename (one thread per pipe name; a
//                         second request for a running name is released unanswered). The
//                         requester gets copies of its request back as CONFIRMATION with
//                         SUCCEEDED (connected), FAILED (could not connect) or ENDED.
//   direction 4           open a pipe server named by the peer identity's name; a REQUEST is
//                         confirmed with SUCCEEDED once the first pipe instance exists.
//   direction 1, INFO     hand the message, unchanged, to the thread of pipename, which
//                         writes it (a client) or routes it to its connections (a server).
//
// The requester becomes the target of what the pipe receives. The manager keeps at most ten
// pipe threads, on the ids 9216, 9232, ... 9360 (a server's connections take the nine ids
// above its own), deletes those that have ended on its 30 ms passes and, asked to stop,
// stops them all before it quits.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pipes/pipe_threads.h"
#include "threads/win_thread.h"

constexpr std::uint16_t K_VYTHREAD_PIPE_MANAGER_ID = 2135;
constexpr const char* K_VYTHREAD_PIPE_MANAGER_NAME = "PIPE_MANAGER";
constexpr std::uint16_t K_VYPIPE_WORKER_BASE_ID = 9216;
constexpr std::uint16_t K_VYPIPE_WORKER_ID_STEP = 16;
constexpr std::size_t K_VYPIPE_MAX_WORKERS = 10;
constexpr UINT K_VYPIPE_MANAGER_STEP_MS = 30;
// How long a stopping manager waits for one pipe thread that has not ended by itself.
constexpr DWORD K_VYPIPE_MANAGER_KILL_MS = 10000;

class CVyWThrdPIPEManager : public CVyWinThread {
public:
    explicit CVyWThrdPIPEManager(CVyMsgDistributor* distributor);
    // Stops and deletes the pipe threads that are left.
    ~CVyWThrdPIPEManager() override;

    BOOL VyInitInstance() override;
    void VyExitInstance() override;
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    BOOL RunDoSomething() override;

    // Number of pipe threads the manager holds (kept up to date on its thread).
    std::size_t GetWorkerCount() const { return m_workerCount.load(); }

private:
    VyResult HandlePipeRecord(CVyMessage* message);
    VyResult OpenClient(CVyMessage* message, CVyPIPEData& record);
    VyResult OpenServer(CVyMessage* message, CVyPIPEData& record);
    // Files the thread in a free slot, gives it its id and starts it; a start failure deletes
    // it again (K_VYRES_FAIL), no free slot refuses it (K_VYRES_FULL).
    VyResult StartWorker(std::unique_ptr<CVyWThrdPIPE> worker);
    CVyWThrdPIPE* FindWorker(const std::string& pipeName) const;
    void DeleteEndedWorkers();
    void Quit();
    void CountWorkers();

    std::array<std::unique_ptr<CVyWThrdPIPE>, K_VYPIPE_MAX_WORKERS> m_workers;
    std::atomic<std::size_t> m_workerCount{0};
};
