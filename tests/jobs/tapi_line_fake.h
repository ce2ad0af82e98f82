// The TAPI line receiver's stand-in (2110): answers make-call requests (function 3) with
// ACCEPTED and a call handle, or REFUSED; records every call record it gets (drops, function 5,
// included); sends scripted call updates to the job that placed the last call. Line
// registrations (TAPI_LINE requests) are answered with a TAPI_LINE record of the line's name,
// except for the lines it is told to leave unanswered; the stop of the lines is counted.
//
// The TAPI_LINE record of the tests (data type 48) is CTapiLineRecord, a line name: the fake
// registers it, and the root's naming of it, when it is made.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "job_fakes.h"
#include "tsp/tapi_call.h"

struct CTapiLineRecord {
    std::string name;
};

class CTAPILineFake : public IReceiverCore {
public:
    CTAPILineFake(CVyMsgDistributor* distributor, std::uint16_t id);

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
    // Registrations of the line are recorded but not answered from now on.
    void LeaveUnanswered(const std::string& line);
    // The line names registered, in order; the stops received (INFO, subtype 3).
    std::vector<std::string> Registered() const;
    int Stops() const;

private:
    CVyMsgDistributor* m_distributor;
    std::uint16_t m_id;
    std::uint32_t m_hCall = 0;
    bool m_silent = false;
    void ReceiveLine(CVyMessagePtr message);

    mutable std::mutex m_mutex;
    std::vector<CVyTAPICall> m_calls;
    std::vector<std::string> m_registered;
    std::set<std::string> m_unanswered;
    int m_stops = 0;
    std::uint16_t m_lastSender = 0;
    std::uint32_t m_lastJob = 0;
};
