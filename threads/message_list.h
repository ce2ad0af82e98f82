// A list of messages that its owner holds: parked messages, monitor filters, queued requests.
//
// The messages belong to the list's owner through the list: destroying the list releases every
// message still in it. The list does not lock; its owner does.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "result/result_codes.h"

class CVyMessage;

class CVyMessageList {
public:
    CVyMessageList() = default;
    ~CVyMessageList() { ReleaseAll(); }
    CVyMessageList(const CVyMessageList&) = delete;
    CVyMessageList& operator=(const CVyMessageList&) = delete;

    VyResult GetResult() const { return m_result; }
    std::size_t GetCount() const { return m_messages.size(); }
    bool Contains(const CVyMessage* message) const;

    // Appends the message, restarting its timer when asked. K_VYRES_POINTER for null,
    // K_VYRES_DUPLICATE when it is in the list already, K_VYRES_REFUSED for a kind above 5, a
    // command or subcommand above 11 or a code above 31.
    VyResult Add(CVyMessage* message, bool restartTimer);
    // Takes the message out without releasing it. FALSE with K_VYRES_FAIL when absent,
    // K_VYRES_POINTER for null. Compares pointers only.
    bool Remove(CVyMessage* message);
    // Takes the message out, releases it and clears the caller's pointer; FALSE as Remove.
    bool RemoveAndRelease(CVyMessage*& message);
    // The first message of the data type (not of kind SIGNAL when skipSignals); null if none.
    CVyMessage* FindByDataType(std::int32_t dataType, bool skipSignals) const;

    void ReleaseAll();
    // Releases every message whose timer has expired.
    void ReleaseExpired();
    // Releases every message of that sender.
    void ReleaseFromSender(std::uint16_t senderId);
    // Releases all, then adds a clone (header and record) of each message of the other list;
    // a message that cannot be cloned is skipped. The first failure is the result.
    VyResult CopyFrom(const CVyMessageList& other);

    // Cursor walk: First starts at the head, Next goes on; both FALSE at the end. The message
    // they returned last is the current one, which RemoveAtPosition takes out.
    bool First(CVyMessage*& message);
    bool Next(CVyMessage*& message);
    void ResetCursor();
    // First, returning the message or null.
    CVyMessage* GetFirst();
    // The head without moving the cursor, or null.
    CVyMessage* GetHead() const;
    // Takes the current message out of the list (without releasing it) and returns it; null
    // when there is none. The walk goes on with the message after it.
    CVyMessage* RemoveAtPosition();

private:
    using Messages = std::list<CVyMessage*>;

    // Erases one entry, keeping the cursor on valid positions.
    Messages::iterator Erase(Messages::iterator position);
    template <typename Predicate>
    void ReleaseWhere(Predicate predicate);
    VyResult SetResult(VyResult result) { return m_result = result; }

    Messages m_messages;
    Messages::iterator m_next = m_messages.end();
    Messages::iterator m_current = m_messages.end();
    VyResult m_result = K_VYRES_OK;
};
