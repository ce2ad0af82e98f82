// CVyIMSGJobData: the base of every job. A job carries one client/server exchange and runs
// entirely on the thread that owns its job table: that thread calls one state-machine step at
// a time (StateMachineClient, StateMachineServer or StateMachineClientStandAlone, chosen by the
// table's connection mode); each step reads the state, acts, sets the next state and returns a
// result code. A job waits by setting its waiting flag; every wait is bounded by one of its
// timers, which the steps poll. A job takes no lock.
//
// Jobs travel inside framework messages as records of their job type's data-type code (see
// jobs/job_records.h) and cross to peers as XML: the "JobData" envelope
//
//   <JobData type="K_VYJBDT_TP_LISTEN"><messagetype>1</messagetype><attribute>0</attribute>
//     <idtarget>0</idtarget><idsource>7</idsource> ...the job's own node... </JobData>
//
// which SerializeToText writes and jobs/job_text.h reads.
//
// Who a peer is: the job protocol has no authentication, and the endpoints a job reads from
// XML ("hostname", "hostip", "portnumber") are only what the peer claims. A job made from
// received text therefore also carries the remote address of the connection it came over
// (SetRemoteAddress); checks and sends on the server side use that address, never the
// claimed one (GetPeerAddress). A job that did not come from the network keeps its claim.
//
// Platform-free: no Windows header. Sockets and the local identity come through the seams
// jobs/direct_sender.h and jobs/local_identity.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/computer_ident.h"
#include "foundation/timer.h"
#include "jobs/job_types.h"
#include "jobs/message_owner.h"
#include "result/result_codes.h"
#include "threads/message_list.h"
#include "threads/thread_ids.h"
#include "xml/document.h"

class CVyData;
class CVyIMSGJobDataHandler;
class CVyMsgDistributor;
class IVyJobOwner;

// The element names of the envelope.
constexpr const char* K_VYJOB_ENVELOPE_ELEMENT = "JobData";
constexpr const char* K_VYJOB_ENVELOPE_TYPE = "type";

// Timer 1 of timer set 1: every job has it (created idle with this time-out); RequestData and
// the jobs' own waits use it.
constexpr std::uint32_t K_VYJOB_TIMER_REPLY = 1;
constexpr std::uint32_t K_VYJOB_TIMER_REPLY_DEFAULT_S = 20;

// The time-out of the socket-data record SendToPeer posts to the connection manager.
constexpr std::int32_t K_VYJOB_PEER_SEND_MS = 2000;

class CVyIMSGJobData {
public:
    virtual ~CVyIMSGJobData();
    CVyIMSGJobData(const CVyIMSGJobData&) = delete;
    CVyIMSGJobData& operator=(const CVyIMSGJobData&) = delete;

    // ---- virtual operations, in slot order after the destructor.

    // Reads the job's own node from nodes (the envelope's children). Each job's header names
    // its node and its results.
    virtual VyResult ReadFromXML(const CVyXMLDataList& nodes) = 0;
    // Writes the job's own node under parent, a node of the job's XML document; nothing and 0
    // when XML writing is suppressed.
    virtual VyResult WriteToXML(CVyXMLData* parent) = 0;
    // One step of the machine of each connection mode; the job's header gives the tables.
    virtual VyResult StateMachineClient() = 0;
    virtual VyResult StateMachineServer() = 0;
    virtual VyResult StateMachineClientStandAlone() = 0;
    // The copy the message factory makes (CopyDataByType): true when source is a job of the
    // same type and was copied as the job's header says; false leaves this job unchanged.
    virtual bool CopyFrom(const CVyIMSGJobData& source) = 0;

    // ---- type and ids.

    eVyJobDataType GetJobType() const { return m_jobType; }
    // VyJobTypeName of the job's type.
    const char* GetJobTypeName() const { return VyJobTypeName(m_jobType); }
    std::uint32_t GetJobId() const { return m_jobId; }
    // Set by the job table when it files the job.
    void SetJobId(std::uint32_t id) { m_jobId = id; }
    std::uint32_t GetIdTarget() const { return m_idTarget; }
    std::uint32_t GetIdSource() const { return m_idSource; }
    void SetIds(std::uint32_t idTarget, std::uint32_t idSource) {
        m_idTarget = idTarget;
        m_idSource = idSource;
    }
    void SetIdTarget(std::uint32_t id) { m_idTarget = id; }
    void SetIdSource(std::uint32_t id) { m_idSource = id; }
    // The peer's job reference, copied into the requests the job sends.
    std::uint32_t GetPeerReference() const { return m_peerReference; }
    void SetPeerReference(std::uint32_t reference) { m_peerReference = reference; }
    // The word that is 0 from construction on; the base gives it no meaning.
    std::uint32_t GetSecondWord() const { return m_secondWord; }
    void SetSecondWord(std::uint32_t word) { m_secondWord = word; }

