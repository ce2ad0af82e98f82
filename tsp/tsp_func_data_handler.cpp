#include "tsp/tsp_func_data_handler.h"

#include <new>
#include <vector>

#include "tsp/keyed_lock_guard.h"
#include "tsp/tsp_ids.h"

CVyTSPFuncDataHandler::~CVyTSPFuncDataHandler() {
    Shutdown();
}

VyResult CVyTSPFuncDataHandler::AttachLock(CVyLockTable* table) {
    return m_lock.Create(table);
}

VyResult CVyTSPFuncDataHandler::CreateAndAdd(CVyTSPFuncDataRef& out) {
    out.Reset();
    CVyTSPFuncData* record = new (std::nothrow) CVyTSPFuncData();
    if (record == nullptr) {
        return K_VYRES_NOMEMORY;
    }
    CVyTSPFuncDataRef created = CVyTSPFuncDataRef::Adopt(record);
    const VyResult result = Add(record);
    if (result == K_VYRES_OK) {
        out = created;
    }
    return result;
}

VyResult CVyTSPFuncDataHandler::CheckAdd(const CVyTSPFuncData* record) const {
    if (m_records.size() > K_VYTSPFUNCDATAHANDLER_CAPACITY) {
        return K_VYRES_FULL;
    }
    if (record == nullptr) {
        return K_VYRES_POINTER;
    }
    return m_lock.IsValid() ? K_VYRES_OK : K_VYRES_FAIL;
}

std::uint32_t CVyTSPFuncDataHandler::NextFreeKey() {
    do {
        ++m_lastKey;
    } while (m_lastKey == 0 || m_records.count(m_lastKey) != 0);
    return m_lastKey;
}

VyResult CVyTSPFuncDataHandler::Add(CVyTSPFuncData* record, std::uint32_t* key) {
    CVyKeyedLockGuard guard(m_lock);
    const VyResult result = CheckAdd(record);
    if (result != K_VYRES_OK) {
        return result;
    }
    record->RestartTimer();
    const std::uint32_t newKey = NextFreeKey();
    record->SetHandlerKey(newKey);
    record->AddRef();
    m_records.emplace(newKey, record);
    if (key != nullptr) {
        *key = newKey;
    }
    return K_VYRES_OK;
}

VyResult CVyTSPFuncDataHandler::AddUnderKey(CVyTSPFuncData* record, std::uint32_t key) {
    CVyKeyedLockGuard guard(m_lock);
    const VyResult result = CheckAdd(record);
    if (result != K_VYRES_OK) {
        return result;
    }
    if (m_records.count(key) != 0) {
        return K_VYRES_DUPLICATE;
    }
    record->AddRef();
    m_records.emplace(key, record);
    return K_VYRES_OK;
}

VyResult CVyTSPFuncDataHandler::Remove(CVyTSPFuncDataRef& out, std::uint32_t key) {
    out.Reset();
    if (!m_lock.IsValid()) {
        return K_VYRES_FAIL;
    }
    CVyKeyedLockGuard guard(m_lock);
    const auto found = m_records.find(key);
    if (found == m_records.end()) {
        return K_VYRES_NOTFOUND;
    }
    out = CVyTSPFuncDataRef::Adopt(found->second);
    m_records.erase(found);
    return K_VYRES_OK;
}

VyResult CVyTSPFuncDataHandler::RemoveRecord(CVyTSPFuncDataRef& out, CVyTSPFuncData* record) {
    out.Reset();
    if (record == nullptr) {
        return K_VYRES_POINTER;
    }
    if (!m_lock.IsValid()) {
        return K_VYRES_FAIL;
    }
    CVyKeyedLockGuard guard(m_lock);
    const auto found = m_records.find(record->GetHandlerKey());
    if (found == m_records.end() || found->second != record) {
        return K_VYRES_NOTFOUND;
    }
    out = CVyTSPFuncDataRef::Adopt(found->second);
    m_records.erase(found);
    return K_VYRES_OK;
}

CVyTSPFuncDataHandler::Position CVyTSPFuncDataHandler::GetStartPosition() const {
    if (!m_lock.IsValid()) {
        return 0;
    }
    CVyKeyedLockGuard guard(m_lock);
    return m_records.empty() ? 0 : m_records.begin()->first;
}

CVyTSPFuncDataRef CVyTSPFuncDataHandler::GetNext(Position& position) const {
    if (!m_lock.IsValid() || position == 0) {
        position = 0;
        return CVyTSPFuncDataRef();
    }
    CVyKeyedLockGuard guard(m_lock);
    auto found = m_records.lower_bound(position);
    if (found == m_records.end()) {
        position = 0;
        return CVyTSPFuncDataRef();
    }
    CVyTSPFuncDataRef record = CVyTSPFuncDataRef::Share(found->second);
    ++found;
    position = found == m_records.end() ? 0 : found->first;
    return record;
}

VyResult CVyTSPFuncDataHandler::Reap() {
    if (!m_lock.IsValid()) {
        return K_VYRES_FAIL;
    }
    // References are dropped after the lock is left: a record's last release deletes it.
    std::vector<CVyTSPFuncDataRef> gone;
    {
        CVyKeyedLockGuard guard(m_lock);
        for (auto it = m_records.begin(); it != m_records.end();) {
            CVyTSPFuncData* record = it->second;
            const bool expired = record->HasExpired();
            if (expired || record->GetRefCount() == 1) {
                if (expired) {
                    record->Fail(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
                }
                gone.push_back(CVyTSPFuncDataRef::Adopt(record));
                it = m_records.erase(it);
            } else {
                ++it;
            }
        }
    }
    return K_VYRES_OK;
}

std::size_t CVyTSPFuncDataHandler::FailOlderThan(std::uint32_t seconds) {
    if (!m_lock.IsValid()) {
        return 0;
    }
    std::vector<CVyTSPFuncDataRef> gone;
    {
        CVyKeyedLockGuard guard(m_lock);
        for (auto it = m_records.begin(); it != m_records.end();) {
            if (it->second->IsOlderThan(seconds)) {
                it->second->Fail(static_cast<LONG>(K_VYLINEERR_OPERATIONFAILED));
                gone.push_back(CVyTSPFuncDataRef::Adopt(it->second));
                it = m_records.erase(it);
            } else {
                ++it;
            }
        }
    }
    return gone.size();
}

void CVyTSPFuncDataHandler::ReleaseAll() {
    std::vector<CVyTSPFuncDataRef> gone;
    {
        CVyKeyedLockGuard guard(m_lock);
        for (auto& entry : m_records) {
            gone.push_back(CVyTSPFuncDataRef::Adopt(entry.second));
        }
        m_records.clear();
    }
}

VyResult CVyTSPFuncDataHandler::RemoveAll() {
    if (!m_lock.IsValid()) {
        return K_VYRES_FAIL;
    }
    ReleaseAll();
    return K_VYRES_OK;
}

VyResult CVyTSPFuncDataHandler::Shutdown() {
    // Without a lock nobody else can reach the map.
    ReleaseAll();
    m_lock.Release();
    return K_VYRES_OK;
}

std::size_t CVyTSPFuncDataHandler::GetCount() const {
    CVyKeyedLockGuard guard(m_lock);
    return m_records.size();
}

std::uint32_t CVyTSPFuncDataHandler::GetLastKey() const {
    CVyKeyedLockGuard guard(m_lock);
    return m_lastKey;
}
