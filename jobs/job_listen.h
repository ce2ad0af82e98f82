// CVyIMSGJobDataListen: the listen job (type 14, K_VYJBDT_TP_LISTEN, data type
// JOBDATA_LISTEN). It reports an incoming call between two job-owning peers. On the client
// side it answers the server's listen request and passes the calling number on to the local
// receivers; on the server side it registers a chat listener with the CAPI job receiver
// (2061), waits for its acceptance and forwards every notification with a calling number to
// the logged-on clients of the same user.
//
// XML form:
//   <JobDataListen idsource="7"><loginname/><hostname/><hostip/><portnumber/>
//     <callingnumber>0301234</callingnumber></JobDataListen>
// (jobs/job_xml.h for the shared part). The reader takes the child value elements in any
// order and skips unknown ones.
//
// Client machine (StateMachineClient):
//   0 PENDING   a job from the network is taken only from the server of a logged-on client
//               job (jobs/job_peers.h), else nothing is answered or announced: 8. A REQUEST is
//               answered: CONFIRMATION/ACCEPTED, SendToPeer back to that server. Then 10.
//   10 RUN      AnnounceCall, 8.     11 SHUTDOWN   8.
//   8 CLEANUP   queue emptied, carrying message detached, 9.    other: K_VYRES_BADSTATE.
// Server machine (StateMachineServer):
//   0 PENDING   a peer that no client job in RUN logged on (same login, real address) is
//               refused: 15. Else RegisterChatListener: posted, waiting and timer 1 restarted,
//               13; else 8.
//   13 WAITFORCONFIRMATION  a queued chat-listen message (28): ACCEPTED pauses timer 1, 10;
//               another code 8. None: waiting; timer 1 (20 s) run out: 11. Queue emptied.
//   10 RUN      each queued message: code ENDED of a type other than 14 and 15 is answered
//               (a REQUEST goes back as CONFIRMATION) or dropped, 8; code NOTIFICATION of type
//               28 takes the record's calling number, is answered or dropped, NotifyClients;
//               others are dropped. An empty queue sets waiting.
//   The check path, entered only when the state is set to 4 from outside:
//   4 WAITFORDATACOMPUTER  first step: RequestComputer, timer 1 restarted, sub-state 2 (a
//               failed request: 8). Then a computer answer (3) DATA_FOUND sets the first listen
//               number to its device number, the second empty: accept-all 7, else RequestUser
//               (2, or 15 when it fails). Any other answer 15; no answer before timer 1: 15.
//   2 WAITFORDATAUSER  (entered from outside: RequestUser first, as in 4.) A user answer (11)
//               DATA_FOUND whose login name is the job's and whose computer list holds the
//               peer address: 7. Any other answer 15; no answer before timer 1: 15.
//   7 INITIATE  RegisterChatListener: posted, timer 1 restarted, 13; else 8.
//   15 REFUSED  CONFIRMATION/REFUSED, serialised and sent by SendDirect: mode 1 to the peer
//               address (the client endpoint's host name without one) and the client
//               endpoint's port, mode 3 to the server endpoint; K_VYRES_NOMODE in modes 0 and
//               4, K_VYRES_BADSTATE in others. Then 8.
//   11 SHUTDOWN 8.   8 CLEANUP as on the client side.   other: K_VYRES_BADSTATE.
// StateMachineClientStandAlone: K_VYRES_FAIL.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "jobs/account_job.h"

constexpr const char* K_VYJOBLISTEN_ELEMENT = "JobDataListen";

class CVyIMSGJobDataListen : public CVyIMSGJobDataAccount {
public:
    // Type 14, state 0, empty numbers, timer 1 of set 1 with 20 s.
    CVyIMSGJobDataListen();

    // Reads the first "JobDataListen" node of nodes: 0; K_VYRES_NOTFOUND without the node or
    // its "idsource"; K_VYRES_FAIL for an "idsource" or "portnumber" that is no number
    // (or no port 1..65535).
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // Writes the form above under parent (a node of the job's document): 0; nothing and 0
    // when writing is suppressed; K_VYRES_POINTER for a null parent; else the first failure.
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return K_VYRES_FAIL; }
    // Copies the ids, peer reference, login name, owner, connection mode, the endpoints and
    // the remote address; not the numbers.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // INFO (1, 5) with a CSTRING record (23) holding the calling number to 2050, then INFO
    // (1, 5) with a call record (9) whose number is the calling number, number state 0, to
    // 2089. K_VYRES_NOMEMORY when a message cannot be made (nothing more is sent); else 0,
    // whatever the posts gave.
    VyResult AnnounceCall();
    // REQUEST (1, 5) with a chat-listen record (28) holding both listen numbers, references
    // (0, job id, peer reference), to 2061. K_VYRES_NOMEMORY when the record cannot be made
    // (jobs/chat_listen_record.h); else the post's result.
    VyResult RegisterChatListener();
    // REQUEST (2, 5) with a host record (3) holding the client endpoint's host name and the
    // peer address, references (0, job id, job id), to the data server (2048). The post's
    // result; K_VYRES_NOMEMORY when it cannot be made.
    VyResult RequestComputer();
    // The same with a server-user record (11) holding the job's login name.
    VyResult RequestUser();
    // Sends the job's notification to every client job in RUN of the table with the job's
    // login name, each to its own endpoint and mode: a copy of this job with the client job's
    // endpoint and remote address, ids (0, job id), INFO/NOTIFICATION, SendToPeer. The first
    // failing send's result, else 0 (also with no such client).
    VyResult NotifyClients();

    const std::string& GetFirstListenNumber() const { return m_firstListenNumber; }
    void SetFirstListenNumber(const std::string& number) { m_firstListenNumber = number; }
    const std::string& GetSecondListenNumber() const { return m_secondListenNumber; }
    void SetSecondListenNumber(const std::string& number) { m_secondListenNumber = number; }
    const std::string& GetCallingNumber() const { return m_callingNumber; }
    void SetCallingNumber(const std::string& number) { m_callingNumber = number; }

private:
    VyResult ServeRequest();
    VyResult WaitForListener();
    VyResult Run();
    VyResult CheckComputer();
    VyResult CheckUser();
    VyResult Initiate();
    VyResult Refuse();
    // Takes the calling number of the walk's current message (a chat-listen notification).
    void TakeCallingNumber(const CVyMessage& message);
    // A check-path wait without an answer: waiting, or REFUSED once timer 1 has run out.
    VyResult WaitOrRefuse();
    // The start of a check-path wait after its request: timer 1 restarted, sub-state 2; a
    // failed request ends the job (8) with its result.
    VyResult Ask(VyResult request);

    std::string m_firstListenNumber;
    std::string m_secondListenNumber;
    std::string m_callingNumber;
};
