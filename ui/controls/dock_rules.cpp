#include "ui/controls/dock_rules.h"

#include <cmath>
#include <cstdint>

namespace {

std::int32_t RoundHalfUp(double value) { return static_cast<std::int32_t>(std::floor(value + 0.5)); }

}  // namespace

VyDialogUnits VyDialogUnitsOfPixels(std::int32_t width, std::int32_t height) {
    return VyDialogUnits{RoundHalfUp(width / 1.5), RoundHalfUp(height / 1.63)};
}

bool VyFitsOnScreen(const VyScreenRect& window, std::int32_t screenWidth, std::int32_t screenHeight) {
    return window.Width() <= screenWidth && window.Height() <= screenHeight;
}

void VyDockEdgesOf(const VyScreenRect& window, std::int32_t screenWidth, std::int32_t screenHeight,
                   VyDockEdges& edges) {
    if (!VyFitsOnScreen(window, screenWidth, screenHeight)) return;
    // In 64 bits: a window far off the screen must not overflow the sums.
    const std::int64_t distance = K_VY_DOCK_DISTANCE;
    if (window.left < distance) {
        edges.left = true;
    } else if (static_cast<std::int64_t>(window.right) + distance > screenWidth) {
        edges.right = true;
    }
    if (window.top < distance) {
        edges.top = true;
    } else if (static_cast<std::int64_t>(window.bottom) + distance > screenHeight) {
        edges.bottom = true;
    }
}

VyScreenPoint VySnapPosition(const VyDockEdges& edges, std::int32_t windowWidth, std::int32_t windowHeight,
                             std::int32_t screenWidth, std::int32_t screenHeight, VyScreenPoint cursor,
                             VyScreenPoint origin) {
    VyScreenPoint place{cursor.x - origin.x, cursor.y - origin.y};
    if (edges.left) {
        place.x = 0;
    } else if (edges.right) {
        place.x = screenWidth - windowWidth;
    }
    if (edges.top) {
        place.y = 0;
    } else if (edges.bottom) {
        place.y = screenHeight - windowHeight;
    }
    return place;
}

bool VyCursorAtDockedEdge(const VyDockEdges& edges, VyScreenPoint cursor, std::int32_t screenWidth,
                          std::int32_t screenHeight) {
    if (edges.left) return cursor.x <= 0;
    if (edges.right) return cursor.x >= screenWidth - 1;
    if (edges.top) return cursor.y <= 0;
    if (edges.bottom) return cursor.y >= screenHeight - 1;
    return false;
}
