#include "service/log_thread_win32.h"

#include <cstdio>

#include "data/record_factory.h"
#include "foundation/cstring.h"
#include "foundation/small_records.h"
#include "foundation/static_globals.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr std::int32_t kTraceSubtype = 1;
constexpr DWORD kHelperPollMs = 50;
constexpr DWORD kProfileBufferChars = 250;
const char kDefaultExtension[] = ".dlg";

std::string ProfileFolder() {
    char buffer[kProfileBufferChars] = {};
    const DWORD length = ::ExpandEnvironmentStringsA("%USERPROFILE%", buffer, kProfileBufferChars);
    if (length == 0 || length > kProfileBufferChars) return "";
    const std::string folder(buffer);
    return folder.find("USERPROFILE") == std::string::npos ? folder : "";
}

void FillDefaults(CVyLogFilePath& path) {
    if (path.extension.empty()) path.extension = kDefaultExtension;
    if (path.baseName.empty()) path.baseName = VyGetStaticGlobals().ProductInfo().GetFileBaseName();
}

std::string Format(const char* format, const std::string& first, const std::string& second) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, first.c_str(), second.c_str());
    return buffer;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The helper.

CVyWThrdLOGtoFILEHelper::CVyWThrdLOGtoFILEHelper(CVyMsgDistributor* distributor, std::uint16_t id, const char* name,
                                                 const CVyLogFilePath& path, HANDLE writeRequest, HANDLE quitEvent,
                                                 const std::string* snapshot, IVyLogFileWriter& writer)
    : CVyWinThread(distributor, id, name, FALSE),
      m_path(path),
      m_writeRequest(writeRequest),
      m_quitEvent(quitEvent),
      m_snapshot(snapshot),
      m_writer(writer) {
    // Framework messages under the thread's id (heartbeats too) reach its handlers.
    SetIdRouting(TRUE);
    FillDefaults(m_path);
}

