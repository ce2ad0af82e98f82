// The arithmetic of the custom-drawn dialog that needs no window: its template size in
// dialog units, and the docking rules of a dialog that snaps to the screen's edges.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>

// How close to a screen edge (pixels) a dropped dialog docks there.
constexpr std::int32_t K_VY_DOCK_DISTANCE = 30;

// Pixels to dialog units by the dialog's fixed factors: cx = width / 1.5 and cy = height /
// 1.63, each rounded half up.
struct VyDialogUnits {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
VyDialogUnits VyDialogUnitsOfPixels(std::int32_t width, std::int32_t height);

// The screen edges a dialog is docked at.
struct VyDockEdges {
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool Any() const { return left || right || top || bottom; }
};

// A window's rectangle in screen pixels (right and bottom exclusive).
struct VyScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
};

struct VyScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// True when the window fits on a screen of screenWidth x screenHeight (neither wider nor
// higher).
bool VyFitsOnScreen(const VyScreenRect& window, std::int32_t screenWidth, std::int32_t screenHeight);

// The edges a window that fits on the screen docks at: left when its left edge is less than
// 30 pixels from the screen's, else right when its right edge is; top when its top is less
// than 30 pixels from the screen's top, else bottom. edges gets the edges set (none is
// cleared); nothing for a window that does not fit.
void VyDockEdgesOf(const VyScreenRect& window, std::int32_t screenWidth, std::int32_t screenHeight, VyDockEdges& edges);

// Where a docked window of windowWidth x windowHeight goes when the mouse is let go at cursor
// with the drag begun at origin (client coordinates): against each docked edge, and where no
// edge holds it, at cursor - origin.
VyScreenPoint VySnapPosition(const VyDockEdges& edges, std::int32_t windowWidth, std::int32_t windowHeight,
                             std::int32_t screenWidth, std::int32_t screenHeight, VyScreenPoint cursor,
                             VyScreenPoint origin);

// True when the cursor touches the first docked edge (in the order left, right, top, bottom):
// x <= 0, x >= screenWidth - 1, y <= 0 or y >= screenHeight - 1. False when not docked.
bool VyCursorAtDockedEdge(const VyDockEdges& edges, VyScreenPoint cursor, std::int32_t screenWidth,
                          std::int32_t screenHeight);
