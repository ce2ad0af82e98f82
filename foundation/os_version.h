// The operating-system version class: one number for the Windows release the program runs
// on, computed once and kept for the life of the process.
//
// The class table is platform-free and takes a version record, so every row can be
// checked with made-up versions; the query itself (GetVersionExA) lives in
// os_version_win32.cpp. Every Windows release after Windows Server 2003 (and wine, which
// reports 6.1) has class 0: read 0 as "a current Windows NT".
#pragma once

#include <cstdint>

// Platform identifiers of the version record (dwPlatformId).
constexpr std::uint32_t K_VYOS_PLATFORM_WIN32S = 0;
constexpr std::uint32_t K_VYOS_PLATFORM_WINDOWS = 1;  // Windows 95, 98, Me
constexpr std::uint32_t K_VYOS_PLATFORM_NT = 2;
constexpr std::uint32_t K_VYOS_PLATFORM_CE = 3;

struct VyOSVersion {
    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;  // only its low 16 bits count
};

// Windows 9x 4.x (minor below 10): build 950 -> 1, 951..1080 -> 2, above 1080 -> 3;
// 4.10: build 1998 -> 4, 1999..2182 -> 5, above 2182 -> 6; 4.90 -> 7.
// Windows NT 3.51 -> 101, 4.0 -> 102, 5.0 -> 103, 5.1 -> 104, 5.2 -> 105.
// Windows CE -> 201. Anything else -> 0.
int VyOSClassFromVersion(const VyOSVersion& version);

// Asks the platform for the running version: GetVersionExA with the basic record, and on
// Windows NT above major version 4 again with the extended record. False when the query
// fails (the native build has no such query and always answers false).
bool VyQueryOSVersion(VyOSVersion& version);

// The class of the version query reports; 0 when query fails.
int VyOSClassFromQuery(bool (*query)(VyOSVersion& version));

// The class of the running system, computed on the first call (the program's static
// globals make that call while they are built) and the same for the rest of the process.
// 0 when the version cannot be queried.
int VyGetOSClass();
