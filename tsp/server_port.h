// The port of the provider's server ("ServerPort" under the provider's registry key), which
// the TSP manager hands to every line.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint32_t K_VYTSP_DEFAULT_SERVER_PORT = 59895;
// Ports below this one are the system's: a value below it gives the default.
constexpr std::uint32_t K_VYTSP_LOWEST_SERVER_PORT = 1000;
constexpr const char* K_VYTSP_SERVER_PORT_VALUE = "ServerPort";

// The port a stored value names: the value itself from 1000 to 65535, else 59895.
std::uint32_t VyServerPortOf(std::uint64_t value);
// The same for the value as decimal text (its leading digits; none reads as 0).
std::uint32_t VyServerPortFromText(const std::string& text);
