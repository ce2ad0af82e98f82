#include "service/log_file_writer.h"

#include <cstdio>

std::string CVyLogFilePath::Full() const {
    return (folder.empty() ? std::string("\\") : folder + "\\") + baseName + extension;
}

std::string CVyLogFilePath::Temporary(int hour, int minute, int second, int millisecond) const {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d_%03d", hour, minute, second, millisecond);
    return (folder.empty() ? std::string("\\") : folder + "\\") + baseName + stamp + extension;
}
