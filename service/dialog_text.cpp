#include "service/dialog_text.h"

#include <cstdio>

void VyAppendLogBoxText(std::string& log, const std::string& text, bool replace) {
    log = replace ? text : text + "\r\n" + log;
    while (log.size() > K_VYLOGBOX_MAX) {
        const std::size_t lineFeed = log.rfind('\n');
        if (lineFeed == std::string::npos) {
            // One entry longer than the box, without a line break: keep its beginning.
            log = text.substr(0, K_VYLOGBOX_MAX);
            return;
        }
        std::size_t end = lineFeed;
        if (end > 0 && log[end - 1] == '\r') --end;
        log.erase(end);
    }
}

std::string VyFormatLogRecordText(const LOGDATA& record) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "<%02d:%02d:%02d.%03d>", record.timeStamp.GetHour(),
                  record.timeStamp.GetMinute(), record.timeStamp.GetSecond(), record.timeStamp.GetMilliseconds());
    std::string line = stamp;
    if (!record.sourceName.empty()) line += "[" + record.sourceName + "]";
    return line + " " + record.text;
}

namespace {

// The word, "|", then a decimal number of 0 or more (digits only, at most nine of them).
bool ReadWordAndNumber(const std::string& part, const std::string& word, int& number, std::string& numberText) {
    if (part.compare(0, word.size(), word) != 0) return false;
    const std::size_t bar = part.find('|', word.size());
    if (bar == std::string::npos) return false;
    numberText = part.substr(bar + 1);
    if (numberText.empty() || numberText.size() > 9) return false;
    number = 0;
    for (char c : numberText) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool VyParseCountAnnouncement(const std::string& text, int& jobType, std::string& countText) {
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos || hash == 0) return false;
    int type = 0;
    int count = 0;
    std::string typeText;
    std::string shown;
    if (!ReadWordAndNumber(text.substr(0, hash), "CJobDataType", type, typeText)) return false;
    if (!ReadWordAndNumber(text.substr(hash + 1), "Count", count, shown)) return false;
    jobType = type;
    countText = shown;
    return true;
}

bool VyPickShownAddress(const std::vector<std::uint32_t>& addresses, std::string& dotted) {
    if (addresses.empty()) return false;
    std::uint32_t chosen = addresses.back();
    for (std::uint32_t address : addresses) {
        if (address != 0) {
            chosen = address;
            break;
        }
    }
    // Network byte order: the first octet is the lowest byte.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", chosen & 0xFF, (chosen >> 8) & 0xFF, (chosen >> 16) & 0xFF,
                  (chosen >> 24) & 0xFF);
    dotted = text;
    return true;
}
