#include "service/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "foundation/cstring.h"
#include "service/provider_setup.h"

namespace {

constexpr std::uint32_t kLeaveSleepMs = 2000;
constexpr std::uint32_t kDoneSleepMs = 3000;
constexpr std::uint32_t kErrorSleepMs = 6000;
constexpr std::uint32_t kWaitStepMs = 200;
constexpr std::uint32_t kLeastWaitMs = 1000;
constexpr std::uint32_t kStateStopped = 1;
constexpr std::uint32_t kStateRunning = 4;

const char* const kUsage[] = {
    ">>> Please use following parameters:\n",
    "    -i                       -> Installs the service\n",
    "    -v                       -> Print version of service\n",
    "    -u                       -> Uninstall the service\n",
    "    -s                       -> Start the service\n",
    "    -e                       -> Ends the service\n",
    "    -is                      -> Installs and start the service\n",
    "    -eu                      -> Ends and uninstall the service\n",
    "    -ti                      -> Installs the asociated TSP\n",
    "    -tic                     -> Installs the asociated TSP and\n",
    "                                shows the configuration dialog\n",
    "    -tu                      -> Remove the asociated TSP\n",
    "    -tc                      -> Shows the configuration dialog\n",
    "    -o [path\\file]           -> open file\n",
};

bool EqualNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Carries out one run: the host, the names and the argument vector.
class CCommandRun {
public:
    CCommandRun(IVyCommandHost& host, const std::string& serviceName, const std::vector<std::string>& args)
        : m_host(host), m_name(serviceName), m_base(VyProviderBaseName(serviceName)), m_args(args),
          m_count(args.size()) {}

    void Dispatch();
    bool Failed() const { return m_failed; }

private:
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The error detail line with the code and its text; sleeps 6000 ms unless told not to.
    void ErrorDetail(std::uint32_t code, const std::string& text, bool sleep = true);
    void LastErrorDetail(bool sleep = true) {
        const std::uint32_t code = m_host.LastError();
        ErrorDetail(code, m_host.FormatSystemError(code), sleep);
    }
    void Delay(const char* prefix, const char* name);
    void PrintInstalling();
    bool InstallNow();
    void PrintNotInstalled() {
        Print(">>> SERVICE %s is not installed\n", m_name.c_str());
        Print(">>> SERVICE %s ist nicht installiert.\n", m_name.c_str());
    }
    void Start();
    bool Stop();
    void Uninstall();

    void Version();
    void Install();
    void UninstallSwitch();
    void StartSwitch();
    void StopSwitch();
    void InstallAndStart();
    void StopAndUninstall();
    void InstallProvider(bool configure);
    void CopyGuiFiles();
    void RemoveProvider();
    void Open();
    void InstallAndStartWaiting();