    // ---- the message the job stands for: kind (0..5) and code (0..31).

    std::int32_t GetMessageType() const { return m_messageType; }
    std::int32_t GetAttribute() const { return m_attribute; }
    void SetMessageTypeAndAttribute(std::int32_t messageType, std::int32_t attribute) {
        m_messageType = messageType;
        m_attribute = attribute;
    }
    void SetMessageHeader(std::int32_t messageType, std::int32_t attribute, std::uint32_t idTarget,
                          std::uint32_t idSource) {
        SetMessageTypeAndAttribute(messageType, attribute);
        SetIds(idTarget, idSource);
    }

    // ---- who: login name, the two endpoints, the connection's remote address.

    const std::string& GetLoginName() const { return m_loginName; }
    void SetLoginName(const std::string& name) { m_loginName = name; }
    CVyComputerIdent& ServerEndpoint() { return m_serverEndpoint; }
    const CVyComputerIdent& ServerEndpoint() const { return m_serverEndpoint; }
    CVyComputerIdent& ClientEndpoint() { return m_clientEndpoint; }
    const CVyComputerIdent& ClientEndpoint() const { return m_clientEndpoint; }
    // Adds the dotted address text to the client endpoint. The endpoint uses the first address
    // it was given: a second one is not taken while the first is set.
    void AddClientAddress(const std::string& addressText);
    // The same for the text held in the string.
    void SetClientAddressFromString(const std::string& addressText) { AddClientAddress(addressText); }

    // The address of the connection the job came over (address only, host byte order); 0 for
    // a job that did not come from the network.
    std::uint32_t GetRemoteAddress() const { return m_remoteAddress; }
    void SetRemoteAddress(std::uint32_t address) { m_remoteAddress = address; }
    bool IsFromNetwork() const { return m_remoteAddress != 0; }
    // Whom the job speaks for: the remote address of a job from the network, else the
    // claimed client endpoint's address; 0 when neither is set.
    std::uint32_t GetPeerAddress() const;

    // ---- owner, table, mode.

    // Sets the owner thread and the message id the job posts under.
    void SetOwnerThread(IVyJobOwner* owner, std::uint16_t messageId) {
        m_owner = owner;
        m_ownerId = messageId;
    }
    IVyJobOwner* GetOwnerThread() const { return m_owner; }
    std::uint16_t GetOwnerId() const { return m_ownerId; }
    // The owner's distributor; null without owner.
    CVyMsgDistributor* GetDistributor() const;
    CVyIMSGJobDataHandler* GetJobTable() const { return m_jobTable; }
    void SetJobTable(CVyIMSGJobDataHandler* table) { m_jobTable = table; }
    std::int32_t GetConnectionMode() const { return m_connectionMode; }
    void SetConnectionMode(std::int32_t mode) { m_connectionMode = mode; }
    std::uint16_t GetLogThreadId() const { return m_logThreadId; }

    // ---- state.

    std::int32_t GetState() const { return m_state; }
    std::int32_t GetPreviousState() const { return m_previousState; }
    std::int32_t GetSubState() const { return m_subState; }
    std::int32_t GetPreviousSubState() const { return m_previousSubState; }
    // A transition to another state keeps the old one as the previous state (staying in the
    // state changes nothing). With framework trace lines on, each change posts the line
    // "[owner id] type(job id) - State: state:sub-state <<< previous:previous sub-state" under
    // "CVyIMSGJobData::SetState()" to the log thread.
    void SetState(std::int32_t state);
    // State and sub-state in one change; each keeps its old value as previous when it changes.
    void SetStates(std::int32_t state, std::int32_t subState);
    bool IsWaiting() const { return m_waiting; }
    void SetWaiting(bool waiting) { m_waiting = waiting; }
    // The last step's result (0 or 0x800000NN).
    VyResult GetLastResult() const { return m_lastResult; }
    // One step of the machine of mode (the job table's): StateMachineServer for
    // K_VYJOBMODE_SERVER, StateMachineClient for K_VYJOBMODE_CLIENT,
    // StateMachineClientStandAlone for K_VYJOBMODE_STANDALONE; K_VYRES_NOMODE for any other
    // mode. The step's result, kept as the last result.
    VyResult StepByMode(std::int32_t mode);

    // ---- queue, carrying message, counter, timers.

