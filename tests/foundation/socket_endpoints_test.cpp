/*
 * Checks a pair of socket endpoints, which holds two addresses with ports and one value, and the
 * fixed-width text key made from it. The key depends on which endpoint is first, and a reset
 * brings it back to all zeros.
 */
#include "foundation/socket_endpoints.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CVySocketEndpoints, KeyTextPutsTheSecondEndpointFirst) {
    CVySocketEndpoints pair;
    std::string key;
    EXPECT_EQ(pair.GetKeyText(key), std::string(24, '0'));

    pair.First().SetAddressText("192.168.1.20");
    pair.First().SetPort(80);
    pair.Second().SetAddressText("10.0.0.1");
    pair.Second().SetPort(59995);
    EXPECT_EQ(pair.GetKeyText(key), "0A000001EA5BC0A801140050");
    EXPECT_EQ(key.size(), 24u);

    CVySocketEndpoints swapped;
    swapped.First() = pair.Second();
    swapped.Second() = pair.First();
    std::string swappedKey;
    EXPECT_EQ(swapped.GetKeyText(swappedKey), "C0A8011400500A000001EA5B");
    EXPECT_NE(swappedKey, key);
}

TEST(CVySocketEndpoints, ResetClearsBothEndpointsAndTheValue) {
    CVySocketEndpoints pair;
    pair.First().Set("a", 1, 2);
    pair.Second().Set("b", 3, 4);
    pair.SetValue(9);
    CVySocketEndpoints copy = pair;
    EXPECT_EQ(copy.Second().IsEqual(pair.Second()), 1);
    EXPECT_EQ(copy.GetValue(), 9u);

    pair.Reset();
    EXPECT_EQ(pair.GetValue(), 0u);
    EXPECT_EQ(pair.First().GetKey(), 0u);
    EXPECT_EQ(pair.Second().GetName(), "");
    std::string key;
    EXPECT_EQ(pair.GetKeyText(key), std::string(24, '0'));
}

}  // namespace