    IVyCommandHost& m_host;
    const std::string m_name;
    const std::string m_base;
    const std::vector<std::string>& m_args;
    const std::size_t m_count;
    bool m_failed = false;
};

void CCommandRun::Print(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (length > 0) m_host.Print(std::string(line, std::min<std::size_t>(length, sizeof(line) - 1)));
}

void CCommandRun::ErrorDetail(std::uint32_t code, const std::string& text, bool sleep) {
    Print("    Error (%d) [%s]\n", static_cast<int>(code), text.c_str());
    if (sleep) m_host.Sleep(kErrorSleepMs);
}

void CCommandRun::Delay(const char* prefix, const char* name) {
    if (m_count != 3) return;
    const std::uint32_t ms = VyDelayArgument(m_args[2]);
    Print(">>> %s %s - Delay/Verz\xF6gerung %dms  ", prefix, name, static_cast<int>(ms));
    Print("\n");
    m_host.Sleep(ms);
}

void CCommandRun::PrintInstalling() {
    Print(">>> SERVICE %s - Try to install automatically. Please wait ...\n", m_name.c_str());
    Print(">>> SERVICE %s - Versuche die automatiche Einrichtung. Bitte warten ...\n", m_name.c_str());
}

bool CCommandRun::InstallNow() {
    PrintInstalling();
    if (m_host.InstallService()) {
        Print(">>> SERVICE %s installed\n", m_name.c_str());
        Print(">>> SERVICE %s installiert\n", m_name.c_str());
        return true;
    }
    const std::uint32_t code = m_host.LastError();
    Print("### SERVICE %s ERROR : failed to install !!!\n", m_name.c_str());
    Print("### SERVICE %s ERROR : konnte nicht installiert werden !!!\n", m_name.c_str());
    ErrorDetail(code, m_host.FormatSystemError(code));
    m_failed = true;
    return false;
}

void CCommandRun::Start() {
    if (m_host.StartInstalledService() == K_VYSERVICE_START_OK) {
        Print(">>> SERVICE %s started\n", m_name.c_str());
        Print(">>> SERVICE %s gestartet\n", m_name.c_str());
        m_host.Sleep(kDoneSleepMs);
        return;
    }
    const std::uint32_t code = m_host.LastError();
    Print("### SERVICE %s ERROR : Could not started !!!\n", m_name.c_str());
    Print("### SERVICE %s ERROR : Konnte nicht gestartet werden !!!\n", m_name.c_str());
    ErrorDetail(code, m_host.FormatSystemError(code));
    m_failed = true;
}

bool CCommandRun::Stop() {
    std::uint32_t error = 0;
    std::string text;
    if (m_host.StopInstalledService(error, text)) {
        Print(">>> SERVICE %s stoped\n", m_name.c_str());
        Print(">>> SERVICE %s beendet\n", m_name.c_str());
        return true;
    }
    Print("### SERVICE %s ERROR : Could not stoped !!!\n", m_name.c_str());
    Print("### SERVICE %s ERROR : Konnte nicht angehalten werden !!!\n", m_name.c_str());
    ErrorDetail(error, text);
    m_failed = true;
    return false;
}

void CCommandRun::Uninstall() {
    if (m_host.UninstallService()) {
        Print(">>> SERVICE %s uninstalled\n", m_name.c_str());
        Print(">>> SERVICE %s entfernt\n", m_name.c_str());
        m_host.Sleep(kDoneSleepMs);
        return;
    }
    const std::uint32_t code = m_host.LastError();
    Print("### SERVICE %s ERROR : Could not uninstall !!!\n", m_name.c_str());
    Print("### SERVICE %s ERROR : Konnte nicht entfernt werden !!!\n", m_name.c_str());
    ErrorDetail(code, m_host.FormatSystemError(code));
    m_failed = true;
}

void CCommandRun::Version() {
    Print(">>> SERVICE %s - Version %s\n", m_name.c_str(), K_VYSERVICE_VERSION_TEXT);
    if (!m_host.IsServiceInstalled()) {
        Print(">>> SERVICE %s - is not installed\n", m_name.c_str());
        Print(">>> SERVICE %s - ist nicht installiert.\n", m_name.c_str());
        return;
    }
    Print(">>> SERVICE %s is already installed.\n", m_name.c_str());
    Print(">>> SERVICE %s ist bereits installiert.\n", m_name.c_str());
    std::uint32_t state = 0;
    std::string text;
    // A failed query leaves state 0, whose name is "UNKNOWN", never a stale text.
    if (m_host.QueryServiceState(state, text) != 0) {
        state = 0;
        text = ServiceStateName(0);
    }
    if (state == kStateRunning) {
        Print(">>> SERVICE %s is already runing.\n", m_name.c_str());
        Print(">>> SERVICE %s l\xE4uft bereits.\n", m_name.c_str());
    } else if (state != kStateStopped) {
        Print(">>> SERVICE %s State[%s].\n", m_name.c_str(), text.c_str());
    }
}

void CCommandRun::Install() {
    Delay("SERVICE", m_name.c_str());
    if (m_host.IsServiceInstalled()) {
        Print(">>> SERVICE %s is already installed\n", m_name.c_str());
        Print(">>> SERVICE %s ist bereits installiert.\n", m_name.c_str());
        return;
    }
    if (InstallNow()) m_host.Sleep(kDoneSleepMs);
}

void CCommandRun::UninstallSwitch() {
    if (!m_host.IsServiceInstalled()) {
        Print(">>> SERVICE %s is not installed.\n", m_name.c_str());
        Print(">>> SERVICE %s ist nicht installiert.\n", m_name.c_str());
        return;
    }
    Print(">>> SERVICE %s - Try to uninstall automatically. Please wait ...\n", m_name.c_str());
    Print(">>> SERVICE %s - Versuche die automatiche Entfernung. Bitte warten ...\n", m_name.c_str());
    Uninstall();
}

void CCommandRun::StartSwitch() {
    if (!m_host.IsServiceInstalled()) return PrintNotInstalled();
    Print(">>> SERVICE %s - Try to start. Please wait ...\n", m_name.c_str());
    Print(">>> SERVICE %s - Startversuch. Bitte warten ...\n", m_name.c_str());
    Start();
}

void CCommandRun::StopSwitch() {
    if (!m_host.IsServiceInstalled()) return PrintNotInstalled();
    Print(">>> SERVICE %s - Try to stop. Please wait ...\n", m_name.c_str());
    Print(">>> SERVICE %s - Stopversuch. Bitte warten ...\n", m_name.c_str());
    if (Stop()) m_host.Sleep(kDoneSleepMs);
}

void CCommandRun::InstallAndStart() {
    Delay("SERVICE", m_name.c_str());
    if (m_host.IsServiceInstalled()) {
        Print(">>> SERVICE %s is already installed\n", m_name.c_str());
        Print(">>> SERVICE %s ist bereits installiert.\n", m_name.c_str());
        m_host.Sleep(kDoneSleepMs);
    } else if (!InstallNow()) {
        return;
    }
    Start();
}

void CCommandRun::StopAndUninstall() {
    if (!m_host.IsServiceInstalled()) {
        Print(">>> SERVICE %s - is not installed\n", m_name.c_str());
        Print(">>> SERVICE %s - ist nicht installiert.\n", m_name.c_str());
        m_host.Sleep(kDoneSleepMs);
    } else {
        Stop();
    }
    Uninstall();
}

void CCommandRun::InstallProvider(bool configure) {
    Delay("TSP", m_name.c_str());
    const char* base = m_base.c_str();
    Print(">>> TSP %s - Try to install automatically. Please wait ...\n", base);
    Print(">>> TSP %s - Versuche die automatiche Einrichtung. Bitte warten ...\n", base);
    CopyGuiFiles();
    std::uint32_t error = 0;
    std::string text;
    if (m_host.InstallProvider(error, text, m_base, configure) == 1) {
        Print(configure ? ">>> TSP %s installed\n" : ">>> TSP %s installed.\n", base);
        Print(">>> TSP %s installiert.\n", base);
        m_host.Sleep(kDoneSleepMs);
        return;
    }
    Print("### TSP %s ERROR: failed to install !!!\n", base);
    Print("### TSP %s ERROR: konnte nicht installiert werden !!!\n", base);
    ErrorDetail(error, text);
    m_failed = true;
}

// The provider's configuration dialog reads its GUI descriptions from the provider's data
// folder: they are copied there from beside the program before the provider is added (the
// configuration of -tic opens the dialog). A file that is not copied is reported; the
// provider is added all the same.
void CCommandRun::CopyGuiFiles() {
    const char* base = m_base.c_str();
    const std::string source = m_host.ProgramFolder();
    const std::string target = m_host.ProviderDataFolder(m_base);
    for (const std::string& name : VyProviderGuiFiles(m_base)) {
        if (target.empty() || !m_host.CopyFileTo(source + "\\" + name, target + "\\" + name)) {
            Print("### TSP %s WARNING: GUI file %s not copied to [%s]\n", base, name.c_str(), target.c_str());
            Print("### TSP %s WARNUNG: GUI-Datei %s nicht nach [%s] kopiert\n", base, name.c_str(), target.c_str());
        }
    }
}

void CCommandRun::RemoveProvider() {
    const char* base = m_base.c_str();
    Print(">>> TSP %s - Try to uninstall automatically. Please wait ...\n", base);
    Print(">>> TSP %s - Versuche die automatiche Entfernung. Bitte warten ...\n", base);
    std::uint32_t error = 0;
    std::string text;
    if (m_host.RemoveProviderByName(error, text, m_base) == 1) {
        Print(">>> TSP %s uninstalled\n", base);
        Print(">>> TSP %s entfernt\n", base);
        m_host.Sleep(kDoneSleepMs);
        return;
    }
    Print("### TSP %s ERROR: Could not remove !!!\n", base);
    Print("### TSP %s ERROR: konnte nicht entfernt werden !!!\n", base);
    // The TAPI code and its name: the thread's last Windows error says nothing about TAPI.
    ErrorDetail(error, text);
    m_failed = true;
}

void CCommandRun::Open() {
    std::string path;
    for (std::size_t i = 2; i < m_count; ++i) path += m_args[i];
    Print("### SERVICE %s : try to open [%s]\n", m_name.c_str(), path.c_str());
    if (m_host.ShellOpen(path)) {
        Print("### SERVICE %s : opened\n", m_name.c_str());
    } else {
        Print("### SERVICE %s : couldn't open !!!\n", m_name.c_str());
        LastErrorDetail(false);
        m_failed = true;
    }
    m_host.Sleep(kErrorSleepMs);
}

void CCommandRun::InstallAndStartWaiting() {
    std::uint32_t installMs = m_count >= 3 ? VyDelayArgument(m_args[2]) : 0;
    std::uint32_t startMs = m_count >= 4 ? VyDelayArgument(m_args[3]) : 0;
    if (installMs < kLeastWaitMs) installMs = kLeastWaitMs;
    if (startMs < kLeastWaitMs) startMs = kLeastWaitMs;
    if (m_host.IsServiceInstalled()) {
        Print(">>> %s is already installed\n", m_name.c_str());
    } else {
        PrintInstalling();
        const std::uint32_t passes = installMs / kWaitStepMs;
        bool installed = false;
        for (std::uint32_t n = passes;; --n) {
            installed = m_host.IsServiceInstalled();
            if (installed || n == 0) break;
            Print("#");
            if ((n == passes || n == passes / 2) && m_host.InstallService()) {
                Print("\n>>> %s installed\n", m_name.c_str());
                Print("\n>>> %s installiert\n", m_name.c_str());
            }
            m_host.Sleep(kWaitStepMs);
        }
        if (!installed) {
            const std::uint32_t code = m_host.LastError();
            Print("\n### ERROR: %s failed to install. Err(%d) ErrStr[%s]\n", m_name.c_str(), static_cast<int>(code),
                  m_host.FormatSystemError(code).c_str());
            m_host.Sleep(kLeaveSleepMs);
            m_failed = true;
            return;
        }
    }
    const std::uint32_t passes = startMs / kWaitStepMs;
    bool started = false;
    for (std::uint32_t n = passes; !started && n != 0; --n) {
        Print("*");
        if ((n == passes || n == passes / 2) && m_host.StartInstalledService() == K_VYSERVICE_START_OK) {
            started = true;
            Print("\n>>> %s started.\n", m_name.c_str());
        }
        m_host.Sleep(kWaitStepMs);
    }
    if (!started) {
        const std::uint32_t code = m_host.LastError();
        Print("\n### ERROR: Could not start %s. Err(%d) ErrStr[%s]\n", m_name.c_str(), static_cast<int>(code),
              m_host.FormatSystemError(code).c_str());
        m_host.Sleep(kLeaveSleepMs);
        m_failed = true;
    }
}

void CCommandRun::Dispatch() {
    const std::string& option = m_args[1];
    const std::size_t n = m_count;
    const bool alone = n == 2;
    const bool delayed = n == 2 || n == 3;
    if (EqualNoCase(option, "-v") && alone) return Version();
    if (EqualNoCase(option, "-i") && delayed) return Install();
    if (EqualNoCase(option, "-u") && alone) return UninstallSwitch();
    if (EqualNoCase(option, "-s") && alone) return StartSwitch();
    if (EqualNoCase(option, "-e") && alone) return StopSwitch();
    if (EqualNoCase(option, "-is") && delayed) return InstallAndStart();
    if (EqualNoCase(option, "-eu") && alone) return StopAndUninstall();
    if (EqualNoCase(option, "-tc") && alone) {
        if (m_host.ConfigureProvider(m_base) != 1) m_failed = true;
        return;
    }
    if (EqualNoCase(option, "-ti") && delayed) return InstallProvider(false);
    if (EqualNoCase(option, "-tic") && delayed) return InstallProvider(true);
    if (EqualNoCase(option, "-tu") && alone) return RemoveProvider();
    if (EqualNoCase(option, "-o") && n >= 3) return Open();
    if (EqualNoCase(option, "-isw") && n >= 2) return InstallAndStartWaiting();
}

}  // namespace

