#include "tsp/tapi_text_win32.h"

#include <vector>

std::string VyTapiTextToAnsi(LPCWSTR text, std::size_t maxBytes) {
    if (text == nullptr || text[0] == L'\0' || maxBytes == 0) {
        return std::string();
    }
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return std::string();
    }
    std::vector<char> bytes(static_cast<std::size_t>(needed));
    if (::WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), needed, nullptr, nullptr) != needed) {
        return std::string();
    }
    std::string converted(bytes.data());
    // Whole characters only: a double-byte code page must not lose half of one.
    std::size_t cut = 0;
    while (cut < converted.size()) {
        const std::size_t step = ::IsDBCSLeadByte(static_cast<BYTE>(converted[cut])) ? 2 : 1;
        if (cut + step > maxBytes) {
            break;
        }
        cut += step;
    }
    converted.resize(cut);
    return converted;
}

std::u16string VyAnsiToTapiText(const std::string& text) {
    if (text.empty()) {
        return std::u16string();
    }
    const int size = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (needed <= 0) {
        return std::u16string();
    }
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, text.data(), size, reinterpret_cast<wchar_t*>(&wide[0]), needed) != needed) {
        return std::u16string();
    }
    return wide;
}
