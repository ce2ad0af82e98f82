// CVyIMSGJobDataTAPIDial: the TAPI dial job (type 51, K_VYJBDT_TP_TAPI_DIAL, data type
// JOBDATA_TAPI_DIAL). It places one call through the TAPI line receiver (2110) and reports the
// states of the dialled number to the requester: alone (stand-alone table, no server), through
// a server (stand-alone table whose root's preferences have "flagserveruse"; client table), or
// as the server for a client (server table).
//
// XML form (jobs/job_xml.h for the shared part):
//   <JobDataTAPIDial idsource="7"><loginname/><hostname/><hostip/><portnumber/>
//     <targetnumber>0301234</targetnumber><VYTAPICALL identifier=".."> .. </VYTAPICALL>
//   </JobDataTAPIDial>
// The reader counts the five elements (an unknown one is skipped): any other count is
// K_VYRES_FAIL. The call node is optional. "portnumber" is written only when set; a form
// without it has four elements and is refused, so a job that goes to a peer names its port.
//
// The requester: the message that carried the job when it was filed (the call request, from
// its sender). The job keeps a copy of that message's header when it starts, so that reports
// and the confirmation reach the sender even after the carrying message has gone.
//
// Reports (ReportCallState): the originating call record's number state (1 IDLE when the call
// was accepted, 2 ALERTING_OUT on ringback, 6 CONNECTED, 7 DISCONNECTED at the end) with the
// start and stop time, posted as INFO (1, 5) with a clone of the record (data type 9) to the
// requester, its job ids swapped and the source job id the job's own.
//
// Local machine (stand-alone, no server):
//   0 PENDING          header kept, carrying message detached; more than three TAPI dial jobs
//                      K_VYRES_FULL; a job with the same duplicate key ("last,first,company,
//                      number") filed earlier: CLEANUP. 6.
//   6 PREFERENCES      asks 2048 for the preferences; takes numbers, affixes, flags. 7.
//   7 INITIATE         make-call request (function 3, number, line name, origin 1, mark 1,
//                      hline) to 2110; timer 2 36 s. 13.
//   13 CONFIRMATION    ACCEPTED: requester confirmed with the hcall, report 1. 10.
//                      Another answer or 36 s: 8.
//   10 RUN             call updates (2 ringback, 6 connected, start/stop time); IDLE: 8.
//                      A call record or dial job message with code SHUTDOWN: drop to the
//                      accepting thread.
//   11 SHUTDOWN        drop (function 5) to the accepting thread. 8.
//   8 CLEANUP          report 7. 9.
// Via server / client machine: 0, 7 (the job goes to the server of the first client job),
// 13 (the server's ACCEPTED), 10 (the server's call updates), 11 (SHUTDOWN to the server), 8.
// Server machine: the peer must be logged on (jobs/job_peers.h); general settings and the
// computer record from 2048; the line is the "tapiline" of one of the computer's devices
// (a line the client names must be one of them); then the call as above, its updates sent to
// the client as NOTIFICATION; a client's ENDED or SHUTDOWN, or its log-off, drops the call.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/call.h"
#include "data/preferences.h"
#include "foundation/dialling_rules.h"
#include "jobs/job_data.h"
#include "tsp/tapi_call.h"

constexpr const char* K_VYJOBTAPIDIAL_ELEMENT = "JobDataTAPIDial";
// The TAPI line receiver: takes make-call requests and drops, sends the call updates.
constexpr std::uint16_t K_VYTHREAD_TAPI_LINE_RECEIVER_ID = 2110;
// The functions of a call record sent to the TAPI line receiver.
constexpr std::uint32_t K_VYTAPIFUNC_MAKECALL = 3;
constexpr std::uint32_t K_VYTAPIFUNC_DROP = 5;
// LINECALLSTATE values the job acts on (the record declares the others).
constexpr std::uint32_t K_VYLINECALLSTATE_IDLE = 0x1;
constexpr std::uint32_t K_VYLINECALLSTATE_RINGBACK = 0x20;
constexpr std::uint32_t K_VYLINECALLSTATE_ONHOLD = 0x400;
// The phone-number states reported to the requester.
constexpr std::uint32_t K_VYJOBTAPIDIAL_REPORT_IDLE = 1;
constexpr std::uint32_t K_VYJOBTAPIDIAL_REPORT_ALERTING = 2;
constexpr std::uint32_t K_VYJOBTAPIDIAL_REPORT_CONNECTED = 6;
constexpr std::uint32_t K_VYJOBTAPIDIAL_REPORT_DISCONNECTED = 7;
// At most this many TAPI dial jobs in one table.
constexpr std::size_t K_VYJOBTAPIDIAL_MAX_JOBS = 3;
// Timer 2 of the second set: the wait for the make-call confirmation.
constexpr std::uint32_t K_VYJOBTAPIDIAL_TIMER_CALL = 2;
constexpr std::uint32_t K_VYJOBTAPIDIAL_CALL_WAIT_S = 36;
constexpr std::uint32_t K_VYJOBTAPIDIAL_SERVER_WAIT_S = 40;
// A data reply of another kind than DATA_FOUND.
constexpr VyResult K_VYRES_JOBTAPIDIAL_NODATA = 0x8000001A;

