// CVyWThrdPoolAPPsnomVOXphone: the pool of the phone workers (id 2164,
// "WM_APP_SNOMM_PHONE_THREAD_POOL").
//
// Each phone profile sent to the pool becomes one worker named after the profile's
// identifier, at most two, with the ids 0x4000 and 0x4008. A profile that cannot become a
// worker (pool full: K_VYRES_FAIL; name taken: K_VYRES_DUPLICATE; the thread does not
// start) is answered REFUSED when it came as a REQUEST. A string sent as INFO command 3
// stops the worker it names; the pool deletes workers whose threads have ended and frees
// their ids for new ones. The pool's quit stops every worker and ends the pool once they
// have gone or its deadline has passed (the framework's pool).
//
// Messages the pool does not serve are released with K_VYRES_NOTHANDLED kept as its result.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>

#include "phone/phone_ids.h"
#include "result/result_codes.h"
#include "threads/win_thread_pool.h"

class CVyMessage;
class CVyMsgDistributor;

// Command of the INFO message that stops a worker by name.
constexpr std::int32_t K_VYPHONE_POOL_CMD_STOP = 3;
// How long the provider waits for the pool to end: this many waits of the period.
constexpr int K_VYPHONE_POOL_STOP_WAITS = 10;
constexpr DWORD K_VYPHONE_POOL_STOP_WAIT_MS = 1000;

class CVyWThrdPoolAPPsnomVOXphone : public CVyWinThreadPool {
public:
    // Id 2164, the pool's name, two workers from id 0x4000 in steps of 8, the default kill
    // time-out, not auto-delete.
    explicit CVyWThrdPoolAPPsnomVOXphone(CVyMsgDistributor* distributor);

    // The start time given to every worker (the process clock, taken in init).
    std::uint64_t GetStartTime() const { return m_startTime; }

protected:
    BOOL VyInitInstance() override;
    // REQUEST command 1: a profile makes a worker; everything else is released.
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    // INFO command 1: as REQUEST; INFO command 3: a string stops the worker it names.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    VyResult OnVyMsgConf(CVyMessage* message) override;

private:
    // Serves command 1 of either kind.
    VyResult OnProfileMessage(CVyMessage* message);
    // Makes and starts the worker of a profile message; the message goes to the worker, is
    // answered REFUSED (a REQUEST) or is released. The pool's result.
    VyResult CreateWorker(CVyMessage* message);
    // Stops the running worker of the string's name: 0, K_VYRES_NOTINLIST for an unknown name.
    VyResult StopWorkerNamed(CVyMessage* message);
    VyResult Refuse(CVyMessage* message, VyResult result);

    std::uint64_t m_startTime = 0;
};

// Makes the pool in the slot when it is empty (or holds a pool whose thread has ended,
// which is deleted first) and starts it: K_VYRES_OK once its thread runs and is registered;
// K_VYRES_OK and nothing done while a pool runs; K_VYRES_NOMEMORY, or K_VYRES_FAIL when the
// thread does not start (the slot is then empty).
VyResult VyStartPhonePool(CVyWThrdPoolAPPsnomVOXphone*& slot, CVyMsgDistributor* distributor);
// Stops the pool in the slot (its workers with it), waiting up to ten times 1000 ms, and
// deletes it once its thread has ended: K_VYRES_OK (also for an empty slot). A pool whose
// thread runs on is left allocated rather than deleted under it: K_VYRES_STOPTIMEOUT. The
// slot is empty afterwards.
VyResult VyDeletePhonePool(CVyWThrdPoolAPPsnomVOXphone*& slot);
