// The test jobs that the service dialog's DIAL and LISTEN buttons post to the job receiver
// (2063), behind a factory: the job records belong to the job layer, which the program wires
// in; tests give a fake.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

class CVyData;

// The identity the test jobs carry (settings with these defaults).
struct CVyTestJobIdentity {
    std::uint32_t jobNumber = 4711;
    std::string loginName = "SYSTEM";
    std::string clientAddress = "192.168.1.10";
    std::string listenText1 = "38";
    std::string listenText2 = "31";
};

class IVyTestJobFactory {
public:
    virtual ~IVyTestJobFactory() = default;
    // A new dial job (data type 13) whose call record has the number (may be empty) and the
    // identity; null when it cannot be made.
    virtual CVyData* NewDialJob(const std::string& number, const CVyTestJobIdentity& identity) = 0;
    // A new listen job (data type 14) with the identity; null when it cannot be made.
    virtual CVyData* NewListenJob(const CVyTestJobIdentity& identity) = 0;
};

constexpr int K_VYDT_JOBDATA_DIAL = 13;
constexpr int K_VYDT_JOBDATA_LISTEN = 14;
