// What the provider's configuration entry point hands the dialog it opens: the caller's
// window, the telephony service's user-interface callback and the permanent provider id.
//
// Windows-only header.
#pragma once

#include <windows.h>

// The user-interface callback that the telephony service gives the provider's UI entry
// points (the TUISPIDLLCALLBACK form).
using VyUIDLLCallback = LONG(WINAPI*)(DWORD_PTR objectId, DWORD objectType, LPVOID params, DWORD size);

struct CVyProviderDialogRequest {
    HWND owner = nullptr;                // owns the dialog's windows and boxes
    VyUIDLLCallback callback = nullptr;  // tells the running provider to read its settings again
    DWORD providerId = 0;                // the permanent provider id, passed to the callback
};
