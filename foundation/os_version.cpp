#include "foundation/os_version.h"

namespace {

int Windows9xClass(std::uint32_t minor, std::uint32_t build) {
    if (minor < 10) {
        if (build == 950) return 1;
        if (build > 950 && build <= 1080) return 2;
        if (build > 1080) return 3;
        return 0;
    }
    if (minor == 10) {
        if (build == 1998) return 4;
        if (build > 1998 && build <= 2182) return 5;
        if (build > 2182) return 6;
        return 0;
    }
    return minor == 90 ? 7 : 0;
}

int WindowsNTClass(std::uint32_t major, std::uint32_t minor) {
    if (major == 3 && minor == 51) return 101;
    if (major == 4 && minor == 0) return 102;
    if (major == 5 && minor <= 2) return 103 + static_cast<int>(minor);
    return 0;
}

}  // namespace

int VyOSClassFromVersion(const VyOSVersion& version) {
    const std::uint32_t build = version.build & 0xFFFFu;
    switch (version.platformId) {
    case K_VYOS_PLATFORM_WINDOWS:
        return version.major == 4 ? Windows9xClass(version.minor, build) : 0;
    case K_VYOS_PLATFORM_NT:
        return WindowsNTClass(version.major, version.minor);
    case K_VYOS_PLATFORM_CE:
        return 201;
    default:
        return 0;
    }
}

int VyOSClassFromQuery(bool (*query)(VyOSVersion& version)) {
    VyOSVersion version;
    return query && query(version) ? VyOSClassFromVersion(version) : 0;
}

int VyGetOSClass() {
    static const int osClass = VyOSClassFromQuery(VyQueryOSVersion);
    return osClass;
}
