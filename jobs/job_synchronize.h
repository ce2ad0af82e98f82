// CVyIMSGJobDataSynchronize: the call-list synchronisation (type 47,
// K_VYJBDT_TP_SYNCHRONIZE, data type JOBDATA_SYNCHRONIZE). It copies to a client the call
// records the server logged since the client's last incoming call. The client job starts it
// once its log-on is accepted.
//
// XML form (the envelope's "type" tells it from the client job's node of the same name):
//   <JobDataClient><loginname/><hostname/><hostip/><portnumber/><setcount>2</setcount>
//     <setindex>1</setindex><datetimestart>..</datetimestart><datetimeend>..</datetimeend>
//     <DATACALL identifier="..">..</DATACALL></JobDataClient>
// The DATACALL node is there only while a current set is held; "portnumber" is left out for a
// port of 0 (which the reader refuses).
//
// Requesting side (StateMachineClientStandAlone; waiting flag and result cleared first):
//   0 PENDING    preferences (7) from the data server (RequestData). DATA_FOUND with a record:
//                carrying message detached, start time := "datetimelastcallin" + 1 ms,
//                REQUEST/UNSPECIFIED, ids (0, job id), SendToPeer: 13. Otherwise 8.
//   13 WAITFORCONFIRMATION  a synchronisation job from the server: CONFIRMATION/ACCEPTED:
//                idtarget := its idsource, times and set count taken: 7. Another answer 8;
//                timer 1 run out 8.
//   7 INITIATE   set index + 1; past the set count: 11. Else REQUEST/DATA_REQUEST: 14.
//   14 WAITFORCONFIRMATION_2  CONFIRMATION/DATA_FOUND with a set: the set is taken, the call
//                look-up (a call record of the set's start time, REQUEST 2, 5) posted: 22.
//                Another answer 8; timer 1 run out 11.
//   22 WAITFORDATA  the look-up's answer (9), a CONFIRMATION: DATA_FOUND (known) drops the
//                set; another code posts it with its new-call mark set as INFO (1, 5) to the
//                call receiver (2089): 7. No record or another kind 8; timer 1 run out 8.
//   11 SHUTDOWN  8.    8 CLEANUP  queue released, carrying message detached: 9.
// StateMachineClient only ends the job: 0 goes to 8, 8 to 9.
// Answers from the network are taken only from the server endpoint's address.
//
// Serving side (StateMachineServer; result cleared first):
//   0 PENDING    a REQUEST from a logged-on peer (a client job in RUN with the login name and
//                the real address, jobs/job_peers.h): ids turned towards the peer (idtarget
//                its job, idsource this one), server endpoint filled (login kept), the user
//                request (11) posted: 2. Anything else ends the job without an answer: 8.
//   2 WAITFORDATAUSER  DATA_FOUND with a record: kept, the call-list query posted: 22.
//                DATA_FOUND_LOCKED: asked again after 1 s (timer 7). Another code 8. Timer 1
//                run out: 11.
//   22 WAITFORDATA  a handler record (22) of call records: the calls of the user's devices
//                ("numberint" among "devicenmbs") are kept, the set count is their number,
//                CONFIRMATION/ACCEPTED: 10 with calls left, else 8. Timer 1 run out: 11.
//   10 RUN       (jobs of other peers are dropped unheard) REQUEST/DATA_REQUEST from the
//                peer: the earliest call left (by seconds, then
//                milliseconds; of equal times the first in the list) goes out with
//                CONFIRMATION/DATA_FOUND; the list then empty: 8. An empty list answers
//                CONFIRMATION/DATA_NOT_FOUND: 8. Anything else 8.
//   11 SHUTDOWN  8.    8 CLEANUP as above.
// Any other state: K_VYRES_BADSTATE.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ntp_time.h"
#include "jobs/account_job.h"

class CVyDataCall;
class CVyDataServerUser;

// The call-list query's filter, in the comment of its call record.
constexpr const char* K_VYJOBSYNC_CALL_FILTER = "VYFLAG_CALLOUT,TIME_DATE_START,*";
// Second header word of the call-list query.
constexpr std::int32_t K_VYJOBSYNC_QUERY_SECOND_WORD = 11;

class CVyIMSGJobDataSynchronize : public CVyIMSGJobDataAccount {
public:
    // Type 47, state 0, times zero, counts 0, no set, no list, no user record.
    CVyIMSGJobDataSynchronize();
    ~CVyIMSGJobDataSynchronize() override;

    // Reads the first "JobDataClient" node of nodes: K_VYRES_NOTFOUND without it;
    // K_VYRES_FAIL for a "portnumber" that is no port, a count that is no number or a time
    // that does not read; a DATACALL child becomes the current set when none is held (its
    // read's failure is the result). Unknown children are skipped.
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // Writes the form above under parent: 0; nothing and 0 when writing is suppressed;
    // K_VYRES_POINTER for a null parent; else the first failing step's code.
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override;
    // Copies the base's fields, the times and counts, and clones of the current set and the
    // user record; not the call list.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    CVyNTPTime& StartTime() { return m_startTime; }
    CVyNTPTime& EndTime() { return m_endTime; }
    std::uint32_t GetSetCount() const { return m_setCount; }
    void SetSetCount(std::uint32_t count) { m_setCount = count; }
    std::uint32_t GetSetIndex() const { return m_setIndex; }
    void SetSetIndex(std::uint32_t index) { m_setIndex = index; }
    const CVyDataCall* GetCurrentSet() const { return m_currentSet.get(); }
    void SetCurrentSet(std::unique_ptr<CVyDataCall> set);
    // Serving side: the calls still to hand out, in list order.
    std::vector<std::unique_ptr<CVyDataCall>>& CallList() { return m_callList; }
    const CVyDataServerUser* GetUser() const { return m_user.get(); }
    void SetUser(std::unique_ptr<CVyDataServerUser> user);

private:
    // Requesting side.
    VyResult RequestPending();
    VyResult RequestWaitForAcceptance();
    VyResult RequestInitiate();
    VyResult RequestWaitForSet();
    VyResult RequestWaitForLookUp();
    // The first queued synchronisation job from the server; this job itself for a message of
    // the type without one; null when none.
    CVyIMSGJobDataSynchronize* FindAnswer();
    VyResult PostLookUp();

    // Serving side.
    VyResult ServePending();
    VyResult ServeWaitForUser();
    VyResult ServeWaitForList();
    VyResult ServeRun();
    VyResult PostCallListQuery();
    // Takes the calls out of a handler record of call records into the call list and drops
    // those of other devices: K_VYRES_POINTER without a user record.
    VyResult TakeCallList(CVyData* handlerRecord);
    // The earliest call left, taken out of the list; null for an empty list.
    std::unique_ptr<CVyDataCall> TakeEarliestCall();

    CVyNTPTime m_startTime;
    CVyNTPTime m_endTime;
    std::uint32_t m_setCount = 0;
    std::uint32_t m_setIndex = 0;
    std::unique_ptr<CVyDataCall> m_currentSet;
    std::vector<std::unique_ptr<CVyDataCall>> m_callList;
    std::unique_ptr<CVyDataServerUser> m_user;
};
