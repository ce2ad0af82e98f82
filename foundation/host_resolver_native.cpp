// Host stand-in of the resolver for the native build: the C library's getaddrinfo and
// getnameinfo, IPv4 only.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "foundation/host_resolver.h"

namespace {

class CVyNativeHostResolver : public IVyHostResolver {
public:
    bool ResolveName(const std::string& name, std::uint32_t& address) override {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        addrinfo* result = nullptr;
        if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return false;
        bool found = false;
        for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET && entry->ai_addr != nullptr) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
                address = ntohl(in->sin_addr.s_addr);
                found = true;
                break;
            }
        }
        freeaddrinfo(result);
        return found;
    }

    bool ResolveAddress(std::uint32_t address, std::string& name) override {
        sockaddr_in in;
        std::memset(&in, 0, sizeof in);
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(address);
        char host[NI_MAXHOST];
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&in), sizeof in, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0) {
            return false;
        }
        name = host;
        return true;
    }
};

}  // namespace

IVyHostResolver& VyDefaultHostResolver() {
    static CVyNativeHostResolver resolver;
    return resolver;
}
