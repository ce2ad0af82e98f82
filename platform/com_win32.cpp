#include "platform/com_win32.h"

#include <vector>

void CVyBstr::Reset() {
    if (m_text) ::SysFreeString(m_text);
    m_text = nullptr;
}

VyResult CVyBstr::FromText(const std::string& text) {
    Reset();
    if (text.empty()) {
        m_text = ::SysAllocString(L"");
        return m_text ? K_VYRES_OK : K_VYRES_NOMEMORY;
    }
    const int size = static_cast<int>(text.size());
    const int wideSize = ::MultiByteToWideChar(K_VY_TEXT_CODE_PAGE, 0, text.data(), size, nullptr, 0);
    if (wideSize <= 0) return K_VYRES_NOMEMORY;
    m_text = ::SysAllocStringLen(nullptr, static_cast<UINT>(wideSize));
    if (!m_text) return K_VYRES_NOMEMORY;
    if (::MultiByteToWideChar(K_VY_TEXT_CODE_PAGE, 0, text.data(), size, m_text, wideSize) != wideSize) {
        Reset();
        return K_VYRES_NOMEMORY;
    }
    return K_VYRES_OK;
}

void CVyVariant::SetUInt32(std::uint32_t value) {
    ::VariantClear(&m_value);
    m_value.vt = VT_UI4;
    m_value.ulVal = value;
}

VyResult VyResultFromHResult(HRESULT hr) {
    if (SUCCEEDED(hr)) return K_VYRES_OK;
    switch (hr) {
        case E_OUTOFMEMORY: return K_VYRES_NOMEMORY;
        case E_POINTER:
        case E_INVALIDARG: return K_VYRES_POINTER;
        default: return K_VYRES_FAIL;
    }
}

VyResult VyTextFromBstr(std::string& out, BSTR text) {
    out.clear();
    const UINT length = text ? ::SysStringLen(text) : 0;
    if (length == 0) return K_VYRES_OK;
    const int wideSize = static_cast<int>(length);
    const int size = ::WideCharToMultiByte(K_VY_TEXT_CODE_PAGE, 0, text, wideSize, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return K_VYRES_NOMEMORY;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (::WideCharToMultiByte(K_VY_TEXT_CODE_PAGE, 0, text, wideSize, buffer.data(), size, nullptr, nullptr) != size) {
        return K_VYRES_NOMEMORY;
    }
    out.assign(buffer.data(), buffer.size());
    return K_VYRES_OK;
}

CVyComApartment::CVyComApartment(DWORD mode) : m_result(::CoInitializeEx(nullptr, mode)) {}

CVyComApartment::~CVyComApartment() {
    if (IsEntered()) ::CoUninitialize();
}
