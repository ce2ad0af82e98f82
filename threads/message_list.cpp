#include "threads/message_list.h"

#include <algorithm>

#include "threads/message.h"

bool CVyMessageList::Contains(const CVyMessage* message) const {
    return std::find(m_messages.begin(), m_messages.end(), message) != m_messages.end();
}

VyResult CVyMessageList::Add(CVyMessage* message, bool restartTimer) {
    SetResult(K_VYRES_OK);
    if (message == nullptr) {
        return SetResult(K_VYRES_POINTER);
    }
    if (Contains(message)) {
        return SetResult(K_VYRES_DUPLICATE);
    }
    if (message->GetKind() > K_VYMSG_KIND_SIGNAL || message->GetCommand() > 11 || message->GetSubCommand() > 11 ||
        message->GetCode() > 31) {
        return SetResult(K_VYRES_REFUSED);
    }
    if (restartTimer) {
        message->GetTimer().Start();
    }
    m_messages.push_back(message);
    return m_result;
}

bool CVyMessageList::Remove(CVyMessage* message) {
    SetResult(K_VYRES_OK);
    if (message == nullptr) {
        SetResult(K_VYRES_POINTER);
        return false;
    }
    auto found = std::find(m_messages.begin(), m_messages.end(), message);
    if (found == m_messages.end()) {
        SetResult(K_VYRES_FAIL);
        return false;
    }
    Erase(found);
    return true;
}

bool CVyMessageList::RemoveAndRelease(CVyMessage*& message) {
    if (!Remove(message)) {
        return false;
    }
    CVyMessage::ReleaseMessage(message);
    message = nullptr;
    return true;
}

CVyMessage* CVyMessageList::FindByDataType(std::int32_t dataType, bool skipSignals) const {
    for (CVyMessage* message : m_messages) {
        if (message->GetDataType() == dataType && !(skipSignals && message->GetKind() == K_VYMSG_KIND_SIGNAL)) {
            return message;
        }
    }
    return nullptr;
}

template <typename Predicate>
void CVyMessageList::ReleaseWhere(Predicate predicate) {
    for (auto position = m_messages.begin(); position != m_messages.end();) {
        CVyMessage* message = *position;
        if (predicate(message)) {
            position = Erase(position);
            CVyMessage::ReleaseMessage(message);
        } else {
            ++position;
        }
    }
}

void CVyMessageList::ReleaseAll() {
    ReleaseWhere([](CVyMessage*) { return true; });
}

void CVyMessageList::ReleaseExpired() {
    ReleaseWhere([](CVyMessage* message) { return message->GetTimer().HasExpired() != 0; });
}

void CVyMessageList::ReleaseFromSender(std::uint16_t senderId) {
    ReleaseWhere([senderId](CVyMessage* message) { return message->GetSenderId() == senderId; });
}

VyResult CVyMessageList::CopyFrom(const CVyMessageList& other) {
    ReleaseAll();
    VyResult first = K_VYRES_OK;
    for (const CVyMessage* message : other.m_messages) {
        CVyMessage* clone = nullptr;
        VyResult result = message->Clone(clone);
        if (VySucceeded(result)) {
            result = Add(clone, false);
            if (VyFailed(result)) {
                CVyMessage::ReleaseMessage(clone);
            }
        }
        if (VyFailed(result) && VySucceeded(first)) {
            first = result;
        }
    }
    return SetResult(first);
}

bool CVyMessageList::First(CVyMessage*& message) {
    m_next = m_messages.begin();
    return Next(message);
}

bool CVyMessageList::Next(CVyMessage*& message) {
    if (m_next == m_messages.end()) {
        m_current = m_messages.end();
        message = nullptr;
        return false;
    }
    m_current = m_next++;
    message = *m_current;
    return true;
}

void CVyMessageList::ResetCursor() {
    m_next = m_messages.end();
    m_current = m_messages.end();
}

CVyMessage* CVyMessageList::GetFirst() {
    CVyMessage* message = nullptr;
    First(message);
    return message;
}

CVyMessage* CVyMessageList::GetHead() const { return m_messages.empty() ? nullptr : m_messages.front(); }

CVyMessage* CVyMessageList::RemoveAtPosition() {
    if (m_current == m_messages.end()) {
        return nullptr;
    }
    CVyMessage* message = *m_current;
    Erase(m_current);
    return message;
}

CVyMessageList::Messages::iterator CVyMessageList::Erase(Messages::iterator position) {
    if (position == m_next) {
        ++m_next;
    }
    if (position == m_current) {
        m_current = m_messages.end();
    }
    return m_messages.erase(position);
}
