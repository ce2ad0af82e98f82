// The tapi32 stand-in: a DLL named tapi32.dll that a test loads in place of wine's (with
// WINEDLLOVERRIDES tapi32=n), answering what the test set.
//
// lineGetProviderList answers the provider list the test gave: when the caller's buffer is
// smaller, it fills the fixed part with dwNeededSize and answers either
// LINEERR_STRUCTURETOOSMALL or 0 (both are TAPI's ways to say "too small"), as the test chose;
// every dwTotalSize it was asked with is kept. The location and translation functions the
// provider's lower layers import answer LINEERR_OPERATIONFAILED.
//
// Windows only; uses none of the project's libraries.
#include <windows.h>

#include <cstring>

#include "provider_file_win32.h"
#include <mutex>
#include <vector>

namespace {

constexpr LONG kTooSmall = static_cast<LONG>(0x8000004D);
constexpr LONG kFailed = static_cast<LONG>(0x80000048);
constexpr DWORD kFixedSize = 24;

std::mutex g_lock;
std::vector<unsigned char> g_list;
bool g_tooSmallAsError = true;
std::vector<DWORD> g_asked;

void WriteWord(unsigned char* buffer, DWORD offset, DWORD value) {
    std::memcpy(buffer + offset, &value, sizeof(value));
}

}  // namespace

extern "C" {

// The list the next calls answer (a LINEPROVIDERLIST of bytes bytes, dwTotalSize ignored);
// tooSmallAsError: a short buffer gets LINEERR_STRUCTURETOOSMALL, else 0 with dwNeededSize.
__declspec(dllexport) void WINAPI VyTapiStandInSetProviderList(const unsigned char* list, DWORD bytes,
                                                                BOOL tooSmallAsError) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_list.assign(list, list + bytes);
    g_tooSmallAsError = tooSmallAsError != FALSE;
    g_asked.clear();
}

// The buffer sizes lineGetProviderList was called with since the list was set: how many
// (at most max are copied).
__declspec(dllexport) DWORD WINAPI VyTapiStandInAskedSizes(DWORD* sizes, DWORD max) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (DWORD i = 0; i < max && i < g_asked.size(); ++i) sizes[i] = g_asked[i];
    return static_cast<DWORD>(g_asked.size());
}

__declspec(dllexport) LONG WINAPI lineGetProviderList(DWORD apiVersion, void* lpProviderList) {
    if (VyProviderFileActive()) return VyFileGetProviderList(apiVersion, lpProviderList);
    std::lock_guard<std::mutex> lock(g_lock);
    if (lpProviderList == nullptr) return kFailed;
    auto* buffer = static_cast<unsigned char*>(lpProviderList);
    DWORD total = 0;
    std::memcpy(&total, buffer, sizeof(total));
    g_asked.push_back(total);
    const DWORD needed = static_cast<DWORD>(g_list.size());
    if (total < needed) {
        if (total >= kFixedSize) {
            std::memset(buffer + 4, 0, kFixedSize - 4);
            WriteWord(buffer, 4, needed);
            WriteWord(buffer, 8, kFixedSize);
        }
        return g_tooSmallAsError ? kTooSmall : 0;
    }
    std::memcpy(buffer + 4, g_list.data() + 4, needed - 4);
    return 0;
}

__declspec(dllexport) LONG WINAPI lineGetCountryW(DWORD, DWORD, void*) { return kFailed; }
__declspec(dllexport) LONG WINAPI lineTranslateAddressW(void*, DWORD, DWORD, LPCWSTR, DWORD, DWORD, void*) {
    return kFailed;
}
__declspec(dllexport) LONG WINAPI tapiGetLocationInfoW(LPWSTR, LPWSTR) { return kFailed; }

}  // extern "C"
