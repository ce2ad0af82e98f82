#include "service/worker_win32.h"

#include <winsock2.h>

#include "capi/capi_job_records.h"
#include "foundation/small_records.h"
#include "foundation/static_globals.h"
#include "jobs/job_records.h"
#include "net/socket_data.h"
#include "pipes/pipe_manager.h"
#include "platform/common_controls_win32.h"
#include "service/log_thread_win32.h"
#include "service/service_dialog_win32.h"
#include "service/service_test_jobs.h"
#include "threads/message.h"
#include "threads/record_types.h"
#include "threads/thread_stop.h"
#include "threads/trace.h"

namespace {

const char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";
const char kMethodServerMain[] = "CVyCIDserviceWORKER::ServerMain()";
const char kMethodOnStop[] = "CVyCIDserviceWORKER::OnStop()";
const char kNotificationName[] = "SERVICE_NOTIFICATION";
constexpr std::int32_t kSubtypeOne = 1;
constexpr std::int32_t kSecondValue = 5;
constexpr DWORD kDialogStartPauseMs = 50;
constexpr DWORD kDialogEndPauseMs = 100;

// A REG_DWORD value; anything else leaves the target unchanged.
void ReadDword(HKEY key, const char* name, std::uint32_t& target) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value) {
        target = value;
    }
}

}  // namespace

CVyCIDserviceWORKER::CVyCIDserviceWORKER(const char* serviceName)
    : CNTService(serviceName), m_jobFactory(&VyServiceTestJobs()) {}

CVyCIDserviceWORKER::~CVyCIDserviceWORKER() {
    StopPipeManager();
    StopLogThread();
    if (m_socketsUp) ::WSACleanup();
}

std::string CVyCIDserviceWORKER::ServiceKey(const char* subkey) const {
    return kServicesKey + GetServiceName() + subkey;
}

void CVyCIDserviceWORKER::Run() { ServerMain(); }

BOOL CVyCIDserviceWORKER::OnInit() {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ServiceKey("\\Parameters").c_str(), 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        ReadDword(key, "Start", m_startValue);
        ReadDword(key, "Inc", m_increment);
        ::RegCloseKey(key);
    }
    m_currentValue = m_startValue;
    ::SetLastError(0);
    return TRUE;
}

LONG CVyCIDserviceWORKER::SaveStatus() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, ServiceKey("\\Status").c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition);
    if (result != ERROR_SUCCESS) return result;
    const DWORD value = m_currentValue;
    result = ::RegSetValueExA(key, "Current", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
    return result;
}

BOOL CVyCIDserviceWORKER::OnUserControl(DWORD control) {
    if (control != K_VYSERVICE_CONTROL_SAVE_STATUS) return FALSE;
    SaveStatus();
    return TRUE;
}

DWORD CVyCIDserviceWORKER::ServiceSpecificCode() const {
    const VyResult status = m_statusCode.load();
    return status != K_VYRES_OK ? status : K_VYRES_FAIL;
}

bool CVyCIDserviceWORKER::InitSockets() {
    WSADATA data{};
    m_socketsUp = ::WSAStartup(MAKEWORD(1, 1), &data) == 0;
    return m_socketsUp;
}

std::unique_ptr<CVyWinThread> CVyCIDserviceWORKER::StartPipeManager() {
    auto manager = std::make_unique<CVyWThrdPIPEManager>(&m_distributor);
    manager->SetName(K_VYSERVICE_PIPE_MANAGER_NAME);
    if (!manager->CreateThread()) return nullptr;
    return manager;
}

std::string CVyCIDserviceWORKER::GetLogFilePath() const { return m_logThread ? m_logThread->GetFullPath() : ""; }

void CVyCIDserviceWORKER::SendTraceLine(const char* method, const std::string& text) {
    CVyMsgDistributor* manager = GetMessageManager();
    if (manager == nullptr) return;
    VyPostTraceLine(manager, GetThreadId(), K_VYTHREAD_LOG_ID, NextSequenceNumber(), method, text);
}

VyResult CVyCIDserviceWORKER::StartLogThread() {
    if (m_logThread) return m_statusCode.load();
    m_logThread.reset(new (std::nothrow) CVyWThrdLOGtoFILE(&m_distributor, K_VYTHREAD_LOG_ID, K_VYLOG_THREAD_NAME));
    if (!m_logThread) {
        m_statusCode.store(K_VYRES_NOMEMORY);
        return K_VYRES_NOMEMORY;
    }
    m_logThread->SetFolder(m_logFolder);
    if (!m_logThread->CreateThread()) {
        m_logThread.reset();
        m_statusCode.store(K_VYRES_FAIL);
        return K_VYRES_FAIL;
    }
    return m_statusCode.load();
}

