// CVyIMSGJobDataAccount: the base of the jobs that check a peer's computer and user with the
// data server (2048) before they serve it: the client job, its second form and the call-list
// synchronisation. It holds what they share: the timers of the log-on exchange, the requests
// for computer and user records, the write-back that releases a locked user record, and the
// matching of addresses against the identity lists of a user record.
//
// The data server locks a user record that is asked for with code LOCK and releases it when
// the record comes back as INFO; a job that asked with LOCK must therefore write the record
// back on every path, also when it refuses the peer.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "jobs/job_data.h"

class CVyComputerIdentList;
class CVyDataServerUser;

// Timers of timer set 1 besides timer 1 (K_VYJOB_TIMER_REPLY).
constexpr std::uint32_t K_VYJOB_TIMER_ALIVE = 3;        // client: keep-alive period
constexpr std::uint32_t K_VYJOB_TIMER_ALIVE_S = 30;
constexpr std::uint32_t K_VYJOB_TIMER_ALIVEWATCH = 4;   // server: no keep-alive for this long ends the log-on
constexpr std::uint32_t K_VYJOB_TIMER_ALIVEWATCH_S = 35;
constexpr std::uint32_t K_VYJOB_TIMER_LOCKRETRY = 7;    // server: a locked user record is asked for again
constexpr std::uint32_t K_VYJOB_TIMER_LOCKRETRY_S = 1;

// Status texts of the log-on (to the status receiver, 2050).
constexpr const char* K_VYSTATUS_SERVER_NOTCONNECTED = "UIObjString_Status_INFO_SERVER_notconnected";
constexpr const char* K_VYSTATUS_SERVER_REFUSED = "UIObjString_Status_INFO_SERVER_refused0";
constexpr const char* K_VYSTATUS_SERVER_TOO_OLD = "UIObjString_Status_ERROR_SERVER_refused0";
constexpr const char* K_VYSTATUS_EMPTY = "UIObjString_Status_EMPTY";

// Whether list holds an identity with exactly this address (not 0) and, with withPort, this
// port. Names are not compared: they are only what a peer claims.
bool VyIdentListHasAddress(const CVyComputerIdentList& list, std::uint32_t address, std::uint32_t port, bool withPort);
// Deletes every identity of list with exactly this address and port; the number deleted.
int VyIdentListRemoveAddress(CVyComputerIdentList& list, std::uint32_t address, std::uint32_t port);

class CVyIMSGJobDataAccount : public CVyIMSGJobData {
protected:
    explicit CVyIMSGJobDataAccount(eVyJobDataType jobType) : CVyIMSGJobData(jobType) {}

    // Connecting side: where the server is reached, "127.0.0.1" when both endpoints have one
    // address, else the server endpoint's address text.
    std::string ServerHost() const;
    // Connecting side: whether an answer may be taken. A job made in this process stands for
    // itself; one from the network must come from the address ServerHost names.
    bool IsFromServer(const CVyIMSGJobData& answer) const;

    // Creates the timer of the id with the seconds in timer set 1 (idle) unless it exists.
    void EnsureTimer(std::uint32_t id, std::uint32_t seconds);

    // REQUEST (2, 5) with a host record (3) holding the client endpoint's host name and the
    // peer address (the real address of a job from the network), references (0, job id, job
    // id), to the data server. The post's result; K_VYRES_NOMEMORY when it cannot be made.
    VyResult RequestComputer();
    // REQUEST (2, 5) of code with a server-user record (11) holding the login name and the
    // notify-calls flag, references (0, job id, thirdValue), to the data server. The post's
    // result; K_VYRES_NOMEMORY when it cannot be made.
    VyResult RequestUser(std::int32_t code, std::int32_t notifyCalls, std::uint32_t thirdValue);
    // Sends the record a data answer carries back to the data server as INFO (1, 5), which
    // releases its lock: the message, taken out of the queue, is reused. The post's result.
    VyResult WriteBack(CVyMessagePtr answer);
    // Takes the message out of the job's queue into an owner (null for null).
    CVyMessagePtr TakeFromQueue(CVyMessage* message);

    // The end of a step that waits for a reply under timer 1: the queue is released; then,
    // still in state, the job waits on or, once timer 1 has run out, goes to runOutState.
    void EndReplyWait(std::int32_t state, std::int32_t runOutState);

    // ---- the log-on jobs' steps around a locked user record (code LOCK, peer reference).

    // The user request with LOCK and, posted, the wait for its answer in state (waiting,
    // timer 1 restarted); a failed post ends the job (CLEANUP) with its result.
    VyResult RequestUserAndWait(std::int32_t notifyCalls, std::int32_t state);
    // The end of a step that waits for a user record in state (the queue handled): once
    // timer 1 has run out true; else, when timer 7 has run out, the user is asked again and
    // the job waits. False while the job waits on, or left the state.
    bool UserWaitRunsOut(std::int32_t state, std::int32_t notifyCalls);
    // One step of a wait in state for a user record asked for with LOCK, the queue handled:
    // DATA_FOUND stops timers 1 and 7 and lets admit judge the record (it may change it) and
    // say whether the job goes on with it; the record then goes back to the data server,
    // releasing the lock, and admitted (may be null) runs when admit said yes.
    // DATA_FOUND_LOCKED restarts timer 7; timer 7 run out asks again. True when the wait is
    // over without the record: admit said no, another answer came, or timer 1 ran out.
    bool WaitForLockedUser(std::int32_t state, std::int32_t notifyCalls,
                           const std::function<bool(CVyDataServerUser&)>& admit,
                           const std::function<void()>& admitted);
    // One step of the wait for the log-off's user record: DATA_FOUND lets change alter the
    // record, which goes back to the data server (releasing the lock): CLEANUP.
    // DATA_FOUND_LOCKED restarts timer 7; another answer or timer 1 run out: CLEANUP.
    void WaitForLogOffRecord(std::int32_t notifyCalls, const std::function<void(CVyDataServerUser&)>& change);

    // ---- the connecting side's keep-alive in RUN (the queue handled).

    // Timer 1 run out (an alive request unanswered): CLEANUP. Else timer 3 run out: it
    // pauses, the job becomes REQUEST/ALIVE and send sends it, timer 1 restarts; the job
    // waits. Nothing outside RUN. send's result, else 0.
    VyResult KeepAlive(const std::function<VyResult()>& send);

    // The first queued message of the job type whose job accept takes; messages of the type
    // that carry no job make withoutJob true (and end the search). Null when none.
    CVyIMSGJobData* FindQueuedJob(std::int32_t type, const std::function<bool(const CVyIMSGJobData&)>& accept,
                                  bool& withoutJob);
    // The user record of a data answer of code DATA_FOUND; null for any other answer.
    static CVyDataServerUser* FoundUser(const CVyMessage* answer);
};
