// The command line's host in the real program: standard output, real sleeps, the shell's
// "open", the service control manager for the program's own service (through CNTService)
// and tapi32's provider functions, loaded from "tapi32.dll" at the first use.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "service/command_line.h"
#include "service/provider_setup.h"

class CNTService;

// tapi32's provider functions, bound by name (the "A" form, else the unsuffixed one). A
// function that is missing answers LINEERR_OPERATIONFAILED.
class CVyTapi32Providers : public IVyTapiProviders {
public:
    CVyTapi32Providers();
    ~CVyTapi32Providers() override;
    CVyTapi32Providers(const CVyTapi32Providers&) = delete;
    CVyTapi32Providers& operator=(const CVyTapi32Providers&) = delete;

    std::uint32_t AddProvider(const std::string& fileName, std::uint32_t& permanentId) override;
    std::uint32_t ConfigProvider(std::uint32_t permanentId) override;
    std::uint32_t GetProviderList(std::uint32_t apiVersion, std::vector<unsigned char>& buffer) override;
    std::uint32_t RemoveProvider(std::uint32_t permanentId) override;

private:
    // The function by name, its "A" form first; null when tapi32 or the function is missing.
    void* Bind(const char* name);
    HMODULE m_module;
};

class CVyServiceCommandHost : public IVyCommandHost {
public:
    explicit CVyServiceCommandHost(CNTService& service);

    void Print(const std::string& text) override;
    void Sleep(std::uint32_t ms) override;
    bool ShellOpen(const std::string& path) override;
    bool IsServiceInstalled() override;
    bool InstallService() override;
    bool UninstallService() override;
    // Starts the service and waits up to 20 s while it is start pending.
    std::uint32_t StartInstalledService() override;
    // Sends the stop control and waits up to 20 s, also while the service is already stop
    // pending, until it is stopped.
    bool StopInstalledService(std::uint32_t& error, std::string& text) override;
    std::uint32_t QueryServiceState(std::uint32_t& state, std::string& text) override;
    std::uint32_t LastError() override { return m_lastError; }
    std::string FormatSystemError(std::uint32_t code) override;
    int InstallProvider(std::uint32_t& error, std::string& text, const std::string& baseName,
                        bool configure) override;
    int RemoveProviderByName(std::uint32_t& error, std::string& text, const std::string& baseName) override;
    int ConfigureProvider(const std::string& baseName) override;
    std::string ProgramFolder() override;
    // The data folder as the provider finds it (tsp/provider_folders.h).
    std::string ProviderDataFolder(const std::string& baseName) override;
    bool CopyFileTo(const std::string& from, const std::string& to) override;

private:
    // Waits up to 20 s while the state is pendingState: the last state read, 0 when a query failed.
    DWORD WaitWhile(SC_HANDLE service, DWORD pendingState, DWORD stateRead);
    void KeepError() { m_lastError = ::GetLastError(); }

    CNTService& m_service;
    CVyTapi32Providers m_tapi;
    std::uint32_t m_lastError = 0;
};
