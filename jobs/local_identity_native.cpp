// Host stand-in of the identity facts for the native build: the login name from the
// environment, gethostname and getifaddrs.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>

#include "jobs/local_identity.h"

namespace {

class CVyNativeLocalIdentitySource : public IVyLocalIdentitySource {
public:
    bool GetUserName(std::string& name) override {
        const char* user = std::getenv("USER");
        if (user == nullptr || *user == '\0') return false;
        name = user;
        return true;
    }
    bool GetHostName(std::string& name) override {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer - 1) != 0) return false;
        name = buffer;
        return true;
    }
    VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) override {
        addresses.clear();
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0) return K_VYRES_FAIL;
        for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
            if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                addresses.push_back(ntohl(in->sin_addr.s_addr));
            }
        }
        ::freeifaddrs(list);
        return K_VYRES_OK;
    }
};

}  // namespace

IVyLocalIdentitySource& VySystemLocalIdentitySource() {
    static CVyNativeLocalIdentitySource source;
    return source;
}