VyResult CVyCIDserviceWORKER::StopLogThread() {
    if (!m_logThread) return K_VYRES_OK;
    const VyResult stop = m_logThread->StopThread(K_VYSERVICE_THREAD_STOP_MS);
    // A log thread that did not start has ended already; its stop is refused, not failed.
    if (stop != K_VYRES_OK && stop != K_VYRES_STOPREFUSED) m_statusCode.store(K_VYRES_FAIL);
    VyStopAndDeleteThread(m_logThread, K_VYSERVICE_THREAD_STOP_MS);
    return stop;
}

void CVyCIDserviceWORKER::StopPipeManager() {
    if (!m_pipeManager) return;
    auto* pool = static_cast<CVyWinThreadPool*>(m_pipeManager.get());
    const DWORD wait = pool->GetStopWaitMs();
    VyStopAndDeleteThread(m_pipeManager, wait > K_VYSERVICE_THREAD_STOP_MS ? wait : K_VYSERVICE_THREAD_STOP_MS);
}

int CVyCIDserviceWORKER::ServerMain() {
    VyInitCommonControls();
    if (!InitSockets()) {
        // No message box: on a service's invisible desktop nobody could close it. The log
        // thread does not run yet, so the trace line goes to the debugger output.
        ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_FAILEDINIT);
        m_statusCode.store(K_VYRES_FAIL);
        SetServiceSpecificExit(K_VYRES_FAIL);
        ::OutputDebugStringA("CVyCIDserviceWORKER::ServerMain(): Windows sockets initialization failed.\n");
        ::SetEvent(GetBodyEndedEvent());
        return 0;
    }
    VyRegisterThreadLayerTypes();
    VyRegisterSocketDataType();
    VyRegisterJobRecords();
    VyRegisterCapiJobRecords();
    VySetFrameworkTrace(true);
    m_distributor.Init(&VyGetStaticGlobals().LockTable());
    SetMessageManager(&m_distributor);
    if (GetThreadId() != 0) {
        m_distributor.RegisterThread(GetThreadId(), ::GetCurrentThreadId(),
                                     VyGetStaticGlobals().ProductInfo().Get(CVyProductInfo::K_PRODUCT_NAME));
    }
    StartLogThread();
    m_pipeManager = StartPipeManager();
    if (m_pipeManager && !IsRunning()) {
        // A stop that came before the dialog could take it.
        SendTraceLine(kMethodServerMain, "stopped before the dialog");
    } else if (m_pipeManager) {
        SendTraceLine(kMethodServerMain, "PIPEManager created");
        ::Sleep(kDialogStartPauseMs);
        CVyCIDserviceDlg dialog;
        dialog.SetMessageManager(&m_distributor, K_VYTHREAD_SERVICE_DIALOG_ID);
        dialog.SetTestJobFactory(m_jobFactory);
        dialog.SetStopQuery([this] { return !IsRunning(); });
        dialog.DoModal(GetThreadId());
        SendTraceLine(kMethodServerMain, "Leave DIALOG DoModal");
        ::Sleep(kDialogEndPauseMs);
    } else {
        m_statusCode.store(K_VYRES_FAIL);
        ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_FAILEDINIT);
    }
    const bool hadPipeManager = m_pipeManager != nullptr;
    StopPipeManager();
    if (hadPipeManager) SendTraceLine(kMethodServerMain, "Thread PIPEManager: Killthread");
    SendTraceLine(kMethodServerMain, "Thread PIPEManager: Killthread");
    ::Sleep(kDialogEndPauseMs);
    StopLogThread();
    if (GetThreadId() != 0) m_distributor.Unregister(GetThreadId());
    SetThreadId(0);
    SetMessageManager(nullptr);
    // What came for the service thread after the dialog's loop ended still owns records.
    CVyMsgThreadBase::ReleaseQueuedMessages(K_VYTHREAD_SERVICE_WORKER_ID);
    if (m_statusCode.load() != K_VYRES_OK) SetServiceSpecificExit(m_statusCode.load());
    ::SetEvent(GetBodyEndedEvent());
    return 0;
}

void CVyCIDserviceWORKER::OnStop() {
    SendTraceLine(kMethodOnStop, "reached");
    CVyMsgDistributor* manager = GetMessageManager();
    CVyMessage* message = nullptr;
    if (manager == nullptr || !CVyMessage::NewMessageWithData(message, K_VYDT_INFODATA)) return;
    reinterpret_cast<INFODATA*>(message->GetData())->Set(kNotificationName, K_SERVICE_NOTIF_STOP);
    message->SetKindCommand(K_VYMSG_KIND_INFO, kSubtypeOne, kSecondValue);
    message->Post(K_VYTHREAD_SERVICE_DIALOG_ID, 0, manager, 1, true, false);
    SendTraceLine(kMethodOnStop, "SERVICE_NOTIFICATION:K_SERVICE_NOTIF_STOP sended");
}