// Which client preferences a root job of the table holds; the root job registers it. Null
// (or no lookup): the root does not count.
using VyRootPreferencesLookup = const CVyDataPreferences* (*)(const CVyIMSGJobData& root);
void VySetRootPreferencesLookup(VyRootPreferencesLookup lookup);

class CVyIMSGJobDataTAPIDial : public CVyIMSGJobData {
public:
    CVyIMSGJobDataTAPIDial();
    ~CVyIMSGJobDataTAPIDial() override;

    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    // The local machine, or the via-server variant of the client machine when the first
    // root in RUN, SHUTDOWN or CLEANUP holding preferences has "flagserveruse"; no such root:
    // CLEANUP.
    VyResult StateMachineClientStandAlone() override;
    // Type, idsource, state, numbers, the three flags, the number rules, the sequence
    // counter's value, the line name and a clone of the originating record (none when the
    // source has none); the copy's timer 1 gets 20 s.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Job type 51, state 0, idsource 0, texts empty, words 0, records reset.
    void Reset();

    // The call record the request came with (taken over; null: none).
    void SetOriginatingCall(std::unique_ptr<CVyDataCall> call) { m_originatingCall = std::move(call); }
    CVyDataCall* GetOriginatingCall() const { return m_originatingCall.get(); }
    CVyDataCall& JobCall() { return m_jobCall; }
    const std::string& GetTargetNumber() const { return m_jobCall.RemoteNumber().GetNumber(); }
    void SetTargetNumber(const std::string& number) { m_jobCall.RemoteNumber().SetNumber(number); }
    const std::string& GetLineName() const { return m_lineName; }
    void SetLineName(const std::string& name) { m_lineName = name; }
    const std::string& GetOwnNumber() const { return m_ownNumber; }
    void SetOwnNumber(const std::string& number) { m_ownNumber = number; }
    CVyDiallingRules& Rules() { return m_rules; }
    CVyTAPICall& TAPICall() { return m_tapiCall; }
    CVyDataPreferences& Preferences() { return m_preferences; }
    std::uint16_t GetPeerThreadId() const { return m_peerThreadId; }
    void SetFlags(std::int32_t targetAutomaticLine, std::int32_t sourceAutomaticLine, std::int32_t swapInternExtern) {
        m_flagTargetAutomaticLine = targetAutomaticLine;
        m_flagSourceAutomaticLine = sourceAutomaticLine;
        m_flagSwapInternExtern = swapInternExtern;
    }

    // "last,first,company,number" of the job call record.
    std::string DuplicateKey() const;
    // The dialling rules on the own number and the target number.
    void ApplyDiallingRules();
    // The "DEVICES" entry of the line name (last match wins): true when its fourth field is
    // "TRUE"; an entry of fewer than four fields counts as not set.
    bool LineDialsUnchanged() const;

private:
    enum class Side { Local, ViaServer, Client, Server };

    VyResult LocalStep();
    VyResult ClientStep(Side side);
    VyResult Pending(std::int32_t next);
    VyResult TakePreferences();
    VyResult RequestCall(Side side);
    VyResult WaitForCall(Side side);
    VyResult RunLocal();
    VyResult WaitForServer(Side side);
    VyResult RunViaServer();
    VyResult ServerPending();
    VyResult TakeGeneral();
    VyResult TakeComputer();
    VyResult TakeDevice();
    // The queued data reply of the type with DATA_FOUND and a record; null while nothing of
    // the type has come, or with result set for another code or no record.
    const CVyMessage* DataReply(std::int32_t dataType, VyResult& result);
    // Ends a data wait without a reply: queue emptied; Refuse on a failure or once timer 1
    // has run out. The result.
    VyResult EndDataWait(VyResult result);
    VyResult RequestDevice();
    VyResult RunServer();
    VyResult Refuse();
    VyResult Drop();
    // Call-state handling; true when the update ended the walk (IDLE).
    bool HandleCallState(const CVyTAPICall& call, Side side);
    void ReportCallState(std::uint32_t state);
    // A copy of the request's header (null without request or when it cannot be made).
    CVyMessagePtr CopyOfRequestHeader() const;
    // The last step of the local and client machines: queue emptied, DISCONNECTED reported,
    // ENDED.
    VyResult EndReportingDisconnected();
    // Confirms the request to its sender: kind CONFIRMATION, code ACCEPTED, with record (data
    // type 9; a new empty one when null).
    void ConfirmRequest(std::unique_ptr<CVyDataCall> record);
    void StartTimeRule(const CVyTAPICall& call);
    void StopTimeRule(const CVyTAPICall& call);

    std::string m_ownNumber;
    std::string m_ctiSourceNumber;
    std::int32_t m_flagTargetAutomaticLine = 0;
    std::int32_t m_flagSourceAutomaticLine = 0;
    std::int32_t m_flagSwapInternExtern = 0;
    std::unique_ptr<CVyDataCall> m_originatingCall;
    CVyDataCall m_jobCall;
    CVyDiallingRules m_rules;
    CVyTAPICall m_tapiCall;
    std::uint16_t m_peerThreadId = 0;
    std::string m_lineName;
    CVyDataPreferences m_preferences;
    // The header of the message that carried the job (no record); null: none.
    CVyMessagePtr m_request;
    // Server side: the computer's devices still to be asked for the line.
    std::vector<std::string> m_devices;
};
