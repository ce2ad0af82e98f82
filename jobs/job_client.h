// CVyIMSGJobDataClient: the client job (type 17, K_VYJBDT_TP_CLIENT, data type
// JOBDATA_CLIENT). It logs a client program on to a server and keeps the log-on alive. The
// connecting side opens a connection through the connection manager (2062), sends itself as
// a request, waits for the acceptance, starts the call-list synchronisation (47) and a listen
// job (40, or 53 when the server uses TAPI) at the job receiver (2063), and then sends a
// keep-alive every 30 s. The serving side, made from the received text, checks the client's
// version, its computer and its user with the data server (2048), accepts or refuses,
// answers the keep-alives and logs the user off at the end.
//
// XML form (the envelope's "type" tells it from the other jobs with a node of this name):
//   <JobDataClient><notifycalls>yes</notifycalls><loginname/><hostname/><hostip/>
//     <portnumber>28000</portnumber><version>17564161</version><stamp/>
//     <flagusetapi>FALSE</flagusetapi></JobDataClient>
// "portnumber" is left out for a port of 0 (which the reader refuses).
//
// Who the peer is. The serving side checks and answers the address the job came from (its
// remote address), never the claimed "hostip"; the claimed port names the client's end of
// its connection. The connecting side takes answers only from the address it connected to.
// Every answer of the serving side names the client's job as its target and its own job as
// its source, so that the client's owner can hand it to the waiting job.
//
// Connecting machine (StateMachineClient; StateMachineClientStandAlone is the same). Each
// step first clears the waiting flag and the result.
//   0 PENDING    version "17564161"; carrying message detached; connection record (kind 3)
//                to "127.0.0.1" when both endpoints have one address, else to the server's
//                address, its port, no payload, 2000 ms; signal 2 set; timer 1 to 32 s: 22.
//   22 WAITFORDATA  RequestData of the record (REQUEST 1, 5) at 2062. SUCCEEDED with a record:
//                it becomes the connection record, and the port it reports (the connection's
//                local port, in its remote end) the client's port: 7.
//                Another answer, a failed post or no answer within timer 1: 8.
//   7 INITIATE   timer 3 (30 s), timer 1 to 20 s; REQUEST/UNSPECIFIED, ids (0, job id),
//                SendToPeer: 13 with timer 1 restarted; a failed send: 8.
//   13 WAITFORCONFIRMATION  a queued client job from the server. CONFIRMATION/ACCEPTED: timer
//                1 paused, idtarget := its idsource, use TAPI := its flag; a server version
//                below 17499906: the too-old status, 11; else the synchronisation and listen
//                jobs posted, the empty status, timer 3 restarted, signal 1 set: 10.
//                CONFIRMATION otherwise: the refusal status, 8. Another kind or job: 8. Timer
//                1 run out: 8.
//   10 RUN       a queued client job from the server: REQUEST or INFO/ENDED (a REQUEST is
//                answered CONFIRMATION/ENDED): 8; CONFIRMATION/ALIVE restarts timer 3; any
//                other CONFIRMATION 8; timer 1 paused in both cases; another kind 8. Then: timer
//                1 run out 8; else timer 3 run out: REQUEST/ALIVE, SendToPeer, timer 1 restarted.
//   11 SHUTDOWN  signal 1 reset. After 10 or 13: TAPI listen jobs to 11 when use TAPI is on
//                (after 10), INFO/ENDED to the server while signal 2 is set. 8.
//   8 CLEANUP    signal 1 reset, queue released, carrying message detached: 9.
//   Entering 8 from 22, 7, 13 or 10, and 11 after 10 or another state, post the
//   "notconnected" status (not after a refusal status).
//
// Serving machine (StateMachineServer). Each step first clears the result.
//   0 PENDING    the client's version is read, the member set to "17564161", carrying message
//                detached. With the table's signal set: timers 4 (35 s) and 7 (1 s), the server
//                endpoint filled (login kept); a client below 17499906 is refused: 8; else 1.
//                Without the signal: 8.
//   1 WAITFORDATAGENERAL  RequestData of a general record (2) at 2048. DATA_FOUND: use TAPI :=
//                its flag, computer request: 4 (and on with 4 in the same step). Another code
//                K_VYJOBCLIENT_RES_NODATA, a failed request K_VYRES_FAIL: refused, 8.
//   4 WAITFORDATACOMPUTER  a computer answer (3) DATA_FOUND: kept, timer 1 paused; accept-all:
//                ACCEPTED, ids swapped, timer 4 restarted, 10; else the user request (LOCK): 2.
//                Another code K_VYRES_FAIL, no record K_VYRES_POINTER, or timer 1 run out:
//                refused, 8.
//   2 WAITFORDATAUSER  a user answer (11) DATA_FOUND: timers 1 and 7 paused, notify calls :=
//                its flag. The client's address and port already logged on, or the address
//                not among the user's computers: the record goes back unchanged (INFO to 2048,
//                releasing its lock), refused, 8. Else the record kept, ACCEPTED, ids swapped,
//                address and port added to the record's logged-on list, the record back to
//                2048, timer 4 restarted, 10. DATA_FOUND_LOCKED restarts timer 7; another code
//                refused, 8. Timer 1 run out: refused, 8; else timer 7 run out: asked again.
//   10 RUN       queued client jobs from the client (same address and job): REQUEST/ENDED: the
//                log-off request, CONFIRMATION/ENDED, timer 1 restarted, 3; INFO/ENDED: the
//                same without the answer; REQUEST/ALIVE: CONFIRMATION/ALIVE, timer 4 restarted.
//                Any other message 11. Timer 4 run out: 21.
//   3 WAITFORDATAUSER_2  a user answer DATA_FOUND: the client's address and port removed from
//                the logged-on list, the record back to 2048: 8. LOCKED restarts timer 7;
//                another code 8; timer 1 run out 8; timer 7 run out: asked again.
//   11 SHUTDOWN  after 10: the log-off request (posted: 3, else 8) and INFO/ENDED to the
//                client; else 8.
//   21 TIMEDOUT  after 10: the log-off request (posted: 3, else 8); else 8.
//   8 CLEANUP    without TAPI the first listen2 job of the client's address and port to 11;
//                queue released, records deleted, carrying message detached: 9.
//   "Refused" answers CONFIRMATION/REFUSED, once: only while the job is still a REQUEST.
// Any other state: K_VYRES_BADSTATE, unchanged.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jobs/account_job.h"

