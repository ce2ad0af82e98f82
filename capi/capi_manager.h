// CVyCAPIManager: the members of the CAPI jobs' parent that the jobs use: the application
// id, the CAPI 2.0 entry points, the listen and controller flags, the versions, the job
// table with its enumeration, the PLCI pool lent to the jobs' own pools, the received
// message queues and the controller table with its profile refresh.
//
// Who makes the manager, who steps its jobs and how its entry points are bound is the
// owner's business: nothing in this system loads a CAPI library. The owner fills
// entryPoints (a CAPI DLL's exports, or a stand-in) and the job table.
//
// No lock: the thread that steps the CAPI jobs uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "capi/capi_entry_points.h"
#include "capi/capi_id_map.h"
#include "capi/connection_pool.h"
#include "capi/controller_entry.h"
#include "capi/received_list.h"
#include "foundation/dialling_rules.h"
#include "result/result_codes.h"

class CVyCAPIJobData;

using CVyCAPIControllerTable = CVyCAPIIdMap<CVyCAPIControllerEntry>;
using CVyCAPIReceivedQueues = CVyCAPIIdMap<CVyCAPIReceivedList>;
using CVyCAPIJobList = std::list<CVyCAPIJobData*>;

// A walk over a job list: the list and the position of the next job.
struct CVyCAPIJobEnumeration {
    const CVyCAPIJobList* list = nullptr;
    CVyCAPIJobList::const_iterator position;
};

class CVyCAPIManager {
public:
    CVyCAPIManager() = default;
    CVyCAPIManager(const CVyCAPIManager&) = delete;
    CVyCAPIManager& operator=(const CVyCAPIManager&) = delete;

    // The CAPI application id that the jobs take over in their start state.
    std::uint32_t applId = 0;
    CVyCAPIEntryPoints entryPoints;

    // ---- flags.
    // Set when a LISTEN_CONF with Info 0 was handled.
    void SetListenConfirmed(std::uint32_t flag) { m_listenConfirmed = flag; }
    std::uint32_t GetListenConfirmed() const { return m_listenConfirmed; }
    // Set by the first job whose LISTEN_REQ went out.
    void SetListenSent(std::uint32_t flag) { m_listenSent = flag; }
    std::uint32_t GetListenSent() const { return m_listenSent; }
    // Set by the root job once the controller table is filled.
    std::uint32_t& ControllersKnown() { return m_controllersKnown; }
    // Read by the root job.
    std::uint32_t& ModeFlag() { return m_modeFlag; }

    // ---- numbering and dialling.
    // The message number of the last CAPI request any job built; the next one, wrapping from
    // 65535 to 0. The manager counts for all its jobs, so no two share a number.
    std::uint16_t GetMessageNumber() const { return m_messageNumber; }
    void SetMessageNumber(std::uint16_t number) { m_messageNumber = number; }
    std::uint16_t NextMessageNumber() { return ++m_messageNumber; }
    // The dialling rules the root job fills from the settings; the dial jobs copy them.
    CVyDiallingRules& NumberPlan() { return m_numberPlan; }

    // ---- versions.
    void SetVersions(std::uint32_t capiMajor, std::uint32_t capiMinor, std::uint32_t manufacturerMajor,
                     std::uint32_t manufacturerMinor);
    // "%d.%d" of CAPI major and minor.
    std::string GetCapiVersionText() const;
    // "%d.%d" of manufacturer major and minor.
    std::string GetManufacturerVersionText() const;

    // ---- tables.
    CVyCAPIControllerTable& ControllerTable() { return m_controllers; }
    CLChPool& PlciPool() { return m_plciPool; }
    CVyCAPIReceivedQueues& ReceivedQueues() { return m_received; }

    // ---- job table.
    // Lists job under its type (and among all jobs): K_VYRES_OK; K_VYRES_POINTER for null;
    // K_VYRES_DUPLICATE when it is listed already.
    VyResult AddJob(std::uint32_t type, CVyCAPIJobData* job);
    // Takes job out of the table: K_VYRES_OK; K_VYRES_NOTINLIST when it is not listed. A
    // walk must not stand on the job taken out.
    VyResult RemoveJob(CVyCAPIJobData* job);
    // The jobs of type, or null when the table has none of it.
    const CVyCAPIJobList* GetJobList(std::uint32_t type) const;
    // Starts a walk over all jobs (type 0) or the jobs of type, in walk (the manager's own
    // walk when null), positioned before the first job. The list walked, or null (nothing
    // to walk) when the type has no list.
    const CVyCAPIJobList* StartJobEnumeration(std::uint32_t type, CVyCAPIJobEnumeration* walk = nullptr);
    // The next job of walk (the manager's own when null), or null once it is exhausted.
    CVyCAPIJobData* NextJob(CVyCAPIJobEnumeration* walk = nullptr);

    // ---- controller profiles.
    // GET_PROFILE of controller 0 gives the controller count; then, from the count down to
    // 1, each controller of the table gets its profile. K_VYRES_OK; K_VYRES_CAPIFAILED at
    // the first call that returns non-zero (the refresh ends there); K_VYRES_POINTER
    // without a GET_PROFILE entry point.
    VyResult RefreshControllerProfiles();
    std::uint32_t GetControllerCount() const { return m_controllerCount; }
    // The last CAPI return code and the result of the profile refresh.
    std::uint32_t GetLastCapiReturn() const { return m_lastCapiReturn; }
    VyResult GetLastResult() const { return m_lastResult; }

private:
    VyResult SetRefreshResult(std::uint32_t capiReturn, VyResult result);

    std::uint32_t m_listenConfirmed = 0;
    std::uint32_t m_listenSent = 0;
    std::uint32_t m_controllersKnown = 0;
    std::uint32_t m_modeFlag = 0;
    std::uint32_t m_controllerCount = 0;
    std::uint16_t m_messageNumber = 0;
    CVyDiallingRules m_numberPlan;
    std::uint32_t m_lastCapiReturn = 0;
    VyResult m_lastResult = K_VYRES_OK;
    std::uint32_t m_versions[4] = {0, 0, 0, 0};
    CVyCAPIJobList m_allJobs;
    std::map<std::uint32_t, CVyCAPIJobList> m_jobsByType;
    CVyCAPIJobEnumeration m_walk;
    CLChPool m_plciPool;
    CVyCAPIReceivedQueues m_received;
    CVyCAPIControllerTable m_controllers;
};
