#include "foundation/port_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint32_t> PortsOf(const CVyMapPort& set) {
    std::vector<std::uint32_t> ports;
    CVyMapPort::Position position;
    set.GetStartPosition(position);
    for (std::uint32_t port = 0; set.GetNextPort(port, position);) ports.push_back(port);
    return ports;
}

TEST(CVyMapPort, SetFromTextCountsPorts) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    const Case cases[] = {
        {"28000-28028", 29},
        {"5060, 5061;5062#7000-7001", 5},
        {"70000", 0},          // above 65535
        {"1-70000", 0},        // upper end above 65535
        {"70000-70001", 0},    // lower end above 65535
        {"-5", 0},             // no lower end
        {"5-", 0},             // no upper end
        {"10-5", 0},           // upper below lower
        {"80a", 1},            // letters are filtered out
        {"65535", 1},
        {"0", 1},
        {"", 0},
        {"abc", 0},
        {",,;#", 0},
        {"3-5-7", 3},          // the upper end stops at its first non-digit
        {"65530-65535", 6},
        {"99999999999999999999", 0},
        {"1-99999999999999999999", 0},
    };
    for (const Case& c : cases) {
        CVyMapPort set;
        EXPECT_EQ(set.SetFromText(c.text), c.count) << '"' << c.text << '"';
        std::string text;
        EXPECT_EQ(set.GetText(text), K_VYRES_OK);
        EXPECT_EQ(text, c.text);
    }
}

TEST(CVyMapPort, SeparatorsAndRangesGiveTheExpectedPorts) {
    CVyMapPort set;
    set.SetFromText(" 5062#5060, 7001-7000;7000-7001 ; 80a");
    EXPECT_EQ(PortsOf(set), (std::vector<std::uint32_t>{80, 5060, 5062, 7000, 7001}));
    EXPECT_TRUE(set.Contains(7000));
    EXPECT_FALSE(set.Contains(7002));
}

TEST(CVyMapPort, SetFromTextAddsToEarlierPortsUntilCleared) {
    CVyMapPort set;
    EXPECT_EQ(set.SetFromText("1-3"), 3u);
    EXPECT_EQ(set.SetFromText("3-4"), 4u);
    std::string text;
    set.GetText(text);
    EXPECT_EQ(text, "3-4");
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
    set.GetText(text);
    EXPECT_EQ(text, "");
    CVyMapPort::Position position;
    EXPECT_EQ(set.GetStartPosition(position), 0);
}

TEST(CVyMapPort, IsEqualComparesPortsNotTexts) {
    CVyMapPort a;
    CVyMapPort b;
    a.SetFromText("1-3");
    b.SetFromText("3,2;1");
    EXPECT_EQ(a.IsEqual(b), 1);
    b.SetFromText("4");
    EXPECT_EQ(a.IsEqual(b), 0);
    EXPECT_EQ(b.IsEqual(a), 0);
    CVyMapPort copy;
    copy = b;
    EXPECT_EQ(copy.IsEqual(b), 1);
    std::string text;
    copy.GetText(text);
    EXPECT_EQ(text, "4");
}

}  // namespace
