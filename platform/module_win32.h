// The module that holds the calling code: the provider DLL, or the program the libraries are
// linked into, rather than the process's main program. Its resources and window classes are
// the system's own.
//
// Windows-only header.
#pragma once

#include <windows.h>

// The module that holds the platform library, and with it every caller: the libraries are
// static, so they all end up in the same module. Null when GetModuleHandleEx fails
// (GetLastError says why). The module's reference count is left as it is: the module cannot
// go away while its own code runs.
HMODULE VyCurrentModule();
