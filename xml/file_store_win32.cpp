// Windows form of the whole-file write: MoveFileEx replaces the target, write-through, so the
// old file stays until the new one is complete on disk.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/handle.h"
#include "xml/file_store.h"

namespace {

const char kTemporarySuffix[] = ".~vytmp";

std::string SystemMessage(DWORD error) {
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  buffer, sizeof buffer, nullptr);
    while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' ')) {
        --length;
    }
    if (length == 0) return "error " + std::to_string(error);
    return std::string(buffer, length);
}

VyResult Fail(VyResult result, DWORD error, std::string& errorText) {
    errorText = SystemMessage(error);
    return result;
}

// Writes every byte, flushes, and checks that the file holds exactly that many bytes.
bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    LARGE_INTEGER size{};
    return FlushFileBuffers(file) && GetFileSizeEx(file, &size) &&
           static_cast<unsigned long long>(size.QuadPart) == bytes.size();
}

}  // namespace

VyResult VyXMLReplaceFile(const std::string& path, const std::string& bytes, std::string& errorText) {
    if (path.empty()) return Fail(K_VYRES_FILEOPEN, ERROR_PATH_NOT_FOUND, errorText);
    const std::string temporary = path + kTemporarySuffix;
    CVyFileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return Fail(K_VYRES_FILEOPEN, GetLastError(), errorText);
    bool complete = WriteAll(file.Get(), bytes);
    DWORD error = complete ? ERROR_SUCCESS : GetLastError();
    if (!file.Close() && complete) {
        complete = false;
        error = GetLastError();
    }
    if (!complete) {
        DeleteFileA(temporary.c_str());
        return Fail(K_VYRES_FAIL, error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error, errorText);
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        DeleteFileA(temporary.c_str());
        return Fail(K_VYRES_FILEOPEN, error, errorText);
    }
    return K_VYRES_OK;
}
