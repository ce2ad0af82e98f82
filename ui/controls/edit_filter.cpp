#include "ui/controls/edit_filter.h"

bool VyIsIa5EditChar(std::uint32_t code) {
    if (code >= 0x20 && code <= 0x5A) return true;
    if (code >= 0x60 && code <= 0x7A) return true;
    switch (code) {
    case 0x08:  // backspace
    case 0xC4:
    case 0xD6:
    case 0xDC:
    case 0xDF:
    case 0xE4:
    case 0xF6:
    case 0xFC:
    case 0xBB:
        return true;
    default:
        return false;
    }
}
