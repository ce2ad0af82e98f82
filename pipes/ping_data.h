// CVyPing: a keep-alive prober that a thread embeds to watch another thread by message.
//
// Every interval it posts a ping request (REQUEST, command 7) to the peer id and waits a
// bounded time for the matching confirmation; the framework answers ping requests by
// itself, so any registered thread can be watched. The embedding thread drives it from its
// periodic step: each parked message goes through Step (a consumed one is the caller's to
// remove), then one Step without a message.
//
// Two states: idle (the timer runs the interval) and awaiting reply (the timer runs the
// reply timeout). The first reply time-out in a row settles back to idle silently; the
// second and later ones report 1 once and leave the ping out, so a late confirmation still
// settles it.
//
// Owned and driven by one thread; no locks. Platform-free: no Windows header.
#pragma once

#include <cstdint>

#include "foundation/timer.h"

class CVyMessage;
class CVyMsgDistributor;

// The sequence number of a ping sent without a counter.
constexpr std::uint32_t K_VYPING_FIXED_SEQUENCE = 4711;

class CVyPing {
public:
    // Interval 41 s, overdue limit 5 s, reply timeout 31 s, no distributor, timer idle.
    CVyPing();
    virtual ~CVyPing() = default;
    CVyPing(const CVyPing&) = delete;
    CVyPing& operator=(const CVyPing&) = delete;

    // Stores everything, clears awaiting reply and starts the interval. Times in seconds.
    void Init(CVyMsgDistributor* distributor, std::int32_t* sequenceCounter, std::uint16_t ownId,
              std::uint16_t peerId, std::uint32_t sourceRef, std::uint32_t destinationRef, std::int32_t intervalS,
              std::int32_t replyTimeoutS, std::int32_t overdueLimitS);

    // One step; message may be null. consumed (when given) becomes 1 when message was the
    // confirmation of the ping that is out. 1 when the peer is considered not answering or
    // the interval was noticed too late (then nothing is sent), else 0.
    std::uint32_t Step(CVyMessage* message, int* consumed);

    CVyMsgDistributor* GetDistributor() const { return m_distributor; }
    void SetDistributor(CVyMsgDistributor* distributor, std::uint16_t ownId) {
        m_distributor = distributor;
        m_ownId = ownId;
    }
    std::int32_t* GetSequenceCounter() const { return m_sequenceCounter; }
    void SetSequenceCounter(std::int32_t* counter) { m_sequenceCounter = counter; }

    bool IsAwaitingReply() const { return m_awaitingReply != 0; }
    std::uint32_t GetLastSequence() const { return m_lastSequence; }
    std::int32_t GetMissedCount() const { return m_missedCount; }

private:
    void Settle();
    void Send();
    void RunTimer(std::int32_t seconds);

    std::int32_t m_intervalS = 41;
    std::int32_t m_overdueLimitS = 5;
    std::int32_t m_replyTimeoutS = 31;
    std::uint32_t m_awaitingReply = 0;
    CVyTimer m_timer;
    CVyMsgDistributor* m_distributor = nullptr;
    std::uint16_t m_ownId = 0;
    std::uint16_t m_peerId = 0;
    std::uint32_t m_sourceRef = 0;
    std::uint32_t m_destinationRef = 0;
    std::int32_t* m_sequenceCounter = nullptr;
    std::uint32_t m_lastSequence = 0;
    std::int32_t m_missedCount = 0;
};
