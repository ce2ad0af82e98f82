#include "service/nt_service_win32.h"

#include <vector>

#include "platform/handle.h"
#include "result/result_codes.h"
#include "service/sc_handle_win32.h"
#include "service/system_event_log_win32.h"
#include "threads/trace.h"

namespace {

const char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";
constexpr DWORD kTypesSupported = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
constexpr DWORD kBaseSleepMs = 5000;

std::string ModulePath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

// Keeps the last error of the failed call across the handle closes that follow.
BOOL FailKeepingError() {
    const DWORD error = ::GetLastError();
    ::SetLastError(error);
    return FALSE;
}

}  // namespace

std::atomic<CNTService*> CNTService::s_instance{nullptr};

CNTService::CNTService(const char* serviceName)
    : m_serviceName(std::string(serviceName != nullptr ? serviceName : "").substr(0, K_VYSERVICE_NAME_MAX)),
      m_firstEvent(0, K_VYEVENT_MANUALRESET, false),
      m_bodyEndedEvent(0, K_VYEVENT_MANUALRESET, false) {
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    m_status.dwCurrentState = SERVICE_STOPPED;
    m_status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    s_instance.store(this);
}

CNTService::~CNTService() {
    TraceMessage("CNTService::~CNTService()", "CNTService::~CNTService()");
    CNTService* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

IVyEventLog& CNTService::EventLog() {
    IVyEventLog* log = m_eventLog.load();
    if (log != nullptr) return *log;
    if (!m_systemEventLog) m_systemEventLog = std::make_unique<CVySystemEventLog>();
    return *m_systemEventLog;
}

void CNTService::SetEventLog(IVyEventLog* eventLog) { m_eventLog.store(eventLog); }

BOOL CNTService::IsServiceInstalled() const {
    CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return FALSE;
    CVyScHandle service(::OpenServiceA(manager.Get(), m_serviceName.c_str(), SERVICE_QUERY_CONFIG));
    return service ? TRUE : FALSE;
}

BOOL CNTService::InstallService() {
    CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return FailKeepingError();
    const std::string path = ModulePath();
    const std::string binary = "\"" + path + "\"";
    CVyScHandle service(::CreateServiceA(manager.Get(), m_serviceName.c_str(), m_serviceName.c_str(),
                                       SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                       SERVICE_ERROR_NORMAL, binary.c_str(), nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
    if (!service) return FailKeepingError();
    HKEY key = nullptr;
    const std::string keyPath = kEventSourceKey + m_serviceName;
    LONG status = ::RegCreateKeyA(HKEY_LOCAL_MACHINE, keyPath.c_str(), &key);
    if (status != ERROR_SUCCESS) {
        ::SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    status = ::RegSetValueExA(key, "EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              static_cast<DWORD>(path.size() + 1));
    if (status == ERROR_SUCCESS) {
        status = ::RegSetValueExA(key, "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kTypesSupported),
                                  sizeof kTypesSupported);
    }
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        ::SetLastError(static_cast<DWORD>(status));
        return FALSE;
    }
    ReportServiceEvent(EVENTLOG_INFORMATION_TYPE, K_VYEVMSG_INSTALLED, m_serviceName.c_str());
    return TRUE;
}

BOOL CNTService::UninstallService() {
    CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return FailKeepingError();
    CVyScHandle service(::OpenServiceA(manager.Get(), m_serviceName.c_str(), DELETE));
    if (!service) return FailKeepingError();
    if (::DeleteService(service.Get())) {
        ReportServiceEvent(EVENTLOG_INFORMATION_TYPE, K_VYEVMSG_REMOVED, m_serviceName.c_str());
        return TRUE;
    }
    const DWORD error = ::GetLastError();
    ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_NOTREMOVED, m_serviceName.c_str());
    ::SetLastError(error);
    return FALSE;
}

void CNTService::ReportServiceEvent(WORD type, DWORD eventId, const char* text1, const char* text2,
                                    const char* text3) {
    std::vector<std::string> strings;
    for (const char* text : {text1, text2, text3}) {
        if (text != nullptr) strings.emplace_back(text);
    }
    EventLog().Report(m_serviceName, type, eventId, strings);
}

BOOL CNTService::RunServiceDispatcher() {
    TraceMessage("CNTService::RunServiceDispatcher()", "Calling StartServiceCtrlDispatcher()");
    std::vector<char> name(m_serviceName.begin(), m_serviceName.end());
    name.push_back('\0');
    SERVICE_TABLE_ENTRYA table[] = {{name.data(), &CNTService::ServiceMain}, {nullptr, nullptr}};
    const BOOL result = ::StartServiceCtrlDispatcherA(table);
    TraceMessage("CNTService::RunServiceDispatcher()", "Returned from StartServiceCtrlDispatcher()");
    return result;
}

void WINAPI CNTService::ServiceMain(DWORD, LPSTR*) {
    CNTService* service = s_instance.load();
    if (service == nullptr) return;
    service->TraceMessage("CNTService::ServiceMain()", "Entering CNTService::ServiceMain()");
    {
        std::lock_guard<std::mutex> lock(service->m_statusMutex);
        service->m_status.dwCurrentState = SERVICE_START_PENDING;
    }
    service->m_statusHandle = ::RegisterServiceCtrlHandlerA(service->m_serviceName.c_str(), &CNTService::Handler);
    if (service->m_statusHandle == nullptr) {
        service->ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_CTRLHANDLERNOTINSTALLED);
        return;
    }
    if (service->Initialize()) {
        {
            std::lock_guard<std::mutex> lock(service->m_statusMutex);
            service->m_status.dwWin32ExitCode = 0;
            service->m_status.dwCheckPoint = 0;
            service->m_status.dwWaitHint = 0;
        }
        service->m_running.store(true);
        service->Run();
    }
    service->SetStatus(SERVICE_STOPPED);
    service->TraceMessage("CNTService::ServiceMain()", "Leaving CNTService::ServiceMain()");
}

BOOL CNTService::Initialize() {
    TraceMessage("CNTService::Initialize()", "Entering CNTService::Initialize()");
    SetStatus(SERVICE_START_PENDING);
    const BOOL initialised = OnInit();
    const DWORD error = ::GetLastError();
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_status.dwWin32ExitCode = error;
        m_status.dwCheckPoint = 0;
        m_status.dwWaitHint = 0;
        if (!initialised && error == 0) {
            // A failure must not be reported as a clean stop.
            m_status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
            m_status.dwServiceSpecificExitCode = ServiceSpecificCode();
        }
    }
    if (!initialised) {
        ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_FAILEDINIT);
        SetStatus(SERVICE_STOPPED);
        return FALSE;
    }
    ReportServiceEvent(EVENTLOG_INFORMATION_TYPE, K_VYEVMSG_STARTED);
    SetStatus(SERVICE_RUNNING);
    TraceMessage("CNTService::Initialize()", "Leaving CNTService::Initialize()");
    return TRUE;
}

