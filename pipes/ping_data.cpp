#include "pipes/ping_data.h"

#include "threads/message.h"

CVyPing::CVyPing() : m_timer(0, 1) {}

void CVyPing::Init(CVyMsgDistributor* distributor, std::int32_t* sequenceCounter, std::uint16_t ownId,
                   std::uint16_t peerId, std::uint32_t sourceRef, std::uint32_t destinationRef,
                   std::int32_t intervalS, std::int32_t replyTimeoutS, std::int32_t overdueLimitS) {
    m_distributor = distributor;
    m_sequenceCounter = sequenceCounter;
    m_ownId = ownId;
    m_peerId = peerId;
    m_sourceRef = sourceRef;
    m_destinationRef = destinationRef;
    m_intervalS = intervalS;
    m_replyTimeoutS = replyTimeoutS;
    m_overdueLimitS = overdueLimitS;
    m_awaitingReply = 0;
    RunTimer(m_intervalS);
}

void CVyPing::RunTimer(std::int32_t seconds) {
    m_timer.Restart(seconds > 0 ? static_cast<std::uint32_t>(seconds) : 0u, 0);
}

void CVyPing::Settle() {
    m_awaitingReply = 0;
    RunTimer(m_intervalS);
}

std::uint32_t CVyPing::Step(CVyMessage* message, int* consumed) {
    if (consumed) *consumed = 0;
    if (m_awaitingReply) {
        if (m_timer.HasExpired()) {
            const std::int32_t before = m_missedCount++;
            if (before > 0) return 1;
            Settle();
        } else if (message && message->GetKind() == K_VYMSG_KIND_CONFIRMATION &&
                   message->GetCommand() == K_VYMSG_CMD_PING && message->GetSenderId() == m_peerId &&
                   message->GetSequenceNumber() == m_lastSequence) {
            if (consumed) *consumed = 1;
            m_missedCount = 0;
            Settle();
        }
        return 0;
    }
    if (!m_distributor) return 0;
    if (m_timer.IsRunning()) {
        if (!m_timer.HasExpired()) return 0;
        // A host that slept past the interval reports first; the timer stands expired now,
        // so the next step sends.
        const std::uint64_t limitMs = m_overdueLimitS > 0 ? static_cast<std::uint64_t>(m_overdueLimitS) * 1000u : 0u;
        if (m_timer.GetOverrun() > limitMs) return 1;
    }
    Send();
    return 0;
}

void CVyPing::Send() {
    std::uint32_t sequence = K_VYPING_FIXED_SEQUENCE;
    if (m_sequenceCounter) {
        *m_sequenceCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(*m_sequenceCounter) + 1u);
        sequence = static_cast<std::uint32_t>(*m_sequenceCounter);
    }
    CVyMessage* request = nullptr;
    if (!CVyMessage::NewMessage(request)) return;
    request->Init(K_VYMSG_KIND_REQUEST, nullptr, 0, K_VYMSG_CMD_PING, 0, 0);
    request->SetReferences(m_destinationRef, m_sourceRef, 0);
    // Whatever the post answers, the ping counts as out: an unanswered one is what the
    // reply timeout is for.
    request->Post(m_peerId, m_ownId, m_distributor, sequence, true, false);
    m_lastSequence = sequence;
    m_awaitingReply = 1;
    RunTimer(m_replyTimeoutS);
}
