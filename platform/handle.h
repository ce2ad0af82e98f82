// Owner of one Windows kernel handle (thread, event, file, pipe): the destructor closes it.
//
// Windows-only header. Move-only, so a handle has exactly one owner.
#pragma once

#include <windows.h>

class CVyHandle {
public:
    CVyHandle() = default;
    explicit CVyHandle(HANDLE handle) : m_handle(handle) {}
    ~CVyHandle() { Close(); }

    CVyHandle(const CVyHandle&) = delete;
    CVyHandle& operator=(const CVyHandle&) = delete;
    CVyHandle(CVyHandle&& other) noexcept : m_handle(other.Release()) {}
    CVyHandle& operator=(CVyHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    HANDLE Get() const { return m_handle; }
    // Both null and INVALID_HANDLE_VALUE (what CreateFile returns on failure) mean "none".
    bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

    // Gives up ownership without closing.
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    // Closes the held handle and takes ownership of another one.
    void Reset(HANDLE handle = nullptr) {
        Close();
        m_handle = handle;
    }
    void Close() {
        if (IsValid()) {
            ::CloseHandle(m_handle);
        }
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};
