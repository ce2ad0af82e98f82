/*
 * Computes what the owner-drawn controls need before anything is painted, as plain values and
 * lists without device calls. Frame outlines go through two stages: a shape function limits radius
 * and bevel, then a path function lays out moves, lines and arcs in drawing order, each step
 * starting where the last one ended. Window regions also take two: pixels become runs row by row
 * from the bottom up, and the merge step relies on that order to join equal rows. Text widths and
 * pixel transparency come from callbacks supplied by the caller.
 */
#include "ui/style/draw_math.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Orders the bounds for this channel alone, so one colour may hold the larger red and the other
// the larger green. Bounds 200 and 10 accept 10 to 200.
bool ChannelInRange(std::uint32_t value, std::uint32_t bound1, std::uint32_t bound2) {
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

// Keeps a magnified height far inside 32 bits, so the cast back to an integer is defined.
constexpr double kFontHeightLimit = 32767.0;
constexpr int kGradientSteps = 255;

// The channel of gradient step i: start + difference x i / 255, truncated, 8 bits.
std::uint32_t GradientChannel(std::uint32_t from, std::uint32_t to, int step) {
    // Worked in double because a falling channel has a negative difference, which unsigned
    // arithmetic would wrap. From 200 to 50, step 127 gives 200 - 150 x 127 / 255 = 125.29, stored
    // as 125.
    const double start = from;
    const double difference = static_cast<double>(to) - start;
    const double value = start + difference * step / static_cast<double>(kGradientSteps);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFF;
}

}  // namespace

bool CVyGDIColorRange::IsColorInRange(VyColor colour) const {
    return ChannelInRange(VyRedOf(colour), VyRedOf(m_first), VyRedOf(m_second)) &&
           ChannelInRange(VyGreenOf(colour), VyGreenOf(m_first), VyGreenOf(m_second)) &&
           ChannelInRange(VyBlueOf(colour), VyBlueOf(m_first), VyBlueOf(m_second));
}

std::string VyFitWithDots(const std::string& text, std::int32_t width, const VyTextMeasure& measure) {
    if (measure(text) <= width) return text;
    // The test comes before the decrement, so kept runs from size - 1 down to 0 and the loop ends
    // without using a wrapped index. With 10 units per character and width 60, "Caption" is tried
    // as 80 and 70 units before "Capt.." fits at 60.
    for (std::size_t kept = text.size(); kept-- > 0;) {
        std::string shortened = text.substr(0, kept) + "..";
        // With no character kept, ".." is returned unmeasured, even if it is too wide.
        if (kept == 0 || measure(shortened) <= width) return shortened;
    }
    // Reached just for an empty text that measures wider than width, as with a negative width: the
    // loop body then does not run.
    return "..";
}

std::int32_t VyMagnifiedFontHeight(std::int32_t height, double factor) {
    if (factor == 1.0) return height;
    const double product = static_cast<double>(height) * factor;
    // The finiteness test is needed besides the limits because NaN compares false with both. A
    // height of -13 with factor 1.5 gives -19.5 and becomes -19: truncation goes towards zero and
    // the sign is kept.
    if (!std::isfinite(product) || product < -kFontHeightLimit || product > kFontHeightLimit) return height;
    return static_cast<std::int32_t>(product);
}

std::vector<VyGradientBand> VyGradientBands(std::int32_t start, std::int32_t extent, VyColor from, VyColor to) {
    std::vector<VyGradientBand> bands;
    if (extent <= 0) return bands;
    // Stays fractional so that an extent that is no multiple of 255 is spread evenly; 510 lines
    // give 2 per step, 100 lines about 0.39.
    const double step = extent / static_cast<double>(kGradientSteps);
    // Declared with end outside the loop because the closing band below needs the last step's
    // values of both.
    VyColor colour = from;
    std::int32_t end = start;
    for (int i = 0; i < kGradientSteps; ++i) {
        colour = VyRgb(GradientChannel(VyRedOf(from), VyRedOf(to), i), GradientChannel(VyGreenOf(from), VyGreenOf(to), i),
                       GradientChannel(VyBlueOf(from), VyBlueOf(to), i));
        const std::int32_t begin = start + static_cast<std::int32_t>(i * step);
        end = start + static_cast<std::int32_t>((i + 1) * step);
        if (end > begin) bands.push_back({begin, end, colour});
    }
    // Rounding can leave the last lines uncovered: they take the colour of the last step.
    if (end < start + extent) bands.push_back({end, start + extent, colour});
    return bands;
}

