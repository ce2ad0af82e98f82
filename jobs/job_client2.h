// CVyIMSGJobDataClient2: the client job of the second form (type 38, K_VYJBDT_TP_CLIENT2,
// data type JOBDATA_CLIENT2). It keeps one client registered with a server: the client
// announces itself, waits for acceptance and then proves every 30 s that it is alive; the
// server checks the client's computer and user with the data server (2048), answers the
// alive requests and ends the registration. Unlike the other jobs it sends itself to the
// peer over a blocking direct TCP connection (DirectSend).
//
// XML form (the envelope's "type" tells it from the client job's node of the same name):
//   <JobDataClient><notifycalls>yes</notifycalls><loginname/><hostname/><hostip/>
//     <portnumber>4711</portnumber></JobDataClient>
//
// Who the peer is: the server checks and answers the address the job came from, never the
// claimed "hostip"; the client takes answers only from its server's address. Each side
// takes ENDED and ALIVE only from its peer's job: on the client the job whose id it keeps as
// idtarget, on the server the one whose id it keeps as idsource.
//
// Client machine (StateMachineClient):
//   0 PENDING    timer 3 (30 s); REQUEST/UNSPECIFIED, ids (0, job id), DirectSend, timer 1
//                restarted: 13; a failed send 8.
//   13 WAITFORCONFIRMATION  a queued job of this type from the server (others are ignored):
//                CONFIRMATION/ACCEPTED posts INFO (1, 5)
//                with a new user record (1) to 2048, pauses timer 1, idtarget := its idsource,
//                restarts timer 3, sets signal 1: 10. Anything else 8. Timer 1 run out: 8.
//   10 RUN       from the peer: REQUEST/ENDED answered CONFIRMATION/ENDED: 8; any other
//                REQUEST or INFO 8; CONFIRMATION/ALIVE restarts timer 3 and pauses timer 1;
//                another CONFIRMATION 8. Then timer 1 run out 8; else timer 3 run out:
//                REQUEST/ALIVE, DirectSend, timer 1 restarted.
//   11 SHUTDOWN  signal 1 reset; after 10 with signal 2 set: INFO/ENDED. 8.
//   8 CLEANUP    signal 1 reset, queue released, carrying message detached: 9.
// Server machine (StateMachineServer):
//   0 PENDING    timers 4 (35 s) and 7 (1 s); the computer request: 4 (a failed one 8).
//   4 WAITFORDATACOMPUTER  a computer answer DATA_FOUND: accept-all answers ACCEPTED (once),
//                10 (timer 4 started, as on every way into 10); else the user request (LOCK): 2. Any other content: REFUSED, 8. Timer 1
//                run out: 8.
//   2 WAITFORDATAUSER  a user answer DATA_FOUND: ACCEPTED and 10 when the user's computers
//                hold the client's address, else REFUSED and 8; the record goes back as INFO
//                to 2048 in both cases (releasing its lock). LOCKED restarts timer 7; another
//                code, or timer 1 run out: REFUSED, 8. Timer 7 run out: asked again.
//   10 RUN       from the peer: REQUEST/ENDED: the user request, CONFIRMATION/ENDED, 3;
//                INFO/ENDED: the same without the answer; REQUEST/ALIVE: CONFIRMATION/ALIVE,
//                timer 4 restarted; anything else 11. Timer 4 run out: 11.
//   3 WAITFORDATAUSER_2  a user answer DATA_FOUND goes back as INFO to 2048: 8. LOCKED
//                restarts timer 7; another code, or timer 1 run out: 8; timer 7: asked again.
//   11 SHUTDOWN  after 10: the user request (posted: 3, else 8), ids swapped, INFO/ENDED to
//                the client; else 8.
//   8 CLEANUP    queue released, carrying message detached: 9.
// StateMachineClientStandAlone: K_VYRES_FAIL. Any other state: K_VYRES_BADSTATE.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "jobs/account_job.h"

class CVyIMSGJobDataClient2 : public CVyIMSGJobDataAccount {
public:
    // Type 38, state 0, notify calls 1.
    CVyIMSGJobDataClient2();

    // Reads the first "JobDataClient" node of nodes: K_VYRES_NOTFOUND without it; K_VYRES_FAIL
    // unless each of the five elements was there (at least once), or for a "portnumber" that
    // is no port 1..65535. "notifycalls" is set when, lower-cased, it is "yes".
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // Writes the form above under parent: 0; nothing and 0 when writing is suppressed;
    // K_VYRES_POINTER for a null parent; else the first failing step's code.
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return K_VYRES_FAIL; }
    // Copies the base's fields and the notify-calls flag.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    std::uint32_t GetNotifyCalls() const { return m_notifyCalls; }
    void SetNotifyCalls(std::uint32_t notify) { m_notifyCalls = notify; }
    // "yes" or "no".
    const char* GetNotifyCallsText() const { return m_notifyCalls != 0 ? "yes" : "no"; }

    // Serialises the job and sends it to the peer by SendDirect: with a CONFIRMATION the ids
    // are swapped for the time of the call. Mode 1: the client's address (its host name
    // without one) and port; mode 3: the server endpoint's address and port. K_VYRES_NOMODE
    // in modes 0 and 4, K_VYRES_BADSTATE in others; the serialisation's or the send's code.
    VyResult DirectSend();

private:
    VyResult ClientPending();
    VyResult ClientWaitForConfirmation();
    VyResult ClientRun();
    VyResult ClientShutdown();
    VyResult ServerPending();
    VyResult ServerWaitForComputer();
    VyResult ServerWaitForUser();
    VyResult ServerRun();
    VyResult ServerWaitForLogOff();
    VyResult ServerShutdown();
    // The first queued job of this type from the peer (see above); this job itself for a
    // message of the type without such a job; null when none.
    CVyIMSGJobDataClient2* FindPeerJob();
    bool IsFromPeer(const CVyIMSGJobDataClient2& job) const;
    VyResult RequestLockedUser();
    // CONFIRMATION of code, sent once: only while the job is still a REQUEST.
    VyResult Answer(std::int32_t code);
    // Answers REFUSED and ends.
    void Refuse();
    // RUN, with timer 4 started.
    void EnterRun();
    // The user request and, posted, the wait for its answer (3); else 8.
    VyResult RequestLogOff();
    std::int32_t NotifyFlag() const { return m_notifyCalls != 0 ? 1 : 0; }

    std::uint32_t m_notifyCalls = 1;
};
