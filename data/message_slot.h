// The messages that records own, seen from data/.
//
// Some records keep messages of the thread layer: the user record holds at most one pending
// message, the application record a list of them. The message class (CVyMessage) lives in
// threads/, a layer above data/, so data/ knows it only as an incomplete type and frees or
// copies it through two operations that the message layer registers at start-up with
// VyRegisterMessageOps (CVyMessage::ReleaseMessage and a wrapper of CVyMessage::Clone).
// Until they are registered a record takes no message, so none can leak.
//
// The operations are registered under a lock of their own: registration happens at
// start-up, use from any thread.
//
// Platform-free: no Windows header.
#pragma once

#include "result/result_codes.h"

class CVyMessage;

// Frees a message and its record; the result of CVyMessage::ReleaseMessage.
using VyMessageReleaseFn = VyResult (*)(CVyMessage* message);
// A new message with a copy of the header and record: 0 and clone, else a failure and null.
using VyMessageCloneFn = VyResult (*)(const CVyMessage* message, CVyMessage*& clone);

struct CVyMessageOps {
    VyMessageReleaseFn release = nullptr;
    VyMessageCloneFn clone = nullptr;
};

// Enters the operations; null functions take them away again (tests). A null release with a
// non-null clone: 0x8000000D, nothing changes.
VyResult VyRegisterMessageOps(const CVyMessageOps& ops);
// True and the operations when a release function is registered.
bool VyGetMessageOps(CVyMessageOps& ops);
// A clone of message through the registered operation: 0 and clone; null message 0x8000000D;
// no clone registered 0x80000017; else the operation's failure. clone is null on failure.
VyResult VyCloneMessage(const CVyMessage* message, CVyMessage*& clone);

// Owner of at most one message: the destructor frees it.
class CVyOwnedMessage {
public:
    CVyOwnedMessage() = default;
    ~CVyOwnedMessage() { Reset(); }
    CVyOwnedMessage(const CVyOwnedMessage&) = delete;
    CVyOwnedMessage& operator=(const CVyOwnedMessage&) = delete;

    CVyMessage* Get() const { return m_message; }
    explicit operator bool() const { return m_message != nullptr; }

    // Frees the held message and takes message over: 0. With no release operation registered
    // a non-null message is refused: 0x80000017, and the caller keeps it. Taking the held
    // message again changes nothing.
    VyResult Reset(CVyMessage* message = nullptr);
    // Hands the held message to the caller, who owns it then; null when none is held.
    CVyMessage* Detach();

private:
    CVyMessage* m_message = nullptr;
};
