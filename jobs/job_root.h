// CVyIMSGJobDataRoot: the root job (type 15, K_VYJBDT_TP_ROOT, data type JOBDATA_ROOT). It
// starts and ends a job-owning thread's work: it fetches the settings it needs from the data
// server (2048), starts the client and listen jobs, files the jobs that arrive for the
// table, turns call requests into dial jobs, and at the end shuts the table's jobs down and
// asks its owner to quit. It has no XML form of its own.
//
// One root per table: in every machine a second root (another root is the active one, or
// none is and another root has a lower id) ends only itself at its first step
// (K_VYRES_FAIL, 9), touching neither the table, the active root id nor the owner. A root
// that is not filed at all goes to 11. Every request to the data server asks with code
// DATA_FOUND, and only an answer of that code counts.
//
// Client machine (StateMachineClient: a client working with a server):
//   0 PENDING       carrying message detached; active root := this; the client settings
//                   (data type 5) asked for (timer 5 created, timer 1 restarted): 5. The
//                   message not made K_VYRES_JOBROOT_NOREQUEST, the post failed
//                   K_VYRES_NOMEMORY: 11.
//   5 CLIENTGENERAL with a queued answer only: a type 5 DATA_FOUND answer is kept, the local
//                   client identity filled, server endpoint := its server address (first
//                   text) and port (first value), client port := its second value, timer 1
//                   paused: 7; another code: 20; no record: K_VYRES_POINTER, 11; no type 5
//                   message at all: 15. The queue emptied; timer 1 run out: 11.
//   20 PREFERENCES  the preferences; server endpoint := theirs, client port := the first of
//                   "clientports", the local client identity; with a name the contact is
//                   made. 22. Another code K_VYRES_JOBTAPIDIAL_NODATA; errors: 8.
//   22 WAITFORDATA  the contact looked up (an empty one without a name); the found one's
//                   number list takes "numberinterndigitscount": 7; another code: 10; errors
//                   8. The contact is not kept.
//   7 INITIATE      CreateClientJob: 10; failed: 11.
//   10 RUN          RunWithServer.
//
// Server machine (StateMachineServer):
//   0 PENDING       carrying message detached, the local identity; the general settings
//                   (data type 2) asked for, timer 1 restarted: 1 (failures as above).
//   1 GENERAL       a DATA_FOUND answer with a record: RequestUserList; done: the record is
//                   kept as the general settings, timer 1 restarted: 2. No record
//                   K_VYRES_POINTER. The queue emptied; timer 1 run out or an error: 11.
//   2 USER          a DATA_FOUND user list (21): active root := this, timer 1 paused; with
//                   "flagusetapi" the devices (4, second word 10) asked for, timer 1
//                   restarted: 23; without: the table signalled, StartListenJob: 10. The
//                   queue emptied; timer 1 run out: 11.
//   23 DEVICE       a DATA_FOUND device list (22 holding type 4): RegisterTapiLines, the list
//                   kept, timer 1 := 180 s: 22. A list of another type K_VYRES_FAIL, no record
//                   K_VYRES_POINTER. The queue emptied; timer 1 run out: 11.
//   22 WAITFORDATA  each TAPI_LINE answer (48) takes the devices of its line name off the
//                   list; the queue emptied. The list empty or timer 1 run out:
//                   StartListenJob, the table signalled, timer 1 paused: 10.
//   10 RUN          RunServer: arriving dial2 jobs (39) are filed, TAPI listen jobs (53) only
//                   with "flagusetapi"; a quit: 11.
//   11 SHUTDOWN     StopTapiLines first, then as below.
//
// Stand-alone machine (StateMachineClientStandAlone):
//   0 PENDING       carrying message detached; the only root becomes the active root: 20.
//   20 PREFERENCES  the preferences from 2048; server endpoint := theirs, the local client
//                   identity. "flagserveruse": timer 5 (30 s), 10. Else with a name: the
//                   contact is looked up (7); without: the listen job when "flagtapiuse",
//                   else the status text K_VYJOBROOT_NO_CONTACT to 2050; 10. Errors: 8.
//   7 INITIATE      the contact from 2048 (its number list takes "numberinterndigitscount"),
//                   then the listen job with its numbers; the contact is not kept. 10 (8 on
//                   errors).
//   10 RUN          "flagserveruse": RunWithServer, else RunStandAlone.
//
// RUN (client sides): queued call records (data type 9) become dial jobs: a TAPI dial job
// when TAPI is used (stand-alone: "flagtapiuse"; with a server: the client job's use of
// TAPI), else a dial2 job, carrying the call record and posted as REQUEST (1, 5) to 2063
// under the call message's sender and sequence number; a call that gets no job is answered
// CONFIRMATION/REFUSED. With a server only calls that are no confirmation and arrive while
// the table has a client job count; a job of type 18 that arrives is filed; the client job
// is created once 30 s have passed without one (VySetClientJobFactory; failed: 8). A
// REQUEST or INFO of subtype 6 (quit): 11. A non-zero result clears the active root: 11.
//
// Every machine ends alike:
//   11 SHUTDOWN     active root cleared, every job marked for shutdown, timer 6 (120 s). 8.
//   15 REFUSED      active root cleared: 11.
//   8 CLEANUP       waits while the table holds two or more jobs, at most 120 s; then the
//                   queue emptied, the owner's quit posted. 9.
// Any other state: K_VYRES_BADSTATE, unchanged.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/contact.h"
#include "data/data_type_handler.h"
#include "data/general_settings.h"
#include "data/preferences.h"
#include "jobs/job_data.h"
#include "threads/client_general.h"

