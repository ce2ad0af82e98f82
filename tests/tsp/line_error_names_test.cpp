// The names of TAPI's result codes, the make call's number rules and its call parameters.
#include <gtest/gtest.h>

#include <string>

#include "tsp/line_error_names.h"
#include "tsp/tapi_buffer.h"

namespace {

TEST(LineErrorNames, EveryCodeOfTheHeaderHasItsNameAndOthersAreUnknown) {
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    const Case cases[] = {{0x80000001, "LINEERR_ALLOCATED"},
                          {0x80000048, "LINEERR_OPERATIONFAILED"},
                          {0x8000004D, "LINEERR_STRUCTURETOOSMALL"},
                          {0x80000060, "LINEERR_DISCONNECTED"},
                          {0x80000061, "LINEERR_SERVICE_NOT_RUNNING"},
                          {0x80000004, "VY_LINEERR_UNKNOWN"},  // no code of the header
                          {0x80000031, "VY_LINEERR_UNKNOWN"},
                          {0x80000062, "VY_LINEERR_UNKNOWN"},
                          {0, "VY_LINEERR_UNKNOWN"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(VyLineErrorName(c.code), c.name) << std::hex << c.code;
    }
    // Every value from the first to the last code but the header's three gaps has a name.
    int named = 0;
    for (std::uint32_t code = 0x80000001; code <= 0x80000061; ++code) {
        named += std::string(VyLineErrorName(code)) != "VY_LINEERR_UNKNOWN" ? 1 : 0;
    }
    EXPECT_EQ(named, 95);
}

TEST(LineErrorNames, AMakeCallNeedsOneToSixtyCharactersAndRoomForACall) {
    EXPECT_FALSE(VyMakeCallAllowed("", 0));
    EXPECT_TRUE(VyMakeCallAllowed("1", 0));
    EXPECT_TRUE(VyMakeCallAllowed(std::string(60, '5'), 31));
    EXPECT_FALSE(VyMakeCallAllowed(std::string(61, '5'), 0));
    EXPECT_FALSE(VyMakeCallAllowed("201", 32));
}

TEST(LineErrorNames, TheCallParametersCarryTheNumberBehindTheFixedPart) {
    const std::vector<unsigned char> block = VyMakeCallParams("0301");
    ASSERT_EQ(block.size(), 1200u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 0), 1200u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 4), 1u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 16), 4u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 20), 2u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 24), 1u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 56), 4u);
    EXPECT_EQ(VyTapiReadWord(block.data(), 60), 176u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 176, 4), "0301");
    EXPECT_EQ(block[180], 0);
}

}  // namespace
