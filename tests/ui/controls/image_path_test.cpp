// Picture paths from description names, and the window rectangle of a description.
#include "ui/controls/image_path.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// For a refused name the expected path is the empty string, so each row fixes the output as well
// as the result.
struct PathCase {
    const char* name;
    const char* subFolder;
    VyResult result;
    const char* path;
};

// The subfolder is checked as strictly as the name: ".." and "\abs" are refused there even though
// "logo.bmp" itself is acceptable.
TEST(UIImagePath, NamesStayInsideTheConfigurationFolder) {
    const PathCase cases[] = {
        {"logo.bmp", "", K_VYRES_OK, "C:\\cfg\\Themes\\logo.bmp"},
        {"\\logo.bmp", "", K_VYRES_OK, "C:\\cfg\\logo.bmp"},  // a single "\": the folder itself
        {"sub\\logo.bmp", "", K_VYRES_OK, "C:\\cfg\\Themes\\sub\\logo.bmp"},
        {"logo.bmp", "blue", K_VYRES_OK, "C:\\cfg\\Themes\\blue\\logo.bmp"},
        {"..\\secret.bmp", "", K_VYRES_FAIL, ""},
        {"a\\..\\..\\x.bmp", "", K_VYRES_FAIL, ""},
        {"C:\\Windows\\x.bmp", "", K_VYRES_FAIL, ""},
        {"x.bmp:stream", "", K_VYRES_FAIL, ""},
        {"dir/x.bmp", "", K_VYRES_FAIL, ""},
        {"\\\\server\\share\\x.bmp", "", K_VYRES_FAIL, ""},
        {"x\tb.bmp", "", K_VYRES_FAIL, ""},
        {"x\x7f.bmp", "", K_VYRES_FAIL, ""},
        {"", "", K_VYRES_FAIL, ""},
        {"logo.bmp", "..", K_VYRES_FAIL, ""},
        {"logo.bmp", "\\abs", K_VYRES_FAIL, ""},
    };
    for (const PathCase& c : cases) {
        // Filled before each call, so a refusal passes only if the function empties the path;
        // leaving the old text in place would fail.
        std::string path = "untouched";
        EXPECT_EQ(VyBuildImagePath("C:\\cfg", K_VY_THEMES_FOLDER, c.subFolder, c.name, path), c.result) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

TEST(UIImagePath, ControlIdentifierCharactersAreRefused) {
    // Covers 0x01 to 0x1F. The next code, 0x20, is the space, which the check below expects to
    // pass.
    for (int c = 1; c < 0x20; ++c) {
        EXPECT_FALSE(VyIsSafeImageName(std::string("a") + static_cast<char>(c) + "b.bmp")) << c;
    }
    EXPECT_TRUE(VyIsSafeImageName("a b.bmp"));
    // Where char is signed this byte is negative, so a plain comparison with 0x20 would wrongly
    // take it for a control character.
    EXPECT_TRUE(VyIsSafeImageName("\xe4.bmp"));  // a byte above 0x7F is a letter of the code page
}

struct RectCase {
    std::int32_t x, y, width, height;
    VyControlRect expected;
};

// The right edge is x + width - 1, so 10 and 200 give 209, and a width of 0 gives an edge one less
// than the left. Sums outside the 32-bit range stop at its limits: kMax + kMax - 1 becomes kMax,
// and kMin + 0 - 1 becomes kMin.
TEST(UIControlRect, InclusiveRectangleWithoutOverflow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const RectCase cases[] = {
        {10, 20, 200, 30, {10, 20, 209, 49}},
        {10, 20, 300, 200, {10, 20, 309, 219}},
        {0, 0, 0, 0, {0, 0, -1, -1}},
        {kMax, kMax, kMax, 10, {kMax, kMax, kMax, kMax}},
        {kMin, kMin, 0, kMin, {kMin, kMin, kMin, kMin}},
        {-5, -5, 10, 10, {-5, -5, 4, 4}},
    };
    for (const RectCase& c : cases) {
        const VyControlRect rect = VyControlRectOf(c.x, c.y, c.width, c.height);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right) << c.x << "+" << c.width;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.y << "+" << c.height;
    }
}

}  // namespace
