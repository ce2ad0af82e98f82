#include "capi/received_list.h"

VyResult CVyCAPIReceivedList::Append(std::unique_ptr<CVyCAPIMessage>& message) {
    if (!message) return SetResult(K_VYRES_POINTER);
    if (m_messages.size() >= K_CAPI_RECEIVED_MAX) return SetResult(K_VYRES_FULL);
    // The walk from the last handled number relies on rising numbers.
    if (!m_messages.empty() && message->receiveNumber <= m_messages.back()->receiveNumber) {
        return SetResult(K_VYRES_FAIL);
    }
    m_messages.push_back(std::move(message));
    return SetResult(K_VYRES_OK);
}

VyResult CVyCAPIReceivedList::DeleteUpTo(std::uint64_t receiveNumber) {
    while (!m_messages.empty() && m_messages.front()->receiveNumber <= receiveNumber) m_messages.pop_front();
    return SetResult(K_VYRES_OK);
}

CVyCAPIMessage* CVyCAPIReceivedList::GetNext(Position& position) const {
    if (position == K_NO_POSITION || position >= m_messages.size()) {
        position = K_NO_POSITION;
        return nullptr;
    }
    CVyCAPIMessage* const message = m_messages[position].get();
    ++position;
    if (position >= m_messages.size()) position = K_NO_POSITION;
    return message;
}

VyResult CVyCAPIReceivedList::FindFirstNewer(std::uint64_t receiveNumber, Position& position) {
    for (Position at = 0; at < m_messages.size(); ++at) {
        if (receiveNumber < m_messages[at]->receiveNumber) {
            position = at;
            return SetResult(K_VYRES_OK);
        }
    }
    position = K_NO_POSITION;
    return SetResult(K_VYRES_FAIL);
}
