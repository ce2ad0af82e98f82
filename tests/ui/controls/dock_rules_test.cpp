// The custom-drawn dialog's template units and docking rules.
#include "ui/controls/dock_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(UIDockRules, PixelsToDialogUnits) {
    struct Case {
        std::int32_t width, height, cx, cy;
    };
    const Case cases[] = {{300, 200, 200, 123}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 2, 2}};
    for (const Case& c : cases) {
        const VyDialogUnits units = VyDialogUnitsOfPixels(c.width, c.height);
        EXPECT_EQ(units.cx, c.cx) << c.width;
        EXPECT_EQ(units.cy, c.cy) << c.height;
    }
}

TEST(UIDockRules, EdgesOfADroppedWindow) {
    constexpr std::int32_t W = 1024, H = 768;
    struct Case {
        VyScreenRect window;
        bool left, right, top, bottom;
    };
    const Case cases[] = {
        {{29, 100, 229, 300}, true, false, false, false},
        {{30, 100, 230, 300}, false, false, false, false},  // 30 away: stays
        {{800, 100, 995, 300}, false, true, false, false},  // 995 + 30 > 1024
        {{800, 100, 994, 300}, false, false, false, false},
        {{100, 10, 300, 210}, false, false, true, false},
        {{100, 500, 300, 739}, false, false, false, true},
        {{0, 0, 200, 200}, true, false, true, false},
        {{-50, 600, 150, 760}, true, false, false, true},
        {{0, 0, 1025, 100}, false, false, false, false},  // wider than the screen: never docks
        {{0, 0, 100, 769}, false, false, false, false},
    };
    for (const Case& c : cases) {
        VyDockEdges edges;
        VyDockEdgesOf(c.window, W, H, edges);
        EXPECT_EQ(edges.left, c.left) << c.window.left << "," << c.window.top;
        EXPECT_EQ(edges.right, c.right) << c.window.left << "," << c.window.top;
        EXPECT_EQ(edges.top, c.top) << c.window.left << "," << c.window.top;
        EXPECT_EQ(edges.bottom, c.bottom) << c.window.left << "," << c.window.top;
    }
    VyDockEdges kept;
    kept.right = true;
    VyDockEdgesOf({500, 300, 600, 400}, W, H, kept);  // only sets, never clears
    EXPECT_TRUE(kept.right);
}

TEST(UIDockRules, SnapPositions) {
    constexpr std::int32_t W = 1024, H = 768, w = 200, h = 100;
    const VyScreenPoint cursor{400, 300};
    const VyScreenPoint origin{20, 10};
    struct Case {
        VyDockEdges edges;
        std::int32_t x, y;
    };
    const Case cases[] = {
        {{true, false, true, false}, 0, 0},         {{true, false, false, true}, 0, H - h},
        {{true, false, false, false}, 0, 290},      {{false, true, true, false}, W - w, 0},
        {{false, true, false, true}, W - w, H - h}, {{false, true, false, false}, W - w, 290},
        {{false, false, true, false}, 380, 0},      {{false, false, false, true}, 380, H - h},
    };
    for (const Case& c : cases) {
        const VyScreenPoint place = VySnapPosition(c.edges, w, h, W, H, cursor, origin);
        EXPECT_EQ(place.x, c.x);
        EXPECT_EQ(place.y, c.y);
    }
}

TEST(UIDockRules, CursorAtTheDockedEdge) {
    constexpr std::int32_t W = 1024, H = 768;
    struct Case {
        VyDockEdges edges;
        VyScreenPoint cursor;
        bool at;
    };
    const Case cases[] = {
        {{true, false, false, false}, {0, 300}, true},      {{true, false, false, false}, {1, 300}, false},
        {{true, false, false, false}, {-5, 300}, true},     {{false, true, false, false}, {1023, 5}, true},
        {{false, true, false, false}, {1022, 5}, false},    {{false, false, true, false}, {500, 0}, true},
        {{false, false, false, true}, {500, 767}, true},    {{false, false, false, true}, {500, 766}, false},
        {{true, false, true, false}, {300, 0}, false},  // left decides first
        {{false, false, false, false}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VyCursorAtDockedEdge(c.edges, c.cursor, W, H), c.at) << c.cursor.x << "," << c.cursor.y;
    }
}

}  // namespace
