#include "threads/distributor.h"

#include <new>
#include <utility>
#include <vector>

#include "threads/message.h"
#include "threads/running_number.h"

namespace {

// Holds a keyed lock for a scope; a lock without a key (before Init) is not taken.
class Lock {
public:
    explicit Lock(const CVyKeyedLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~Lock() { m_lock.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    const CVyKeyedLock& m_lock;
};

}  // namespace

CVyMsgDistributor::CVyMsgDistributor(IVyMessagePoster* poster)
    : m_poster(poster != nullptr ? *poster : VySystemMessagePoster()) {
    VySetRunningNumber(1);
}

VyResult CVyMsgDistributor::Init(CVyLockTable* lockTable) {
    if (lockTable == nullptr) {
        return K_VYRES_POINTER;
    }
    if (IsInitialised()) {
        return K_VYRES_OK;
    }
    VyResult result = m_queueLock.Create(lockTable);
    if (VyFailed(result)) {
        return result;
    }
    result = m_mapLock.Create(lockTable);
    if (VyFailed(result)) {
        m_queueLock.Release();
        return result;
    }
    m_initialised.store(true);
    return K_VYRES_OK;
}

void CVyMsgDistributor::ReleaseLocks() {
    m_initialised.store(false);
    m_mapLock.Release();
    m_queueLock.Release();
}

VyResult CVyMsgDistributor::Register(std::uint16_t id, std::uint32_t kind, std::uintptr_t target,
                                     const std::string& name) {
    {
        Lock lock(m_mapLock);
        if (m_registrations.count(id) != 0) {
            return K_VYRES_FAIL;
        }
        try {
            CVyMsgDistributeData& registration = m_registrations[id];
            registration.kind = kind;
            registration.target = target;
            registration.name = name;
            registration.messageId = id;
        } catch (const std::bad_alloc&) {
            m_registrations.erase(id);
            return K_VYRES_NOMEMORY;
        }
    }
    RetryPending();
    return K_VYRES_OK;
}

VyResult CVyMsgDistributor::RegisterThread(std::uint16_t id, std::uint32_t osThreadId, const std::string& name) {
    return Register(id, K_VYDISTRIBUTE_THREAD, osThreadId, name);
}

VyResult CVyMsgDistributor::RegisterWindow(std::uint16_t id, void* window, const std::string& name) {
    return Register(id, K_VYDISTRIBUTE_WINDOW, reinterpret_cast<std::uintptr_t>(window), name);
}

VyResult CVyMsgDistributor::Unregister(std::uint16_t id) {
    Lock lock(m_mapLock);
    if (m_registrations.erase(id) == 0) {
        return K_VYRES_FAIL;
    }
    RemoveMonitors(id);
    return K_VYRES_OK;
}

bool CVyMsgDistributor::Lookup(std::uint16_t id, CVyMsgDistributeData& registration) const {
    Lock lock(m_mapLock);
    auto found = m_registrations.find(id);
    if (found == m_registrations.end()) {
        return false;
    }
    registration = found->second;
    return true;
}

bool CVyMsgDistributor::IsRegistered(std::uint16_t id) const {
    Lock lock(m_mapLock);
    return m_registrations.count(id) != 0;
}

std::uint32_t CVyMsgDistributor::NextSequenceNumber() {
    if (!IsInitialised()) {
        return 0;
    }
    // Shared with the UI object catalogs, which take their numbers without this lock.
    return VyTakeRunningNumber();
}

void CVyMsgDistributor::SetSequenceCounter(std::uint32_t value) { VySetRunningNumber(value); }

VyResult CVyMsgDistributor::AddMonitor(CVyMessage* filter, std::uint16_t ownerId) {
    if (!IsRegistered(ownerId)) {
        return K_VYRES_NOTINLIST;
    }
    Lock lock(m_mapLock);
    if (filter == nullptr) {
        return K_VYRES_POINTER;
    }
    filter->SetMonitorOwnerId(ownerId);
    CVyMessage* clone = nullptr;
    VyResult result = filter->Clone(clone);
    if (VyFailed(result)) {
        return result;
    }
    result = m_monitors.Add(clone, false);
    if (VyFailed(result)) {
        CVyMessage::ReleaseMessage(clone);
        return result;
    }
    CVyMessage::ReleaseMessage(filter);
    return K_VYRES_OK;
}

void CVyMsgDistributor::RemoveMonitors(std::uint16_t ownerId) {
    Lock lock(m_mapLock);
    CVyMessage* filter = nullptr;
    for (bool more = m_monitors.First(filter); more; more = m_monitors.Next(filter)) {
        if (filter->GetMonitorOwnerId() == ownerId) {
            CVyMessage::ReleaseMessage(m_monitors.RemoveAtPosition());
        }
    }
}

bool CVyMsgDistributor::Matches(const CVyMessage& filter, const CVyMessage& message) {
    if (filter.GetMonitorOwnerId() == message.GetReceiverId()) {
        return false;
    }
    auto same = [](std::int32_t wanted, std::int32_t actual) { return wanted == 0 || wanted == actual; };
    return same(filter.GetKind(), message.GetKind()) && same(filter.GetCommand(), message.GetCommand()) &&
           same(filter.GetSubCommand(), message.GetSubCommand()) &&
           same(filter.GetDataType(), message.GetDataType()) && same(filter.GetSenderId(), message.GetSenderId()) &&
           same(filter.GetReceiverId(), message.GetReceiverId());
}

VyResult CVyMsgDistributor::NotifyMonitors(CVyMessage* message) {
    if (message == nullptr || message->GetKind() == K_VYMSG_KIND_SIGNAL) {
        return K_VYRES_FAIL;
    }
    Lock lock(m_mapLock);
    // The copies go out after the walk: a post first retries the parked messages, and their
    // delivery walks this list again with the same cursor.
    std::vector<std::pair<std::uint16_t, CVyMessage*>> copies;
    CVyMessage* filter = nullptr;
    for (bool more = m_monitors.First(filter); more; more = m_monitors.Next(filter)) {
        if (!Matches(*filter, *message)) {
            continue;
        }
        CVyMessage* copy = nullptr;
        if (VyFailed(message->Clone(copy))) {
            continue;
        }
        copy->SetKind(K_VYMSG_KIND_SIGNAL);
        try {
            copies.emplace_back(filter->GetMonitorOwnerId(), copy);
        } catch (const std::bad_alloc&) {
            CVyMessage::ReleaseMessage(copy);
        }
    }
    for (const auto& [owner, copy] : copies) {
        copy->Post(owner, message->GetSenderId(), this, message->GetSequenceNumber(), true, false);
    }
    return K_VYRES_OK;
}

VyResult CVyMsgDistributor::Park(CVyMessage* message) {
    Lock lock(m_mapLock);
    if (message == nullptr) {
        return K_VYRES_POINTER;
    }
    const VyResult result = m_pending.Add(message, false);
    if (VySucceeded(result) && !message->GetTimer().IsRunning()) {
        message->GetTimer().Restart(0, K_VYMSG_PARK_TIMEOUT_MS);
    }
    return result;
}

VyResult CVyMsgDistributor::RetryPending() {
    Lock lock(m_mapLock);
    if (m_busy || m_pending.GetCount() == 0) {
        return K_VYRES_OK;
    }
    m_busy = true;
    CVyMessage* message = nullptr;
    for (bool more = m_pending.First(message); more; more = m_pending.Next(message)) {
        if (message->GetTimer().HasExpired()) {
            CVyMessage::ReleaseMessage(m_pending.RemoveAtPosition());
            continue;
        }
        // Once delivered the message belongs to the receiver: only its list entry is removed.
        if (VySucceeded(Deliver(message, message->GetReceiverId(), false))) {
            m_pending.RemoveAtPosition();
        }
    }
    m_busy = false;
    return K_VYRES_OK;
}

void CVyMsgDistributor::DropPendingFrom(std::uint16_t senderId) {
    if (!IsInitialised()) {
        return;
    }
    Lock lock(m_mapLock);
    m_pending.ReleaseFromSender(senderId);
}

std::size_t CVyMsgDistributor::GetPendingCount() const {
    Lock lock(m_mapLock);
    return m_pending.GetCount();
}

VyResult CVyMsgDistributor::Broadcast(CVyMessage*& message, std::int32_t& sequenceCounter, bool releaseGiven) {
    if (message == nullptr) {
        return K_VYRES_POINTER;
    }
    VyResult result = K_VYRES_OK;
    {
        Lock lock(m_mapLock);
        for (const auto& entry : m_registrations) {
            if (entry.first == message->GetSenderId()) {
                continue;
            }
            CVyMessage* copy = nullptr;
            result = message->Clone(copy);
            if (VyFailed(result)) {
                break;
            }
            copy->SetSequenceNumber(static_cast<std::uint32_t>(++sequenceCounter));
            if (VyFailed(CVyMessage::DeliverMessage(copy, entry.first, this, false))) {
                CVyMessage::ReleaseMessage(copy);
            }
        }
    }
    if (releaseGiven) {
        CVyMessage::ReleaseMessage(message);
        message = nullptr;
    }
    return result;
}

VyResult CVyMsgDistributor::Deliver(CVyMessage* message, std::uint16_t receiverId, bool parkIfMissing) {
    Lock lock(m_mapLock);
    auto found = m_registrations.find(receiverId);
    if (found == m_registrations.end()) {
        return parkIfMissing ? Park(message) : K_VYRES_FAIL;
    }
    const CVyMsgDistributeData& registration = found->second;
    if (registration.kind != K_VYDISTRIBUTE_THREAD && registration.kind != K_VYDISTRIBUTE_WINDOW) {
        return K_VYRES_FAIL;
    }
    message->SetReceiverName(registration.name);
    NotifyMonitors(message);
    const bool posted = m_poster.Post(registration, receiverId, static_cast<std::uintptr_t>(message->GetKind()),
                                      reinterpret_cast<std::intptr_t>(message));
    return posted ? K_VYRES_OK : K_VYRES_FAIL;
}
