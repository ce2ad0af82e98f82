#include "net/socket_data.h"

#include <cstring>

#include <new>

#include "foundation/lock_table.h"
#include "threads/data_types.h"
#include "threads/message.h"

CVySocketData::CVySocketData() {
    StartTimer(K_VYSOCKETDATA_TIMER_ID, K_VYSOCKETDATA_INITIAL_LIFETIME_S, 0);
}

CVySocketData::~CVySocketData() {
    ReleaseRequestMessage();
}

void CVySocketData::ReleaseRequestMessage() {
    CVyMessage* message = m_requestMessage;
    m_requestMessage = nullptr;
    if (message == nullptr) {
        return;
    }
    // A message that carries this very record must not destroy it a second time.
    if (message->GetData() == VySocketDataAsData(this)) {
        CVyMessage::ReleaseMessageKeepData(message);
    } else {
        CVyMessage::ReleaseMessage(message);
    }
}

CVySocketData& CVySocketData::operator=(const CVySocketData& other) {
    if (this == &other) {
        return *this;
    }
    m_remote = other.m_remote;
    m_local = other.m_local;
    m_text = other.m_text;
    m_milliseconds = other.m_milliseconds;
    m_payloadForm = other.m_payloadForm;
    m_operation = other.m_operation;
    m_flags = other.m_flags;
    m_timers = other.m_timers;

    ReleaseRequestMessage();
    if (other.m_requestMessage != nullptr) {
        CVyMessage* clone = nullptr;
        if (other.m_requestMessage->GetData() == VySocketDataAsData(const_cast<CVySocketData*>(&other))) {
            // The source's request carries the source itself: a full clone would copy this
            // record again without end. The copy's request carries the copy instead.
            if (VySucceeded(other.m_requestMessage->CloneHeader(clone))) {
                clone->SetData(VySocketDataAsData(this));
            }
        } else if (VyFailed(other.m_requestMessage->Clone(clone))) {
            clone = nullptr;
        }
        m_requestMessage = clone;
    }

    // The whole payload is copied, whatever its length.
    m_binary = other.m_binary;

    m_ownerCookie = other.m_ownerCookie;
    m_ownerId = other.m_ownerId;
    m_udpTimerSwitch = other.m_udpTimerSwitch;
    m_udpTimerPeriod = other.m_udpTimerPeriod;
    m_datagram = other.m_datagram;
    m_connectWhenMissing = other.m_connectWhenMissing;
    return *this;
}

void CVySocketData::SetRequest(const std::string& address, std::uint32_t port, const std::string& text,
                               std::int32_t milliseconds) {
    m_remote.SetAddressText(address);
    m_remote.SetPort(port);
    m_text = text;
    m_binary.clear();
    m_milliseconds = milliseconds;
    m_payloadForm = K_VYPAYLOAD_TEXT;
}

void CVySocketData::SetTextPayload(const std::string& text) {
    m_text = text;
    m_payloadForm = K_VYPAYLOAD_TEXT;
}

void CVySocketData::SetTextPayload(const char* text) {
    SetTextPayload(text != nullptr ? std::string(text) : std::string());
}

void CVySocketData::SetTextPayload(const char* data, std::size_t length) {
    if (data == nullptr) {
        length = 0;
    }
    m_text.assign(data != nullptr ? data : "", length);
    m_payloadForm = K_VYPAYLOAD_TEXT;
}

VyResult CVySocketData::SetBinaryPayload(const void* bytes, std::uint32_t length) {
    if (bytes == nullptr || length == 0 || length > K_VYSOCKETDATA_MAX_BINARY_BYTES) {
        return K_VYRES_FAIL;
    }
    if (bytes == m_binary.data() && length == m_binary.size()) {
        m_payloadForm = K_VYPAYLOAD_BINARY;
        return K_VYRES_OK;
    }
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(bytes),
                                    static_cast<const unsigned char*>(bytes) + length);
    m_binary.swap(copy);
    m_payloadForm = K_VYPAYLOAD_BINARY;
    return K_VYRES_OK;
}

