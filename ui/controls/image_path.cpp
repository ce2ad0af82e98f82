#include "ui/controls/image_path.h"

#include <algorithm>
#include <limits>

bool VyIsSafeImageName(const std::string& name) {
    if (name.empty()) return false;
    if (name.find("..") != std::string::npos) return false;
    if (name.find_first_of(":/") != std::string::npos) return false;
    if (name.compare(0, 2, "\\\\") == 0) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

VyResult VyBuildImagePath(const std::string& folder, const std::string& pictureFolder, const std::string& subFolder,
                          const std::string& name, std::string& path) {
    path.clear();
    if (!VyIsSafeImageName(name)) return K_VYRES_FAIL;
    if (!subFolder.empty() && (!VyIsSafeImageName(subFolder) || subFolder[0] == '\\')) return K_VYRES_FAIL;
    if (name[0] == '\\') {
        path = folder + name;
        return K_VYRES_OK;
    }
    path = folder + "\\" + pictureFolder + "\\";
    if (!subFolder.empty()) path += subFolder + "\\";
    path += name;
    return K_VYRES_OK;
}

namespace {

std::int32_t Clamped(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

}  // namespace

VyControlRect VyControlRectOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    VyControlRect rect;
    rect.left = x;
    rect.top = y;
    rect.right = Clamped(static_cast<std::int64_t>(x) + width - 1);
    rect.bottom = Clamped(static_cast<std::int64_t>(y) + height - 1);
    return rect;
}
