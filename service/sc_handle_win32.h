// CVyScHandle: a service-manager handle, closed at the end of its scope.
//
// Windows-only header.
#pragma once

#include <windows.h>

class CVyScHandle {
public:
    explicit CVyScHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~CVyScHandle() {
        if (m_handle != nullptr) ::CloseServiceHandle(m_handle);
    }
    CVyScHandle(const CVyScHandle&) = delete;
    CVyScHandle& operator=(const CVyScHandle&) = delete;
    SC_HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SC_HANDLE m_handle;
};
