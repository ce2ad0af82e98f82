// CVyCAPIJobDataCAPIServer (data type 29, "CAPI_JOBDATA_CAPISERVER"): carries out CAPI 2.0
// operations for a peer. Each operation arrives as a framework message whose record is a
// CVyCAPIFuncData (data type 30); the job calls the manager's entry point, writes the return
// value into the record, marks it as the answer and sends the message back as CONFIRMATION.
// It holds at most one application registration (ApplID) at a time.
//
// States: 0 start (ACCEPTED to the request): 29; 29 serving, one record per step (ENDED:
// 20); 31 refused: 20; 32 ending (connections idle): 20; 20 closing (RELEASE when
// registered, connections back): 33; 33 ended.
//
// WAIT_FOR_SIGNAL is answered once a CAPI message has arrived for the ApplID: Step fetches
// it (GET_MESSAGE) while the answer waits, and the next GET_MESSAGE hands it out. One
// answer waits at a time; a second WAIT_FOR_SIGNAL meanwhile is answered at once with the
// abort value (0x1108).
//
// What a remote peer asks for is bounded: REGISTER's parameters are capped (at most 7 B data
// blocks as CAPI 2.0 allows, the others at the K_CAPISERVER_MAX_* ceilings), a PUT_MESSAGE
// needs a message length of 8 to 1032 bytes. A failed REGISTER gives back its connection
// object. A framework message of another data type at the head of the queue is released so
// the job never stalls; SHUTDOWN (code 19) among them ends the job (32, then RELEASE).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "capi/capi_job.h"

class CVyCAPIFuncData;

constexpr std::int32_t K_CAPISERVER_STATE_SERVING = 29;

constexpr std::uint32_t K_CAPISERVER_MAX_MESSAGE_BUFFER = 64 * 1024;
constexpr std::uint32_t K_CAPISERVER_MAX_LOGICAL_CONNECTIONS = 30;
constexpr std::uint32_t K_CAPISERVER_MAX_BDATA_BLOCKS = 7;
constexpr std::uint32_t K_CAPISERVER_MAX_BDATA_LEN = 2048;

class CVyCAPIJobDataCAPIServer : public CVyCAPIJobData {
public:
    CVyCAPIJobDataCAPIServer();

    VyResult Step() override;
    VyResult StateMachine() override;

    // Carries out one record (state 29): its ReturnValue and FlagReturn 1; the job's result
    // tells success (0) or refusal (K_VYRES_FAIL, K_VYRES_POINTER), refusals with the abort
    // values of the record.
    VyResult Execute(CVyCAPIFuncData& record);
    bool HasPendingReply() const { return m_pendingReply != nullptr; }

private:
    VyResult StepServing();
    VyResult StepClosing();
    std::uint32_t CallEntry(CVyCAPIFuncData& record);
    bool Registered(const CVyCAPIFuncData& record) const;
    // Back to the sender as CONFIRMATION.
    void PostBack(CVyMessagePtr message);

    CVyMessagePtr m_pendingReply;
    bool m_hasFetched = false;
    std::vector<std::uint8_t> m_fetched;
};
