// CVyIMSGJobDataCAPIServer (job type 18, data type JOBDATA_CAPI): carries CAPI 2.0 operations
// (CVyCAPIFuncData records) between a client computer and a server computer.
//
// Client side: a local CAPI user hands the job a record (the current record of the first
// REQUEST, later CAPI_FUNCDATA messages) and waits on the record's answer event. The job
// sends each record to the server inside its XML and, once the answer is back, copies it into
// the waiting record and sets the event. Server side: the job checks that the peer is logged
// on (a client job in RUN with the job's login name and the connection's real address), asks
// the CAPI job receiver (2061) for a CAPI server job, forwards each operation to it and sends
// each answer back (CONFIRMATION/ACCEPTED; CONFIRMATION/TIMEOUT when the answer timer ran
// out; CONFIRMATION/REFUSED for a peer not logged on, a duplicate Id or more than
// K_VYJOBCAPI_MAX_PENDING pending operations).
//
// Who owns a record: a record a caller waits on is the caller's once its event is set. So
// the client side takes every record out of its pending map before it signals it and
// deletes none; on shutdown, ENDED and destruction every pending record is aborted (abort
// return values), taken out and signalled once. The server side's records came from the peer
// and nobody waits on them: those the job deletes.
//
// The application registry (CAPI application id -> client job) is the owner's; the client
// side refuses to start without one and shuts down when it refuses the id.
//
// XML: <JobDataCAPIServer><loginname/><hostname/><hostip/><portnumber/>[<CAPIFuncData/>]
// </JobDataCAPIServer>, no "idsource" attribute; reading needs the four elements.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "capi/capi_func_data.h"
#include "jobs/job_data.h"

constexpr const char* K_VYJOBCAPI_ELEMENT = "JobDataCAPIServer";
constexpr std::uint32_t K_VYJOBCAPI_TIMER_SECONDS = 20;
constexpr std::size_t K_VYJOBCAPI_MAX_PENDING = 256;

class CVyIMSGJobDataCAPIServer;

// CAPI application id -> the client job that carries its operations.
class CVyCAPIApplicationRegistry {
public:
    // K_VYRES_OK; K_VYRES_DUPLICATE when the id is taken; K_VYRES_POINTER for id 0 or no job.
    VyResult Register(std::uint32_t applicationId, CVyIMSGJobDataCAPIServer* job);
    void Unregister(std::uint32_t applicationId);
    CVyIMSGJobDataCAPIServer* Find(std::uint32_t applicationId) const;

private:
    std::map<std::uint32_t, CVyIMSGJobDataCAPIServer*> m_jobs;
};

class CVyIMSGJobDataCAPIServer : public CVyIMSGJobData {
public:
    CVyIMSGJobDataCAPIServer();
    // Client side: every pending record is handed back to its waiter (aborted, signalled);
    // the current record too unless it is the job's own (read from XML).
    ~CVyIMSGJobDataCAPIServer() override;

    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return K_VYRES_FAIL; }
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Client side: the record the first request carries; the caller keeps it and waits.
    void SetCurrentRecord(CVyCAPIFuncData* record) { m_current = record; m_ownsCurrent = false; }
    CVyCAPIFuncData* GetCurrentRecord() const { return m_current; }
    void SetApplicationRegistry(CVyCAPIApplicationRegistry* registry) { m_registry = registry; }
    std::uint32_t GetApplicationId() const { return m_applicationId; }
    std::size_t GetPendingCount() const { return m_pending.GetCount(); }

private:
    // Client side.
    VyResult ClientPending();
    VyResult ClientWaitForConfirmation();
    VyResult ClientRun();
    VyResult ClientShutdown();
    void GiveUpCurrent();
    // Takes the pending record of id out of the map, aborted when asked, FlagReturn 1, and
    // sets its event: it is its waiter's from then on.
    void HandBack(std::uint32_t id, bool abort);
    void HandBackAll();
    void NewLocalOperation(CVyMessage& message);
    // Server side.
    VyResult ServerPending();
    VyResult ServerWaitForConfirmation();
    VyResult ServerRun();
    VyResult ServerShutdown();
    VyResult ServerRefused();
    void ForwardOperation(CVyIMSGJobData& carrier);
    void AnswerOperation(CVyMessage& message);
    void RefuseOperation(std::unique_ptr<CVyCAPIFuncData> record);
    // Sends record as the current record with messagetype and attribute.
    VyResult SendRecord(CVyCAPIFuncData* record, std::int32_t messageType, std::int32_t attribute);
    void EndNotice();
    VyResult PostToCapi(std::int32_t dataType, CVyData* record, std::int32_t code);
    void DropCurrent();

    CVyCAPIFuncData* m_current = nullptr;
    bool m_ownsCurrent = false;
    CVyCAPIFuncDataMap m_pending;
    CVyCAPIApplicationRegistry* m_registry = nullptr;
    std::uint32_t m_capiPeer = 0;
    std::uint32_t m_applicationId = 0;
};