void CNTService::SetStatus(DWORD state) {
    TraceMessage("CNTService::SetStatus()", VyTraceFormat("CNTService::SetStatus(%lu, %lu)",
                                                          static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_statusHandle)),
                                                          static_cast<unsigned long>(state)));
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_status.dwCurrentState = state;
    }
    ReportCurrentStatus();
}

void CNTService::ReportCurrentStatus() {
    SERVICE_STATUS status = GetStatus();
    ReportStatus(status);
}

BOOL CNTService::ReportStatus(const SERVICE_STATUS& status) {
    SERVICE_STATUS copy = status;
    return m_statusHandle != nullptr && ::SetServiceStatus(m_statusHandle, &copy);
}

SERVICE_STATUS CNTService::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_status;
}

void CNTService::SetServiceSpecificExit(DWORD code) {
    std::lock_guard<std::mutex> lock(m_statusMutex);
    m_status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
    m_status.dwServiceSpecificExitCode = code;
}

DWORD CNTService::ServiceSpecificCode() const { return K_VYRES_FAIL; }

void WINAPI CNTService::Handler(DWORD control) {
    CNTService* service = s_instance.load();
    if (service != nullptr) service->HandleControl(control);
}

void CNTService::HandleControl(DWORD control) {
    TraceMessage("CNTService::Handler()",
                 VyTraceFormat("CNTService::Handler(%lu)", static_cast<unsigned long>(control)));
    switch (control) {
    case SERVICE_CONTROL_STOP:
        {
            std::lock_guard<std::mutex> lock(m_statusMutex);
            m_status.dwCheckPoint = 0;
        }
        SetStatus(SERVICE_STOP_PENDING);
        OnStop();
        m_running.store(false);
        ReportServiceEvent(EVENTLOG_INFORMATION_TYPE, K_VYEVMSG_STOPPED);
        break;
    case SERVICE_CONTROL_PAUSE:
        OnPause();
        break;
    case SERVICE_CONTROL_CONTINUE:
        OnContinue();
        break;
    case SERVICE_CONTROL_INTERROGATE:
        OnInterrogate();
        break;
    case SERVICE_CONTROL_SHUTDOWN:
        OnShutdown();
        break;
    default:
        if (control < K_VYSERVICE_CONTROL_SAVE_STATUS || !OnUserControl(control)) {
            ReportServiceEvent(EVENTLOG_ERROR_TYPE, K_VYEVMSG_BADREQUEST);
        }
        break;
    }
    TraceMessage("CNTService::Handler()",
                 VyTraceFormat("Updating status (%lu, %lu)",
                               static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_statusHandle)),
                               static_cast<unsigned long>(GetStatus().dwCurrentState)));
    ReportCurrentStatus();
}

void CNTService::Run() {
    TraceMessage("CNTService::Run()", "Entering CNTService::Run()");
    while (m_running.load()) {
        TraceMessage("CNTService::Run()", "Sleeping...");
        ::Sleep(kBaseSleepMs);
    }
    TraceMessage("CNTService::Run()", "Leaving CNTService::Run()");
}

BOOL CNTService::OnInit() {
    TraceMessage("CNTService::OnInit()", "CNTService::OnInit()");
    return TRUE;
}
void CNTService::OnStop() { TraceMessage("CNTService::OnStop()", "CNTService::OnStop()"); }
void CNTService::OnInterrogate() { TraceMessage("CNTService::OnInterrogate()", "CNTService::OnInterrogate()"); }
void CNTService::OnPause() { TraceMessage("CNTService::OnPause()", "CNTService::OnPause()"); }
void CNTService::OnContinue() { TraceMessage("CNTService::OnContinue()", "CNTService::OnContinue()"); }
void CNTService::OnShutdown() { TraceMessage("CNTService::OnShutdown()", "CNTService::OnShutdown()"); }
BOOL CNTService::OnUserControl(DWORD control) {
    TraceMessage("CNTService::OnUserControl()",
                 VyTraceFormat("CNTService::OnUserControl(%8.8lXH)", static_cast<unsigned long>(control)));
    return FALSE;
}
void CNTService::TraceMessage(const char*, const std::string&) {}
