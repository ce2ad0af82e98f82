// The log-to-file threads of the service program.
//
// CVyWThrdLOGtoFILE (id 2180) takes the trace lines of every thread of the program (INFO
// subtype 1 with a BUFF_1024 record, data type 68, or a VYCSTRING, 70, stamped on arrival),
// keeps them formatted in its log text (service/log_text.h), and at intervals hands a copy of
// the whole text to its helper, CVyWThrdLOGtoFILEHelper (id 2181), which rewrites the log
// file, so that the message handling never waits for the disk. The file is the program's name
// with ".dlg" in the profile folder ("%USERPROFILE%"; without one, the root of the drive).
//
// Pacing: at the first idle step the text is written; afterwards once 20 more lines were taken
// or 2 s (on the process clock) have passed, whichever comes first, and never while the
// helper still writes. The write-request event is the only synchronisation of the snapshot:
// the log thread fills it only while the event is clear, the helper reads it only while it is
// set and clears it when the file is written.
//
// Stop: the kill message unregisters the thread, asks the helper to quit and waits for its
// end (up to 10 x 10 s, returning as soon as it has ended); the thread's exit writes the text
// a last time, flushed.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/event_win32.h"
#include "foundation/timer.h"
#include "service/log_file_writer.h"
#include "service/log_text.h"
#include "threads/win_thread.h"

constexpr const char* K_VYLOG_THREAD_NAME = "VyAPP_WORKER_LOGtoFILE";
constexpr std::int32_t K_VYLOG_LINES_PER_WRITE = 20;
constexpr std::uint32_t K_VYLOG_WRITE_INTERVAL_MS = 2000;
constexpr UINT K_VYLOG_WAKE_MS = 1000;
constexpr int K_VYLOG_HELPER_WAITS = 10;
constexpr DWORD K_VYLOG_HELPER_WAIT_MS = 10000;

class CVyWThrdLOGtoFILEHelper : public CVyWinThread {
public:
    // The events and the snapshot are the log thread's and outlive the helper.
    CVyWThrdLOGtoFILEHelper(CVyMsgDistributor* distributor, std::uint16_t id, const char* name,
                            const CVyLogFilePath& path, HANDLE writeRequest, HANDLE quitEvent,
                            const std::string* snapshot, IVyLogFileWriter& writer);

    // Asks the helper to end after the write in progress.
    void RequestQuit() { m_quit.store(1); }
    const CVyLogFilePath& GetPath() const { return m_path; }
    // The result of the last write (0 before the first).
    VyResult GetLastWriteResult() const { return m_lastWrite.load(); }

    // Waits up to 50 ms for a write request and writes the snapshot; posts its own quit once
    // the quit event or flag is set. TRUE: idle steps go on.
    BOOL RunDoSomething() override;

private:
    CVyLogFilePath m_path;
    HANDLE m_writeRequest;
    HANDLE m_quitEvent;
    const std::string* m_snapshot;
    IVyLogFileWriter& m_writer;
    std::atomic<int> m_quit{0};
    std::atomic<VyResult> m_lastWrite{K_VYRES_OK};
};

class CVyWThrdLOGtoFILE : public CVyWinThread {
public:
    // writer null: the system's writer.
    CVyWThrdLOGtoFILE(CVyMsgDistributor* distributor, std::uint16_t id, const char* name,
                      IVyLogFileWriter* writer = nullptr);
    ~CVyWThrdLOGtoFILE() override;

    // Before the start: folder, base name and extension of the file (empty: the profile
    // folder, the program's name, ".dlg").
    void SetFolder(const std::string& folder) { m_requested.folder = folder; }
    void SetBaseName(const std::string& baseName) { m_requested.baseName = baseName; }
    // The file's full path as the start resolves it (any thread may ask, also before the
    // thread has resolved it itself).
    std::string GetFullPath() const { return ResolvedPath().Full(); }
    // TRUE while a helper object exists (it is kept when it did not end in time).
    bool HasHelper() const { return m_helper != nullptr; }
    // The idle steps run so far (any thread may read it): one that is counted after a moment
    // ran with every message posted before that moment taken.
    std::uint32_t GetIdleSteps() const { return m_idleSteps.load(); }

    // Path, helper (id + 1) and the 1 s wake-up timer: TRUE when the helper runs.
    BOOL VyInitInstance() override;
    // Stops a helper that still runs and writes the text a last time, flushed.
    void VyExitInstance() override;
    // Subtype 1: BUFF_1024 and VYCSTRING become entries, INFODATA is dropped; anything else
    // sets K_VYRES_NOTHANDLED. The message is released in every case.
    VyResult OnVyMsgInfo(CVyMessage* message) override;
    // Stops taking lines, unregisters, stops the helper and posts the thread's own quit.
    VyResult OnVyMsgInfoKillThread(CVyMessage* message) override;
    // The write pacing. FALSE: no more idle steps until the next message.
    BOOL RunDoSomething() override;

    // The log thread's own lines: straight into the log text with the current time.
    void AddTrace(const char* method, const std::string& text);

private:
    void Take(const std::string& method, const std::string& text, const CVyTimeStamp& stamp);
    // Asks the helper to quit and waits for its end; deletes it when it ended.
    void StopHelper(const char* method);
    // The requested path with its defaults and the profile folder.
    CVyLogFilePath ResolvedPath() const;
    void PaceWrites();

    IVyLogFileWriter& m_writer;
    CVyLogText m_log;
    std::string m_snapshot;
    // Set before the start only; m_path is what the thread resolved from it.
    CVyLogFilePath m_requested;
    CVyLogFilePath m_path;
    CVyTimer m_pacing;
    std::int32_t m_linesUntilWrite = 0;
    CVyEvent m_writeRequest;
    CVyEvent m_helperQuit;
    CVyWThrdLOGtoFILEHelper* m_helper = nullptr;
    bool m_killRequested = false;
    bool m_helperStopping = false;
    UINT_PTR m_wakeTimer = 0;
    std::atomic<std::uint32_t> m_idleSteps{0};
};
