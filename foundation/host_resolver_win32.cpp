// Winsock form of the host resolver.
#include <winsock2.h>

#include <cstring>

#include "foundation/host_resolver.h"

namespace {

// Keeps Winsock started for the lifetime of the object. WSAStartup is reference-counted,
// so a session per look-up neither depends on nor disturbs the caller's own use of Winsock.
class CVyWinsockSession {
public:
    CVyWinsockSession() {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~CVyWinsockSession() {
        if (m_started) WSACleanup();
    }
    CVyWinsockSession(const CVyWinsockSession&) = delete;
    CVyWinsockSession& operator=(const CVyWinsockSession&) = delete;
    bool IsStarted() const { return m_started; }

private:
    bool m_started = false;
};

class CVyWinsockHostResolver : public IVyHostResolver {
public:
    bool ResolveName(const std::string& name, std::uint32_t& address) override {
        CVyWinsockSession session;
        if (!session.IsStarted()) return false;
        // The hostent lives in per-thread storage of Winsock until the next call on this
        // thread; everything needed is copied out before the session ends.
        const hostent* host = gethostbyname(name.c_str());
        if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 ||
            host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
            return false;
        }
        in_addr first;
        std::memcpy(&first, host->h_addr_list[0], sizeof first);
        address = ntohl(first.s_addr);
        return true;
    }

    bool ResolveAddress(std::uint32_t address, std::string& name) override {
        CVyWinsockSession session;
        if (!session.IsStarted()) return false;
        const u_long networkOrder = htonl(address);
        const hostent* host =
            gethostbyaddr(reinterpret_cast<const char*>(&networkOrder), sizeof networkOrder, AF_INET);
        if (host == nullptr || host->h_name == nullptr) return false;
        name = host->h_name;
        return true;
    }
};

}  // namespace

IVyHostResolver& VyDefaultHostResolver() {
    static CVyWinsockHostResolver resolver;
    return resolver;
}
