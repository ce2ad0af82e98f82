#include "foundation/word_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(VyStoreDword, StoresAndHandsTheWordBack) {
    std::uint32_t word = 0xDEADBEEF;
    std::uint32_t& stored = VyStoreDword(word, 7u);
    EXPECT_EQ(&stored, &word);
    EXPECT_EQ(word, 7u);
    std::int32_t signedWord = 5;
    VyStoreDword(signedWord, -1) = 3;  // the word itself comes back, not a copy
    EXPECT_EQ(signedWord, 3);
}

TEST(VyIncrementCounter, CountsOnAndWrapsAtTheTop) {
    std::uint32_t counter = 41;
    EXPECT_EQ(&VyIncrementCounter(counter), &counter);
    EXPECT_EQ(counter, 42u);
    counter = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(VyIncrementCounter(counter), 0u);
    // A signed counter wraps too; the sanitizer build would report an overflow.
    std::int32_t signedCounter = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(VyIncrementCounter(signedCounter), std::numeric_limits<std::int32_t>::min());
    signedCounter = -1;
    EXPECT_EQ(VyIncrementCounter(signedCounter), 0);
}

TEST(VyIsEqualDword, OneOnlyForEqualValues) {
    struct Case {
        std::uint32_t first, second;
        int equal;
    };
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 1}, {0x80000000, 0, 0}, {0x100, 0x1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyIsEqualDword(c.first, c.second), c.equal) << c.first << " " << c.second;
    }
    EXPECT_EQ(VyIsEqualDword<std::int32_t>(-1, -1), 1);
    EXPECT_EQ(VyIsEqualDword<std::int32_t>(-1, 1), 0);
}

}  // namespace
