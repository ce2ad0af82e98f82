// Who and where this computer is, for the jobs that fill in their own identity
// (FillLocalIdentity, FillLocalClientIdentity): the user name, the host name and the IPv4
// addresses of the interface table.
//
// The facts come through IVyLocalIdentitySource, so the jobs are tested with fixed facts.
// The product source reads them from the system: GetUserName, gethostname and the
// interface table on Windows (local_identity_win32.cpp); the login name, gethostname and
// getifaddrs in the native build (local_identity_native.cpp).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result/result_codes.h"

class IVyLocalIdentitySource {
public:
    virtual ~IVyLocalIdentitySource() = default;
    // The name of the user the process runs as ("SYSTEM" in a service): true with it.
    virtual bool GetUserName(std::string& name) = 0;
    // This computer's host name: true with it.
    virtual bool GetHostName(std::string& name) = 0;
    // The IPv4 addresses of the interface table, in table order, host byte order (first octet
    // in the top byte): 0, or the failure when the table cannot be read.
    virtual VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) = 0;
};

// The system's facts; lives for the whole process.
IVyLocalIdentitySource& VySystemLocalIdentitySource();
// The source the jobs use: the system's unless a test installed another one.
IVyLocalIdentitySource& VyGetLocalIdentitySource();
// Installs source as the one the jobs use; null restores the system's. The source must
// outlive its installation.
void VySetLocalIdentitySource(IVyLocalIdentitySource* source);

// The first address of the table that is not 0; 0 when there is none.
std::uint32_t VyFirstNonZeroAddress(const std::vector<std::uint32_t>& table);
