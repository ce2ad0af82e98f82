#include "foundation/error_text_win32.h"

#include <windows.h>

VyResult VyGetErrorText(std::string& text, std::uint32_t errorCode) {
    text.clear();
    char* message = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        errorCode, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&message), 0, nullptr);
    if (length != 0 && message) {
        text.assign(message, length);
    }
    if (message) {
        LocalFree(message);
    }
    return K_VYRES_OK;
}
