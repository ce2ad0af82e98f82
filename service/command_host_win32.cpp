#include "service/command_host_win32.h"

#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "foundation/error_text_win32.h"
#include "service/nt_service_win32.h"
#include "service/sc_handle_win32.h"
#include "tsp/provider_folders.h"

namespace {

constexpr std::uint32_t kOperationFailed = 0x80000048;
constexpr DWORD kServiceWaitMs = 20000;
constexpr DWORD kServicePollMs = 100;

using AddProviderProc = LONG(WINAPI*)(LPCSTR, HWND, LPDWORD);
using ConfigProviderProc = LONG(WINAPI*)(HWND, DWORD);
using GetProviderListProc = LONG(WINAPI*)(DWORD, void*);
using RemoveProviderProc = LONG(WINAPI*)(DWORD, HWND);

}  // namespace

CVyTapi32Providers::CVyTapi32Providers() : m_module(nullptr) {}

CVyTapi32Providers::~CVyTapi32Providers() {
    if (m_module != nullptr) ::FreeLibrary(m_module);
}

void* CVyTapi32Providers::Bind(const char* name) {
    if (m_module == nullptr) m_module = ::LoadLibraryA("tapi32.dll");
    if (m_module == nullptr) return nullptr;
    const std::string ansi = std::string(name) + "A";
    FARPROC proc = ::GetProcAddress(m_module, ansi.c_str());
    if (proc == nullptr) proc = ::GetProcAddress(m_module, name);
    return reinterpret_cast<void*>(proc);
}

std::uint32_t CVyTapi32Providers::AddProvider(const std::string& fileName, std::uint32_t& permanentId) {
    auto add = reinterpret_cast<AddProviderProc>(Bind("lineAddProvider"));
    if (add == nullptr) return kOperationFailed;
    DWORD id = 0;
    const LONG result = add(fileName.c_str(), nullptr, &id);
    permanentId = id;
    return static_cast<std::uint32_t>(result);
}

std::uint32_t CVyTapi32Providers::ConfigProvider(std::uint32_t permanentId) {
    auto config = reinterpret_cast<ConfigProviderProc>(Bind("lineConfigProvider"));
    return config == nullptr ? kOperationFailed : static_cast<std::uint32_t>(config(nullptr, permanentId));
}

std::uint32_t CVyTapi32Providers::GetProviderList(std::uint32_t apiVersion, std::vector<unsigned char>& buffer) {
    auto list = reinterpret_cast<GetProviderListProc>(Bind("lineGetProviderList"));
    return list == nullptr ? kOperationFailed : static_cast<std::uint32_t>(list(apiVersion, buffer.data()));
}

std::uint32_t CVyTapi32Providers::RemoveProvider(std::uint32_t permanentId) {
    auto remove = reinterpret_cast<RemoveProviderProc>(Bind("lineRemoveProvider"));
    return remove == nullptr ? kOperationFailed : static_cast<std::uint32_t>(remove(permanentId, nullptr));
}

CVyServiceCommandHost::CVyServiceCommandHost(CNTService& service) : m_service(service) {}

void CVyServiceCommandHost::Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void CVyServiceCommandHost::Sleep(std::uint32_t ms) { ::Sleep(ms); }

bool CVyServiceCommandHost::ShellOpen(const std::string& path) {
    const HINSTANCE result = ::ShellExecuteA(nullptr, "open", path.c_str(), "", nullptr, SW_HIDE);
    if (reinterpret_cast<INT_PTR>(result) > 32) return true;
    KeepError();
    return false;
}

bool CVyServiceCommandHost::IsServiceInstalled() { return m_service.IsServiceInstalled() != FALSE; }

bool CVyServiceCommandHost::InstallService() {
    if (m_service.InstallService()) return true;
    KeepError();
    return false;
}

bool CVyServiceCommandHost::UninstallService() {
    if (m_service.UninstallService()) return true;
    KeepError();
    return false;
}

DWORD CVyServiceCommandHost::WaitWhile(SC_HANDLE service, DWORD pendingState, DWORD stateRead) {
    const ULONGLONG deadline = ::GetTickCount64() + kServiceWaitMs;
    DWORD state = stateRead;
    while (state == pendingState && ::GetTickCount64() < deadline) {
        ::Sleep(kServicePollMs);
        SERVICE_STATUS status{};
        if (!::QueryServiceStatus(service, &status)) {
            KeepError();
            return 0;
        }
        state = status.dwCurrentState;
    }
    return state;
}

