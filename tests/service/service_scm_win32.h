// Helpers of the service tests that talk to the service manager and the registry: names
// unique to the test process (tests of one program run side by side), the test program that
// the manager starts (service_host.exe beside the test), status waits and record files.
#pragma once

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

// "VyTest_<tag>_<process id>": the manager is shared by all test processes.
inline std::string VyUniqueServiceName(const char* tag) {
    return std::string("VyTest_") + tag + "_" + std::to_string(::GetCurrentProcessId());
}

inline std::string VyOwnModulePath() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

inline std::string VyOwnFolder() {
    const std::string path = VyOwnModulePath();
    return path.substr(0, path.find_last_of('\\'));
}

// A fresh folder under the temporary folder, unique to the process and tag.
inline std::string VyTestFolder(const char* tag) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vy_" + tag + "_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

struct CVyServiceConfig {
    DWORD type = 0;
    DWORD startType = 0;
    std::string binaryPath;
};

inline bool VyQueryServiceConfig(const std::string& name, CVyServiceConfig& config) {
    SC_HANDLE manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) return false;
    SC_HANDLE service = ::OpenServiceA(manager, name.c_str(), SERVICE_QUERY_CONFIG);
    bool ok = false;
    if (service != nullptr) {
        DWORD needed = 0;
        ::QueryServiceConfigA(service, nullptr, 0, &needed);
        std::vector<unsigned char> buffer(needed + 1);
        auto* data = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        if (needed != 0 && ::QueryServiceConfigA(service, data, needed, &needed)) {
            config.type = data->dwServiceType;
            config.startType = data->dwStartType;
            config.binaryPath = data->lpBinaryPathName != nullptr ? data->lpBinaryPathName : "";
            ok = true;
        }
        ::CloseServiceHandle(service);
    }
    ::CloseServiceHandle(manager);
    return ok;
}

// One value of a key under the local machine, unexpanded: false when key or value is missing.
inline bool VyReadRegistryValue(const std::string& key, const char* value, void* data, DWORD& size, DWORD& type) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    const LONG result = ::RegQueryValueExA(handle, value, nullptr, &type, static_cast<BYTE*>(data), &size);
    ::RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

inline bool VyReadRegistryString(const std::string& key, const char* value, std::string& text, DWORD& type) {
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    if (!VyReadRegistryValue(key, value, buffer, size, type)) return false;
    text = buffer;
    return true;
}

inline bool VyReadRegistryDword(const std::string& key, const char* value, DWORD& number, DWORD& type) {
    DWORD size = sizeof number;
    return VyReadRegistryValue(key, value, &number, size, type);
}

inline std::vector<std::string> VyReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string VyReadWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A demand-start service of the manager that runs service_host.exe with the arguments; deleted
// by the destructor (stopped first when it still runs).
class CVyHostService {
public:
    CVyHostService(const std::string& name, const std::string& arguments) : m_name(name) {
        m_manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        const std::string binary = "\"" + VyOwnFolder() + "\\service_host.exe\" " + arguments;
        if (m_manager != nullptr) {
            m_service = ::CreateServiceA(m_manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                         binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
    ~CVyHostService() {
        if (m_service != nullptr) {
            SERVICE_STATUS status{};
            if (::QueryServiceStatus(m_service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
                ::ControlService(m_service, SERVICE_CONTROL_STOP, &status);
                WaitState(SERVICE_STOPPED);
            }
            ::DeleteService(m_service);
            ::CloseServiceHandle(m_service);
        }
        if (m_manager != nullptr) ::CloseServiceHandle(m_manager);
    }
    CVyHostService(const CVyHostService&) = delete;
    CVyHostService& operator=(const CVyHostService&) = delete;

    bool IsCreated() const { return m_service != nullptr; }
    // Wine's manager refuses a start while it starts another service
    // (ERROR_SERVICE_DATABASE_LOCKED), and gives up on a service process that has not
    // connected within its pipe time-out (ERROR_SERVICE_REQUEST_TIMEOUT, a cold wine process
    // under the load of tests side by side); both are retried until the deadline.
    bool Start(DWORD milliseconds = 60000) {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        for (;;) {
            if (::StartServiceA(m_service, 0, nullptr)) return true;
            const DWORD error = ::GetLastError();
            if (error == ERROR_SERVICE_ALREADY_RUNNING) return true;
            if ((error != ERROR_SERVICE_DATABASE_LOCKED && error != ERROR_SERVICE_REQUEST_TIMEOUT) ||
                ::GetTickCount64() >= deadline) {
                ::SetLastError(error);
                return false;
            }
            WaitState(SERVICE_STOPPED, 30000);
            ::Sleep(20);
        }
    }
    bool Control(DWORD code) {
        SERVICE_STATUS status{};
        return ::ControlService(m_service, code, &status) != FALSE;
    }
    SERVICE_STATUS Status() const {
        SERVICE_STATUS status{};
        ::QueryServiceStatus(m_service, &status);
        return status;
    }
    // Polls the status until it is the state (generous deadline; the host process starts cold).
    bool WaitState(DWORD state, DWORD milliseconds = 60000) const {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        for (;;) {
            if (Status().dwCurrentState == state) return true;
            if (::GetTickCount64() >= deadline) return false;
            ::Sleep(20);
        }
    }

private:
    std::string m_name;
    SC_HANDLE m_manager = nullptr;
    SC_HANDLE m_service = nullptr;
};
