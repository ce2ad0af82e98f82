/*
 * Keeps the process-wide pair of release and clone functions behind one mutex and lets an owning
 * pointer free its message through them. Each use copies the pair out first, so the functions run
 * without the lock and may themselves call in here. Registration has to come before the first
 * message is taken over.
 */
#include "data/message_slot.h"

#include <mutex>

namespace {

struct MessageOpsSlot {
    std::mutex lock;
    CVyMessageOps ops;
};

MessageOpsSlot& Slot() {
    static MessageOpsSlot slot;
    return slot;
}

}  // namespace

VyResult VyRegisterMessageOps(const CVyMessageOps& ops) {
    // VyCloneMessage calls release on a failed clone without testing it, so a clone function must
    // not stand in the slot alone.
    if (!ops.release && ops.clone) return K_VYRES_POINTER;
    MessageOpsSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.ops = ops;
    return K_VYRES_OK;
}

bool VyGetMessageOps(CVyMessageOps& ops) {
    MessageOpsSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    ops = slot.ops;
    return ops.release != nullptr;
}

VyResult VyCloneMessage(const CVyMessage* message, CVyMessage*& clone) {
    clone = nullptr;
    if (!message) return K_VYRES_POINTER;
    CVyMessageOps ops;
    if (!VyGetMessageOps(ops) || !ops.clone) return K_VYRES_UNKNOWNTYPE;
    const VyResult result = ops.clone(message, clone);
    if (result != K_VYRES_OK) {
        // A failed clone leaves nothing behind for the caller to free.
        if (clone && clone != message) ops.release(clone);
        clone = nullptr;
    }
    return result;
}

VyResult CVyOwnedMessage::Reset(CVyMessage* message) {
    // Without this test, a reset to the held message would free it and then keep the dangling
    // pointer.
    if (message == m_message) return K_VYRES_OK;
    CVyMessageOps ops;
    const bool registered = VyGetMessageOps(ops);
    if (message && !registered) return K_VYRES_UNKNOWNTYPE;
    // A message can only be held while the operations exist, so ops.release is there.
    if (m_message && registered) ops.release(m_message);
    m_message = message;
    return K_VYRES_OK;
}

CVyMessage* CVyOwnedMessage::Detach() {
    CVyMessage* message = m_message;
    m_message = nullptr;
    return message;
}
