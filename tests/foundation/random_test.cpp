#include "foundation/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::vector<std::uint32_t> Draw(CVyRandomClassic& generator, int count) {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(generator.Next());
    return values;
}

TEST(CVyRandomClassic, SameSeedGivesTheSameSequence) {
    for (std::uint32_t seed : {0u, 1u, 4095u, 100000u}) {
        CVyRandomClassic a;
        CVyRandomClassic b;
        a.Seed(seed);
        b.Seed(seed);
        EXPECT_EQ(Draw(a, 200), Draw(b, 200)) << seed;
    }
    CVyRandomClassic zero;
    CVyRandomClassic one;
    one.Seed(1);
    EXPECT_NE(Draw(zero, 8), Draw(one, 8));
}

// The seed count is the number of steps run after the fixed start, and Reset replays it.
TEST(CVyRandomClassic, SeedRunsThatManyStepsAndResetReplays) {
    CVyRandomClassic walked;
    const std::vector<std::uint32_t> fromStart = Draw(walked, 40);
    CVyRandomClassic seeded;
    seeded.Seed(25);
    EXPECT_EQ(Draw(seeded, 15), std::vector<std::uint32_t>(fromStart.begin() + 25, fromStart.end()));
    seeded.Reset();
    EXPECT_EQ(seeded.Next(), fromStart[25]);
}

// Pinned so that every build (native and Windows) gives the same sequence.
TEST(CVyRandomClassic, FixedStartGivesThePinnedSequence) {
    CVyRandomClassic generator;
    EXPECT_EQ(Draw(generator, 4), (std::vector<std::uint32_t>{0x9630812Bu, 0xCC7FD055u, 0x79422954u, 0x94F2347Cu}));
    generator.Seed(4095);
    EXPECT_EQ(generator.Next(), 0x6A205C18u);
}

TEST(CVyRandomClassic, NextBelowIsTheHighHalfOfTheProduct) {
    for (std::uint32_t n : {0u, 1u, 2u, 10u, 1000u, 0xFFFFFFFFu}) {
        CVyRandomClassic below;
        CVyRandomClassic twin;
        for (int i = 0; i < 100; ++i) {
            const std::uint32_t value = below.NextBelow(n);
            EXPECT_EQ(value, static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * twin.Next()) >> 32)) << n;
            if (n > 0) {
                EXPECT_LT(value, n);
            }
        }
    }
}

TEST(CVyRandomClassic, SeedFromClockTakesTheLow12BitsOfTheTime) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr)) & 0xFFFu;
    CVyRandomClassic generator;
    generator.SeedFromClock();
    const auto after = static_cast<std::uint32_t>(std::time(nullptr)) & 0xFFFu;
    EXPECT_TRUE(generator.GetSeedCount() == before || generator.GetSeedCount() == after)
        << generator.GetSeedCount();
    CVyRandomClassic same;
    same.Seed(generator.GetSeedCount());
    EXPECT_EQ(generator.Next(), same.Next());
}

TEST(CVyRandomClassic, FillRefusesMissingBufferAndZeroCount) {
    CVyRandomClassic generator;
    std::uint8_t buffer[8];
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_EQ(generator.Fill(nullptr, 1, 8, 256, 0, false), K_VYRES_POINTER);
    EXPECT_EQ(generator.Fill(buffer, 1, 0, 256, 0, false), K_VYRES_FAIL);
    EXPECT_EQ(generator.Fill(buffer, 3, 8, 256, 0, false), K_VYRES_OK);  // other widths write nothing
    for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0xAB);
}

// Fill resets first, so two calls give the same elements; ranges above the width's cap
// give the capped range.
TEST(CVyRandomClassic, FillResetsAndCapsTheRange) {
    struct Case {
        std::uint32_t width;
        std::uint32_t range;
        std::uint32_t cappedRange;
        bool isSigned;
    };
    const Case cases[] = {
        {1, 256, 255, false},       {0, 256, 255, false},       {2, 0x10000, 0xFFFF, false},
        {1, 1000, 127, true},       {2, 0x10000, 0x7FFF, true}, {4, 0xFFFFFFFF, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases) {
        CVyRandomClassic generator;
        generator.Seed(7);
        std::uint32_t first[16] = {};
        std::uint32_t again[16] = {};
        std::uint32_t capped[16] = {};
        ASSERT_EQ(generator.Fill(first, c.width, 16, c.range, 3, c.isSigned), K_VYRES_OK);
        generator.Next();
        ASSERT_EQ(generator.Fill(again, c.width, 16, c.range, 3, c.isSigned), K_VYRES_OK);
        ASSERT_EQ(generator.Fill(capped, c.width, 16, c.cappedRange, 3, c.isSigned), K_VYRES_OK);
        EXPECT_EQ(std::memcmp(first, again, sizeof first), 0) << c.width << " " << c.range;
        EXPECT_EQ(std::memcmp(first, capped, sizeof first), 0) << c.width << " " << c.range;
    }
}

TEST(CVyRandomClassic, FillKeepsElementsInTheirRange) {
    CVyRandomClassic generator;
    std::uint8_t bytes[2000];
    ASSERT_EQ(generator.Fill(bytes, 1, sizeof bytes, 256, 0, false), K_VYRES_OK);
    bool sawHigh = false;
    for (std::uint8_t byte : bytes) sawHigh = sawHigh || byte >= 0xF0;
    EXPECT_TRUE(sawHigh);

    std::uint16_t words[2000];
    ASSERT_EQ(generator.Fill(words, 2, 2000, 100, 1000, false), K_VYRES_OK);
    for (std::uint16_t word : words) {
        EXPECT_GE(word, 1000);
        EXPECT_LE(word, 1100);
    }

    // Signed: negative draws fall in -base-range .. -base, the others in base .. base+range.
    std::int8_t small[2000];
    ASSERT_EQ(generator.Fill(small, 1, 2000, 5, 10, true), K_VYRES_OK);
    int negatives = 0;
    for (std::int8_t value : small) {
        if (value < 0) {
            ++negatives;
            EXPECT_TRUE(value >= -15 && value <= -10) << int(value);
        } else {
            EXPECT_TRUE(value >= 10 && value <= 15) << int(value);
        }
    }
    EXPECT_GT(negatives, 500);
    EXPECT_LT(negatives, 1500);

    std::int32_t wide[2000];
    ASSERT_EQ(generator.Fill(wide, 4, 2000, 0xFFFFFFFF, 0, true), K_VYRES_OK);
    bool sawLarge = false;
    for (std::int32_t value : wide) sawLarge = sawLarge || value > 0x70000000 || value < -0x70000000;
    EXPECT_TRUE(sawLarge);
}

}  // namespace