const char* ServiceStateName(std::uint32_t state) {
    switch (state) {
        case 1: return "STOPPED";
        case 2: return "START_PENDING";
        case 3: return "STOP_PENDING";
        case 4: return "RUNNING";
        case 5: return "CONTINUE_PENDING";
        case 6: return "PAUSE_PENDING";
        case 7: return "PAUSED";
        default: return "UNKNOWN";
    }
}

std::uint32_t VyDelayArgument(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    if (first != std::string::npos && text[first] == '-') return 0;
    std::uint32_t value = 0;
    VyStringToUnsigned(value, text, 10);
    return value;
}

std::vector<std::string> VyProviderGuiFiles(const std::string& baseName) {
    return {baseName + "_GUI_de.xml", baseName + "_GUI_en.xml"};
}

SVyCommandLineResult RunCommandLine(IVyCommandHost& host, const std::string& serviceName,
                                    const std::vector<std::string>& args) {
    SVyCommandLineResult outcome;
    if (args.size() <= 1) {
        for (const char* line : kUsage) host.Print(line);
        outcome.result = K_VYCMDLINE_NO_ARGUMENT;
        return outcome;
    }
    host.Print(">>> SERVICE " + serviceName + " - Enter [" + args[1] + "]\n");
    CCommandRun run(host, serviceName, args);
    run.Dispatch();
    outcome.failed = run.Failed();
    host.Print(">>> SERVICE " + serviceName + " - Leave\n");
    host.Sleep(kLeaveSleepMs);
    return outcome;
}
