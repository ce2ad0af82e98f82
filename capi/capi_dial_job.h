// CVyCAPIJobDataDial (data type 27, "CAPI_JOBDATA_DIAL"): connects two parties over ISDN for
// a framework dial request. It calls the source number; once that call is answered it holds
// it, calls the target number, and as soon as the target is alerted joins the two calls by
// explicit call transfer (FACILITY_REQ ECT on the held call, naming the second call's PLCI),
// so the application's line is free again and the parties talk to each other.
//
// Progress goes to the job receiver (2063): CALL_CONNECTED (30) once the source answered,
// CALL_ECT_ESTABLISHED (31) when the transfer was asked for, ENDED (12) at closing, SHUTDOWN
// (19) when aborted; the requester gets ACCEPTED (11) with the first CONNECT_REQ, REFUSED
// (10) when no line was free in 20 s, ENDED once the calls are cleared. A cleared first call
// with reason 0x3301 (no cable) posts the status text K_CAPIDIAL_TEXT_NOCABLE to 2050.
//
// States: 0 start (a free line: two connection objects and no other dial job with the same
// source number), 29 first call, 4 first call set up, 16 first call held, 14 second call,
// 24 retrieving the first call, 23 clearing, 21 transferred, 20 closing, 31 refused, 32
// aborting, 33 ended. Timer 1 (25 s) bounds the whole sequence, timer 2 each step (15 s for
// the answer, 4 s otherwise), timer 9 (20 s) the wait for a line. A SHUTDOWN message aborts
// the job in every running state.
//
// A failed Hold is retried on the next steps, but CALL_CONNECTED is posted once; a failed
// second CONNECT_REQ is retried on the same connection object, so the pool is not drained.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "capi/capi_job.h"

constexpr std::int32_t K_CAPIDIAL_STATE_FIRST_CALL = 29;
constexpr std::int32_t K_CAPIDIAL_STATE_FIRST_SETUP = 4;
constexpr std::int32_t K_CAPIDIAL_STATE_FIRST_HELD = 16;
constexpr std::int32_t K_CAPIDIAL_STATE_SECOND_CALL = 14;
constexpr std::int32_t K_CAPIDIAL_STATE_RETRIEVING = 24;
constexpr std::int32_t K_CAPIDIAL_STATE_CLEARING = 23;
constexpr std::int32_t K_CAPIDIAL_STATE_TRANSFERRED = 21;

constexpr std::uint32_t K_CAPIDIAL_TIMER_SEQUENCE = 1;
constexpr std::uint32_t K_CAPIDIAL_TIMER_STEP = 2;
constexpr std::uint32_t K_CAPIDIAL_TIMER_LINE = 9;
constexpr std::uint32_t K_CAPIDIAL_SEQUENCE_SECONDS = 25;
constexpr std::uint32_t K_CAPIDIAL_ANSWER_SECONDS = 15;
constexpr std::uint32_t K_CAPIDIAL_STEP_SECONDS = 4;
constexpr std::uint32_t K_CAPIDIAL_LINE_SECONDS = 20;

// Tags of the two connections.
constexpr std::uint32_t K_CAPIDIAL_TAG_FIRST = 1;
constexpr std::uint32_t K_CAPIDIAL_TAG_SECOND = 2;

// The layer 1 protocol error (no cable, broken line) as clearing reason.
constexpr std::uint32_t K_CAPI_REASON_NOCABLE = 0x3301;
constexpr const char* K_CAPIDIAL_TEXT_NOCABLE = "UIObjString_Status_ERROR_CAPIDLL_nocable";

class CVyCAPIJobDataDial : public CVyCAPIJobData {
public:
    CVyCAPIJobDataDial();

    // Also copies the numbers and the internal-number flag.
    bool CopyFrom(const CVyCAPIJobData& other) override;
    VyResult Step() override;
    VyResult StateMachine() override;

    const std::string& GetSourceNumber() const { return m_sourceNumber; }
    void SetSourceNumber(const std::string& number) { m_sourceNumber = number; }
    const std::string& GetTargetNumber() const { return m_targetNumber; }
    void SetTargetNumber(const std::string& number) { m_targetNumber = number; }
    std::uint32_t GetInternalNumberFlag() const { return m_internalNumber; }
    void SetInternalNumberFlag(std::uint32_t flag) { m_internalNumber = flag; }

protected:
    VyResult HandleConfirmation(CVyCAPIMessage* received) override { return HandleConnectionConfirmation(received); }

private:
    VyResult StepStart();
    VyResult StepFirstCall();
    VyResult StepFirstSetUp();
    VyResult StepFirstHeld();
    VyResult StepSecondCall();
    VyResult StepRetrieving();
    VyResult StepAllCleared();
    VyResult StepClosing();
    VyResult StepRefused();
    VyResult StepAborting();
    // Reads the framework queue: SHUTDOWN aborts a running job.
    void ReadFrameworkQueue();
    bool LineTaken() const;
    bool AnyTimerRunOut();
    CLChPLCI* Tagged(std::uint32_t tag);
    // SendConnectReq with the numbers of the first or the second call.
    VyResult Call(CLChPLCI* connection, bool first);
    // Info to 2063 (or another receiver) while the job holds its request.
    void Report(std::uint16_t receiverId, std::int32_t code);

    std::string m_targetNumber;
    std::string m_sourceNumber;
    std::uint32_t m_internalNumber = 0;
    bool m_connectedReported = false;
    CLChPLCI* m_second = nullptr;
};
