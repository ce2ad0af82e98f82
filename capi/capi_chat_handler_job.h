// CVyCAPIJobDataChat2Handler (data type 34, "CAPI_JOBDATA_CHAT2_HANDLER"): receives chat
// messages over a B channel. It makes the manager listen on controller 1 (Info mask 0, CIP
// mask 0x11), takes incoming calls to its own number (text 1) through the shared indication
// handling, and once a call's B3 connection is up scans the received bytes for chat packets:
//
//   bytes 0-7  sync pattern 0x50 0xA0 0x50 0xA0 0x50 0xA0 0x50 0xA0
//   bytes 8-9  payload length, low byte first (at most 18: a longer one is no packet)
//   bytes 10.. payload
//
// Packets start 32 bytes apart. Each packet goes to the requester as an INFO NOTIFICATION
// (16) carrying a copy of the job: payload, its length and the caller's number (text 2). The
// call is held for the hold time (default 2500 ms) and then cleared; the job waits for the
// next call. ENDED or SHUTDOWN ends it once no call is up.
//
// States: 0 start, 29 listen, 25 confirm (bounded by timer 1, 11 s), 27 running, 31 refused,
// 32 ending, 20 closing, 33 ended. Sub-states of 27: 2 idle, 3 call up, 4 receiving, 5
// clearing, 6 cleared. Second timer set: timer 3 the hold time, timer 2 a 1000 ms guard.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "capi/capi_job.h"

constexpr std::int32_t K_CAPICHAT_STATE_CONFIRM = 25;
constexpr std::int32_t K_CAPICHAT_STATE_RUNNING = 27;
constexpr std::int32_t K_CAPICHAT_STATE_LISTEN = 29;

constexpr std::int32_t K_CAPICHAT_SUB_IDLE = 2;
constexpr std::int32_t K_CAPICHAT_SUB_CALL_UP = 3;
constexpr std::int32_t K_CAPICHAT_SUB_RECEIVING = 4;
constexpr std::int32_t K_CAPICHAT_SUB_CLEARING = 5;
constexpr std::int32_t K_CAPICHAT_SUB_CLEARED = 6;

constexpr std::uint32_t K_CAPICHAT_HOLD_DEFAULT_MS = 2500;
constexpr std::uint32_t K_CAPICHAT_GUARD_MS = 1000;
// Second timer set.
constexpr std::uint32_t K_CAPICHAT_TIMER_HOLD = 3;
constexpr std::uint32_t K_CAPICHAT_TIMER_GUARD = 2;
// The mark of the connection (and its B3 connection) carrying the call being served.
constexpr std::uint32_t K_CAPICHAT_MARK = 3;

constexpr std::size_t K_CAPICHAT_PAYLOAD_BYTES = 20;
constexpr std::size_t K_CAPICHAT_PAYLOAD_MAX = 18;
constexpr std::size_t K_CAPICHAT_SYNC_BYTES = 8;
constexpr std::int64_t K_CAPICHAT_PACKET_SPACING = 32;
constexpr std::uint8_t K_CAPICHAT_SYNC[K_CAPICHAT_SYNC_BYTES] = {0x50, 0xA0, 0x50, 0xA0, 0x50, 0xA0, 0x50, 0xA0};

class CVyCAPIJobDataChat2Handler : public CVyCAPIJobData {
public:
    CVyCAPIJobDataChat2Handler();

    // Also copies the two texts, the payload, its length and the hold time.
    bool CopyFrom(const CVyCAPIJobData& other) override;
    VyResult Step() override;
    VyResult StateMachine() override;

    // The payload of the last packet received and its length field.
    const std::uint8_t* GetPayload() const { return m_payload.data(); }
    std::uint32_t GetPayloadLength() const { return m_payloadLength; }
    // Keeps a packet's payload (at most K_CAPICHAT_PAYLOAD_MAX bytes): K_VYRES_OK;
    // K_VYRES_FAIL for null data with a size, or a longer payload (nothing kept).
    VyResult SetPayload(const std::uint8_t* data, std::size_t size);
    std::uint32_t GetHoldTime() const { return m_holdTime; }
    void SetHoldTime(std::uint32_t milliseconds) { m_holdTime = milliseconds; }
    // Two texts the steps do not use.
    std::string& Text(int which) { return m_texts[which & 1]; }
    // The caller's number is the base's GetCallerNumber (text 2); the own number text 1.

protected:
    VyResult HandleConfirmation(CVyCAPIMessage* received) override { return HandleConnectionConfirmation(received); }

private:
    VyResult StepListen();
    VyResult StepConfirm();
    VyResult StepRunning();
    VyResult StepEnding();
    VyResult StepClosing();
    void SubIdle();
    void SubCallUp();
    void SubReceiving();
    void SubClearing();
    void SubCleared();
    // The marked connection and its marked (or first busy) B3 connection.
    CLChPLCI* Marked();
    CLChNCCI* FirstB3(CLChPLCI* connection);
    // The hold time or the guard ran out: clearing.
    bool TimerRanOut();
    // Timers 3 and 2 stopped, connection objects back to the manager, sub-state 2.
    void BackToIdle(bool stopGuard);
    // The call is to be cleared: hold timer stopped, guard timer restarted, sub-state CLEARING.
    void StartClearing();
    void ReadPackets(CLChNCCI* b3);

    std::string m_texts[2];
    std::array<std::uint8_t, K_CAPICHAT_PAYLOAD_BYTES> m_payload{};
    std::uint32_t m_payloadLength = 0;
    std::uint32_t m_holdTime = K_CAPICHAT_HOLD_DEFAULT_MS;
};
