// Owner of a framework message: releases the message (with its record) when it goes, unless
// it was handed on with release().
//
// Platform-free: no Windows header.
#pragma once

#include <memory>

#include "threads/message.h"

struct CVyMessageReleaser {
    void operator()(CVyMessage* message) const { CVyMessage::ReleaseMessage(message); }
};

using CVyMessagePtr = std::unique_ptr<CVyMessage, CVyMessageReleaser>;

// A new empty message in an owner; null when memory is short.
inline CVyMessagePtr VyNewMessage() {
    CVyMessage* message = nullptr;
    CVyMessage::NewMessage(message);
    return CVyMessagePtr(message);
}

// A new message with a new empty record of the type in an owner; null when either cannot be
// made.
inline CVyMessagePtr VyNewMessageWithData(int type) {
    CVyMessage* message = nullptr;
    CVyMessage::NewMessageWithData(message, type);
    return CVyMessagePtr(message);
}

// Posts the owned message; the owner gives it up whatever the outcome, since a failed post
// releases it (Post with releaseOnFailure). The post's result.
inline VyResult VyPostOwned(CVyMessagePtr message, std::uint16_t receiverId, std::uint16_t senderId,
                            CVyMsgDistributor* distributor, std::uint32_t sequenceNumber) {
    if (message == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    return message.release()->Post(receiverId, senderId, distributor, sequenceNumber, true, false);
}