constexpr const char* K_VYJOBROOT_NO_CONTACT = "UIObjString_Status_INFO_No_Personal_Contact_Entry";
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLIENT = 5;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLIENT_S = 30;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLEANUP = 6;
constexpr std::uint32_t K_VYJOBROOT_TIMER_CLEANUP_S = 120;
constexpr std::uint32_t K_VYJOBROOT_TIMER_REPLY_S = 10;
// Timer 1 while the TAPI lines of the devices answer.
constexpr std::uint32_t K_VYJOBROOT_TIMER_LINES_S = 180;
// The header subtype of a quit request.
constexpr std::int32_t K_VYJOBROOT_QUIT_SUBTYPE = 6;
// The first settings request of the client and server machines could not be made.
constexpr VyResult K_VYRES_JOBROOT_NOREQUEST = 0x80000021;
// The TAPI_LINE record (the line client of the TAPI layer) and the data type of the device
// records a device list must hold.
constexpr std::int32_t K_VYJOBROOT_TAPI_LINE_TYPE = 48;

// Makes the client job (type 17) the root files; VyRegisterJobRecords registers the client
// job of jobs/job_client.h. Null: no client
// job can be made.
using VyClientJobFactory = CVyIMSGJobData* (*)();
void VySetClientJobFactory(VyClientJobFactory factory);

// The TAPI_LINE record (data type 48) belongs to the layer that registers the type; the root
// only puts a line name into a new one and reads the name back from an answer. That layer
// registers both operations (null: no line can be named, and no answer is read).
using VySetTapiLineNameFn = bool (*)(CVyData* record, const std::string& name);
using VyGetTapiLineNameFn = std::string (*)(const CVyData* record);
void VySetTapiLineNaming(VySetTapiLineNameFn setName, VyGetTapiLineNameFn getName);

struct CVyListenNumbers;

class CVyIMSGJobDataRoot;
// The general settings a root holds (server side); null for any other job or before they
// came. Registered with the dial request of the CAPI layer.
const CVyDataGeneral* VyRootGeneralOf(const CVyIMSGJobData& root);

class CVyIMSGJobDataRoot : public CVyIMSGJobData {
public:
    CVyIMSGJobDataRoot();
    ~CVyIMSGJobDataRoot() override;

    // A root has no XML form: K_VYRES_FAIL.
    VyResult ReadFromXML(const CVyXMLDataList&) override { return K_VYRES_FAIL; }
    VyResult WriteToXML(CVyXMLData*) override { return K_VYRES_FAIL; }
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override;
    // The base fields, a clone of every named record, of the settings records, the device
    // list and the contact (in every connection mode: the copy owns its records), and the two
    // endpoint records.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Named records, owned by the root.
    void SetNamedData(const std::string& name, std::unique_ptr<CVyData> record);
    const CVyData* GetNamedData(const std::string& name) const;
    std::size_t GetNamedDataCount() const { return m_named.size(); }
    // The client preferences the root holds; null before they came.
    const CVyDataPreferences* GetPreferences() const { return m_preferences.get(); }
    void SetPreferences(std::unique_ptr<CVyDataPreferences> preferences) { m_preferences = std::move(preferences); }
    // Server side: the general settings; null before they came.
    const CVyDataGeneral* GetGeneral() const { return m_general.get(); }
    void SetGeneral(std::unique_ptr<CVyDataGeneral> general) { m_general = std::move(general); }
    // Client side: the client settings; null before they came.
    const CVyDataClientGeneral* GetClientGeneral() const { return m_clientGeneral.get(); }
    // Server side: the devices still waiting for their TAPI line's answer; null before the
    // list came.
    const CVyDataTypeHandler* GetDeviceList() const { return m_devices.get(); }
    // The contact being looked up; null when none.
    const CVyDataContact* GetContact() const { return m_contact.get(); }