    // The job's incoming messages, owned by the job.
    CVyMessageList& MessageQueue() { return m_queue; }
    // Adds an owned message to the queue: 0, the owner emptied; K_VYRES_DUPLICATE when it is
    // queued already, K_VYRES_REFUSED for an invalid header, K_VYRES_POINTER for null (the
    // owner keeps it then).
    VyResult Enqueue(CVyMessagePtr& message);
    // The message that carries the job, as a back reference (not owned).
    void SetCarryingMessage(CVyMessage* message) { m_carryingMessage = message; }
    CVyMessage* GetCarryingMessage() const { return m_carryingMessage; }
    // Takes the job out of its carrying message, when that message still exists and still
    // carries it, so that releasing the message keeps the job; forgets the message.
    void DetachCarryingMessage();
    // Increments the counter in use and returns the new value: the sequence number of the
    // next message the job sends.
    std::uint32_t NextSequenceNumber() { return ++*m_sequenceCounter; }
    std::uint32_t GetSequenceCounter() const { return *m_sequenceCounter; }
    // Counts on another job's or the table's counter (null: the job's own).
    void UseSequenceCounter(std::uint32_t* counter) { m_sequenceCounter = counter != nullptr ? counter : &m_ownCounter; }
    std::uint32_t* GetSequenceCounterInUse() const { return m_sequenceCounter; }
    CVyTimerHandler& TimerSet1() { return m_timerSet1; }
    CVyTimerHandler& TimerSet2() { return m_timerSet2; }

    // ---- XML.

    bool IsXMLWritingSuppressed() const { return m_suppressXMLWriting; }
    void SetXMLWritingSuppressed(bool suppressed) { m_suppressXMLWriting = suppressed; }
    const std::string& GetXMLText() const { return m_xmlText; }
    // Clears the XML text and document, writes the "JobData" envelope (attribute "type" =
    // GetJobTypeName, elements "messagetype", "attribute", "idtarget", "idsource" in decimal),
    // the job's own node under it (WriteToXML) and keeps the document's text as the XML text.
    // The first failing step's code; K_VYRES_POINTER when the document has no root.
    VyResult SerializeToText();

    // ---- sending.

    // Serialises the job and posts its text (or payload, when given) in a socket-data record
    // (operation SEND, 2000 ms) to the connection manager (2062) as INFO. The destination by
    // connection mode: 1, the client: its peer address (GetPeerAddress; its host name when it
    // has none) and the client endpoint's port, "127.0.0.1" when that address equals the
    // server endpoint's; 3 and 4, the server endpoint's address and port, "127.0.0.1" when it
    // equals the client endpoint's. K_VYRES_NOMODE in mode 0, K_VYRES_BADSTATE in any other
    // mode; K_VYRES_FAIL for a destination port of 0 or above 65535 or no address at all;
    // the serialisation's code; K_VYRES_NOMEMORY when the message cannot be made; else the
    // post's result.
    VyResult SendToPeer(const std::string* payload = nullptr);
    // Connects to host:port over TCP, sends payload (default: the job's XML text, which it
    // does not write itself) in one send and closes, waiting at most
    // K_VYDIRECTSEND_CONNECT_TIMEOUT_MS for the connection. K_VYRES_FAIL for an empty host,
    // port 0 or above 65535; else the sender's result (K_VYRES_NOSOCKET,
    // K_VYRES_CONNECTFAILED, K_VYRES_SENDFAILED, 0).
    VyResult SendDirect(const std::string& host, std::uint32_t port, const std::string* payload = nullptr);
    // Posts a LOGDATA record (data type 25) holding text to the status receiver (2050) as
    // INFO. Nothing without owner thread or with an empty text.
    void PostStatusText(const std::string& text);

    // ---- requests to a receiver of records (the data server).

    // record is taken over in every case: it is sent, or freed by its type when nothing is
    // sent. Sub-state 0: posts a REQUEST (subtype, by default 2, second word 5, code, references
    // headerValue, job id, peer reference) with record (null: a new empty record of dataType)
    // to receiverId, starts timer 1, sets waiting and sub-state 2, returns 0; K_VYRES_NOMEMORY
    // when the message cannot be made; the post's failure (sub-state unchanged).
    // Sub-state 2: the first queued message of dataType is taken out of the queue into reply,
    // timer 1 is paused and the sub-state becomes 0: 0. None yet: waiting set, 0; once timer 1
    // has run out K_VYRES_REPLYTIMEOUT and sub-state 0. Any other sub-state: K_VYRES_NOMODE.
    VyResult RequestData(CVyMessagePtr& reply, std::int32_t code, std::uint16_t receiverId, std::uint32_t headerValue,
                         CVyData* record, std::int32_t dataType, std::int32_t subtype = 2);

    // ---- local identity (jobs/local_identity.h).

    // Login name := the user name; server endpoint := the host name, the first non-zero
    // address of the interface table ("127.0.0.1" when there is none), port 0.
    void FillLocalIdentity();
    // Login name := the user name; client endpoint name := the host name; the first non-zero
    // address of the interface table added to the client endpoint, "127.0.0.1" when it then
    // has none.
    void FillLocalClientIdentity();

protected:
    explicit CVyIMSGJobData(eVyJobDataType jobType);

