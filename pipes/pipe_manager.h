// CVyWThrdPIPEManager: the one thread of a process through which all pipe work goes
// (PIPE_MANAGER, id 2135). Other threads post it PIPEDATA records (data type 58):
//
//   direction 3, REQUEST  open a client connection to pipename (one thread per pipe name; a
//                         second request for a running name is released unanswered). The
//                         requester gets copies of its request back as CONFIRMATION with
//                         SUCCEEDED (connected), FAILED (could not connect) or ENDED.
//   direction 4           open a pipe server named by the peer identity's name; a REQUEST is
//                         confirmed with SUCCEEDED once the first pipe instance exists, or
//                         with FAILED when another process holds the name already.
//   direction 1, INFO     hand the message, unchanged, to the thread of pipename, which
//                         writes it (a client) or routes it to its connections (a server).
//
// A thread of the name that has given its last answer (FAILED or ENDED) no longer runs for
// this: it is waited for and replaced, so a requester that asks again at once is served. A
// REQUEST that gets no thread (ten run already, the thread cannot be started, or the manager
// is stopping) is confirmed with FAILED by the manager.
//
// The requester becomes the target of what the pipe receives. The manager is a thread pool
// of at most ten pipe threads, filed under their pipe names on the ids 9216, 9232, ... 9360
// (a server's connections take the nine ids above its own); it deletes those that have ended
// on its 30 ms passes and, asked to stop, stops them all before it quits.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "pipes/pipe_threads.h"
#include "threads/thread_ids.h"
#include "threads/win_thread_pool.h"

constexpr const char* K_VYTHREAD_PIPE_MANAGER_NAME = "PIPE_MANAGER";
constexpr std::uint32_t K_VYPIPE_MAX_WORKERS = 10;
constexpr std::uint32_t K_VYPIPE_MANAGER_STEP_MS = 30;
// The pool's kill time-out. An owner waits GetStopWaitMs() for the manager to stop, longer
// than this: the kill deadline grows with the pipe threads.
constexpr DWORD K_VYPIPE_MANAGER_KILL_MS = 10000;
// Longest wait of the manager for a pipe thread that has given its last answer to end.
constexpr DWORD K_VYPIPE_CLOSING_WAIT_MS = 2000;

class CVyWThrdPIPEManager : public CVyWinThreadPool {
public:
    explicit CVyWThrdPIPEManager(CVyMsgDistributor* distributor);
    // Stops a running manager and waits for its end (StopAndWaitForEnd, up to GetStopWaitMs),
    // so that neither its thread nor its pipe threads outlive their objects; the pool's
    // destructor waits on for a manager that is stuck. An owner that must not wait so long
    // uses VyStopAndDeleteThread (threads/thread_stop.h), which leaves a stuck manager allocated.
    ~CVyWThrdPIPEManager() override;

    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;

private:
    VyResult HandlePipeRecord(CVyMessage* message);
    VyResult OpenClient(CVyMessage* message, CVyPIPEData& record);
    VyResult OpenServer(CVyMessage* message, CVyPIPEData& record);
    // Files the thread in the pool and starts it; a start failure deletes it again
    // (K_VYRES_FAIL), a full pool (after the ended threads are gone) or a taken name refuses
    // it. A refused or unstarted thread's pending REQUEST is confirmed FAILED.
    VyResult StartWorker(CVyWThrdPIPE* worker);
    // Confirms the thread's pending REQUEST with FAILED from the manager (any other pending
    // message is released).
    void RefusePending(CVyWThrdPIPE* worker);
    // Confirms a REQUEST with FAILED from the manager; any other message is released.
    VyResult RefuseRequest(CVyMessage* message);
    // TRUE when no thread of that name is filed any more: one that has ended, or has given
    // its last answer and ends within K_VYPIPE_CLOSING_WAIT_MS, is deleted.
    bool ReplaceClosedWorker(const std::string& pipeName);
    // The running pipe thread of that name, or null.
    CVyWThrdPIPE* FindPipeThread(const std::string& pipeName);
};
