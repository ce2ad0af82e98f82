/*
 * Checks the conversion of IPv4 addresses between number and dotted text, the test for whether a
 * text looks like a dotted address, and the key text built from address and port. Parsing doesn't
 * validate, so the tables record what unusual input turns into.
 */
#include "foundation/ip_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CVyIPv4Address, StartsAtZeroAndWritesDottedText) {
    CVyIPv4Address address;
    EXPECT_EQ(address.GetAddress(), 0u);
    EXPECT_EQ(address.GetText(), "0.0.0.0");
    address.SetAddress(0xC0A80114u);
    EXPECT_EQ(address.GetText(), "192.168.1.20");
    address.SetAddress(0xFFFFFFFFu);
    EXPECT_EQ(address.GetText(), "255.255.255.255");
}

TEST(CVyIPv4Address, SetAddressTextAccumulatesFieldsWithoutValidation) {
    struct Case {
        const char* text;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"10.1.2.3", 0x0A010203u},
        {"192.168.1.20", 0xC0A80114u},
        {"10.1", 0x0A01u},        // fewer fields: the number stays short
        {"1.2.3.256", 0x01020400u},  // a field above 255 spills into the next octet
        {"", 0u},
        {"1.2.3.4.5", 0x02030405u},  // a fifth field shifts the first out
    };
    for (const Case& c : cases) {
        CVyIPv4Address address;
        address.SetAddressText(c.text);
        EXPECT_EQ(address.GetAddress(), c.address) << c.text;
    }
    CVyIPv4Address spilled;
    spilled.SetAddressText("1.2.3.256");
    EXPECT_EQ(spilled.GetText(), "1.2.4.0");
}

TEST(IsDottedAddress, LooksAtTheFirstFourFieldsOnly) {
    struct Case {
        const char* text;
        int dotted;
    };
    // A match means the shape fits, not that the address is valid: hex letters, blanks and empty
    // fields pass, while a missing fourth field, a four-digit field or a letter such as g or x
    // does not.
    const Case cases[] = {
        {"1.2.3.4", 1},     {"1.2.3", 0},         {"1.2.3.4.5", 1}, {"1.2.3.1000", 0},
        {"a.b.c.d", 1},     {" 10 . 0 .0. 1 ", 1}, {"1.2.3.", 1},    {"phone.example.com", 0},
        {"1.2.3.g", 0},     {"", 0},              {"...", 1},       {"1.2.3.4x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << '"' << c.text << '"';
}

TEST(VyEndpointKeyText, EightAddressDigitsAndFourPortDigits) {
    std::string text;
    // Digits are upper case and zero-padded, so the key has twelve characters whatever the numbers
    // are.
    EXPECT_EQ(VyEndpointKeyText(0xC0A80114u, 80, text), "C0A801140050");
    EXPECT_EQ(VyEndpointKeyText(0, 0, text), "000000000000");
    // Only the low 16 bits of the port are part of the key text.
    EXPECT_EQ(VyEndpointKeyText(0x0A000001u, 0x12345u, text), "0A0000012345");
}

}  // namespace