    // Client side: creates the TAPI listen job ("flagtapiuse") or, with a contact, the listen2
    // job, and posts it as REQUEST (1, 5) to 2063. Nothing without preferences;
    // K_VYRES_NOMEMORY when the job or message cannot be made.
    VyResult StartClientListenJob();
    // Server side, with general settings only: creates the TAPI listen job ("flagusetapi") or
    // the listen2 job, marked as started by the server, and posts it as REQUEST (1, 5) to
    // 2063. K_VYRES_NOMEMORY when the job or message cannot be made; else the post's result.
    VyResult StartListenJob();
    // Creates the client job, gives it both endpoints and the login name, files it, restarts
    // timer 5 and signals the table. K_VYRES_FAIL when it cannot be made.
    VyResult CreateClientJob();
    // Asks 2048 for the user list (21, no record; REQUEST 2, 8; references 0, job id, job
    // id). K_VYRES_NOMEMORY when the message cannot be made; else the post's result.
    VyResult RequestUserList();
    // Registers the TAPI line of every device of the list (its data type must be 4, else
    // K_VYRES_FAIL): each device's mark (the record's word) is cleared; a device with a TAPI
    // line name gets a REQUEST (1, 5) with a TAPI_LINE record of that name to 2110; a device
    // without a name, or whose request cannot be made or posted, leaves the list. 0.
    VyResult RegisterTapiLines(CVyDataTypeHandler& devices);
    // Posts INFO (3, 8) of data type 48 without a record to 2110: the lines are no longer
    // needed. The post's result.
    VyResult StopTapiLines();

private:
    // The listen job of the TAPI setting (TAPI listen or listen2) as REQUEST (1, 5) to 2063,
    // its numbers given by fill, with this job's mode and owner. K_VYRES_NOMEMORY when the
    // job or message cannot be made; else the post's result.
    VyResult PostListenJob(bool tapi, const std::function<void(CVyListenNumbers&)>& fill);
    VyResult PendingStep(std::int32_t dataType);
    VyResult ClientGeneralStep();
    VyResult ClientPreferencesStep();
    VyResult ClientContactStep();
    VyResult GeneralStep();
    VyResult UserListStep();
    VyResult DeviceListStep();
    VyResult LinesStep();
    VyResult RunStep(bool server, bool withServer);
    // The end of a step that waits in waitState for the data server: the queue emptied;
    // SHUTDOWN when timer 1 has run out while still waiting, or on a failed result with
    // endOnError; else waiting. The result.
    VyResult EndDataWait(std::int32_t waitState, VyResult result, bool endOnError);
    // The step of the preferences request: false while it waits. Else true: the preferences
    // kept and the server endpoint taken from them (result 0), or the failure in result and
    // CLEANUP.
    bool ReceivePreferences(VyResult& result);
    // The steps every machine ends with (11, 15, 8) and any other state.
    VyResult EndingStep();
    VyResult TakePreferences();
    // The contact of the preferences' first name, last name and company: true; false (and no
    // contact) when all three are empty.
    bool MakeOwnContact();
    VyResult TakeContact();
    VyResult NoContact();
    // The found contact's number list takes the preferences' intern digit count.
    void GiveContactDigitCount();
    VyResult Run(bool withServer);
    VyResult RunServer();
    // Takes the job of the current queued message into the table when it is of the type;
    // the message is released in any case.
    void FileCurrent(std::int32_t type);
    // A dial job (TAPI or dial2) for the call record message (taken over); answers the
    // sender REFUSED when no job could be posted.
    VyResult DialCall(CVyMessagePtr call, bool tapi);
    // Whether dial jobs use TAPI: with a server the client job's setting, else the
    // preference "flagtapiuse".
    bool DialsByTapi(bool withServer) const;
    void ClearActiveRoot();
    bool IsDuplicate() const;

    std::map<std::string, std::unique_ptr<CVyData>> m_named;
    std::unique_ptr<CVyDataGeneral> m_general;
    std::unique_ptr<CVyDataClientGeneral> m_clientGeneral;
    std::unique_ptr<CVyDataPreferences> m_preferences;
    std::unique_ptr<CVyDataContact> m_contact;
    std::unique_ptr<CVyDataTypeHandler> m_devices;
    CVyComputerIdent m_firstEndpoint;
    CVyComputerIdent m_secondEndpoint;
};
