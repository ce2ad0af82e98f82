#include "foundation/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(CVyCRC32, TableIsTheReflectedStandardTable) {
    const auto& table = VyCRC32Table();
    EXPECT_EQ(table[0], 0x00000000u);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(CVyCRC32, ComputeGivesTheComplementOfTheUsualChecksum) {
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"abc", 0xCADBBE3Du},                // usual CRC-32 0x352441C2
        {std::string(1, '\0'), 0x2DFD1072u},
        {"123456789", 0x340BC6D9u},          // usual CRC-32 0xCBF43926
    };
    const CVyCRC32 crc32;
    for (const Case& c : cases) {
        std::uint32_t crc = 0;
        EXPECT_EQ(crc32.Compute(crc, c.bytes.data(), c.bytes.size()), K_VYRES_OK) << c.bytes;
        EXPECT_EQ(crc, c.crc) << c.bytes;
    }
}

TEST(CVyCRC32, EmptyOrMissingInputLeavesTheInitialValue) {
    const CVyCRC32 crc32;
    std::uint32_t crc = 0;
    EXPECT_EQ(crc32.Compute(crc, "abc", 0), K_VYRES_FAIL);
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    crc = 0;
    EXPECT_EQ(crc32.Compute(crc, nullptr, 0), K_VYRES_FAIL);
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    crc = 0;
    EXPECT_EQ(crc32.Compute(crc, nullptr, 3), K_VYRES_POINTER);
    EXPECT_EQ(crc, 0xFFFFFFFFu);
}

}  // namespace
