#include "ui/controls/border_rings.h"

#include <algorithm>

VyResult VyBorderRings(std::int32_t stripWidth, std::int32_t stripHeight, std::int32_t width, std::int32_t height,
                       std::vector<VyBorderRing>& rings, bool& horizontal) {
    rings.clear();
    horizontal = stripHeight == 1;
    std::int32_t count = 0;
    if (stripHeight == 1) {
        count = stripWidth;
    } else if (stripWidth == 1) {
        count = stripHeight;
    }
    if (count <= 0) return K_VYRES_FAIL;
    count = std::min(count, K_VY_MAX_BORDER_RINGS);
    std::int32_t ellipseWidth = std::max(width, 0);
    std::int32_t ellipseHeight = std::max(height, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        rings.push_back(VyBorderRing{i, ellipseWidth, ellipseHeight});
        ellipseWidth = std::max(ellipseWidth - 1, 0);
        ellipseHeight = std::max(ellipseHeight - 1, 0);
    }
    return K_VYRES_OK;
}
