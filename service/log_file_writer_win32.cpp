// The system's log-file writer: temporary file, then one replacing move.
#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/handle.h"
#include "service/log_file_writer.h"

namespace {

class CSystemLogFileWriter : public IVyLogFileWriter {
public:
    VyResult Write(const CVyLogFilePath& path, const std::string& text, bool flush) override {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        const std::string temporary = path.Temporary(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
        if (!WriteFileWhole(temporary, text, flush)) {
            // A short file must never replace a complete one.
            ::DeleteFileA(temporary.c_str());
            return K_VYRES_FILEOPEN;
        }
        const std::string full = path.Full();
        if (!::MoveFileExA(temporary.c_str(), full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // The text stays on disk under the temporary name until a later write succeeds.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_kept.push_back(temporary);
            return K_VYRES_FAIL;
        }
        DropKeptFiles();
        return K_VYRES_OK;
    }

private:
    static bool WriteFileWhole(const std::string& name, const std::string& text, bool flush) {
        CVyFileHandle file(::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return false;
        std::size_t done = 0;
        while (done < text.size()) {
            DWORD written = 0;
            if (!::WriteFile(file.Get(), text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                             nullptr) ||
                written == 0) {
                break;
            }
            done += written;
        }
        if (flush) ::FlushFileBuffers(file.Get());
        return done == text.size();
    }

    void DropKeptFiles() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& name : m_kept) ::DeleteFileA(name.c_str());
        m_kept.clear();
    }

    std::mutex m_mutex;
    std::vector<std::string> m_kept;
};

}  // namespace

IVyLogFileWriter& VySystemLogFileWriter() {
    static CSystemLogFileWriter writer;
    return writer;
}
