// The coloured border rings of an owner-drawn page: a colour strip (a bitmap 1 pixel high or
// 1 pixel wide) gives one colour per ring, from the outside in; each ring is the outline of
// a rounded rectangle 1 pixel inside the one before, its corner ellipse 1 pixel smaller.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

#include "result/result_codes.h"

// The most rings a border draws.
constexpr std::int32_t K_VY_MAX_BORDER_RINGS = 10;

struct VyBorderRing {
    std::int32_t inset = 0;          // pixels inside the client rectangle on every side
    std::int32_t ellipseWidth = 0;   // corner ellipse
    std::int32_t ellipseHeight = 0;
    bool operator==(const VyBorderRing& other) const {
        return inset == other.inset && ellipseWidth == other.ellipseWidth && ellipseHeight == other.ellipseHeight;
    }
};

// The rings of a strip of stripWidth x stripHeight pixels with corner ellipse (width,
// height), at most K_VY_MAX_BORDER_RINGS. horizontal tells whether ring i takes the strip's
// pixel (i, 0) or (0, i). K_VYRES_OK; K_VYRES_FAIL (no rings) for a bitmap that is not a
// strip or has no pixels. A strip 1 x 1 counts as horizontal.
VyResult VyBorderRings(std::int32_t stripWidth, std::int32_t stripHeight, std::int32_t width, std::int32_t height,
                       std::vector<VyBorderRing>& rings, bool& horizontal);
