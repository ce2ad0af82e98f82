#include "phone/phone_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_requests.h"

namespace {

TEST(PhoneSetup, AuthValueIsBase64OfLoginColonPasswordByteForByte) {
    std::string value = "untouched";
    EXPECT_EQ(VyBuildPhoneAuthValue("user", "p\xE4ss", value), K_VYRES_OK);
    EXPECT_EQ(value, kExpectedAuthValue);
    EXPECT_EQ(VyBuildPhoneAuthValue("admin", "", value), K_VYRES_OK);
    EXPECT_EQ(value, "YWRtaW46");
}

TEST(PhoneSetup, NoLoginGivesNoAuthValue) {
    std::string value = "untouched";
    EXPECT_EQ(VyBuildPhoneAuthValue("", "secret", value), K_VYRES_OK);
    EXPECT_EQ(value, "");
}

TEST(PhoneSetup, FirstRefreshLiesOnThePoolsGrid) {
    struct {
        std::uint64_t start;
        std::uint64_t now;
        float factor;
        std::uint64_t refresh;
    } cases[] = {
        {5000000, 5000000, 0.5f, 5001500},  // started together with the pool
        {5000000, 5009999, 0.5f, 5001500},  // within the first period
        {5000000, 5023456, 0.5f, 5021500},  // two periods on
        {5000000, 5023456, 1.0f, 5022000},  // the second worker: 500 ms behind the first
        {5000000, 4000000, 1.0f, 5002000},  // a clock before the start counts as the start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VyFirstPhoneRefresh(c.start, c.now, c.factor), c.refresh) << c.now << " " << c.factor;
    }
}

}  // namespace
