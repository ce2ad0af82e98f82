// CVyCAPIJobDataRoot (data type 54, "CAPI_JOBDATA_ROOT"): prepares a CAPI application for the
// other CAPI jobs of its manager. It takes over the manager's ApplID, asks the data server
// (2048) for the dialling settings and the ISDN controller records, builds the manager's
// controller table and its PLCI pool (one connection object per B channel of every
// controller in use) and makes every controller listen for incoming calls; then it stays in
// its running state. One root runs per manager: a second one ends at once.
//
// States (timer 2, 4 s, guards every wait):
//   0  start: a second root ends (33); else the settings request (data type 2 when the
//      manager's mode flag is 1, else 7) to 2048, then 34; any failure 33
//   34 settings: the CONFIRMATION fills the manager's number plan, then the controller
//      request (data type 12) goes out: 35; timer run out: 32
//   35 controllers: the CONFIRMATION of data type 22 builds the table: 29; timer: 32
//   29 listen: LISTEN_REQ (Info mask 0x30, CIP mask 0x11) to every controller, unless some
//      job sent LISTEN before: 25; none sent: 32
//   25 listen confirmed?: the manager's listen-confirmed flag: 30; timer run out: 32
//   30 running; 32 failed: 20; 20 closing: 33; 33 ended
// Only a LISTEN_CONF with Info 0 sets the listen-confirmed flag: a refused LISTEN leaves
// the root to time out in 25.
//
// Platform-free: no Windows header.
#pragma once

#include "capi/capi_job.h"

class CVyData;

constexpr std::int32_t K_CAPIROOT_STATE_SETTINGS = 34;
constexpr std::int32_t K_CAPIROOT_STATE_CONTROLLERS = 35;
constexpr std::int32_t K_CAPIROOT_STATE_LISTEN = 29;
constexpr std::int32_t K_CAPIROOT_STATE_LISTEN_CONFIRMED = 25;
constexpr std::int32_t K_CAPIROOT_STATE_RUNNING = 30;

constexpr std::uint32_t K_CAPIROOT_TIMER_WAIT = 2;
constexpr std::uint32_t K_CAPIROOT_WAIT_SECONDS = 4;
constexpr std::uint32_t K_CAPIROOT_INFO_MASK = 0x00000030;
constexpr std::uint32_t K_CAPIROOT_CIP_MASK = 0x00000011;

class CVyCAPIJobDataRoot : public CVyCAPIJobData {
public:
    CVyCAPIJobDataRoot();
    ~CVyCAPIJobDataRoot() override;

    VyResult Step() override;
    VyResult StateMachine() override;

private:
    VyResult StepStart();
    VyResult StepSettings();
    VyResult StepControllers();
    VyResult StepListen();
    // A REQUEST for a new record of dataType to the data server.
    VyResult RequestRecords(std::int32_t dataType);
    // Builds the controller table from the controller records (or, without them, from what
    // the profiles tell).
    VyResult BuildControllers(CVyData* handler);
    VyResult MakeConnections(CVyCAPIControllerEntry& entry);
    void DeleteControllerRecords();

    // The data-type handler (22) of controller records the job took from the answer; owned.
    CVyData* m_controllers = nullptr;
};