std::uint32_t CVyServiceCommandHost::StartInstalledService() {
    m_lastError = 0;
    CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return KeepError(), K_VYSERVICE_START_FAILED;
    CVyScHandle service(::OpenServiceA(manager.Get(), m_service.GetServiceName().c_str(), SERVICE_ALL_ACCESS));
    if (!service) return KeepError(), K_VYSERVICE_START_FAILED;
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service.Get(), &status)) return KeepError(), K_VYSERVICE_START_FAILED;
    if (status.dwCurrentState == SERVICE_RUNNING) return K_VYSERVICE_START_OK;
    if (!::StartServiceA(service.Get(), 0, nullptr)) return KeepError(), K_VYSERVICE_START_FAILED;
    if (!::QueryServiceStatus(service.Get(), &status)) return KeepError(), K_VYSERVICE_START_FAILED;
    const DWORD state = WaitWhile(service.Get(), SERVICE_START_PENDING, status.dwCurrentState);
    return state == SERVICE_RUNNING ? K_VYSERVICE_START_OK : K_VYSERVICE_START_FAILED;
}

bool CVyServiceCommandHost::StopInstalledService(std::uint32_t& error, std::string& text) {
    error = 0;
    text.clear();
    m_lastError = 0;
    DWORD state = 0;
    bool stopped = false;
    {
        CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        CVyScHandle service(manager ? ::OpenServiceA(manager.Get(), m_service.GetServiceName().c_str(),
                                                   SERVICE_ALL_ACCESS)
                                  : nullptr);
        SERVICE_STATUS status{};
        if (!service || !::QueryServiceStatus(service.Get(), &status)) {
            KeepError();
        } else {
            state = status.dwCurrentState;
            if (state != SERVICE_STOPPED && state != SERVICE_STOP_PENDING) {
                if (::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status)) {
                    state = SERVICE_STOP_PENDING;
                } else {
                    KeepError();
                }
            }
            // Stop pending is no stop yet: the service may still run its shutdown.
            if (state == SERVICE_STOP_PENDING) state = WaitWhile(service.Get(), SERVICE_STOP_PENDING, state);
            stopped = state == SERVICE_STOPPED;
        }
    }
    if (stopped) return true;
    error = m_lastError;
    text = error != 0 ? FormatSystemError(error) : ServiceStateName(state);
    return false;
}

std::uint32_t CVyServiceCommandHost::QueryServiceState(std::uint32_t& state, std::string& text) {
    CVyScHandle manager(::OpenSCManagerA(nullptr, nullptr, READ_CONTROL | SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) return ::GetLastError();
    CVyScHandle service(::OpenServiceA(manager.Get(), m_service.GetServiceName().c_str(), SERVICE_QUERY_STATUS));
    if (!service) return ::GetLastError();
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service.Get(), &status)) return ::GetLastError();
    state = status.dwCurrentState;
    text = ServiceStateName(state);
    return 0;
}

std::string CVyServiceCommandHost::FormatSystemError(std::uint32_t code) {
    std::string text;
    VyGetErrorText(text, code);
    return text;
}

int CVyServiceCommandHost::InstallProvider(std::uint32_t& error, std::string& text, const std::string& baseName,
                                           bool configure) {
    return ::InstallProvider(m_tapi, [this](std::uint32_t ms) { Sleep(ms); }, error, text, baseName, configure);
}

int CVyServiceCommandHost::RemoveProviderByName(std::uint32_t& error, std::string& text,
                                                const std::string& baseName) {
    return ::RemoveProviderByName(m_tapi, error, text, baseName);
}

int CVyServiceCommandHost::ConfigureProvider(const std::string& baseName) {
    return ::ConfigureProvider(m_tapi, baseName);
}

std::string CVyServiceCommandHost::ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = program.find_last_of('\\');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

std::string CVyServiceCommandHost::ProviderDataFolder(const std::string& baseName) {
    std::unique_ptr<IVyProviderSystem> system(VyNewProviderSystem());
    const std::string folder = VyFindProductFolder(*system, baseName);
    if (folder.empty() || (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)) {
        return std::string();
    }
    return folder;
}

bool CVyServiceCommandHost::CopyFileTo(const std::string& from, const std::string& to) {
    return ::CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}
