// The arithmetic of the owner-drawn controls, kept apart from GDI so that it is checked
// natively: colours, the colour range of transparent pixels, caption shortening, the font
// height of a magnified caption, the bands of a gradient, the radius and bevel of a frame,
// and the rectangles of a window region cut from a bitmap.
//
// Colours are 32-bit COLORREF values: red in the low byte, then green, then blue. A top byte
// of 0xFF means "no colour" (the area is left unpainted).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using VyColor = std::uint32_t;

constexpr VyColor K_VYCOLOR_NONE = 0xFF000000;

constexpr std::uint32_t VyRedOf(VyColor colour) { return colour & 0xFF; }
constexpr std::uint32_t VyGreenOf(VyColor colour) { return (colour >> 8) & 0xFF; }
constexpr std::uint32_t VyBlueOf(VyColor colour) { return (colour >> 16) & 0xFF; }
constexpr VyColor VyRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
// True when the colour's top byte is 0xFF: nothing is painted with it.
constexpr bool VyIsNoColor(VyColor colour) { return (colour >> 24) == 0xFF; }

// A rectangle from left, top to right, bottom (right and bottom outside it, as in GDI).
struct VyRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const VyRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// Two colours that bound a range per channel; a pixel in the range counts as transparent.
class CVyGDIColorRange {
public:
    CVyGDIColorRange() = default;
    CVyGDIColorRange(VyColor first, VyColor second) : m_first(first), m_second(second) {}
    void SetColorRange(VyColor first, VyColor second) {
        m_first = first;
        m_second = second;
    }
    // True when red, green and blue each lie between the two bounds' channels, both bounds
    // included, whichever bound is the larger. The top byte is not looked at.
    bool IsColorInRange(VyColor colour) const;

private:
    VyColor m_first = 0;
    VyColor m_second = 0;
};

// The width a text takes on the device it is drawn on.
using VyTextMeasure = std::function<std::int32_t(const std::string&)>;

// The caption to draw in width: the text itself when it fits; else the first len - k
// characters followed by "..", for the smallest k from 1 that fits; ".." when nothing fits.
std::string VyFitWithDots(const std::string& text, std::int32_t width, const VyTextMeasure& measure);

// The font height of a caption magnified by factor: height x factor, truncated. A factor of
// exactly 1, a product that is not finite or one outside -32767..32767 keeps height.
std::int32_t VyMagnifiedFontHeight(std::int32_t height, double factor);

// One band of a gradient: the lines from begin up to end (excluded) along the gradient's
// direction, in one colour.
struct VyGradientBand {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    VyColor colour = 0;
};

// The bands of a gradient from one colour to another over the lines start .. start + extent:
// 255 steps of extent / 255 lines, step i in the colour start + (to - from) x i / 255 per
// channel, truncated. Steps of no line are left out; lines after the last step take its
// colour. The end colour itself is never reached (the last step carries 254/255 of it).
std::vector<VyGradientBand> VyGradientBands(std::int32_t start, std::int32_t extent, VyColor from, VyColor to);

// The radius and bevel a frame is drawn with.
struct VyFrameShape {
    std::int32_t radius = 0;
    std::int32_t bevel = 0;
};

// A frame with rounded or bevelled top and bottom over width w: radius w/2 when the given
// radius is 0 or less, else the given one limited to w/2; bevel limited to 0 .. w - 1.
VyFrameShape VyVerticalFrameShape(std::int32_t width, std::int32_t radius, std::int32_t bevel);
// A frame with rounded or bevelled ends, width w and height h: radius h/2 when the given
// radius is 0 or less, else the given one limited to w/2; bevel limited to 0 .. h - 1.
VyFrameShape VyHorizontalFrameShape(std::int32_t width, std::int32_t height, std::int32_t radius,
                                    std::int32_t bevel);

// The side of a frame a path step belongs to: the step is drawn with that side's colour.
enum class VyFrameSide { Top, Bottom, Left, Right };

// One step of a frame's outline, as GDI draws it: move to (x, y); a line to (x, y), whose end
// point is not painted; or a line to (fromX, fromY) followed by an arc on the ellipse
// bounded by box, anticlockwise, from there to (x, y) (GDI's ArcTo).
struct VyPathStep {
    enum class Kind { Move, Line, Arc };
    Kind kind = Kind::Move;
    VyFrameSide side = VyFrameSide::Top;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t fromX = 0;
    std::int32_t fromY = 0;
    VyRect box;
};

// Which ends of a frame are rounded (the others are bevelled, or square with bevel 0).
struct VyFrameEnds {
    bool first = false;   // top of a vertical frame, left end of a horizontal one
    bool second = false;  // bottom of a vertical frame, right end of a horizontal one
};

// The outline of a frame with rounded or bevelled top and bottom (VyVerticalFrameShape):
// left side down, bottom, right side up, top, back to the start.
std::vector<VyPathStep> VyVerticalFramePath(const VyRect& rect, std::int32_t bevel, VyFrameEnds rounded,
                                            std::int32_t radius);
// The outline of a frame with rounded or bevelled ends (VyHorizontalFrameShape): top from
// right to left, left end, bottom, right end.
std::vector<VyPathStep> VyHorizontalFramePath(const VyRect& rect, std::int32_t bevel, VyFrameEnds rounded,
                                              std::int32_t radius);
// The outline of a rectangle with corners rounded by an ellipse of width x height; the
// rectangle's right and bottom are the first coordinates outside it.
std::vector<VyPathStep> VyRoundRectPath(const VyRect& rect, std::int32_t ellipseWidth, std::int32_t ellipseHeight);

// Whether the pixel at x, y is transparent.
using VyPixelTest = std::function<bool(std::int32_t x, std::int32_t y)>;

// The runs of a width x height bitmap's pixels that are not transparent, rows from the
// bottom (y = height - 1) up: each run of a row one rectangle (start, y, end, y + 1).
std::vector<VyRect> VyRegionRunsFromPixels(std::int32_t width, std::int32_t height, const VyPixelTest& isTransparent);

// Joins rows of runs (as VyRegionRunsFromPixels gives them): a row and the rows that follow
// it in the list while each lies directly above the last and has runs of the same number,
// lefts and rights become one row of rectangles as high as the joined rows.
std::vector<VyRect> VyMergeRegionRows(const std::vector<VyRect>& rows);
