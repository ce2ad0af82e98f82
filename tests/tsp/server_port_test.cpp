// The server port a stored value names.
#include <gtest/gtest.h>

#include "tsp/server_port.h"

namespace {

TEST(ServerPort, ValuesOutsideTheUsablePortsGiveTheDefault) {
    struct PortCase {
        const char* text;
        std::uint32_t port;
    };
    const PortCase cases[] = {{"", 59895},     {"999", 59895},   {"1000", 1000},    {"65535", 65535},
                              {"65536", 59895}, {"60000x", 60000}, {"x60000", 59895},
                              {"99999999999999999999", 59895}};
    for (const PortCase& c : cases) {
        EXPECT_EQ(VyServerPortFromText(c.text), c.port) << c.text;
    }
    EXPECT_EQ(VyServerPortOf(0xFFFFFFFFull + 1060), 59895u);
}

}  // namespace
