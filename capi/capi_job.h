// CVyCAPIJobData: the base of the ISDN CAPI jobs, and the handling of the CAPI messages the
// manager received for them.
//
// A CAPI job is a record of the framework's type registry: created by data type, carried as
// the job data of a framework REQUEST, filed by its parent (CVyCAPIManager) and run there
// through Step, one step at a time. The base holds what every CAPI job shares: parent and
// owner thread, the ApplID, the state, a pool of connection objects borrowed from the
// parent's PLCI pool, timers, the framework message queue, the request that started the job,
// a work message, and the operations that send CAPI requests and responses and answer the
// request.
//
// Received messages: the parent keeps one list per ApplID, each message with a rising
// receive number and a handled flag. Every job reads its application's list from its own
// receive position (ReadReceived), hands confirmations to its confirmation handling and
// indications to the shared indication handling, and marks what it dealt with as handled so
// that the other jobs skip it. An indication for a connection the job does not hold stays
// unhandled for another job of the application (or for the parent, which answers what no
// job took).
//
// The request message: the job keeps a header copy of the REQUEST that started it; a request
// message never owns its job (the job is the message's job data, and deleting the one from
// the other would delete the job from its own destructor). Answers that carry job data carry
// a copy of the job.
//
// Connection states (CLChPLCI): 0 idle or cleared, 1 CONNECT_REQ sent, 2 outgoing call has
// its PLCI, 3 incoming call being accepted, 5 CONNECT_RESP sent, 6 clearing, 7
// DISCONNECT_IND received, 8 call active, 9 held, 11 transferred. B3 states (an NCCI's first
// state word): 0 idle, 2 CONNECT_B3_IND received, 3 CONNECT_B3_RESP sent, 5 refused, 7
// active.
//
// No lock: everything runs on the thread that calls Step.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "capi/b3_data.h"
#include "capi/capi_message.h"
#include "capi/connection_pool.h"
#include "foundation/dialling_rules.h"
#include "foundation/timer.h"
#include "jobs/message_owner.h"
#include "result/result_codes.h"
#include "threads/message_list.h"

class CVyCAPIManager;
class CVyData;
class CVyMsgDistributor;
class IVyJobOwner;

// Data types (= job type codes) of the CAPI jobs.
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_DIAL = 27;
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_CTI_LISTEN = 28;
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_CAPISERVER = 29;
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_CHAT_SEND = 32;
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_CHAT2_HANDLER = 34;
constexpr std::int32_t K_VYDT_CAPI_JOBDATA_ROOT = 54;

// States every CAPI job shares.
constexpr std::int32_t K_CAPIJOB_STATE_START = 0;
constexpr std::int32_t K_CAPIJOB_STATE_CLOSING = 20;
constexpr std::int32_t K_CAPIJOB_STATE_REFUSED = 31;
constexpr std::int32_t K_CAPIJOB_STATE_ENDING = 32;
constexpr std::int32_t K_CAPIJOB_STATE_ENDED = 33;

// Connection states of a CLChPLCI.
constexpr std::uint32_t K_CLCH_IDLE = 0;
constexpr std::uint32_t K_CLCH_CONNECT_SENT = 1;
constexpr std::uint32_t K_CLCH_OUTGOING = 2;
constexpr std::uint32_t K_CLCH_ACCEPTING = 3;
constexpr std::uint32_t K_CLCH_CONNECT_RESP_SENT = 5;
constexpr std::uint32_t K_CLCH_CLEARING = 6;
constexpr std::uint32_t K_CLCH_DISCONNECTED = 7;
constexpr std::uint32_t K_CLCH_ACTIVE = 8;
constexpr std::uint32_t K_CLCH_HELD = 9;
constexpr std::uint32_t K_CLCH_TRANSFERRED = 11;

// B3 states of a CLChNCCI (its first state word).
constexpr std::uint32_t K_CLCH_B3_IDLE = 0;
constexpr std::uint32_t K_CLCH_B3_INDICATED = 2;
constexpr std::uint32_t K_CLCH_B3_RESP_SENT = 3;
constexpr std::uint32_t K_CLCH_B3_REFUSED = 5;
constexpr std::uint32_t K_CLCH_B3_ACTIVE = 7;

