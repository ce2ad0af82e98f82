// Host form of the whole-file write: rename() replaces the target atomically on POSIX.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "xml/file_store.h"

namespace {

const char kTemporarySuffix[] = ".~vytmp";

VyResult Fail(VyResult result, int error, std::string& errorText) {
    errorText = std::strerror(error);
    return result;
}

}  // namespace

VyResult VyXMLReplaceFile(const std::string& path, const std::string& bytes, std::string& errorText) {
    if (path.empty()) return Fail(K_VYRES_FILEOPEN, ENOENT, errorText);
    const std::string temporary = path + kTemporarySuffix;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return Fail(K_VYRES_FILEOPEN, errno, errorText);
    errno = 0;
    bool complete = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                    fsync(fileno(file)) == 0;
    struct stat status {};
    complete = complete && fstat(fileno(file), &status) == 0 &&
               static_cast<std::size_t>(status.st_size) == bytes.size();
    int error = complete ? 0 : (errno ? errno : EIO);
    if (std::fclose(file) != 0 && complete) {
        complete = false;
        error = errno ? errno : EIO;
    }
    if (!complete) {
        std::remove(temporary.c_str());
        return Fail(K_VYRES_FAIL, error, errorText);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        std::remove(temporary.c_str());
        return Fail(K_VYRES_FILEOPEN, error, errorText);
    }
    return K_VYRES_OK;
}