BOOL CVyWThrdLOGtoFILEHelper::RunDoSomething() {
    if (::WaitForSingleObject(m_writeRequest, kHelperPollMs) == WAIT_OBJECT_0) {
        m_lastWrite.store(m_writer.Write(m_path, *m_snapshot, false));
        ::ResetEvent(m_writeRequest);
    }
    const bool quitEventSet = m_quitEvent != nullptr && ::WaitForSingleObject(m_quitEvent, 0) == WAIT_OBJECT_0;
    if (quitEventSet || m_quit.load() != 0) {
        m_quitEvent = nullptr;
        PostQuit(0);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// The log thread.

CVyWThrdLOGtoFILE::CVyWThrdLOGtoFILE(CVyMsgDistributor* distributor, std::uint16_t id, const char* name,
                                     IVyLogFileWriter* writer)
    : CVyWinThread(distributor, id, name, FALSE),
      m_writer(writer != nullptr ? *writer : VySystemLogFileWriter()),
      m_writeRequest(0, K_VYEVENT_MANUALRESET, false),
      m_helperQuit(0, K_VYEVENT_MANUALRESET, false) {
    SetIdRouting(TRUE);
}

CVyWThrdLOGtoFILE::~CVyWThrdLOGtoFILE() {
    // A helper that never ended is left allocated: its thread still runs on the object.
    if (m_helper != nullptr && m_helper->HasEnded()) delete m_helper;
}

CVyLogFilePath CVyWThrdLOGtoFILE::ResolvedPath() const {
    CVyLogFilePath path = m_requested;
    FillDefaults(path);
    if (path.folder.empty()) path.folder = ProfileFolder();
    if (!path.folder.empty() && path.folder.back() == '\\') path.folder.pop_back();
    return path;
}

BOOL CVyWThrdLOGtoFILE::VyInitInstance() {
    m_path = ResolvedPath();
    char helperName[128];
    std::snprintf(helperName, sizeof helperName, "%s_HELPER_%p", GetName().c_str(), static_cast<void*>(this));
    m_helper = new (std::nothrow) CVyWThrdLOGtoFILEHelper(
        GetDistributor(), static_cast<std::uint16_t>(GetMessageId() + 1), helperName, m_path,
        m_writeRequest.GetHandle(), m_helperQuit.GetHandle(), &m_snapshot, m_writer);
    if (m_helper != nullptr) {
        m_helper->SetLogThreadId(GetLogThreadId());
        if (!m_helper->CreateThread()) {
            delete m_helper;
            m_helper = nullptr;
        }
    }
    // The ticks only wake the message loop, so that the idle step runs at least once a second.
    m_wakeTimer = ::SetTimer(nullptr, 0, K_VYLOG_WAKE_MS, nullptr);
    return m_helper != nullptr ? TRUE : FALSE;
}

void CVyWThrdLOGtoFILE::Take(const std::string& method, const std::string& text, const CVyTimeStamp& stamp) {
    if (method.empty() || text.empty()) return;
    m_log.Append(method, text, stamp);
    if (m_linesUntilWrite > 0) --m_linesUntilWrite;
}

VyResult CVyWThrdLOGtoFILE::OnVyMsgInfo(CVyMessage* message) {
    if (message == nullptr || !message->IsValid()) return GetLastResult();
    const std::int32_t type = message->GetDataType();
    const bool taken = message->GetCommand() == kTraceSubtype &&
                       (type == K_VYDT_INFODATA || type == K_VYDT_BUFF_1024 || type == K_VYDT_VYCSTRING);
    if (!taken) {
        CVyMessage::ReleaseMessage(message);
        return SetLastResult(K_VYRES_NOTHANDLED);
    }
    if (!m_killRequested && message->GetData() != nullptr) {
        if (type == K_VYDT_BUFF_1024) {
            const auto* line = VyRecordAs<BUFF_1024>(message->GetData());
            Take(line->GetName(), line->GetText(), line->GetTimeStamp());
        } else if (type == K_VYDT_VYCSTRING) {
            const auto* line = VyRecordAs<CVyCString>(message->GetData());
            CVyTimeStamp now;
            Take(line->GetIdentifier(), line->GetData(), now);
        }
    }
    CVyMessage::ReleaseMessage(message);
    return SetLastResult(K_VYRES_OK);
}

BOOL CVyWThrdLOGtoFILE::RunDoSomething() {
    PaceWrites();
    m_idleSteps.fetch_add(1);
    return FALSE;
}

void CVyWThrdLOGtoFILE::PaceWrites() {
    if (m_killRequested || m_writeRequest.GetHandle() == nullptr) return;
    if (m_linesUntilWrite == 0) {
        if (::WaitForSingleObject(m_writeRequest.GetHandle(), 0) == WAIT_OBJECT_0) return;
        m_linesUntilWrite = K_VYLOG_LINES_PER_WRITE;
        m_pacing.Restart(0, K_VYLOG_WRITE_INTERVAL_MS);
        m_snapshot = m_log.Get();
        m_writeRequest.Set();
        return;
    }
    if (!m_pacing.IsRunning() && !m_pacing.IsExpired()) m_pacing.Restart(0, K_VYLOG_WRITE_INTERVAL_MS);
    if (m_pacing.IsExpired() || m_pacing.HasExpired()) m_linesUntilWrite = 0;
}

void CVyWThrdLOGtoFILE::AddTrace(const char* method, const std::string& text) {
    CVyTimeStamp now;
    m_log.Append(method != nullptr ? method : "", text, now);
}

void CVyWThrdLOGtoFILE::StopHelper(const char* method) {
    if (m_helper == nullptr) return;
    const std::string names[2] = {GetName(), m_helper->GetName()};
    if (!m_helperStopping) {
        AddTrace(method, Format("<%s> Try to Kill Helper: %s", names[0], names[1]));
        m_helperQuit.Set();
        m_helper->RequestQuit();
        m_helperStopping = true;
    }
    // Up to ten waits of 10 s, but back as soon as the helper has ended.
    bool ended = false;
    for (int wait = 0; wait < K_VYLOG_HELPER_WAITS && !ended; ++wait) {
        ended = ::WaitForSingleObject(m_helper->GetThreadHandle(), K_VYLOG_HELPER_WAIT_MS) == WAIT_OBJECT_0;
    }
    if (!ended) {
        AddTrace(method, Format("<%s> ERROR: Helper didn't ended in time !!! : %s", names[0], names[1]));
        return;
    }
    AddTrace(method, Format("<%s> Helper ended and deleted: %s", names[0], names[1]));
    delete m_helper;
    m_helper = nullptr;
}

VyResult CVyWThrdLOGtoFILE::OnVyMsgInfoKillThread(CVyMessage* message) {
    if (m_writeRequest.GetHandle() == nullptr) {
        m_writer.Write(m_path, m_log.Get(), false);
        return CVyWinThread::OnVyMsgInfoKillThread(message);
    }
    if (message != nullptr) CVyMessage::ReleaseMessage(message);
    m_killRequested = true;
    UnregisterOwnId();
    StopHelper("CVyWThrdLOGtoFILE::OnVyMsgInfoKillThread()");
    PostQuit(0);
    SetRunState(K_VYRUNSTATE_QUITTING);
    return SetLastResult(K_VYRES_OK);
}

void CVyWThrdLOGtoFILE::VyExitInstance() {
    if (m_wakeTimer != 0) ::KillTimer(nullptr, m_wakeTimer);
    m_wakeTimer = 0;
    StopHelper("CVyWThrdLOGtoFILE::VyExitInstance()");
    m_writer.Write(m_path, m_log.Get(), true);
    m_writeRequest.Close();
}