namespace {

std::int32_t LimitBevel(std::int32_t bevel, std::int32_t size) {
    // The outer max comes last so that a size of 0 gives 0 and not -1. A bevel of 5 on size 3
    // becomes 2.
    return std::max<std::int32_t>(0, std::min(bevel, size - 1));
}

}  // namespace

VyFrameShape VyVerticalFrameShape(std::int32_t width, std::int32_t radius, std::int32_t bevel) {
    VyFrameShape shape;
    shape.radius = radius <= 0 ? width / 2 : std::min(radius, width / 2);
    shape.bevel = LimitBevel(bevel, width);
    return shape;
}

VyFrameShape VyHorizontalFrameShape(std::int32_t width, std::int32_t height, std::int32_t radius,
                                    std::int32_t bevel) {
    VyFrameShape shape;
    // The default follows the height but the limit follows the width, so that the two ends cannot
    // overlap. At 100 x 20, radius 0 gives 10 and radius 80 gives 50.
    shape.radius = radius <= 0 ? height / 2 : std::min(radius, width / 2);
    shape.bevel = LimitBevel(bevel, height);
    return shape;
}

namespace {

VyPathStep MoveTo(VyFrameSide side, std::int32_t x, std::int32_t y) {
    VyPathStep step;
    step.kind = VyPathStep::Kind::Move;
    step.side = side;
    step.x = x;
    step.y = y;
    return step;
}

VyPathStep LineTo(VyFrameSide side, std::int32_t x, std::int32_t y) {
    VyPathStep step = MoveTo(side, x, y);
    step.kind = VyPathStep::Kind::Line;
    return step;
}

// The from point is where the arc begins and x, y where it ends, which is also where the next step
// starts.
VyPathStep ArcTo(VyFrameSide side, const VyRect& box, std::int32_t fromX, std::int32_t fromY, std::int32_t x,
                 std::int32_t y) {
    VyPathStep step = MoveTo(side, x, y);
    step.kind = VyPathStep::Kind::Arc;
    step.fromX = fromX;
    step.fromY = fromY;
    step.box = box;
    return step;
}

}  // namespace

