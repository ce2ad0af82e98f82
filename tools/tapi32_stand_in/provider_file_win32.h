// The stand-in's provider list kept in a file, so that a test process and the program it runs
// share it: the file named by the environment variable VY_TAPI32_PROVIDERS. Without that
// variable the list the test set in memory answers (tapi32_stand_in_win32.cpp).
//
// Lines of the file (the test seeds it; the stand-in rewrites it after each change):
//   provider <id> <file name>   a listed provider (the name as given, folder part included)
//   next <id>                   the next permanent id (rising, never reused)
//   toosmall tapi|error         a short buffer: 0 with dwNeededSize (TAPI's way), or
//                               LINEERR_STRUCTURETOOSMALL (the default)
//   corrupt                     the first entry's name offset points outside the list
//   fail <add|config|list|remove> <hex code>   the function answers that code
//   added <id> <ms>, configured <id> <ms>      written by the stand-in: the id and the tick
//                               count of the call
#pragma once

#include <windows.h>

// TRUE when VY_TAPI32_PROVIDERS names the list file.
bool VyProviderFileActive();
LONG VyFileGetProviderList(DWORD apiVersion, void* list);
