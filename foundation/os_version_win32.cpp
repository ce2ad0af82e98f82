// GetVersionExA query of the running Windows version.
#include <windows.h>

#include "foundation/os_version.h"

bool VyQueryOSVersion(VyOSVersion& version) {
    OSVERSIONINFOA basic = {};
    basic.dwOSVersionInfoSize = sizeof basic;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&basic)) return false;
    version.platformId = basic.dwPlatformId;
    version.major = basic.dwMajorVersion;
    version.minor = basic.dwMinorVersion;
    version.build = basic.dwBuildNumber;
    if (basic.dwPlatformId == VER_PLATFORM_WIN32_NT && basic.dwMajorVersion > 4) {
        OSVERSIONINFOEXA extended = {};
        extended.dwOSVersionInfoSize = sizeof extended;
        if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
            version.platformId = extended.dwPlatformId;
            version.major = extended.dwMajorVersion;
            version.minor = extended.dwMinorVersion;
            version.build = extended.dwBuildNumber;
        }
    }
#pragma GCC diagnostic pop
    return true;
}
