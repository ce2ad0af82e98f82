// CVyIMSGJobDataRoot: the root job (type 15, K_VYJBDT_TP_ROOT, data type JOBDATA_ROOT). It
// starts and ends a job-owning thread's work: it fetches the settings it needs from the data
// server (2048), starts the listen job, turns call requests into dial jobs, and at the end
// shuts the table's jobs down and asks its owner to quit. It has no XML form of its own.
//
// Stand-alone machine (StateMachineClientStandAlone):
//   0 PENDING       carrying message detached. A second root (another root is the active one,
//                   or none is and another root has a lower id) ends only itself:
//                   K_VYRES_FAIL, 9, nothing else touched. The only root becomes the table's
//                   active root: 20. No root filed: K_VYRES_FAIL, 11.
//   20 PREFERENCES  the preferences from 2048; server endpoint := theirs, the local client
//                   identity. "flagserveruse": timer 5 (30 s), 10. Else with a name: the
//                   contact is looked up (7); without: the listen job when "flagtapiuse",
//                   else the status text K_VYJOBROOT_NO_CONTACT to 2050; 10. Errors: 8.
//   7 INITIATE      the contact from 2048, then the listen job; 10 (8 on errors).
//   10 RUN          queued call records (data type 9) become dial jobs: a TAPI dial job with
//                   "flagtapiuse", else a dial2 job, carrying the call record and posted as
//                   REQUEST (1, 5) to 2063 under the call message's sender and sequence
//                   number; a call that gets no job is answered CONFIRMATION/REFUSED. A
//                   REQUEST or INFO of subtype 6 (quit): 11. With "flagserveruse" (via a
//                   server): confirmations are passed over, and the table's client job is
//                   created once 30 s have passed without one (VySetClientJobFactory).
//   11 SHUTDOWN     active root cleared, every job marked for shutdown, timer 6 (120 s). 8.
//   15 REFUSED      11.
//   8 CLEANUP       waits while the table holds two or more jobs, at most 120 s; then the
//                   queue emptied, the owner's quit posted. 9.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/contact.h"
#include "data/preferences.h"
#include "jobs/job_data.h"

constexpr const char* K_VYJOBROOT_NO_CONTACT = "UIObjString_Status_INFO_No_Personal_Contact_Entry";
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLIENT = 5;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLIENT_S = 30;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLEANUP = 6;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLEANUP_S = 120;
constexpr std::uint32_t K_VYJOBROOT_TIMER_REPLY_S = 10;
// The header subtype of a quit request.
constexpr std::int32_t K_VYJOBROOT_QUIT_SUBTYPE = 6;

// Makes the client job (type 17) the root files; VyRegisterJobRecords registers the client
// job of jobs/job_client.h. Null: no client
// job can be made.
using VyClientJobFactory = CVyIMSGJobData* (*)();
void VySetClientJobFactory(VyClientJobFactory factory);

class CVyIMSGJobDataRoot : public CVyIMSGJobData {
public:
    CVyIMSGJobDataRoot();
    ~CVyIMSGJobDataRoot() override;

    // A root has no XML form: K_VYRES_FAIL.
    VyResult ReadFromXML(const CVyXMLDataList&) override { return K_VYRES_FAIL; }
    VyResult WriteToXML(CVyXMLData*) override { return K_VYRES_FAIL; }
    // Not built here: K_VYRES_BADSTATE.
    VyResult StateMachineClient() override { return K_VYRES_BADSTATE; }
    VyResult StateMachineServer() override { return K_VYRES_BADSTATE; }
    VyResult StateMachineClientStandAlone() override;
    // The base fields, a clone of every named record, of the preferences and of the contact
    // (in every connection mode: the copy owns its records), and the two endpoint records.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Named records, owned by the root.
    void SetNamedData(const std::string& name, std::unique_ptr<CVyData> record);
    const CVyData* GetNamedData(const std::string& name) const;
    std::size_t GetNamedDataCount() const { return m_named.size(); }
    // The client preferences the root holds; null before they came.
    const CVyDataPreferences* GetPreferences() const { return m_preferences.get(); }
    void SetPreferences(std::unique_ptr<CVyDataPreferences> preferences) { m_preferences = std::move(preferences); }
    // Client side: creates the TAPI listen job ("flagtapiuse") or, with a contact, the listen2
    // job, and posts it as REQUEST (1, 5) to 2063. Nothing without preferences;
    // K_VYRES_NOMEMORY when the job or message cannot be made.
    VyResult StartClientListenJob();
    // Creates the client job, gives it both endpoints and the login name, files it, restarts
    // timer 5 and signals the table. K_VYRES_FAIL when it cannot be made.
    VyResult CreateClientJob();

private:
    VyResult TakePreferences();
    VyResult TakeContact();
    VyResult NoContact();
    VyResult Run(bool withServer);
    // A dial job for the call record message (taken over); answers the sender REFUSED when
    // no job could be posted.
    VyResult DialCall(CVyMessagePtr call);
    void ClearActiveRoot();
    bool IsDuplicate() const;

    std::map<std::string, std::unique_ptr<CVyData>> m_named;
    std::unique_ptr<CVyDataPreferences> m_preferences;
    std::unique_ptr<CVyDataContact> m_contact;
    CVyComputerIdent m_firstEndpoint;
    CVyComputerIdent m_secondEndpoint;
};