std::vector<VyPathStep> VyVerticalFramePath(const VyRect& rect, std::int32_t bevel, VyFrameEnds rounded,
                                            std::int32_t radius) {
    const VyFrameShape shape = VyVerticalFrameShape(rect.right - rect.left, radius, bevel);
    const std::int32_t r = shape.radius;
    const std::int32_t b = shape.bevel;
    // t and u are how far the straight sides stay away from the top and bottom corners, leaving
    // room for the arc or bevel there.
    const std::int32_t t = rounded.first ? r : b;
    const std::int32_t u = rounded.second ? r : b;
    const std::int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    std::vector<VyPathStep> path;
    path.push_back(MoveTo(VyFrameSide::Left, left, top + t));
    path.push_back(LineTo(VyFrameSide::Left, left, bottom - u));
    if (rounded.second) {
        // Arcs run anticlockwise, which is why the outline goes down the left side and up the
        // right. The box ends at right + 1 because its right edge lies outside it. For a rectangle
        // 0, 0, 20, 100 with radius 0, r is 10 and this arc goes from (0, 90) to (20, 90) in the
        // box 0, 80, 21, 100.
        path.push_back(ArcTo(VyFrameSide::Bottom, {left, bottom - 2 * r, right + 1, bottom}, left, bottom - r, right,
                             bottom - r));
    } else if (b > 0) {
        path.push_back(LineTo(VyFrameSide::Bottom, left + b, bottom));
        path.push_back(LineTo(VyFrameSide::Bottom, right - b, bottom));
        path.push_back(LineTo(VyFrameSide::Bottom, right, bottom - b));
    } else {
        path.push_back(LineTo(VyFrameSide::Bottom, right, bottom));
    }
    path.push_back(LineTo(VyFrameSide::Right, right, top + t));
    if (rounded.first) {
        path.push_back(ArcTo(VyFrameSide::Top, {left, top, right + 1, top + 2 * r}, right, top + r, left, top + r));
    } else if (b > 0) {
        path.push_back(LineTo(VyFrameSide::Top, right - b, top));
        path.push_back(LineTo(VyFrameSide::Top, left + b, top));
        path.push_back(LineTo(VyFrameSide::Top, left, top + b));
    } else {
        path.push_back(LineTo(VyFrameSide::Top, right, top));
    }
    // Draws the top edge when the top is square, where the path has just reached (right, top).
    // After an arc or bevel the path is already at this point.
    path.push_back(LineTo(VyFrameSide::Top, left, top + t));
    return path;
}

std::vector<VyPathStep> VyHorizontalFramePath(const VyRect& rect, std::int32_t bevel, VyFrameEnds rounded,
                                              std::int32_t radius) {
    const VyFrameShape shape = VyHorizontalFrameShape(rect.right - rect.left, rect.bottom - rect.top, radius, bevel);
    const std::int32_t r = shape.radius;
    const std::int32_t b = shape.bevel;
    const std::int32_t s = rounded.first ? r : b;
    const std::int32_t v = rounded.second ? r : b;
    const std::int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    std::vector<VyPathStep> path;
    // No closing step is needed: whichever form the right end takes, its last step finishes at
    // (right - v, top), with v equal to r, b or 0.
    path.push_back(MoveTo(VyFrameSide::Top, right - v, top));
    path.push_back(LineTo(VyFrameSide::Top, left + s, top));
    if (rounded.first) {
        path.push_back(ArcTo(VyFrameSide::Left, {left, top, left + 2 * r, bottom + 1}, left + r, top, left + r, bottom));
    } else if (b > 0) {
        path.push_back(LineTo(VyFrameSide::Left, left, top + b));
        path.push_back(LineTo(VyFrameSide::Left, left, bottom - b));
        path.push_back(LineTo(VyFrameSide::Left, left + b, bottom));
    } else {
        path.push_back(LineTo(VyFrameSide::Left, left, bottom));
    }
    path.push_back(LineTo(VyFrameSide::Bottom, right - v, bottom));
    if (rounded.second) {
        path.push_back(
            ArcTo(VyFrameSide::Right, {right - 2 * r, top, right, bottom + 1}, right - r, bottom, right - r, top));
    } else if (b > 0) {
        path.push_back(LineTo(VyFrameSide::Right, right, bottom - b));
        path.push_back(LineTo(VyFrameSide::Right, right, top + b));
        path.push_back(LineTo(VyFrameSide::Right, right - b, top));
    } else {
        path.push_back(LineTo(VyFrameSide::Right, right, top));
    }
    return path;
}

