// CVyCAPIReceivedList: the CAPI messages received for one CAPI application, in the order of
// their receive numbers, walked by the CAPI jobs from the last one each has handled.
//
// The list owns its messages. It holds at most K_CAPI_RECEIVED_MAX; its owner appends what
// GET_MESSAGE returned and deletes what every job has handled. No lock: the thread of the
// owning manager uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "capi/capi_message.h"
#include "result/result_codes.h"

constexpr std::size_t K_CAPI_RECEIVED_MAX = 1024;

class CVyCAPIReceivedList {
public:
    using Position = std::size_t;
    static constexpr Position K_NO_POSITION = static_cast<Position>(-1);

    // The list of the application id (ApplID).
    explicit CVyCAPIReceivedList(std::uint32_t id = 0) : m_id(id) {}
    CVyCAPIReceivedList(const CVyCAPIReceivedList&) = delete;
    CVyCAPIReceivedList& operator=(const CVyCAPIReceivedList&) = delete;

    std::uint32_t GetId() const { return m_id; }
    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_messages.size(); }

    // Takes message at the tail; its receiveNumber must be above that of the tail.
    // K_VYRES_OK (message is then empty); K_VYRES_POINTER for null; K_VYRES_FULL at
    // K_CAPI_RECEIVED_MAX messages; K_VYRES_FAIL for a receive number that does not rise. On
    // failure message stays the caller's.
    VyResult Append(std::unique_ptr<CVyCAPIMessage>& message);
    // Deletes the messages from the head whose receive number is at most receiveNumber.
    // K_VYRES_OK.
    VyResult DeleteUpTo(std::uint64_t receiveNumber);

    // The head position; K_NO_POSITION for an empty list.
    Position GetHeadPosition() const { return m_messages.empty() ? K_NO_POSITION : 0; }
    // The message at position, which moves to the next one (K_NO_POSITION after the tail);
    // null for K_NO_POSITION or a position past the tail.
    CVyCAPIMessage* GetNext(Position& position) const;
    // The position of the first message whose receive number is above receiveNumber:
    // K_VYRES_OK with it; K_VYRES_FAIL and K_NO_POSITION when there is none.
    VyResult FindFirstNewer(std::uint64_t receiveNumber, Position& position);

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    std::uint32_t m_id;
    VyResult m_result = K_VYRES_OK;
    std::deque<std::unique_ptr<CVyCAPIMessage>> m_messages;
};
