// How the log threads put the text of a run on disk, behind an interface so that tests can
// hold a write in progress or count the writes.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "result/result_codes.h"

// Where the log file lies: folder (may be empty: the root of the current drive), base name and
// extension.
struct CVyLogFilePath {
    std::string folder;
    std::string baseName;
    std::string extension;

    // folder "\" base name extension, or "\" base name extension without a folder.
    std::string Full() const;
    // The temporary file of a write at that local time: base name "_hhmmss_mmm" extension.
    std::string Temporary(int hour, int minute, int second, int millisecond) const;
};

class IVyLogFileWriter {
public:
    virtual ~IVyLogFileWriter() = default;
    // Writes the text as the complete file: 0; K_VYRES_FILEOPEN when the temporary file cannot
    // be made or written whole (it is removed again, the old file stays); K_VYRES_FAIL when it could not replace the file (the temporary file is kept).
    // flush: the file's buffers reach the disk before it replaces the old one.
    virtual VyResult Write(const CVyLogFilePath& path, const std::string& text, bool flush) = 0;
};

// The system's writer (log_file_writer_win32.cpp): a temporary file beside the log file
// replaces it in one step (MoveFileEx, replace and write-through), so the file on disk is
// always complete; a temporary file that could not replace the log stays until a later
// write succeeds. One instance serves the whole process.
IVyLogFileWriter& VySystemLogFileWriter();
