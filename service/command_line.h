// The command line of the service program: one switch acts once on the service control
// manager or on the telephony service's provider list, printing each message in English and
// then in German (Windows-1252 bytes), and the program ends; without an argument the usage
// text is printed and the caller hands the process to the service control dispatcher.
//
// Every effect goes through IVyCommandHost (output, sleeps, the shell's "open", the service
// and provider operations), so that the switch table runs at once in a test and the test
// sees each sleep.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* K_VYSERVICE_VERSION_TEXT = "1.12.02.01";
constexpr std::uint32_t K_VYCMDLINE_NO_ARGUMENT = 0x80000030;
constexpr std::uint32_t K_VYSERVICE_START_OK = 0;
constexpr std::uint32_t K_VYSERVICE_START_FAILED = 12;

class IVyCommandHost {
public:
    virtual ~IVyCommandHost() = default;
    virtual void Print(const std::string& text) = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    // The shell's "open" of path, window hidden: TRUE when the shell's result is above 32.
    virtual bool ShellOpen(const std::string& path) = 0;

    virtual bool IsServiceInstalled() = 0;
    virtual bool InstallService() = 0;
    virtual bool UninstallService() = 0;
    // K_VYSERVICE_START_OK when the service runs afterwards, else K_VYSERVICE_START_FAILED.
    virtual std::uint32_t StartInstalledService() = 0;
    // TRUE when stopped afterwards; else the error code and its text (or the state's name).
    virtual bool StopInstalledService(std::uint32_t& error, std::string& text) = 0;
    // 0 and the state with its name, or the Windows error of the step that failed.
    virtual std::uint32_t QueryServiceState(std::uint32_t& state, std::string& text) = 0;
    // The Windows error of the last failed service operation or shell open, read right after it.
    virtual std::uint32_t LastError() = 0;
    // The system's message text for a Windows error code.
    virtual std::string FormatSystemError(std::uint32_t code) = 0;

    // The provider operations (see service/provider_setup.h): 1 or 0.
    virtual int InstallProvider(std::uint32_t& error, std::string& text, const std::string& baseName,
                                bool configure) = 0;
    virtual int RemoveProviderByName(std::uint32_t& error, std::string& text, const std::string& baseName) = 0;
    virtual int ConfigureProvider(const std::string& baseName) = 0;

    // The folder that holds the program (no backslash at the end).
    virtual std::string ProgramFolder() = 0;
    // The provider's folder below the data folder (<data folder>\<baseName>), made when
    // missing; empty when there is none.
    virtual std::string ProviderDataFolder(const std::string& baseName) = 0;
    // Copies the file, replacing an older copy: TRUE when the copy is there.
    virtual bool CopyFileTo(const std::string& from, const std::string& to) = 0;
};

// The GUI description files that the provider's configuration dialog reads, one per
// language ("<baseName>_GUI_de.xml", "<baseName>_GUI_en.xml").
std::vector<std::string> VyProviderGuiFiles(const std::string& baseName);

struct SVyCommandLineResult {
    // 0, or K_VYCMDLINE_NO_ARGUMENT: the caller starts the service control dispatcher.
    std::uint32_t result = 0;
    // The switch's action failed (install, uninstall, start, stop, provider add, configure,
    // remove, open): the process ends with exit code 1. Answers such as "already installed",
    // -v, the usage text and unmatched arguments are no failure.
    bool failed = false;
};

// The text of a service state for -v: "STOPPED" ... "PAUSED", any other value "UNKNOWN".
const char* ServiceStateName(std::uint32_t state);

// A delay argument in milliseconds: an unsigned decimal number; text that is no number, and
// negative text, give 0.
std::uint32_t VyDelayArgument(const std::string& text);

// Acts on args[1] (args[0] is the program) as the switch table says.
SVyCommandLineResult RunCommandLine(IVyCommandHost& host, const std::string& serviceName,
                                    const std::vector<std::string>& args);