// The state in which a job takes incoming calls to its own number.
constexpr std::int32_t K_CAPIJOB_STATE_TAKING_CALLS = 27;

// The Info numbers of a Q.931 message type (INFO_IND).
constexpr std::uint32_t K_CAPI_INFO_MESSAGE_TYPE_FIRST = 0x8000;
constexpr std::uint32_t K_CAPI_INFO_MESSAGE_TYPE_LAST = 0xBFFF;
constexpr std::uint32_t K_CAPI_INFO_ALERTING = 0x8001;

// CIP value of telephony calls.
constexpr std::uint32_t K_CAPI_CIP_TELEPHONY = 16;

// Notification flag of the flag sets: the second party was alerted.
constexpr std::uint32_t K_CAPIJOB_NTF_FLAG_ALERTING = 1;

class CVyCAPIJobData {
public:
    // A virtual destructor, so the parent may delete a job through the base.
    virtual ~CVyCAPIJobData();
    CVyCAPIJobData(const CVyCAPIJobData&) = delete;
    CVyCAPIJobData& operator=(const CVyCAPIJobData&) = delete;

    // ---- virtual operations.

    // The registry's copy: the persistent fields of another job of the same class (not the
    // pool, timers, queue, work message, B3 lists, stop flag or number plan); the request
    // as a header copy. False (nothing copied) for a job of another type.
    virtual bool CopyFrom(const CVyCAPIJobData& other);
    // Handles the CAPI messages received since the last step, then StateMachine.
    virtual VyResult Step() = 0;
    // One step of the job's machine; the result code.
    virtual VyResult StateMachine() = 0;

    // ---- plain access.

    std::int32_t GetJobType() const { return m_jobType; }
    CVyCAPIManager* GetParent() const { return m_parent; }
    void SetParent(CVyCAPIManager* parent) { m_parent = parent; }
    std::uint32_t GetApplId() const { return m_applId; }
    void SetApplId(std::uint32_t applId) { m_applId = applId; }
    std::int32_t GetState() const { return m_state; }
    std::int32_t GetPreviousState() const { return m_previousState; }
    // Keeps the old state as the previous state.
    void SetState(std::int32_t state);
    // The sub-state (the chat handler's connection steps); keeps the old one as previous.
    std::int32_t GetSubState() const { return m_subState; }
    std::int32_t GetPreviousSubState() const { return m_previousSubState; }
    void SetSubState(std::int32_t subState);
    VyResult GetResult() const { return m_result; }
    std::uint32_t GetLastInfo() const { return m_lastInfo; }
    std::uint32_t GetOwnId() const { return m_ownId; }
    void SetOwnId(std::uint32_t id) { m_ownId = id; }
    std::uint32_t GetEndpointId(int which) const { return m_endpointIds[which & 1]; }
    void SetEndpointIds(std::uint32_t first, std::uint32_t second) {
        m_endpointIds[0] = first;
        m_endpointIds[1] = second;
    }
    void ExchangeEndpointIds() { std::swap(m_endpointIds[0], m_endpointIds[1]); }

    // The owner thread posts the job's framework messages under its id; the sequence counter
    // (null: the job's own) numbers them.
    void SetOwnerThread(IVyJobOwner* owner, std::uint16_t ownerId) {
        m_owner = owner;
        m_ownerId = ownerId;
    }
    IVyJobOwner* GetOwnerThread() const { return m_owner; }
    std::uint16_t GetOwnerId() const { return m_ownerId; }
    void UseSequenceCounter(std::uint32_t* counter) { m_sequence = counter != nullptr ? counter : &m_ownSequence; }
    std::uint32_t NextSequenceNumber() { return ++*m_sequence; }

