/*
 * Checks that a MAC address converts between text and a 48-bit number and is written as an XML
 * element. Text is read leniently, with short fields and either case, but written in one form: six
 * two-digit upper-case octets. The XML test uses one document throughout, so its child count
 * builds on the earlier calls.
 */
#include "foundation/mac_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "xml/document.h"
#include "xml/node.h"

namespace {

TEST(CVyMACAddress, StartsAtZero) {
    CVyMACAddress mac;
    EXPECT_EQ(mac.GetValue(), 0u);
    EXPECT_EQ(mac.GetText(), "00:00:00:00:00:00");
}

TEST(CVyMACAddress, TextAndValueConvertBothWays) {
    struct Case {
        const char* text;
        std::uint64_t value;
        const char* written;
    };
    // Fields are shifted in from the right, eight bits each, so "1:2" becomes 0x0102 and the
    // missing octets are zero at the front.
    const Case cases[] = {
        {"00:04:13:2A:0B:FF", 0x0004132A0BFFull, "00:04:13:2A:0B:FF"},
        {"0:4:13:2a:b:ff", 0x0004132A0BFFull, "00:04:13:2A:0B:FF"},
        {"", 0, "00:00:00:00:00:00"},
        {"FF:FF:FF:FF:FF:FF", 0xFFFFFFFFFFFFull, "FF:FF:FF:FF:FF:FF"},
        {"1:2", 0x0102ull, "00:00:00:00:01:02"},
        // Seven fields: the first octet is shifted out of the 48 bits.
        {"01:02:03:04:05:06:07", 0x020304050607ull, "02:03:04:05:06:07"},
    };
    for (const Case& c : cases) {
        CVyMACAddress mac;
        mac.SetText(c.text);
        EXPECT_EQ(mac.GetValue(), c.value) << c.text;
        EXPECT_EQ(mac.GetText(), c.written) << c.text;
    }
    CVyMACAddress mac;
    // This value has seven octets. The top one, 0xAB, is cut off to keep the number within 48
    // bits.
    mac.SetValue(0xAB0004132A0BFFull);
    EXPECT_EQ(mac.GetValue(), 0x0004132A0BFFull);
    CVyMACAddress copy;
    copy = mac;
    EXPECT_EQ(copy.GetText(), "00:04:13:2A:0B:FF");
}

TEST(CVyMACAddress, ZeroAddressIsNotWritten) {
    CVyXMLDocument document;
    CVyXMLDataNode* root = document.GetOrCreateRoot();
    CVyMACAddress mac;
    // A zero address counts as success although no element is added, so OK doesn't mean that a
    // child exists.
    EXPECT_EQ(mac.WriteElement(&document, root, "macaddress"), K_VYRES_OK);
    EXPECT_TRUE(root->Children().empty());

    mac.SetText("00:04:13:2A:0B:FF");
    EXPECT_EQ(mac.WriteElement(&document, root, "macaddress"), K_VYRES_OK);
    ASSERT_EQ(root->Children().size(), 1u);
    EXPECT_EQ(root->Children().front()->GetName(), "macaddress");
    EXPECT_EQ(root->Children().front()->GetContent(), "00:04:13:2A:0B:FF");

    // The address is nonzero by now, so there is something to write and the null document and null
    // parent are what gets refused.
    EXPECT_EQ(mac.WriteElement(nullptr, root, "macaddress"), K_VYRES_POINTER);
    EXPECT_EQ(mac.WriteElement(&document, nullptr, "macaddress"), K_VYRES_POINTER);
}

}  // namespace
