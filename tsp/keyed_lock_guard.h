// Enters a keyed lock for the life of the guard (nothing when the lock holds no key).
//
// Platform-free: no Windows header.
#pragma once

#include "foundation/lock_table.h"

class CVyKeyedLockGuard {
public:
    explicit CVyKeyedLockGuard(const CVyKeyedLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CVyKeyedLockGuard() { m_lock.Leave(); }
    CVyKeyedLockGuard(const CVyKeyedLockGuard&) = delete;
    CVyKeyedLockGuard& operator=(const CVyKeyedLockGuard&) = delete;

private:
    const CVyKeyedLock& m_lock;
};