    VyResult SetLastResult(VyResult result) { return m_lastResult = result; }
    // Copies the fields every job copy takes: the ids, peer reference, login name, owner and
    // its id, connection mode, both endpoints and the remote address.
    void CopyIdentityFrom(const CVyIMSGJobData& source);
    // CopyIdentityFrom plus the rest of the base's plain fields: message type and attribute,
    // last result, second word, states and sub-states, waiting flag, XML suppression flag
    // and the sequence counter's value (the queue, carrying message, table and timers stay).
    void CopyBaseFrom(const CVyIMSGJobData& source);
    // Posts the message with the job's next sequence number from senderId; the post's result
    // (K_VYRES_NOMEMORY for a null message). The message is gone afterwards in any case.
    VyResult PostFrom(CVyMessagePtr message, std::uint16_t receiverId, std::uint16_t senderId);
    // PostFrom the owner's id.
    VyResult Post(CVyMessagePtr message, std::uint16_t receiverId) {
        return PostFrom(std::move(message), receiverId, m_ownerId);
    }
    // A new message of kind with a new empty record of dataType (none for 0), subtype, second
    // word and code, and the references (headerValue, job id, thirdValue); null when it
    // cannot be made.
    CVyMessagePtr NewJobMessage(std::int32_t kind, std::int32_t dataType, std::int32_t subtype,
                                std::int32_t secondWord, std::int32_t code, std::uint32_t headerValue,
                                std::uint32_t thirdValue) const;
    // Takes the message out of the queue (it must be the walk's current one) and answers it:
    // a REQUEST goes back to its sender as CONFIRMATION with the next sequence number, any
    // other kind is released.
    void AnswerOrDropCurrent();
    // The cleanup every job does in CLEANUP: the queue emptied, the carrying message detached.
    void CleanUp();
    // The steps every job ends with: CLEANUP cleans up and goes to ENDED, SHUTDOWN goes to
    // CLEANUP (0); any other state is left with K_VYRES_BADSTATE.
    VyResult StepEnding();
    // The job's XML document, in which WriteToXML writes.
    CVyXMLDocument& Document() { return m_document; }

private:
    void TraceStateChange();
    VyResult PostRequest(std::uint16_t receiverId, std::int32_t dataType, CVyData* record, std::int32_t code,
                         std::uint32_t headerValue, std::int32_t subtype);

    // Type and ids.
    eVyJobDataType m_jobType;
    std::uint32_t m_jobId = 0;
    std::uint32_t m_idTarget = 0;
    std::uint32_t m_idSource = 0;
    std::uint32_t m_peerReference = 0;
    std::uint32_t m_secondWord = 0;
    std::int32_t m_messageType = 0;
    std::int32_t m_attribute = 0;
    // Who.
    std::string m_loginName;
    CVyComputerIdent m_serverEndpoint;
    CVyComputerIdent m_clientEndpoint;
    std::uint32_t m_remoteAddress = 0;
    // Owner and table.
    IVyJobOwner* m_owner = nullptr;
    std::uint16_t m_ownerId = 0;
    CVyIMSGJobDataHandler* m_jobTable = nullptr;
    std::int32_t m_connectionMode = K_VYJOBMODE_UNSET;
    std::uint16_t m_logThreadId = K_VYTHREAD_LOG_ID;
    // State.
    std::int32_t m_state = K_VYJOBSTATE_PENDING;
    std::int32_t m_previousState = K_VYJOBSTATE_PENDING;
    std::int32_t m_subState = K_VYJOBSUBSTATE_UNSPECIFIED;
    std::int32_t m_previousSubState = K_VYJOBSUBSTATE_UNSPECIFIED;
    bool m_waiting = false;
    VyResult m_lastResult = K_VYRES_OK;
    // Messages, counter, timers.
    CVyMessageList m_queue;
    CVyMessage* m_carryingMessage = nullptr;
    std::uint32_t m_ownCounter = 0;
    std::uint32_t* m_sequenceCounter = &m_ownCounter;
    CVyTimerHandler m_timerSet1;
    CVyTimerHandler m_timerSet2;
    // XML.
    bool m_suppressXMLWriting = false;
    std::string m_xmlText;
    CVyXMLDocument m_document;
};

// A job as the record of a message, and back: messages hold their records as CVyData
// pointers, and a job is no CVyData. Always pass the job as its base pointer.
inline CVyData* VyJobAsData(CVyIMSGJobData* job) { return reinterpret_cast<CVyData*>(job); }
inline CVyIMSGJobData* VyJobOf(CVyData* record) { return reinterpret_cast<CVyIMSGJobData*>(record); }
inline const CVyIMSGJobData* VyJobOf(const CVyData* record) { return reinterpret_cast<const CVyIMSGJobData*>(record); }
