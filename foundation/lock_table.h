// The process-wide lock table.
//
// Objects that are copied or passed between threads share a lock by remembering only its
// numeric key: the lock table hands out re-entrant critical sections
// (foundation/critical_section.h) by key. One table exists per process; components create
// their locks in it and lock and unlock by key.
//
// The table's own lock guards only the map; a keyed section is entered and left outside
// it, so a thread blocked on a keyed section never holds the table lock. Deleting a
// section that another thread holds or waits on is the caller's fault to avoid.
//
// Keys are never reused: the table counts on from the last key it handed out, and the
// table has a fixed capacity, so every creator of a keyed lock must delete it again when it
// goes. CVyKeyedLock does that.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/critical_section.h"
#include "result/result_codes.h"

// The key that no lock has.
constexpr std::int32_t K_VYLOCK_NONE = 0;
// Capacity of a table built with a maximum outside 1 to 255.
constexpr std::int32_t K_VYLOCKTABLE_DEFAULT_MAXIMUM = 255;

class CVyLockTable {
public:
    // maximum 1 to 255 is taken, any other value gives 255. At most maximum + 1 locks exist.
    explicit CVyLockTable(std::int32_t maximum = K_VYLOCKTABLE_DEFAULT_MAXIMUM);
    // Deletes every lock.
    ~CVyLockTable();
    CVyLockTable(const CVyLockTable&) = delete;
    CVyLockTable& operator=(const CVyLockTable&) = delete;

    // A new lock: key_out and the last key become its key (1 after -1 or at the start, else
    // the last key + 1). More locks than the maximum held already: 0x80000026; key already
    // in use (only after the keys have wrapped): 0x80000000; no memory: 0x80000006. key_out
    // is left unchanged on failure.
    VyResult CreateLock(std::int32_t& key_out);
    // Unknown key: 0x80000024; else the lock is removed and deleted, 0.
    VyResult DeleteLock(std::int32_t key);
    // Deletes every lock; 0.
    VyResult DeleteAll();
    // 1 and the key's section when the key is held, else 0 and null. The section stays
    // valid until its key is deleted.
    int Find(CVyCriticalSection*& section_out, std::int32_t key) const;
    // Enters or leaves the key's section (the table lock is held only for the look-up).
    // Unknown key: 0x80000024, nothing is entered or left; else 0.
    VyResult Lock(std::int32_t key);
    VyResult Unlock(std::int32_t key);

    std::int32_t GetMaximum() const { return m_maximum; }
    std::int32_t GetLastKey() const;
    std::size_t GetCount() const;

private:
    std::int32_t m_lastKey = 0;
    const std::int32_t m_maximum;
    std::map<std::int32_t, std::unique_ptr<CVyCriticalSection>> m_locks;
    mutable std::mutex m_tableLock;
};

// One keyed lock owned by its creator: deleted from the table when the owner goes, so a
// long-lived table does not fill up with the keys of objects that are long gone.
// Move-only; the table must outlive the lock.
class CVyKeyedLock {
public:
    CVyKeyedLock() = default;
    ~CVyKeyedLock() { Release(); }
    CVyKeyedLock(const CVyKeyedLock&) = delete;
    CVyKeyedLock& operator=(const CVyKeyedLock&) = delete;
    CVyKeyedLock(CVyKeyedLock&& other) noexcept;
    CVyKeyedLock& operator=(CVyKeyedLock&& other) noexcept;

    // Gives back a lock held already, then takes a new key from table: CreateLock's result
    // (0x8000000D for a null table).
    VyResult Create(CVyLockTable* table);
    // Deletes the key from its table, if one is held. The lock must not be entered.
    void Release();

    bool IsValid() const { return m_table != nullptr; }
    std::int32_t GetKey() const { return m_key; }
    CVyLockTable* GetTable() const { return m_table; }
    // The key's section; null when no key is held.
    CVyCriticalSection* GetSection() const { return m_section; }
    void Enter() const {
        if (m_section) m_section->Enter();
    }
    void Leave() const {
        if (m_section) m_section->Leave();
    }

private:
    CVyLockTable* m_table = nullptr;
    std::int32_t m_key = K_VYLOCK_NONE;
    CVyCriticalSection* m_section = nullptr;
};
