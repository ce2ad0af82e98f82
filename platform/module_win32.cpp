#include "platform/module_win32.h"

HMODULE VyCurrentModule() {
    HMODULE module = nullptr;
    // The address of this function lies inside the module that was linked with it.
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&VyCurrentModule), &module)) {
        return nullptr;
    }
    return module;
}