std::vector<VyPathStep> VyRoundRectPath(const VyRect& rect, std::int32_t ellipseWidth, std::int32_t ellipseHeight) {
    const std::int32_t left = rect.left, top = rect.top;
    // Turns the excluded edges into the last column and row inside: 0, 0, 100, 50 gives right 99
    // and bottom 49. With a 10 x 10 ellipse the outline starts at (94, 0) and returns there.
    const std::int32_t right = rect.right - 1, bottom = rect.bottom - 1;
    const std::int32_t cx = ellipseWidth, cy = ellipseHeight;
    const std::int32_t rx = cx / 2, ry = cy / 2;
    constexpr VyFrameSide side = VyFrameSide::Top;  // one pen for the whole outline
    std::vector<VyPathStep> path;
    path.push_back(MoveTo(side, right - rx, top));
    path.push_back(LineTo(side, left + rx, top));
    path.push_back(ArcTo(side, {left, top, left + cx, top + cy}, left + rx, top, left, top + ry));
    path.push_back(LineTo(side, left, bottom - ry));
    path.push_back(ArcTo(side, {left, bottom - cy, left + cx, bottom}, left, bottom - ry, left + rx, bottom));
    path.push_back(LineTo(side, right - rx, bottom));
    path.push_back(ArcTo(side, {right - 2 * rx, bottom - cy, right, bottom}, right - rx, bottom, right, bottom - ry));
    path.push_back(LineTo(side, right, top + ry));
    path.push_back(ArcTo(side, {right - 2 * rx, top, right, top + 2 * ry}, right, top + ry, right - rx, top));
    return path;
}

std::vector<VyRect> VyRegionRunsFromPixels(std::int32_t width, std::int32_t height,
                                           const VyPixelTest& isTransparent) {
    std::vector<VyRect> runs;
    for (std::int32_t y = height - 1; y >= 0; --y) {
        // -1 means no run is open; 0 cannot serve, being a valid first column.
        std::int32_t runStart = -1;
        for (std::int32_t x = 0; x < width; ++x) {
            const bool transparent = isTransparent(x, y);
            if (!transparent && runStart < 0) runStart = x;
            if (transparent && runStart >= 0) {
                runs.push_back({runStart, y, x, y + 1});
                runStart = -1;
            }
        }
        // A run that touches the right edge meets no transparent pixel to close it. In a row 8
        // wide with pixels 2 to 4 and 7 opaque, the loop adds columns 2 to 5 and this line adds 7
        // to 8.
        if (runStart >= 0) runs.push_back({runStart, y, width, y + 1});
    }
    return runs;
}

namespace {

// The runs of the row that starts at first: the rectangles up to the next one of another top.
std::size_t RowEnd(const std::vector<VyRect>& rects, std::size_t first) {
    // first must be a valid index; the result is then at least first + 1, which keeps the merge
    // loops advancing.
    std::size_t end = first;
    while (end < rects.size() && rects[end].top == rects[first].top) ++end;
    return end;
}

bool SameRuns(const std::vector<VyRect>& rects, std::size_t a, std::size_t b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (rects[a + i].left != rects[b + i].left || rects[a + i].right != rects[b + i].right) return false;
    }
    return true;
}

}  // namespace

std::vector<VyRect> VyMergeRegionRows(const std::vector<VyRect>& rows) {
    std::vector<VyRect> merged;
    std::size_t row = 0;
    while (row < rows.size()) {
        const std::size_t rowEnd = RowEnd(rows, row);
        const std::size_t count = rowEnd - row;
        std::int32_t top = rows[row].top;
        std::size_t next = rowEnd;
        // The following rows lie above this one: joined while each ends where the band begins.
        while (next < rows.size()) {
            const std::size_t nextEnd = RowEnd(rows, next);
            // The counts are compared before SameRuns, which would otherwise read beyond the
            // shorter row. A gap also ends the band: a row whose bottom is 7 does not join a band
            // whose top is 8.
            if (rows[next].bottom != top || nextEnd - next != count || !SameRuns(rows, row, next, count)) break;
            top = rows[next].top;
            next = nextEnd;
        }
        // The bottom comes from the first row and the top from the last one joined: runs 0 to 5 in
        // rows 9 and 8 become one rectangle 0, 8, 5, 10.
        for (std::size_t i = row; i < rowEnd; ++i) merged.push_back({rows[i].left, top, rows[i].right, rows[i].bottom});
        row = next;
    }
    return merged;
}
