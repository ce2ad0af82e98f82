#include "ui/style/draw_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every character is 10 units wide.
std::int32_t TenPerCharacter(const std::string& text) { return static_cast<std::int32_t>(text.size()) * 10; }

TEST(DrawMath, FitWithDots) {
    struct Case {
        const char* text;
        std::int32_t width;
        const char* shown;
    } const cases[] = {
        {"abcdef", 60, "abcdef"},      // fits exactly
        {"abcdefgh", 80, "abcdefgh"},  //
        {"abcdefgh", 79, "abcde.."},   // one unit short: three characters make room for ".."
        {"abcdefgh", 60, "abcd.."},    // two characters too wide
        {"ab", 19, ".."},              // nothing fits, not even "..": the dots alone
        {"abc", 20, ".."},             // only the dots fit
        {"ab", 0, ".."},
        {"", 0, ""},  // an empty text fits any width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(VyFitWithDots(c.text, c.width, TenPerCharacter), c.shown);
    }
}

TEST(DrawMath, FitWithDotsNeverGrowsTheText) {
    // A measure that favours longer texts would keep a text growing if the shortening appended
    // dots to what it had already shortened.
    int calls = 0;
    const std::string shown = VyFitWithDots("abcdefghij", 5, [&calls](const std::string& text) {
        ++calls;
        return static_cast<std::int32_t>(1000 - text.size());
    });
    EXPECT_EQ(shown, "..");
    EXPECT_LE(calls, 11);  // the whole text, then one round per character
}

TEST(DrawMath, MagnifiedFontHeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::int32_t height;
        double factor;
        std::int32_t magnified;
    } const cases[] = {
        {-11, 1.3f, -14},  // the factor as the controls hold it, a 32-bit float
        {-12, 1.5, -18},   {-11, 1.0, -11},   {20, -1.0, -20},      {-11, 2978.0, -32758},
        {-11, 3000.0, -11},  // -33000 lies outside the font height's range
        {-11, nan, -11},     {-11, infinity, -11}, {-11, 1e300, -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " x " + std::to_string(c.factor));
        EXPECT_EQ(VyMagnifiedFontHeight(c.height, c.factor), c.magnified);
    }
}

// The bands cover start .. start + extent exactly once, in order.
void ExpectCovers(const std::vector<VyGradientBand>& bands, std::int32_t start, std::int32_t extent) {
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().begin, start);
    EXPECT_EQ(bands.back().end, start + extent);
    for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].begin, bands[i - 1].end) << i;
}

TEST(DrawMath, GradientOverTwiceTheSteps) {
    const std::vector<VyGradientBand> bands = VyGradientBands(10, 510, 0x000000, 0xFFFFFF);
    ASSERT_EQ(bands.size(), 255u);
    ExpectCovers(bands, 10, 510);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const std::uint32_t channel = static_cast<std::uint32_t>(i);
        EXPECT_EQ(bands[i].end - bands[i].begin, 2) << i;
        EXPECT_EQ(bands[i].colour, VyRgb(channel, channel, channel)) << i;
    }
    EXPECT_EQ(bands.back().colour, VyRgb(254, 254, 254));  // the end colour is never reached
}

TEST(DrawMath, GradientShapes) {
    struct Case {
        const char* what;
        std::int32_t extent;
        VyColor from;
        VyColor to;
    } const cases[] = {
        {"fewer lines than steps", 100, 0x000000, 0xFFFFFF},
        {"one colour to itself", 100, 0x123456, 0x123456},
        {"falling channels", 300, 0xFFFFFF, 0xFFEDED},
        {"one line", 1, 0x000000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<VyGradientBand> bands = VyGradientBands(0, c.extent, c.from, c.to);
        ExpectCovers(bands, 0, c.extent);
        for (const VyGradientBand& band : bands) {
            EXPECT_LE(std::min(VyRedOf(c.from), VyRedOf(c.to)), VyRedOf(band.colour));
            EXPECT_GE(std::max(VyRedOf(c.from), VyRedOf(c.to)), VyRedOf(band.colour));
            if (c.from == c.to) {
                EXPECT_EQ(band.colour, c.from);
            }
        }
    }
    EXPECT_TRUE(VyGradientBands(0, 0, 0, 0xFFFFFF).empty());
}

TEST(DrawMath, ColorRangeIncludesBothBoundsInEitherOrder) {
    const VyColor low = VyRgb(0x10, 0x20, 0x30);
    const VyColor high = VyRgb(0x40, 0x50, 0x60);
    struct Case {
        VyColor colour;
        bool inRange;
    } const cases[] = {
        {low, true},
        {high, true},
        {VyRgb(0x20, 0x30, 0x40), true},
        {VyRgb(0x0F, 0x30, 0x40), false},
        {VyRgb(0x20, 0x51, 0x40), false},
        {VyRgb(0x20, 0x30, 0x2F), false},
        {0xFF000000 | VyRgb(0x20, 0x30, 0x40), true},  // the top byte is no channel
    };
    const CVyGDIColorRange ascending(low, high);
    CVyGDIColorRange descending;
    descending.SetColorRange(high, low);
    for (const Case& c : cases) {
        EXPECT_EQ(ascending.IsColorInRange(c.colour), c.inRange) << std::hex << c.colour;
        EXPECT_EQ(descending.IsColorInRange(c.colour), c.inRange) << std::hex << c.colour;
    }
    EXPECT_TRUE(CVyGDIColorRange(0x00FF00FF, 0x00FF00FF).IsColorInRange(0x00FF00FF));
}

TEST(DrawMath, FrameShapes) {
    struct Case {
        const char* what;
        VyFrameShape shape;
        std::int32_t radius;
        std::int32_t bevel;
    } const cases[] = {
        {"vertical, radius 0: half the width", VyVerticalFrameShape(40, 0, 0), 20, 0},
        {"vertical, radius cut to half the width", VyVerticalFrameShape(40, 100, 3), 20, 3},
        {"vertical, a radius that fits", VyVerticalFrameShape(40, 7, 0), 7, 0},
        {"vertical, bevel cut to width - 1", VyVerticalFrameShape(40, 0, 100), 20, 39},
        {"vertical, no negative bevel", VyVerticalFrameShape(40, -5, -3), 20, 0},
        {"horizontal, radius 0: half the height", VyHorizontalFrameShape(100, 20, 0, 0), 10, 0},
        {"horizontal, radius cut to half the width", VyHorizontalFrameShape(100, 20, 80, 0), 50, 0},
        {"horizontal, bevel cut to height - 1", VyHorizontalFrameShape(100, 20, 0, 30), 10, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shape.radius, c.radius);
        EXPECT_EQ(c.shape.bevel, c.bevel);
    }
}

using Kind = VyPathStep::Kind;
using Side = VyFrameSide;

struct ExpectedStep {
    Kind kind;
    Side side;
    std::int32_t x;
    std::int32_t y;
};

void ExpectPath(const std::vector<VyPathStep>& path, const std::vector<ExpectedStep>& expected) {
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(path[i].kind, expected[i].kind);
        EXPECT_EQ(path[i].side, expected[i].side);
        EXPECT_EQ(path[i].x, expected[i].x);
        EXPECT_EQ(path[i].y, expected[i].y);
    }
}

