// The per-process message distributor: registrations of 16-bit message ids to operating-system
// threads or windows, delivery of messages to them, and three services on top: parking of
// messages for ids that are not registered yet (20 s), monitors that receive a SIGNAL copy of
// every matching message, and broadcast.
//
// A message is delivered as a Windows message whose number is the receiver's id, wParam the
// message kind and lParam the message pointer. The posting itself goes through an
// IVyMessagePoster, so that everything else here is platform-free and testable without
// Windows; the system poster uses PostThreadMessage and PostMessage.
//
// Locking: Init takes two re-entrant locks from the process-wide lock table. The map lock
// guards the registrations, the monitor list and the pending list, and is held across look-up
// and post, so that once Unregister has returned no message reaches the unregistered thread
// through the distributor; the queue lock guards the sequence counter. Until Init no lock is
// taken: initialise the distributor before more than one thread uses it.
//
// Platform-free: no Windows header.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/lock_table.h"
#include "result/result_codes.h"
#include "threads/message_list.h"

class CVyMessage;

enum teVyDistributeKind : std::uint32_t {
    K_VYDISTRIBUTE_THREAD = 0,
    K_VYDISTRIBUTE_WINDOW = 1,
};

// One registration.
struct CVyMsgDistributeData {
    std::uint32_t kind = K_VYDISTRIBUTE_THREAD;
    std::uintptr_t target = 0;  // operating-system thread id, or the window handle
    std::string name;
    std::uint16_t messageId = 0;
};

// Puts a message into the target's Windows queue.
class IVyMessagePoster {
public:
    virtual ~IVyMessagePoster() = default;
    // TRUE when the target's queue took the message.
    virtual bool Post(const CVyMsgDistributeData& target, std::uint32_t messageNumber, std::uintptr_t wParam,
                      std::intptr_t lParam) = 0;
};

// PostThreadMessage for thread registrations, PostMessage for windows (in the native build of
// the platform-free libraries every post fails).
IVyMessagePoster& VySystemMessagePoster();

class CVyMsgDistributor {
public:
    // poster null: the system poster. The poster must outlive the distributor.
    explicit CVyMsgDistributor(IVyMessagePoster* poster = nullptr);
    // Releases every parked message and monitor filter and gives its locks back to the table.
    ~CVyMsgDistributor() = default;
    CVyMsgDistributor(const CVyMsgDistributor&) = delete;
    CVyMsgDistributor& operator=(const CVyMsgDistributor&) = delete;

    // Takes the queue lock and the map lock from the table (which must outlive the
    // distributor): 0, also when initialised already. K_VYRES_POINTER for a null table; when
    // a lock cannot be had, the table's result and the first lock is given back.
    VyResult Init(CVyLockTable* lockTable);
    // Gives both locks back to their table before the table goes; the distributor takes no
    // lock and counts no sequence numbers from then on (as before Init).
    void ReleaseLocks();
    bool IsInitialised() const { return m_initialised.load(); }

    // K_VYRES_FAIL when the id is registered already (the first registration stays);
    // K_VYRES_NOMEMORY when memory is short. Parked messages get another try afterwards, so a
    // message parked for this id is delivered at once.
    VyResult RegisterThread(std::uint16_t id, std::uint32_t osThreadId, const std::string& name);
    VyResult RegisterWindow(std::uint16_t id, void* window, const std::string& name);
    // Removes the registration and the monitors owned by the id; K_VYRES_FAIL when unknown.
    VyResult Unregister(std::uint16_t id);
    // TRUE and a copy of the registration.
    bool Lookup(std::uint16_t id, CVyMsgDistributeData& registration) const;
    bool IsRegistered(std::uint16_t id) const;

    // 0 when not initialised; else the process-wide counter plus one, where the value after
    // 0xFFFFFFFF is 2.
    std::uint32_t NextSequenceNumber();
    // Sets the process-wide counter (a distributor's construction sets it to 1).
    static void SetSequenceCounter(std::uint32_t value);

    // Stores a clone of the filter, owned by ownerId, and releases the given filter; when the
    // clone cannot be stored the caller keeps the filter. K_VYRES_NOTINLIST when the owner is
    // not registered, K_VYRES_POINTER for a null filter.
    VyResult AddMonitor(CVyMessage* filter, std::uint16_t ownerId);
    void RemoveMonitors(std::uint16_t ownerId);
    // Posts a SIGNAL copy of the message to the owner of every matching filter; a SIGNAL itself
    // is never mirrored (K_VYRES_FAIL).
    VyResult NotifyMonitors(CVyMessage* message);

    // Keeps the message for its receiver id until it registers; its timer, unless running
    // already, is started with 20 s. The pending list's result (the list refuses invalid
    // messages).
    VyResult Park(CVyMessage* message);
    // Delivers parked messages whose receiver is registered now and releases the expired ones.
    VyResult RetryPending();
    // Releases every parked message of the sender.
    void DropPendingFrom(std::uint16_t senderId);
    std::size_t GetPendingCount() const;

    // Delivers a clone of the message, with the next value of sequenceCounter, to every
    // registered id other than its sender (never parked; a clone that cannot be delivered is
    // released). Afterwards, when asked, the given message is released and the pointer cleared.
    // 0, or the first clone failure (which ends the walk).
    VyResult Broadcast(CVyMessage*& message, std::int32_t& sequenceCounter, bool releaseGiven);

    // The delivery of CVyMessage::DeliverMessage: post to the registered receiver (notifying
    // the monitors first) or park the message when asked.
    VyResult Deliver(CVyMessage* message, std::uint16_t receiverId, bool parkIfMissing);

private:
    VyResult Register(std::uint16_t id, std::uint32_t kind, std::uintptr_t target, const std::string& name);
    static bool Matches(const CVyMessage& filter, const CVyMessage& message);

    IVyMessagePoster& m_poster;
    CVyKeyedLock m_queueLock;
    CVyKeyedLock m_mapLock;
    std::map<std::uint16_t, CVyMsgDistributeData> m_registrations;
    CVyMessageList m_monitors;
    CVyMessageList m_pending;
    std::atomic<bool> m_initialised{false};
    bool m_busy = false;  // RetryPending runs; guarded by m_mapLock
};