    // The REQUEST that started the job (owned). A message that carries this job as its
    // record gives it up: the job is not deleted with the message.
    void SetRequestMessage(CVyMessage* message);
    CVyMessage* GetRequestMessage() const { return m_request.get(); }
    // Deletes the request and forgets it.
    void DropRequestMessage() { m_request.reset(); }
    // Hands the request over to the caller (null when none); the job forgets it.
    CVyMessage* TakeRequestMessage() { return m_request.release(); }

    // The message number of the last message the job built.
    std::uint16_t GetMessageNumber() const { return m_messageNumber; }
    void SetMessageNumber(std::uint16_t number) { m_messageNumber = number; }
    // Without a parent the job's own number advances; with one, the parent's (which counts
    // for all its jobs), and the job keeps the new value. Wraps from 65535 to 0.
    std::uint16_t NextMessageNumber();

    const std::string& GetText0() const { return m_texts[0]; }
    std::string& Text0() { return m_texts[0]; }
    // Text 1: the own ISDN number (calling number of outgoing calls, connected number of
    // accepted ones).
    const std::string& GetOwnNumber() const { return m_texts[1]; }
    void SetOwnNumber(const std::string& text) { m_texts[1] = text; }
    // Text 2: the calling number of the last incoming call accepted.
    const std::string& GetCallerNumber() const { return m_texts[2]; }
    void SetCallerNumber(const std::string& text) { m_texts[2] = text; }
    const std::string& GetText3() const { return m_texts[3]; }
    void SetText3(const std::string& text) { m_texts[3] = text; }

    std::uint32_t& ListenMode() { return m_listenMode; }
    std::int32_t& ReceivedDataPosition() { return m_receivedDataPosition; }
    std::uint32_t& DataB3IndCount() { return m_dataB3IndCount; }
    std::uint32_t& StopFlag() { return m_stopFlag; }
    std::uint32_t* IncomingCallRecord() { return m_incomingCall; }
    std::uint64_t GetReceivePosition() const { return m_receivePosition; }
    std::uint32_t& NotificationFlags(int which) { return m_notificationFlags[which & 1]; }

    CLChPool& Connections() { return m_connections; }
    CVyTimerHandler& Timers() { return m_timers; }
    CVyTimerHandler& SecondTimers() { return m_secondTimers; }
    CVyMessageList& MessageQueue() { return m_queue; }
    CVyCAPIMessage& WorkMessage() { return m_work; }
    CVyCAPIMessage* GetLastReceived() const { return m_lastReceived; }
    CVyDiallingRules& NumberPlan() { return m_numberPlan; }
    CLChB3DataList& B3List(int which) { return which == 0 ? m_b3Lists[0] : m_b3Lists[1]; }

    // ---- framework messages. Each answers the post's result and keeps it as the result.

    // Posts text in a LOGDATA record (INFO) to the status receiver (2050); an empty text is
    // posted too. Nothing (K_VYRES_OK) without owner thread.
    VyResult PostStatusText(const std::string& text);
    // Takes request over: a REQUEST becomes a CONFIRMATION with code and goes back the way it
    // came, keeping its job data only when asked (a job data that is this job is never
    // deleted); any other kind is released and nothing posted (K_VYRES_FAIL).
    VyResult AnswerRequest(CVyMessage* request, std::int32_t code, bool keepJobData);
    // For a REQUEST: a header copy (with a copy of this job as job data when asked) goes back
    // as CONFIRMATION with code and the request's sequence number; the request stays.
    // K_VYRES_FAIL for another kind or no request.
    VyResult ConfirmRequest(const CVyMessage* request, std::int32_t code, bool withJobData);
    // For a REQUEST: a header copy as INFO with code (with a copy of this job whose endpoint
    // ids are exchanged, when asked) goes to receiverId with counter's next value.
    VyResult PostRequestInfo(const CVyMessage* request, std::uint16_t receiverId, std::int32_t code,
                             std::uint32_t* counter, bool withJobData);

    // ---- steps several jobs share.

    // A start that needs only the parent: K_VYRES_POINTER without one; else the job takes the
    // parent's ApplID and goes to next.
    VyResult StartUnderParent(std::int32_t next);
    // The REFUSED step: the REQUEST that started the job, when there is one, is confirmed
    // REFUSED; the job goes to CLOSING.
    VyResult RefuseRequestAndClose();

