// COM for the system: an owner of one interface pointer, BSTR and VARIANT owners with the
// text conversions, the system's result for a COM result, and the calling thread's COM
// apartment as a scope.
//
// Text crosses between the system's single-byte texts (Windows-1252, as everywhere in the
// system) and COM's wide strings with code page 1252, whatever the process's ANSI code page
// is, so a text converts the same on every machine. No COM failure is thrown.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// Code page of the system's texts.
constexpr UINT K_VY_TEXT_CODE_PAGE = 1252;

// Owner of one COM interface pointer: released by the destructor. A copy adds a reference.
template <typename T>
class CVyComPtr {
public:
    CVyComPtr() = default;
    // Takes over a reference the caller holds (no AddRef).
    explicit CVyComPtr(T* pointer) : m_pointer(pointer) {}
    ~CVyComPtr() { Reset(); }
    // Both hold the pointer, each with its own reference (AddRef).
    CVyComPtr(const CVyComPtr& other) : m_pointer(other.m_pointer) {
        if (m_pointer) m_pointer->AddRef();
    }
    // Releases the held pointer and holds other's with a reference of its own.
    CVyComPtr& operator=(const CVyComPtr& other) {
        if (this != &other) {
            if (other.m_pointer) other.m_pointer->AddRef();
            Reset(other.m_pointer);
        }
        return *this;
    }
    // Takes over other's reference; other is left empty.
    CVyComPtr(CVyComPtr&& other) noexcept : m_pointer(other.Detach()) {}
    // Releases the held pointer and takes over other's reference; other is left empty.
    CVyComPtr& operator=(CVyComPtr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    // The held pointer (null when empty), still owned by this object.
    T* Get() const { return m_pointer; }
    // The held object's members; only while a pointer is held.
    T* operator->() const { return m_pointer; }
    // TRUE while a pointer is held.
    explicit operator bool() const { return m_pointer != nullptr; }
    // Releases the held pointer and hands out its slot for a COM out-argument.
    T** Out() {
        Reset();
        return &m_pointer;
    }
    // Releases the held pointer and takes over another reference (no AddRef).
    void Reset(T* pointer = nullptr) {
        T* old = m_pointer;
        m_pointer = pointer;
        if (old) old->Release();
    }
    // Gives up the reference without releasing it: the caller owns it now; this is empty.
    T* Detach() {
        T* pointer = m_pointer;
        m_pointer = nullptr;
        return pointer;
    }
    // QueryInterface for iid into out, which is emptied first: what QueryInterface returns
    // (E_NOINTERFACE, out empty, when the object has no such interface). E_POINTER when
    // nothing is held; out is then left as it is.
    template <typename U>
    HRESULT As(CVyComPtr<U>& out, REFIID iid) const {
        if (!m_pointer) return E_POINTER;
        return m_pointer->QueryInterface(iid, reinterpret_cast<void**>(out.Out()));
    }

private:
    T* m_pointer = nullptr;
};

// Owner of one BSTR: freed by the destructor.
class CVyBstr {
public:
    CVyBstr() = default;
    ~CVyBstr() { Reset(); }
    CVyBstr(const CVyBstr&) = delete;
    CVyBstr& operator=(const CVyBstr&) = delete;

    // The held string (null when empty), still owned by this object.
    BSTR Get() const { return m_text; }
    // Frees the held string and hands out its slot for a COM out-argument.
    BSTR* Out() {
        Reset();
        return &m_text;
    }
    // Frees the held string; the owner is empty.
    void Reset();
    // Holds the wide form of a Windows-1252 text ("" gives an empty BSTR, not null):
    // K_VYRES_OK, or K_VYRES_NOMEMORY when it cannot be made (the owner is then empty).
    VyResult FromText(const std::string& text);

private:
    BSTR m_text = nullptr;
};

// Owner of one VARIANT: cleared by the destructor.
class CVyVariant {
public:
    CVyVariant() { ::VariantInit(&m_value); }
    ~CVyVariant() { ::VariantClear(&m_value); }
    CVyVariant(const CVyVariant&) = delete;
    CVyVariant& operator=(const CVyVariant&) = delete;

    // The held value (VT_EMPTY when nothing was set).
    const VARIANT& Get() const { return m_value; }
    // Clears the held value and hands out its slot for a COM out-argument.
    VARIANT* Out() {
        ::VariantClear(&m_value);
        return &m_value;
    }
    // Clears the held value and holds value as VT_UI4.
    void SetUInt32(std::uint32_t value);

private:
    VARIANT m_value;
};

// The system's result for a COM result: any success K_VYRES_OK; E_OUTOFMEMORY
// K_VYRES_NOMEMORY; E_POINTER and E_INVALIDARG K_VYRES_POINTER; any other failure K_VYRES_FAIL.
VyResult VyResultFromHResult(HRESULT hr);
// out = the Windows-1252 form of a wide string (null gives ""): K_VYRES_OK, or
// K_VYRES_NOMEMORY when it cannot be made (out is then "").
VyResult VyTextFromBstr(std::string& out, BSTR text);

// The calling thread inside a COM apartment for the life of the object: the constructor
// enters it (CoInitializeEx), the destructor leaves it (CoUninitialize) when it was entered,
// also when the thread was in that apartment before, as COM counts every successful entry.
// It belongs to the thread that made it: neither copied nor moved.
class CVyComApartment {
public:
    // mode: COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED, optionally with
    // COINIT_DISABLE_OLE1DDE.
    explicit CVyComApartment(DWORD mode);
    ~CVyComApartment();
    CVyComApartment(const CVyComApartment&) = delete;
    CVyComApartment& operator=(const CVyComApartment&) = delete;

    // TRUE when the thread is in the apartment through this object (S_OK or S_FALSE).
    bool IsEntered() const { return SUCCEEDED(m_result); }
    // What CoInitializeEx gave: S_OK (entered now), S_FALSE (the thread was in this apartment
    // already), RPC_E_CHANGED_MODE (the thread is in the other kind of apartment: not
    // entered), or another failure (not entered).
    HRESULT GetResult() const { return m_result; }

private:
    HRESULT m_result;
};