CVyTimer* CVySocketData::FindTimer(std::uint32_t id) {
    for (CVyTimer& timer : m_timers) {
        if (timer.GetId() == id) {
            return &timer;
        }
    }
    return nullptr;
}

void CVySocketData::StartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    if (id == 0) {
        return;
    }
    CVyTimer* timer = FindTimer(id);
    if (timer == nullptr) {
        m_timers.emplace_back(id);
        timer = &m_timers.back();
    }
    timer->Restart(seconds, milliseconds);
}

int CVySocketData::RestartTimer(std::uint32_t id, std::uint32_t seconds, std::uint32_t milliseconds) {
    if (id == 0) {
        return 0;
    }
    CVyTimer* timer = FindTimer(id);
    if (timer == nullptr) {
        return 0;
    }
    if (seconds + milliseconds != 0) {
        timer->SetTimeout(seconds, milliseconds);
    }
    timer->Start();
    return 1;
}

int CVySocketData::StopTimer(std::uint32_t id) {
    if (id == 0) {
        return 0;
    }
    CVyTimer* timer = FindTimer(id);
    return timer != nullptr ? timer->Stop() : 0;
}

bool CVySocketData::HasTimerExpired(std::uint32_t id) {
    bool any = false;
    for (CVyTimer& timer : m_timers) {
        if (id != 0 && timer.GetId() != id) {
            continue;
        }
        // A timer found expired at an earlier look stays expired.
        if (timer.IsExpired() || timer.HasExpired() != 0) {
            if (id != 0) {
                return true;
            }
            any = true;
        }
        if (id != 0) {
            return false;
        }
    }
    return any;
}

CVySocketData* VySocketDataOfMessage(const CVyMessage* message) {
    if (message == nullptr || message->GetDataType() != K_VYDT_CONMGR_SOCKETDATA) {
        return nullptr;
    }
    return VySocketDataOf(message->GetData());
}

CVySocketDataPtr VyTakeSocketData(CVyMessage* message) {
    CVySocketData* record = VySocketDataOfMessage(message);
    if (record == nullptr) {
        return nullptr;
    }
    message->SetData(nullptr);
    return CVySocketDataPtr(record);
}

VyResult VyRegisterSocketDataType() {
    CVyDataTypeOps ops;
    ops.create = []() -> CVyData* { return VySocketDataAsData(new (std::nothrow) CVySocketData()); };
    ops.copy = [](const CVyData& source, CVyData& destination) {
        *VySocketDataOf(&destination) = *VySocketDataOf(const_cast<CVyData*>(&source));
        return true;
    };
    ops.destroy = [](CVyData* record) { delete VySocketDataOf(record); };
    return VyRegisterDataType(K_VYDT_CONMGR_SOCKETDATA, ops);
}

// ---- the queue

CVySocketDataHandler::~CVySocketDataHandler() {
    if (m_lockTable != nullptr && m_lockNumber != 0) {
        if (VySucceeded(Lock())) {
            DeleteRecords();
            Unlock();
        }
        ReleaseLock();
    }
    DeleteRecords();
}

