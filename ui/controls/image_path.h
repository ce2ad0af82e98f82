// Where the owner-drawn controls find a picture that their description names by file name,
// and the window rectangle a description gives.
//
// A picture name comes from the GUI description file, outside input: it may only name a
// file inside the configuration folder. A name beginning with a single "\" lies in the
// configuration folder itself; any other name in one of its picture folders ("Themes" for
// statics, "Images" for pages and dialogs).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// The picture folders of the configuration folder.
constexpr const char* K_VY_THEMES_FOLDER = "Themes";
constexpr const char* K_VY_IMAGES_FOLDER = "Images";

// True when name may be joined to a folder: not empty, no "..", ":" or "/", no control
// character (below 0x20, or 0x7F), and no leading "\\" (a network path).
bool VyIsSafeImageName(const std::string& name);

// The path of the picture name under folder: folder + name when name begins with "\",
// else folder "\" pictureFolder "\" (subFolder "\" when not empty) name. K_VYRES_OK with
// path; K_VYRES_FAIL (path emptied) for a name VyIsSafeImageName refuses or an unsafe
// subFolder.
VyResult VyBuildImagePath(const std::string& folder, const std::string& pictureFolder, const std::string& subFolder,
                          const std::string& name, std::string& path);

// A rectangle in the window's coordinates (right and bottom inclusive as the description
// gives them).
struct VyControlRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The rectangle (x, y, x + width - 1, y + height - 1) of a description, summed in 64 bits
// and each side clamped to the 32-bit range, so no value of the file overflows.
VyControlRect VyControlRectOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
