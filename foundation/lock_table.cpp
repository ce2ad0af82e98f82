#include "foundation/lock_table.h"

#include <new>
#include <utility>

namespace {

// The key after last. Counted unsigned so that it wraps instead of overflowing; 0 (no lock)
// and -1 are never handed out, the count starts again at 1.
std::int32_t NextKey(std::int32_t last) {
    const std::uint32_t next = static_cast<std::uint32_t>(last) + 1u;
    if (next == 0u || next == 0xFFFFFFFFu) return 1;
    return static_cast<std::int32_t>(next);
}

}  // namespace

CVyLockTable::CVyLockTable(std::int32_t maximum)
    : m_maximum(maximum >= 1 && maximum <= K_VYLOCKTABLE_DEFAULT_MAXIMUM ? maximum
                                                                         : K_VYLOCKTABLE_DEFAULT_MAXIMUM) {}

CVyLockTable::~CVyLockTable() { DeleteAll(); }

VyResult CVyLockTable::CreateLock(std::int32_t& key_out) {
    std::lock_guard<std::mutex> guard(m_tableLock);
    if (m_locks.size() > static_cast<std::size_t>(m_maximum)) return K_VYRES_FULL;
    const std::int32_t key = NextKey(m_lastKey);
    if (m_locks.count(key) != 0) return K_VYRES_FAIL;
    std::unique_ptr<CVyCriticalSection> section(new (std::nothrow) CVyCriticalSection(static_cast<std::uint32_t>(key)));
    if (!section) return K_VYRES_NOMEMORY;
    m_locks.emplace(key, std::move(section));
    m_lastKey = key;
    key_out = key;
    return K_VYRES_OK;
}

VyResult CVyLockTable::DeleteLock(std::int32_t key) {
    std::lock_guard<std::mutex> guard(m_tableLock);
    const auto found = m_locks.find(key);
    if (found == m_locks.end()) return K_VYRES_NOTFOUND;
    m_locks.erase(found);
    return K_VYRES_OK;
}

VyResult CVyLockTable::DeleteAll() {
    std::lock_guard<std::mutex> guard(m_tableLock);
    m_locks.clear();
    return K_VYRES_OK;
}

int CVyLockTable::Find(CVyCriticalSection*& section_out, std::int32_t key) const {
    std::lock_guard<std::mutex> guard(m_tableLock);
    const auto found = m_locks.find(key);
    section_out = found == m_locks.end() ? nullptr : found->second.get();
    return section_out ? 1 : 0;
}

VyResult CVyLockTable::Lock(std::int32_t key) {
    CVyCriticalSection* section = nullptr;
    if (!Find(section, key)) return K_VYRES_NOTFOUND;
    section->Enter();
    return K_VYRES_OK;
}

VyResult CVyLockTable::Unlock(std::int32_t key) {
    CVyCriticalSection* section = nullptr;
    if (!Find(section, key)) return K_VYRES_NOTFOUND;
    section->Leave();
    return K_VYRES_OK;
}

std::int32_t CVyLockTable::GetLastKey() const {
    std::lock_guard<std::mutex> guard(m_tableLock);
    return m_lastKey;
}

std::size_t CVyLockTable::GetCount() const {
    std::lock_guard<std::mutex> guard(m_tableLock);
    return m_locks.size();
}

// ---------------------------------------------------------------------------------------

CVyKeyedLock::CVyKeyedLock(CVyKeyedLock&& other) noexcept
    : m_table(std::exchange(other.m_table, nullptr)),
      m_key(std::exchange(other.m_key, K_VYLOCK_NONE)),
      m_section(std::exchange(other.m_section, nullptr)) {}

CVyKeyedLock& CVyKeyedLock::operator=(CVyKeyedLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_table = std::exchange(other.m_table, nullptr);
        m_key = std::exchange(other.m_key, K_VYLOCK_NONE);
        m_section = std::exchange(other.m_section, nullptr);
    }
    return *this;
}

VyResult CVyKeyedLock::Create(CVyLockTable* table) {
    Release();
    if (!table) return K_VYRES_POINTER;
    std::int32_t key = K_VYLOCK_NONE;
    const VyResult result = table->CreateLock(key);
    if (result != K_VYRES_OK) return result;
    CVyCriticalSection* section = nullptr;
    table->Find(section, key);
    m_table = table;
    m_key = key;
    m_section = section;
    return K_VYRES_OK;
}

void CVyKeyedLock::Release() {
    if (m_table) m_table->DeleteLock(m_key);
    m_table = nullptr;
    m_key = K_VYLOCK_NONE;
    m_section = nullptr;
}