VyResult CVySocketDataHandler::AttachLock(CVyLockTable* table) {
    if (table == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    if (m_lockTable != nullptr && m_lockNumber != 0) {
        ReleaseLock();
    }
    m_lockTable = table;
    std::int32_t key = 0;
    const VyResult result = table->CreateLock(key);
    m_lockNumber = VySucceeded(result) ? key : 0;
    return SetLastResult(result);
}

VyResult CVySocketDataHandler::ReleaseLock() {
    if (m_lockTable == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    VyResult result = K_VYRES_OK;
    if (m_lockNumber != 0) {
        result = m_lockTable->DeleteLock(m_lockNumber);
    }
    m_lockNumber = 0;
    return SetLastResult(result);
}

VyResult CVySocketDataHandler::Lock() {
    if (m_lockTable == nullptr || m_lockNumber == 0) {
        return K_VYRES_FAIL;
    }
    return m_lockTable->Lock(m_lockNumber);
}

VyResult CVySocketDataHandler::Unlock() {
    return m_lockTable->Unlock(m_lockNumber);
}

void CVySocketDataHandler::DeleteRecords() {
    m_records.clear();
    m_count.store(0);
}

VyResult CVySocketDataHandler::Add(CVySocketData*& record) {
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        return SetLastResult(locked);
    }
    VyResult result = K_VYRES_OK;
    if (record == nullptr) {
        result = K_VYRES_POINTER;
    } else if (static_cast<std::int32_t>(m_records.size()) > m_capacity) {
        result = K_VYRES_FULL;
    } else {
        record->RestartTimer(K_VYSOCKETDATA_TIMER_ID, static_cast<std::uint32_t>(m_queueLifetime), 0);
        m_records.emplace_back(record);
        m_count.store(static_cast<std::int32_t>(m_records.size()));
        record = nullptr;
    }
    const VyResult unlocked = Unlock();
    return SetLastResult(VyFailed(result) ? result : unlocked);
}

VyResult CVySocketDataHandler::Remove(CVySocketData* record) {
    if (record == nullptr) {
        return SetLastResult(K_VYRES_POINTER);
    }
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        return SetLastResult(locked);
    }
    // Taken out, not deleted: the caller has it.
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->get() == record) {
            it->release();
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
    m_count.store(static_cast<std::int32_t>(m_records.size()));
    return SetLastResult(Unlock());
}

VyResult CVySocketDataHandler::Add(CVySocketDataPtr& record) {
    CVySocketData* queued = record.get();
    const VyResult result = Add(queued);
    if (queued == nullptr) {
        record.release();
    }
    return result;
}

CVySocketDataPtr CVySocketDataHandler::TakeFirst() {
    CVySocketData* record = nullptr;
    TakeFirst(record);
    return CVySocketDataPtr(record);
}

CVySocketDataPtr CVySocketDataHandler::TakeFirstExpired(std::uint32_t timerId) {
    CVySocketData* record = nullptr;
    TakeFirstExpired(timerId, record);
    return CVySocketDataPtr(record);
}

VyResult CVySocketDataHandler::TakeFirst(CVySocketData*& record) {
    record = nullptr;
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        return SetLastResult(locked);
    }
    VyResult result = K_VYRES_NOTFOUND;
    if (!m_records.empty()) {
        record = m_records.front().release();
        m_records.pop_front();
        m_count.store(static_cast<std::int32_t>(m_records.size()));
        result = K_VYRES_OK;
    }
    Unlock();
    return SetLastResult(result);
}

VyResult CVySocketDataHandler::TakeFirstExpired(std::uint32_t timerId, CVySocketData*& record) {
    record = nullptr;
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        return SetLastResult(locked);
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if ((*it)->HasTimerExpired(timerId)) {
            record = it->release();
            record->StopTimer(timerId);
            m_records.erase(it);
            m_count.store(static_cast<std::int32_t>(m_records.size()));
            break;
        }
    }
    return SetLastResult(Unlock());
}

VyResult CVySocketDataHandler::GetFirstPosition(Position& position) {
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        position = Position();
        return SetLastResult(locked);
    }
    position = Position(m_records.cbegin(), m_records.cend());
    return SetLastResult(Unlock());
}

CVySocketData* CVySocketDataHandler::GetNextRecord(Position& position) {
    if (VyFailed(Lock())) {
        return nullptr;
    }
    CVySocketData* record = position.IsEnd() ? nullptr : position.Advance()->get();
    Unlock();
    return record;
}

VyResult CVySocketDataHandler::DeleteAll() {
    const VyResult locked = Lock();
    if (VyFailed(locked)) {
        return SetLastResult(locked);
    }
    DeleteRecords();
    return SetLastResult(Unlock());
}
