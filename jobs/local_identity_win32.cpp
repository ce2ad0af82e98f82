// The system's identity facts on Windows: GetUserName, and the host name and interface table
// of the network layer's address source.
#include <windows.h>

#include "jobs/local_identity.h"
#include "net/local_address_win32.h"

namespace {

class CVyWinLocalIdentitySource : public IVyLocalIdentitySource {
public:
    bool GetUserName(std::string& name) override {
        char buffer[257] = {};
        DWORD size = sizeof buffer;
        if (!::GetUserNameA(buffer, &size)) return false;
        buffer[sizeof buffer - 1] = '\0';
        name = buffer;
        return true;
    }
    bool GetHostName(std::string& name) override { return VyDefaultLocalAddressSource().GetHostName(name); }
    VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) override {
        return VyDefaultLocalAddressSource().GetAddressTable(addresses);
    }
};

}  // namespace

IVyLocalIdentitySource& VySystemLocalIdentitySource() {
    static CVyWinLocalIdentitySource source;
    return source;
}
