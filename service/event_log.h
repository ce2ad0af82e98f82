// The event log of the service program behind a small interface: the product writes through
// the system's event log (RegisterEventSource / ReportEvent); tests record the events, since
// wine's event log keeps nothing.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Event types (the system's values).
constexpr std::uint16_t K_VYEVTYPE_ERROR = 0x0001;
constexpr std::uint16_t K_VYEVTYPE_WARNING = 0x0002;
constexpr std::uint16_t K_VYEVTYPE_INFORMATION = 0x0004;

// The ids of the program's message table.
constexpr std::uint32_t K_VYEVMSG_INSTALLED = 100;
constexpr std::uint32_t K_VYEVMSG_REMOVED = 101;
constexpr std::uint32_t K_VYEVMSG_NOTREMOVED = 102;
constexpr std::uint32_t K_VYEVMSG_CTRLHANDLERNOTINSTALLED = 103;
constexpr std::uint32_t K_VYEVMSG_FAILEDINIT = 104;
constexpr std::uint32_t K_VYEVMSG_STARTED = 105;
constexpr std::uint32_t K_VYEVMSG_BADREQUEST = 106;
constexpr std::uint32_t K_VYEVMSG_DEBUG = 107;
constexpr std::uint32_t K_VYEVMSG_STOPPED = 108;

class IVyEventLog {
public:
    virtual ~IVyEventLog() = default;
    // Writes one event of the source with its insertion strings; FALSE when the event could
    // not be written (it is then dropped).
    virtual bool Report(const std::string& source, std::uint16_t type, std::uint32_t eventId,
                        const std::vector<std::string>& strings) = 0;
};
