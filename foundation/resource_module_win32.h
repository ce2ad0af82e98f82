// The module whose resources this code loads: the one that holds the code (the provider DLL,
// or the program it is linked into), not the process's main program.
//
// Windows only.
#pragma once

#include <windows.h>

// Null when the module cannot be found.
inline HMODULE VyResourceModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&VyResourceModule), &module)) {
        return nullptr;
    }
    return module;
}
