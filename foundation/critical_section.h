// CVyCriticalSection: a numbered re-entrant lock, the kind the lock table
// (foundation/lock_table.h) hands out by key.
//
// It is a std::recursive_mutex: re-entrant for the owning thread, exactly as a Windows
// critical section, and platform-free.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <mutex>

class CVyCriticalSection {
public:
    // number: the caller's tag for the section (the lock table gives its key).
    explicit CVyCriticalSection(std::uint32_t number = 0) : m_number(number) {}
    CVyCriticalSection(const CVyCriticalSection&) = delete;
    CVyCriticalSection& operator=(const CVyCriticalSection&) = delete;

    std::uint32_t GetNumber() const { return m_number; }
    // Waits until no other thread holds the section, then holds it. Re-entrant: the owning
    // thread may enter again; it must leave as often as it entered.
    void Enter();
    // Gives up one entry of the owning thread.
    void Leave();

private:
    const std::uint32_t m_number;
    std::recursive_mutex m_section;
};
