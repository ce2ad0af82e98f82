#include <gtest/gtest.h>

#include "tsp/line_names.h"

TEST(LineNames, AddressPartAndPhoneKey) {
    const std::pair<const char*, const char*> parts[] = {
        {"201@pbx.example:5060", "201"}, {"sip:201@pbx", "201"}, {"SIPS:302@pbx", "302"},
        {"201", "201"},                  {"@pbx", ""},           {"", ""},
    };
    for (const auto& part : parts) {
        EXPECT_EQ(VyLineAddressPart(part.first), part.second) << part.first;
    }
    EXPECT_EQ(VyLinePhoneKey("phone1:201"), "phone1");
    EXPECT_EQ(VyLinePhoneKey("phone1"), "");
    EXPECT_EQ(VyLinePhoneKey(":x"), "");
}
