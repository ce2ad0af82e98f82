// The border rings a colour strip gives.
#include "ui/controls/border_rings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StripCase {
    std::int32_t width, height;
    VyResult result;
    std::size_t rings;
    bool horizontal;
};

TEST(UIBorderRings, StripShapeGivesTheRingCount) {
    const StripCase cases[] = {
        {12, 1, K_VYRES_OK, 10, true},  // at most ten rings
        {3, 1, K_VYRES_OK, 3, true},    {1, 4, K_VYRES_OK, 4, false}, {1, 1, K_VYRES_OK, 1, true},
        {2, 2, K_VYRES_FAIL, 0, false}, {0, 1, K_VYRES_FAIL, 0, true}, {1, 0, K_VYRES_FAIL, 0, false},
        {0, 0, K_VYRES_FAIL, 0, false},
    };
    for (const StripCase& c : cases) {
        std::vector<VyBorderRing> rings(3);
        bool horizontal = !c.horizontal;
        EXPECT_EQ(VyBorderRings(c.width, c.height, 8, 8, rings, horizontal), c.result) << c.width << "x" << c.height;
        EXPECT_EQ(rings.size(), c.rings) << c.width << "x" << c.height;
        if (c.result == K_VYRES_OK) EXPECT_EQ(horizontal, c.horizontal);
    }
}

TEST(UIBorderRings, EllipsesShrinkByOneDownToZero) {
    std::vector<VyBorderRing> rings;
    bool horizontal = false;
    ASSERT_EQ(VyBorderRings(4, 1, 2, 2, rings, horizontal), K_VYRES_OK);
    const std::vector<VyBorderRing> expected = {{0, 2, 2}, {1, 1, 1}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(rings, expected);
}

}  // namespace
