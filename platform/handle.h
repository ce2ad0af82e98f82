// Owners of one Windows kernel handle: the destructor closes it.
//
//   CVyHandle       threads, events, pipes: empty is null
//   CVyFileHandle   files from CreateFile: empty is INVALID_HANDLE_VALUE, CreateFile's failure
//
// Both take null and INVALID_HANDLE_VALUE as "no handle" (IsValid FALSE, nothing to close);
// they differ only in what Get gives while they hold nothing. Move-only, so a handle has
// exactly one owner.
//
// Windows-only header.
#pragma once

#include <windows.h>

// The value an owner holds while it holds nothing.
struct CVyKernelHandleTraits {
    static HANDLE Empty() { return nullptr; }
};
struct CVyFileHandleTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
};

template <typename Traits>
class CVyHandleOwner {
public:
    CVyHandleOwner() = default;
    // Takes over handle as it is given (a failed Create... call's result makes an owner that
    // holds nothing).
    explicit CVyHandleOwner(HANDLE handle) : m_handle(handle) {}
    ~CVyHandleOwner() { Close(); }

    CVyHandleOwner(const CVyHandleOwner&) = delete;
    CVyHandleOwner& operator=(const CVyHandleOwner&) = delete;
    // The other owner is left empty.
    CVyHandleOwner(CVyHandleOwner&& other) noexcept : m_handle(other.Release()) {}
    // Closes the held handle, then takes over the other owner's; the other is left empty.
    CVyHandleOwner& operator=(CVyHandleOwner&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    // The held handle; the empty value (see above) once closed or released.
    HANDLE Get() const { return m_handle; }
    // TRUE while a handle is held: neither null nor INVALID_HANDLE_VALUE.
    bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }

    // Gives up ownership without closing: the held handle, and the owner is empty.
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = Traits::Empty();
        return handle;
    }
    // Closes the held handle (a caller that needs the outcome calls Close first) and takes
    // ownership of handle.
    void Reset(HANDLE handle = Traits::Empty()) {
        Close();
        m_handle = handle;
    }
    // Closes the held handle; the owner is empty afterwards whatever the outcome, so the
    // handle is never closed twice. TRUE when it was closed or nothing was held; FALSE when
    // CloseHandle failed, GetLastError then says why (ERROR_INVALID_HANDLE for a value that
    // was no open handle).
    BOOL Close() {
        if (!IsValid()) {
            m_handle = Traits::Empty();
            return TRUE;
        }
        const BOOL closed = ::CloseHandle(m_handle);
        m_handle = Traits::Empty();
        return closed;
    }

private:
    HANDLE m_handle = Traits::Empty();
};

using CVyHandle = CVyHandleOwner<CVyKernelHandleTraits>;
using CVyFileHandle = CVyHandleOwner<CVyFileHandleTraits>;
