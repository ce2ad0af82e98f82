// CVyIMSGJobDataDial (job type 13, data type JOBDATA_DIAL): a dial request from a client
// program to a server that owns ISDN equipment.
//
// Requesting side (StateMachineClient): checks that no identical dial runs (at most three
// dial jobs per table), sends the job to the server through the table's client job, waits up
// to 40 s for the acceptance and then up to 30 s, reporting the call's progress as call
// states of the reported call (1 on acceptance, 6 connected, 2 transferred, 7 at the end).
//
//   0 PENDING -> 7 INITIATE -> 13 WAITFORCONFIRMATION -> 10 RUN -> 11 SHUTDOWN -> 8 -> 9
//
// Serving side (StateMachineServer): serves only a logged-on peer (a client job in RUN with
// the job's login name and the connection's real address); asks the data server (2048) for
// the requesting computer and, unless it accepts all users, for the user (an answer of data
// type 11, or 1); applies the number rules; asks the CAPI job receiver (2061) for a CAPI dial
// job (data type 27) and forwards its progress codes to the requester.
//
//   0 PENDING -> 4 WAITFORDATACOMPUTER -> (2 WAITFORDATAUSER) -> 7 INITIATE ->
//   13 WAITFORCONFIRMATION -> 10 RUN -> (11 SHUTDOWN) -> 8 CLEANUP -> 9 ENDED
//
// Answers from the server name the requesting job (idtarget) and the serving one
// (idsource): the serving job takes the requester's id as its target when it starts.
//
// XML: <JobDataDial idsource=".."><loginname/><hostname/><hostip/><portnumber/>
// <targetnumber/></JobDataDial>; reading needs all five elements (K_VYRES_FAIL otherwise).
//
// Platform-free: no Windows header.
#pragma once

#include <memory>
#include <string>

#include "data/call.h"
#include "foundation/dialling_rules.h"
#include "jobs/job_data.h"
#include "jobs/message_owner.h"

class CVyDataGeneral;

constexpr const char* K_VYJOBDIAL_ELEMENT = "JobDataDial";
constexpr std::uint32_t K_VYJOBDIAL_ACCEPT_SECONDS = 40;
constexpr std::uint32_t K_VYJOBDIAL_RUN_SECONDS = 30;
constexpr std::uint32_t K_VYJOBDIAL_MAX_JOBS = 3;

// The general settings (data type 2) the root job (type 15) of a table holds. The root job
// is not of this layer; its owner registers the access (null: none).
using VyRootGeneralFn = const CVyDataGeneral* (*)(const CVyIMSGJobData& root);
void VySetRootGeneralAccess(VyRootGeneralFn access);

// The number rules of the serving side. isSource: the number of the requesting device, else
// the target. A number matching the intern pair, else the extern pair, is changed as the
// rules say (strip or add a pair); 0, or K_VYRES_FAIL when a strip failed (number unchanged
// then, and still dialled).
VyResult VyApplyDialNumberRules(std::string& number, bool isSource, bool automaticLine,
                                const CVyDiallingRules& rules);

class CVyIMSGJobDataDial : public CVyIMSGJobData {
public:
    CVyIMSGJobDataDial();

    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return StateMachineClient(); }
    bool CopyFrom(const CVyIMSGJobData& source) override;

    CVyDataCall& Call() { return m_call; }
    const std::string& GetTargetNumber() const { return m_targetNumber; }
    void SetTargetNumber(const std::string& number) { m_targetNumber = number; }
    const std::string& GetSourceNumber() const { return m_sourceNumber; }
    // The record whose call states the requesting side reports (not owned; none by default).
    void SetReportedCall(CVyDataCall* call) { m_reportedCall = call; }
    // Requesting side: the serving job's reference; serving side: the CAPI dial job's.
    std::uint32_t GetPeerDialId() const { return GetSecondWord(); }
    // "last name,first name,company,target number".
    std::string DuplicateKey() const;

private:
    // Requesting side.
    VyResult ClientPending();
    VyResult ClientInitiate();
    VyResult ClientWaitForConfirmation();
    VyResult ClientRun();
    void Report(std::uint32_t state);
    // Serving side.
    VyResult ServerPending();
    VyResult ServerWaitForComputer();
    VyResult ServerWaitForUser();
    VyResult ServerInitiate();
    VyResult ServerWaitForConfirmation();
    VyResult ServerRun();
    VyResult ServerShutdown();
    VyResult ServerCleanup();
    void Answer(std::int32_t code);
    void Refuse();
    VyResult PostToDataServer(std::int32_t dataType, CVyData* record);
    // The message code of a queued message: the carried job's attribute for a job that came
    // over the wire, else the message's own code.
    static std::int32_t CodeOf(const CVyMessage& message);
    // The end of a step that waits for the peer's confirmation: queue emptied; still waiting
    // once timer 1 has run out: CLEANUP. The last result.
    VyResult EndConfirmationWait();
    // Whether a peer's code ends the call: REFUSED, ENDED or SHUTDOWN.
    static bool EndsTheCall(std::int32_t code);

    bool m_automaticLine = false;
    std::string m_internPrefix, m_internSuffix, m_externPrefix, m_externSuffix;
    std::string m_sourceNumber;
    std::string m_isdnCardNumber;
    std::string m_targetNumber;
    CVyDataCall m_call;
    CVyDiallingRules m_numberPlan;
    CVyDataCall* m_reportedCall = nullptr;
    // The header of the carrying message, kept when the job leaves it: reports go to its
    // sender.
    CVyMessagePtr m_carrierHeader;
    bool m_refuseOnCleanup = false;
};
