// CVyCAPIJobDataChatSend (data type 32, "CAPI_JOBDATA_CHAT_SEND"): sends short chat messages
// over ISDN without a B channel. Each message travels as the calling party subaddress (type
// user specified) of a telephony CONNECT_REQ (CIP 16) to its destination number; the call is
// held for the message's hold time and then cleared.
//
// One class, two roles. A message: the chat job fills destination, payload (4 to 18 bytes)
// and hold time of a new record and posts it as the job data of an INFO to this job's id at
// 2061. The sender: one long-lived job, started by a framework REQUEST, takes such messages
// from its message queue, keeps them per destination in its CVyCAPIChatSendQueue and sends
// them one call at a time, turn by turn over the destinations; a message's lifetime in the
// queue is 10 s plus 3 s for every message already waiting. A call cleared for want of a
// channel (causes 34 and 44: reasons 0x34A2, 0x34AC) is tried again after a 300 ms pause;
// any other end of the call finishes the message, without a report to its sender.
//
// The sender reads the manager's received lists like every CAPI job and deals only with
// messages of its own connection: an incoming call is never its business, and indications
// and confirmations of other jobs stay for them.
//
// States: 0 start (one connection object borrowed, ACCEPTED), 29 running, 30 holding a call,
// 31 refused, 32 ending, 20 closing, 33 ended. ENDED or SHUTDOWN ends it.
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "capi/capi_job.h"
#include "capi/chat_send_queue.h"
#include "foundation/timer.h"

constexpr std::int32_t K_CAPICHATSEND_STATE_RUNNING = 29;
constexpr std::int32_t K_CAPICHATSEND_STATE_HOLDING = 30;

// Hold time of a call: default and bounds, milliseconds.
constexpr std::uint32_t K_CAPICHATSEND_HOLD_DEFAULT_MS = 1500;
constexpr std::uint32_t K_CAPICHATSEND_HOLD_MIN_MS = 400;
constexpr std::uint32_t K_CAPICHATSEND_HOLD_MAX_MS = 10000;
// Pause after a clearing for want of a channel.
constexpr std::uint32_t K_CAPICHATSEND_PAUSE_MS = 300;
// A message's lifetime in the queue: base plus this much per message already queued.
constexpr std::uint32_t K_CAPICHATSEND_LIFETIME_BASE_MS = 10000;
constexpr std::uint32_t K_CAPICHATSEND_LIFETIME_STEP_MS = 3000;
// Timer 1 of a message: its lifetime.
constexpr std::uint32_t K_CAPICHATSEND_TIMER_LIFETIME = 1;
// The tag of the connection object carrying a call of the sender.
constexpr std::uint32_t K_CAPICHATSEND_TAG_CALL = 1;
// Payload buffer and the lengths of a chat frame.
constexpr std::size_t K_CAPICHATSEND_PAYLOAD_BYTES = 20;
constexpr std::size_t K_CAPICHATSEND_PAYLOAD_MIN = 4;
constexpr std::size_t K_CAPICHATSEND_PAYLOAD_MAX = 18;

// Clearing reasons that mean "no channel now": the message is tried again.
constexpr std::uint32_t K_CAPI_REASON_NO_CHANNEL = 0x34A2;
constexpr std::uint32_t K_CAPI_REASON_CHANNEL_UNAVAILABLE = 0x34AC;

class CVyCAPIJobDataChatSend : public CVyCAPIJobData {
public:
    CVyCAPIJobDataChatSend();
    // Deletes the queue with every message in it.
    ~CVyCAPIJobDataChatSend() override;

    // Also copies destination, third text, hold time, payload and its length, sent count
    // (not the queue, the current message or the two timers).
    bool CopyFrom(const CVyCAPIJobData& other) override;
    VyResult Step() override;
    VyResult StateMachine() override;

    // ---- a message.
    // The called number, also the key of the message's destination list.
    const std::string& GetDestinationNumber() const { return m_destination; }
    void SetDestinationNumber(const std::string& number) { m_destination = number; }
    const std::string& GetThirdText() const { return m_thirdText; }
    void SetThirdText(const std::string& text) { m_thirdText = text; }
    // Clamped to 400..10000 ms.
    void SetHoldTime(std::uint32_t milliseconds);
    std::uint32_t GetHoldTime() const { return m_holdTime; }
    // The encoded chat frame and its length (4 to 18 when sent).
    std::uint8_t* Payload() { return m_payload.data(); }
    const std::uint8_t* GetPayload() const { return m_payload.data(); }
    std::uint32_t& PayloadLength() { return m_payloadLength; }
    std::uint32_t GetPayloadLength() const { return m_payloadLength; }
    // Copies size bytes (at most K_CAPICHATSEND_PAYLOAD_BYTES) and sets the length:
    // K_VYRES_OK; K_VYRES_FAIL for null data or a size outside 4..18 (nothing kept).
    VyResult SetPayload(const std::uint8_t* data, std::size_t size);
    // The own number (calling party number) is the base's text 1: SetOwnNumber.

    // ---- the sender.
    std::uint32_t GetSentCount() const { return m_sentCount; }
    CVyCAPIChatSendQueue& Queue() { return *m_queue; }
    // The message whose call is in progress, or null.
    CVyCAPIJobDataChatSend* GetCurrent() const { return m_current; }
    CVyTimer& HoldTimer() { return m_holdTimer; }
    CVyTimer& PauseTimer() { return m_pauseTimer; }

protected:
    VyResult HandleConfirmation(CVyCAPIMessage* received) override;
    VyResult OnIndication(CVyCAPIMessage* received) override;

private:
    VyResult StepStart();
    VyResult StepRunning();
    VyResult StepHolding();
    VyResult StepEnding();
    VyResult StepClosing();
    // Takes the framework messages: the chat messages into the queue, ENDED or SHUTDOWN to
    // state 32.
    void TakeMessages();
    // Sends the CONNECT_REQ of the next active message.
    void SendNext();
    // The connection carrying the sender's call, or null.
    CLChPLCI* CallConnection();
    // Dequeues and deletes the current message.
    void FinishCurrent();
    // Gives connection back (its B3 data emptied).
    void GiveBack(CLChPLCI* connection);

    std::string m_destination;
    std::string m_thirdText;
    CVyTimer m_holdTimer{0, 0};
    CVyTimer m_pauseTimer{0, 0};
    std::uint32_t m_holdTime = K_CAPICHATSEND_HOLD_DEFAULT_MS;
    std::array<std::uint8_t, K_CAPICHATSEND_PAYLOAD_BYTES> m_payload{};
    std::uint32_t m_payloadLength = 0;
    std::uint32_t m_sentCount = 0;
    std::unique_ptr<CVyCAPIChatSendQueue> m_queue;
    CVyCAPIJobDataChatSend* m_current = nullptr;
};
