// The MSXML DOM form of the records: a COM interface owner, BSTR and VARIANT owners with the
// text conversions, and the DOM building blocks the records' DOM operations use.
//
// The provider itself creates no DOM document: a caller that works with MSXML hands in a
// document and a parent node (WriteToDOM) or a node (ReadFromDOM). Every COM failure is
// returned as a result code; nothing is thrown.
//
// Text crosses between the system's single-byte texts (Windows-1252, as everywhere in the
// system) and the DOM's wide strings with code page 1252, whatever the process's ANSI code
// page is, so a record reads the same on every machine.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <msxml2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "result/result_codes.h"

// Class and interface identifiers that mingw-w64 declares but its uuid library does not
// define.
extern const CLSID K_VYCLSID_DOMDocument30;
extern const CLSID K_VYCLSID_DOMDocument60;
extern const IID K_VYIID_IXMLDOMDocument2;

// Code page of the system's texts.
constexpr UINT K_VY_TEXT_CODE_PAGE = 1252;

// Owner of one COM interface pointer: released by the destructor.
template <typename T>
class CVyComPtr {
public:
    CVyComPtr() = default;
    // Takes over a reference the caller holds (no AddRef).
    explicit CVyComPtr(T* pointer) : m_pointer(pointer) {}
    ~CVyComPtr() { Reset(); }
    CVyComPtr(const CVyComPtr& other) : m_pointer(other.m_pointer) {
        if (m_pointer) m_pointer->AddRef();
    }
    CVyComPtr& operator=(const CVyComPtr& other) {
        if (this != &other) {
            if (other.m_pointer) other.m_pointer->AddRef();
            Reset(other.m_pointer);
        }
        return *this;
    }
    CVyComPtr(CVyComPtr&& other) noexcept : m_pointer(other.Detach()) {}
    CVyComPtr& operator=(CVyComPtr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    T* Get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // Releases the held pointer and hands out its slot for a COM out-argument.
    T** Out() {
        Reset();
        return &m_pointer;
    }
    // Releases the held pointer and takes over another reference.
    void Reset(T* pointer = nullptr) {
        T* old = m_pointer;
        m_pointer = pointer;
        if (old) old->Release();
    }
    T* Detach() {
        T* pointer = m_pointer;
        m_pointer = nullptr;
        return pointer;
    }
    // QueryInterface into out; E_POINTER when nothing is held.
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

    BSTR Get() const { return m_text; }
    // Frees the held string and hands out its slot for a COM out-argument.
    BSTR* Out() {
        Reset();
        return &m_text;
    }
    void Reset();
    // The wide form of a Windows-1252 text; 0x80000006 when it cannot be made.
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

    const VARIANT& Get() const { return m_value; }
    VARIANT* Out() {
        ::VariantClear(&m_value);
        return &m_value;
    }
    void SetUInt32(std::uint32_t value);

private:
    VARIANT m_value;
};

// The system's result for a COM result: success 0; E_OUTOFMEMORY 0x80000006; E_POINTER and
// E_INVALIDARG 0x8000000D; any other failure 0x80000000.
VyResult VyResultFromHResult(HRESULT hr);
// The Windows-1252 form of a wide string (null gives ""); 0x80000006 when it cannot be made.
VyResult VyTextFromBstr(std::string& out, BSTR text);

// ---- building.

// A new element named name; a null document 0x8000000D.
VyResult VyDOMCreateElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, const char* name);
// Sets the attribute name to value as an unsigned 32-bit variant.
VyResult VyDOMSetAttributeUInt32(IXMLDOMElement* element, const char* name, std::uint32_t value);
// Appends child under parent; null pointers 0x8000000D.
VyResult VyDOMAppendChild(IXMLDOMNode* parent, IXMLDOMNode* child);
// A record's element: named elementName, attribute "id" = idNumber, appended to parent.
// out receives it (null on failure). Null document or parent: 0x8000000D.
VyResult VyDOMWriteRecordElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, IXMLDOMNode* parent,
                                 const char* elementName, std::uint32_t idNumber);
// A child element named name with text as its text, appended to parent.
VyResult VyDOMAppendTextElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* name,
                                const std::string& text);

// ---- reading.

// Called with each child's node name and text (Windows-1252, as the DOM gives it); the
// visitor may change the text it is given.
using VyDOMChildVisitor = std::function<void(const std::string& name, std::string& text)>;
// Visits the children of node in order. A null node 0x8000000D; a child that cannot be
// read is skipped and its code reported; the others are still visited. Returns the first
// failure, else 0.
VyResult VyDOMForEachChild(IXMLDOMNode* node, const VyDOMChildVisitor& visit);
