// Host stand-in: the native build runs on no Windows, so there is no version to report.
#include "foundation/os_version.h"

bool VyQueryOSVersion(VyOSVersion&) {
    return false;
}
