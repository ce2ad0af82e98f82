// Host-name resolution behind a small interface.
//
// CVyComputerIdent::SetHost resolves names through an IVyHostResolver, so tests hand in a
// fake and never touch the network. The product uses VyDefaultHostResolver: Winsock in the
// Windows build (gethostbyname / gethostbyaddr), the C library's resolver in the native
// build. Look-ups block the calling thread for as long as the platform's resolver takes.
//
// Platform-free header.
#pragma once

#include <cstdint>
#include <string>

class IVyHostResolver {
public:
    virtual ~IVyHostResolver() = default;

    // Forward look-up: true with the first IPv4 address of the host (host byte order, first
    // octet in the top byte); false when the name cannot be resolved (address unchanged).
    virtual bool ResolveName(const std::string& name, std::uint32_t& address) = 0;
    // Reverse look-up of an IPv4 address (host byte order): true with the host's name;
    // false when there is none (name unchanged).
    virtual bool ResolveAddress(std::uint32_t address, std::string& name) = 0;
};

// The platform's resolver; lives for the whole process and may be used from any thread.
// The Windows form starts Winsock (WSAStartup) for the time of each look-up and ends it
// again, so it works whether or not the calling program has started Winsock itself.
IVyHostResolver& VyDefaultHostResolver();