    // ---- CAPI requests and responses. Each builds its message and hands it to the parent's
    // PUT_MESSAGE with the job's ApplID: the return becomes the last Info; non-zero gives
    // K_VYRES_CAPIFAILED; K_VYRES_POINTER without parent, entry point or object. Requests
    // carry NextMessageNumber, responses the number of the indication they answer.

    VyResult SendListenReq(std::uint32_t controller, std::uint32_t infoMask, std::uint32_t cipMask);
    // State 1 on success.
    VyResult SendConnectReq(CLChPLCI* connection, std::uint32_t cipValue, const std::string& calledNumber,
                            const std::string& callingNumber);
    // Reject non-zero: no connected number; Reject 0: the own number.
    VyResult SendConnectResp(CVyCAPIMessage& message);
    VyResult SendConnectActiveResp(CLChPLCI* connection);
    // B3 state 5 when Reject is non-zero, else 3.
    VyResult SendConnectB3Resp(CLChNCCI* connection);
    VyResult SendConnectB3ActiveResp(CLChNCCI* connection);
    VyResult SendDataB3Resp(CVyCAPIMessage& message);
    // State 6 on success.
    VyResult SendDisconnectReq(CLChPLCI* connection);
    VyResult SendDisconnectResp(CLChPLCI* connection);
    // B3 state 0 on success.
    VyResult SendDisconnectB3Resp(CLChNCCI* connection);
    // Supplementary services: function K_CAPI_SS_HOLD, _RETRIEVE or _ECT (otherPlci: the
    // call the held one is joined with).
    VyResult SendFacilityReq(CLChPLCI* connection, std::uint32_t function, std::uint32_t otherPlci);
    VyResult SendFacilityResp(CLChPLCI* connection);
    VyResult SendInfoResp(CVyCAPIMessage& message);

    // Time-out check of every connection in use: 1 (nothing done) when none is in use, else
    // 0 after the checks. A connection's B3 connections are reset; its 60 s timer run out
    // forces state 11 to 8 and any other to 0; then state 0 gives the connection back, a
    // changed 2 or 8 is cleared (DISCONNECT_REQ), a changed 9 or 11 is retrieved.
    int CheckConnections();

    // ---- received messages.

    // Reads the parent's list of the ApplID from the receive position: CONF to
    // HandleConfirmation, IND to HandleIndication, other subcommands K_VYRES_FAIL; the
    // position follows each message. The job's result.
    VyResult ReadReceived();
    // The indication handling the root, dial and chat handler jobs share.
    VyResult HandleIndication(CVyCAPIMessage* received);
    // The confirmation handling of the root job (and the CTI client listen job): only a
    // LISTEN_CONF with the job's last message number and Info 0 sets the parent's
    // listen-confirmed flag.
    VyResult HandleRootConfirmation(CVyCAPIMessage* received);
    // The confirmation handling of the connection requests (dial and chat handler jobs);
    // DATA_B3_CONF flags the sent block (the B3 connection's second list) as confirmed and
    // keeps the Info as the block's spare value.
    VyResult HandleConnectionConfirmation(CVyCAPIMessage* received);

    // The characters "0123456789" of text, in order.
    static std::string DigitsOf(const std::string& text);

protected:
    // Members constructed, Reset, then the parent stored.
    explicit CVyCAPIJobData(std::int32_t jobType, CVyCAPIManager* parent = nullptr);

