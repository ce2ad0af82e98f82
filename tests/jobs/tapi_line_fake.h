// The TAPI line receiver's stand-in (2110): answers make-call requests (function 3) with
// ACCEPTED and a call handle, or REFUSED; records every call record it gets (drops, function 5,
// included); sends scripted call updates to the job that placed the last call.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "job_fakes.h"
#include "tsp/tapi_call.h"

class CTAPILineFake : public IReceiverCore {
public:
    CTAPILineFake(CVyMsgDistributor* distributor, std::uint16_t id) : m_distributor(distributor), m_id(id) {}

    // Answers from now on: accept with this handle (0: refuse).
    void SetAnswer(std::uint32_t hCall) { m_hCall = hCall; }
    // Make-call requests are only recorded from now on.
    void SetSilent(bool silent) { m_silent = silent; }
    void Receive(CVyMessage* message) override;
    // A call update of the state at the time (seconds) to the job of the last call.
    void SendUpdate(std::uint32_t state, std::uint32_t seconds);
    // Every call record received, in order.
    std::vector<CVyTAPICall> Calls() const;
    std::vector<CVyTAPICall> Drops() const;

private:
    CVyMsgDistributor* m_distributor;
    std::uint16_t m_id;
    std::uint32_t m_hCall = 0;
    bool m_silent = false;
    mutable std::mutex m_mutex;
    std::vector<CVyTAPICall> m_calls;
    std::uint16_t m_lastSender = 0;
    std::uint32_t m_lastJob = 0;
};