TEST(DrawMath, BevelledVerticalFrameCutsEveryCorner) {
    ExpectPath(VyVerticalFramePath({10, 20, 50, 120}, 4, {false, false}, 0),
               {{Kind::Move, Side::Left, 10, 24},
                {Kind::Line, Side::Left, 10, 116},
                {Kind::Line, Side::Bottom, 14, 120},
                {Kind::Line, Side::Bottom, 46, 120},
                {Kind::Line, Side::Bottom, 50, 116},
                {Kind::Line, Side::Right, 50, 24},
                {Kind::Line, Side::Top, 46, 20},
                {Kind::Line, Side::Top, 14, 20},
                {Kind::Line, Side::Top, 10, 24},
                {Kind::Line, Side::Top, 10, 24}});
}

TEST(DrawMath, RoundedHorizontalFrameArcsOverTheWholeHeight) {
    const std::vector<VyPathStep> path = VyHorizontalFramePath({0, 0, 100, 20}, 0, {true, true}, 0);
    ExpectPath(path, {{Kind::Move, Side::Top, 90, 0},
                      {Kind::Line, Side::Top, 10, 0},
                      {Kind::Arc, Side::Left, 10, 20},
                      {Kind::Line, Side::Bottom, 90, 20},
                      {Kind::Arc, Side::Right, 90, 0}});
    EXPECT_EQ(path[2].box, (VyRect{0, 0, 20, 21}));
    EXPECT_EQ(path[4].box, (VyRect{80, 0, 100, 21}));
}

// A bitmap as rows of text from the top: '#' a region pixel, '.' a transparent one.
std::vector<VyRect> RunsOf(const std::vector<std::string>& rows) {
    const std::int32_t width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    return VyRegionRunsFromPixels(width, static_cast<std::int32_t>(rows.size()),
                                  [&rows](std::int32_t x, std::int32_t y) { return rows[y][x] == '.'; });
}

TEST(DrawMath, RegionRuns) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<VyRect> runs;
    } const cases[] = {
        {"a transparent row adds nothing", {"....."}, {}},
        {"a full row is one rectangle", {"#####"}, {{0, 0, 5, 1}}},
        {"a pixel in the last column", {"....#"}, {{4, 0, 5, 1}}},
        {"a transparent last pixel ends the run before it", {".###."}, {{1, 0, 4, 1}}},
        {"two runs of a row", {"##.##"}, {{0, 0, 2, 1}, {3, 0, 5, 1}}},
        {"rows from the bottom up", {"#....", "....#"}, {{4, 1, 5, 2}, {0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunsOf(c.rows), c.runs);
    }
}

TEST(DrawMath, RegionRowMerge) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<VyRect> merged;
    } const cases[] = {
        {"ten identical rows: the rectangles of one row, ten high",
         std::vector<std::string>(10, "#.##."),
         {{0, 0, 1, 10}, {2, 0, 4, 10}}},
        {"a transparent row between keeps the rows apart", {"##", "..", "##"}, {{0, 2, 2, 3}, {0, 0, 2, 1}}},
        {"other runs are not joined", {"##", "#.", "#."}, {{0, 1, 1, 3}, {0, 0, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VyMergeRegionRows(RunsOf(c.rows)), c.merged);
    }
}

}  // namespace