class CVyDataComputer;
class CVyDataServerUser;
class CVySocketData;

constexpr const char* K_VYJOBCLIENT_ELEMENT = "JobDataClient";
// Versions: one byte per part, written in decimal.
constexpr std::uint32_t K_VYJOBCLIENT_VERSION = 17564161;         // 1.12.2.1
constexpr std::uint32_t K_VYJOBCLIENT_LOWEST_VERSION = 17499906;  // 1.11.7.2
// The serving side's answer to a general-settings request of another code.
constexpr VyResult K_VYJOBCLIENT_RES_NODATA = 0x8000001A;
// Timer 1 while the connection is being opened.
constexpr std::uint32_t K_VYJOBCLIENT_CONNECT_TIMEOUT_S = 32;

class CVyIMSGJobDataClient : public CVyIMSGJobDataAccount {
public:
    // Type 17, state 0, notify calls on, use TAPI off, empty version and stamp.
    CVyIMSGJobDataClient();
    ~CVyIMSGJobDataClient() override;

    // Reads the first "JobDataClient" node of nodes: K_VYRES_NOTFOUND without it; a child
    // that is no value element K_VYRES_POINTER (the others are still read); a "portnumber"
    // that is no port 1..65535 K_VYRES_FAIL. Unknown elements are skipped.
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // Writes the form above under parent: 0; nothing and 0 when writing is suppressed;
    // K_VYRES_POINTER for a null parent; else the first failing step's code.
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return StateMachineClient(); }
    // Copies the base's fields and the notify-calls flag, stamp, use TAPI and version; not
    // the records.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    bool GetNotifyCalls() const { return m_notifyCalls; }
    void SetNotifyCalls(bool notify) { m_notifyCalls = notify; }
    bool GetUseTapi() const { return m_useTapi; }
    void SetUseTapi(bool use) { m_useTapi = use; }
    const std::string& GetVersion() const { return m_version; }
    void SetVersion(const std::string& version) { m_version = version; }
    const std::string& GetStamp() const { return m_stamp; }
    void SetStamp(const std::string& stamp) { m_stamp = stamp; }
    // Serving side: the client computer's record and the logged-on user's record, or null.
    const CVyDataComputer* GetComputer() const { return m_computer.get(); }
    const CVyDataServerUser* GetUser() const { return m_user.get(); }
    // Connecting side: the connection record, or null.
    const CVySocketData* GetConnection() const { return m_connection.get(); }
    // The serving side's reading of the peer's version text (0 for no number).
    static std::uint32_t ParseVersion(const std::string& text);

private:
    // Connecting side.
    VyResult ClientPending();
    VyResult ClientWaitForConnection();
    VyResult ClientInitiate();
    VyResult ClientWaitForConfirmation();
    VyResult ClientRun();
    VyResult ClientShutdown();
    // A queued client job from the server this job connected to (answers of any other peer
    // are dropped); this job itself for a message of the type without a client job; null
    // when there is none.
    CVyIMSGJobDataClient* FindServerAnswer();
    // Ends the connecting side (8) with the "notconnected" status.
    void EndNotConnected();
    void PostFollowUpJobs();
    void ShutDownTapiListenJobs();

    // Serving side.
    VyResult ServerPending();
    VyResult ServerWaitForGeneral();
    VyResult ServerWaitForComputer();
    VyResult ServerWaitForUser();
    VyResult ServerRun();
    VyResult ServerWaitForLogOff();
    VyResult ServerShutdown();
    VyResult ServerTimedOut();
    void ServerCleanup();
    // CONFIRMATION of code to the client, once: only while the job is still a REQUEST.
    VyResult Answer(std::int32_t code);
    // Sends the job to the client with ids (the client's job, this job).
    VyResult SendToClient();
    // Answers REFUSED and ends (8, sub-state 0).
    void Refuse();
    // Whether a queued client job comes from this job's client: its address and its job.
    bool IsFromClient(const CVyIMSGJobData& job) const;
    // The log-off request (the user request) and, posted, the wait for its answer (3).
    VyResult RequestLogOff();
    VyResult RequestLockedUser();
    std::int32_t NotifyFlag() const { return m_notifyCalls ? 1 : 0; }
    void StopSecondListenJob();

    bool m_notifyCalls = true;
    bool m_useTapi = false;
    std::string m_version;
    std::string m_stamp;
    std::unique_ptr<CVyDataComputer> m_computer;
    std::unique_ptr<CVyDataServerUser> m_user;
    std::unique_ptr<CVySocketData> m_connection;
    // Serving side: the client's job id (the idsource of its requests).
    std::uint32_t m_peerJobId = 0;
};