    // Clears the job's fields (see the header comment of each); the pool is emptied
    // (borrowed objects go back), the timers deleted.
    void Reset();
    VyResult SetResult(VyResult result) { return m_result = result; }
    // Where the received confirmations go; the base: the root handling.
    virtual VyResult HandleConfirmation(CVyCAPIMessage* received) { return HandleRootConfirmation(received); }
    // Where the received indications go; the base: the shared indication handling.
    virtual VyResult OnIndication(CVyCAPIMessage* received) { return HandleIndication(received); }
    void SetLastInfo(std::uint32_t info) { m_lastInfo = info; }
    // The test before a job's own handling of a received message: false for a missing one
    // (result K_VYRES_POINTER) or one already handled; else it becomes the last received
    // message and the work message is cleared for parsing it.
    bool StartHandling(CVyCAPIMessage* received);
    // A new record of this job's type copied from this job (the job data of an answer); null
    // when it cannot be made.
    CVyData* CopyOfThisJob() const;
    // Drops the queued framework messages: answers SHUTDOWN (code 19) with true.
    bool DrainQueueForShutdown();
    CVyMsgDistributor* Distributor() const;
    // Posts message from the owner to receiverId with sequence; K_VYRES_NOMEMORY for null.
    VyResult PostMessage(CVyMessagePtr message, std::uint16_t receiverId, std::uint32_t sequence);

    std::int32_t m_jobType;

private:
    // Sends message's wire through PUT_MESSAGE; the last Info and the result.
    VyResult Put(const CVyCAPIMessage& message, VyResult built);
    using Builder = VyResult (CVyCAPIMessage::*)(std::uint16_t);
    // Builds the connection's message (a request with the next number, a response with the
    // number of the indication it answers) and puts it.
    VyResult SendOn(CLChConnection* connection, Builder build, bool request);
    // Accepts an incoming call into connection: state 3, Reject 0, handled, CONNECT_RESP,
    // state 5 on success.
    VyResult AcceptCall(CLChPLCI* connection, CVyCAPIMessage* received);
    VyResult HandleConnectInd(CVyCAPIMessage* received);
    CLChPLCI* BusyPlci(std::uint32_t plci);
    CLChPLCI* ParentPlci(std::uint32_t plci);

    CVyCAPIManager* m_parent = nullptr;
    std::uint32_t m_endpointIds[2] = {0, 0};
    std::uint32_t m_furtherValues[2] = {0, 0};
    std::uint32_t m_ownId = 0;
    VyResult m_result = K_VYRES_OK;
    IVyJobOwner* m_owner = nullptr;
    std::uint16_t m_ownerId = 0;
    std::uint32_t m_ownSequence = 0;
    std::uint32_t* m_sequence = &m_ownSequence;
    std::uint32_t m_applId = 0;
    std::uint32_t m_lastInfo = 0;
    std::int32_t m_state = 0;
    std::int32_t m_previousState = 0;
    std::int32_t m_subState = 0;
    std::int32_t m_previousSubState = 0;
    CLChPool m_connections;
    CVyTimerHandler m_timers;
    CVyMessageList m_queue;
    CVyMessagePtr m_request;
    CVyCAPIMessage* m_lastReceived = nullptr;
    CVyCAPIMessage m_work;
    std::uint16_t m_messageNumber = 0;
    std::uint32_t m_notificationFlags[2] = {0, 0};
    std::uint64_t m_receivePosition = 0;
    CLChB3DataList m_b3Lists[2];
    std::string m_texts[4];
    std::uint32_t m_listenMode = 0;
    std::int32_t m_receivedDataPosition = -1;
    std::uint32_t m_dataB3IndCount = 0;
    CVyTimerHandler m_secondTimers;
    std::uint32_t m_stopFlag = 0;
    std::uint32_t m_incomingCall[5] = {0, 0, 0, 0, 0};
    CVyDiallingRules m_numberPlan;
};

// A CAPI job as the record of a message, and back.
inline CVyData* VyCapiJobAsData(CVyCAPIJobData* job) { return reinterpret_cast<CVyData*>(job); }
inline CVyCAPIJobData* VyCapiJobOf(CVyData* record) { return reinterpret_cast<CVyCAPIJobData*>(record); }
inline const CVyCAPIJobData* VyCapiJobOf(const CVyData* record) {
    return reinterpret_cast<const CVyCAPIJobData*>(record);
}
// True for the data types of the CAPI jobs built here (27, 28, 29, 32, 34, 54).
bool VyIsCapiJobType(std::int32_t dataType);
// The CAPI job a message carries, or null.
CVyCAPIJobData* VyCapiJobOfMessage(const CVyMessage* message);
