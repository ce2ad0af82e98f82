// The text of a list entry: the shown text, optionally followed by "#" and the index of the
// entry's image in the control's image list ("Phone#3").
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>

// The entry text split at its first "#": the part before it is the shown text and the part
// after it, read as a decimal number (a leading sign allowed, reading stops at the first
// non-digit, no digits read as 0, clamped to the 32-bit range), the image index. Without a
// "#", or with the "#" as the last character, the whole text is shown and the image is -1
// (none).
struct VyItemText {
    std::string text;
    std::int32_t image = -1;
};
VyItemText VySplitItemText(const std::string& entry);
