#include "ui/controls/item_text.h"

#include <cstdint>
#include <limits>

VyItemText VySplitItemText(const std::string& entry) {
    VyItemText result;
    const std::size_t mark = entry.find('#');
    if (mark == std::string::npos || mark + 1 == entry.size()) {
        result.text = entry;
        return result;
    }
    result.text = entry.substr(0, mark);
    std::size_t at = mark + 1;
    bool negative = false;
    if (entry[at] == '+' || entry[at] == '-') {
        negative = entry[at] == '-';
        ++at;
    }
    // An image number from the description file: a long digit run must not overflow.
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; ++at) {
        value = value * 10 + (entry[at] - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    result.image = static_cast<std::int32_t>(value);
    return result;
}
