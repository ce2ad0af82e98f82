/*
 * Turns a stored number or text into a usable port, falling back to the default.
 */
#include "tsp/server_port.h"

#include <cstdlib>

std::uint32_t VyServerPortOf(std::uint64_t value) {
    if (value < K_VYTSP_LOWEST_SERVER_PORT || value > 65535) {
        return K_VYTSP_DEFAULT_SERVER_PORT;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t VyServerPortFromText(const std::string& text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Stopping here keeps a long row of digits from overflowing; "70000" ends as 59895.
        if (value > 65535) {
            break;
        }
    }
    return VyServerPortOf(value);
}
