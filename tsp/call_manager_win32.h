// CVyTSPCallManagerSNOM: the pool that owns call threads (CVyTSPCallSNOM). It starts them,
// gives each a pool message id and a unique name, hands TSPI requests that name a call to
// that call's thread, reaps call threads that have ended and answers searches for a call.
//
// Two uses:
//   - A TSP line keeps its calls in one whose own thread never starts: the line makes its id
//     slots (MakeIdSlots), starts calls with StartCall, hands requests over with
//     HandOverRequest and reaps with KillAllEnded on its own idle passes.
//   - The TSP manager adopts call managers that run as threads: INFO "CSTRING" (23) starts a
//     call named "CALL_<text>_", INFO "TSP_CALL" (45) starts a call thread the sender built
//     (the message carries the object; the manager takes it over), REQUEST "TSP_FUNCDATA"
//     (46) hands a request to its call. Every start and hand-over reaps first, and so does
//     every idle pass on its 20 ms tick.
//
// Calls are found by their handle, the value TAPI holds, compared with the handles of the
// live calls only. Callers on other threads hold LockWorkers() from a search to the last
// use of the call it found, so that the call cannot be reaped meanwhile.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "threads/win_thread_pool.h"

class CVyTSPCallSNOM;

class CVyTSPCallManagerSNOM : public CVyWinThreadPool {
public:
    static constexpr std::uint32_t K_TIMER_MS = 20;
    static constexpr std::uint32_t K_DEFAULT_TUNING_VALUE = 59895;

    // No distributor, id 0, the pool's defaults.
    CVyTSPCallManagerSNOM();
    // Id step 1, no auto-delete; shutdownWaitMs 0 gives the pool's default.
    CVyTSPCallManagerSNOM(CVyMsgDistributor* distributor, std::uint16_t messageId, std::uint32_t maximum,
                          const char* name, std::uint32_t firstId, std::uint32_t shutdownWaitMs);
    ~CVyTSPCallManagerSNOM() override;

    // Starts a call that its creator has filled: ended calls are reaped, the call joins the
    // pool under its thread name with the next free id, learns the manager and its server id
    // (unless it has a line, whose server id it takes), and its thread starts; waitMs > 0
    // waits that long for it to run. 0 when it runs. K_VYRES_POINTER for null; K_VYRES_FAIL
    // when the pool is full or has no slots; K_VYRES_DUPLICATE for a name the pool holds;
    // K_VYRES_STOPTIMEOUT when the thread did not start or run in time. On every failure the
    // call is gone (deleted, or left to the pool to reap once its thread has ended).
    VyResult StartCall(std::unique_ptr<CVyTSPCallSNOM> call, DWORD waitMs);

    // Hands a message holding a TSPI request record over to the call its hdCall names (for
    // lineSwapHold, hdHeldCall): the message is posted to that call's thread. 0 when it
    // went. When no live call has that handle, the record names none, or the post fails,
    // the request is answered at once with LINEERR_OPERATIONFAILED and the message released:
    // K_VYRES_NOTINLIST (no such call), K_VYRES_POINTER (no record), or the post's result.
    VyResult HandOverRequest(CVyMessage* message);

    // The live call with that handle, call id (the phone side's handle) or key text (exact
    // text): 0 and the call; K_VYRES_FAIL and null when none has it. The call stays valid
    // while the caller holds LockWorkers() (or is the manager's owner on its own thread).
    VyResult FindCallByHandle(std::uint32_t handle, CVyTSPCallSNOM*& call);
    VyResult FindCallById(std::uint32_t callId, CVyTSPCallSNOM*& call);
    VyResult FindCallByKey(const std::string& keyText, CVyTSPCallSNOM*& call);

    // A new call object for the caller to fill and start: 0, or K_VYRES_NOMEMORY.
    static VyResult NewCallThread(std::unique_ptr<CVyTSPCallSNOM>& call);

    // Carried for the manager's users; nothing here reads them.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    const std::string& GetPhoneNumberText() const { return m_phoneNumberText; }
    void SetPhoneNumberText(const std::string& text) { m_phoneNumberText = text; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    // Copied into every call when it starts.
    std::uint32_t GetTuningValue() const { return m_tuningValue; }
    void SetTuningValue(std::uint32_t value) { m_tuningValue = value; }
    // Where new calls send their commands (the provider server thread).
    std::uint16_t GetServerId() const { return m_serverId; }
    void SetServerId(std::uint16_t id) { m_serverId = id; }

protected:
    VyResult OnVyMsgRequest(CVyMessage* message) override;
    VyResult OnVyMsgInfo(CVyMessage* message) override;

private:
    template <typename Matches>
    VyResult FindCall(Matches matches, CVyTSPCallSNOM*& call);
    // INFO "CSTRING": a new call named after the text.
    VyResult StartNamedCall(CVyMessage* message);
    // INFO "TSP_CALL": the call object the message carries.
    VyResult StartCarriedCall(CVyMessage* message);

    bool m_enabled = true;
    std::string m_phoneNumberText;
    std::string m_text;
    std::uint32_t m_tuningValue = K_DEFAULT_TUNING_VALUE;
    std::uint16_t m_serverId = 2062;
};
