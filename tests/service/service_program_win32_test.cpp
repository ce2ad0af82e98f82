// The real service program under wine, started as a child process from the folder that holds
// it and the tapi32 stand-in (tapi32=n), with the stand-in's provider list in a file that the
// test seeds and reads back. Every run sleeps as the program does (2 s at least), so the
// runs are few.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "service_doubles_win32.h"
#include "service_scm_win32.h"
#include "tsp/provider_folders.h"

namespace {

constexpr DWORD kRunDeadlineMs = 90000;

struct SRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

class ServiceProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = VyTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        listFile = folder + "\\providers.txt";
        ::SetEnvironmentVariableA("VY_TAPI32_PROVIDERS", listFile.c_str());
        // Wine reads a child's DLL overrides from the registry (per program), not from the
        // environment the parent changed: tapi32 "native" for the program only.
        const char kOverrides[] = "Software\\Wine\\AppDefaults\\QuellTAPIvox_CIDservice.exe\\DllOverrides";
        const char kNative[] = "native";
        ::RegSetKeyValueA(HKEY_CURRENT_USER, kOverrides, "tapi32", REG_SZ, kNative, sizeof(kNative));
    }

    void Seed(const std::string& text) const {
        std::ofstream out(listFile, std::ios::trunc);
        out << text;
    }
    std::string List() const { return VyReadWhole(listFile); }

    SRun Run(const std::string& arguments) const {
        SRun run;
        const std::string program = VyOwnFolder() + "\\program\\QuellTAPIvox_CIDservice.exe";
        const std::string outputFile = folder + "\\output.txt";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = ::CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) return run;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process{};
        std::string commandLine = "\"" + program + "\" " + arguments;
        const BOOL started = ::CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                              nullptr, &startup, &process);
        ::CloseHandle(output);
        if (!started) return run;
        if (::WaitForSingleObject(process.hProcess, kRunDeadlineMs) == WAIT_OBJECT_0) {
            ::GetExitCodeProcess(process.hProcess, &run.exitCode);
        } else {
            ::TerminateProcess(process.hProcess, 99);
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        run.output = VyReadWhole(outputFile);
        return run;
    }

    // The tick count logged with "<what> <id> <ms>", or -1.
    long long Logged(const std::string& what, const std::string& id) const {
        std::istringstream lines(List());
        std::string line;
        const std::string prefix = what + " " + id + " ";
        while (std::getline(lines, line)) {
            if (line.compare(0, prefix.size(), prefix) == 0) return std::atoll(line.c_str() + prefix.size());
        }
        return -1;
    }

    std::string folder;
    std::string listFile;
};

// A service left behind by an aborted run is stopped and deleted.
void RemoveLeftOver(const std::string& name) {
    SC_HANDLE manager = ::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) return;
    SC_HANDLE service = ::OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS);
    if (service != nullptr) {
        SERVICE_STATUS status{};
        ::ControlService(service, SERVICE_CONTROL_STOP, &status);
        WaitFor([&] { return ::QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_STOPPED; },
                30000);
        ::DeleteService(service);
        ::CloseServiceHandle(service);
    }
    ::CloseServiceHandle(manager);
}

const std::string kTspLines = ">>> TSP QuellTAPIvox - Try to install automatically. Please wait ...\n";

// The provider's folder below the data folder, as the provider finds it.
std::string ProviderDataFolder() {
    std::unique_ptr<IVyProviderSystem> system(VyNewProviderSystem());
    return VyFindProductFolder(*system, "QuellTAPIvox");
}

FILETIME LastWrite(const std::string& path) {
    FILETIME written{};
    HANDLE file = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::GetFileTime(file, nullptr, nullptr, &written);
        ::CloseHandle(file);
    }
    return written;
}

// Gives the file beside the program a last-write time of its own (its bytes stay): a copy
// keeps that time, so the copy in the data folder shows that this run made it.
FILETIME MarkWritten(const std::string& path, unsigned offsetSeconds) {
    SYSTEMTIME now;
    ::GetSystemTime(&now);
    FILETIME mark;
    ::SystemTimeToFileTime(&now, &mark);
    ULARGE_INTEGER value{};
    value.LowPart = mark.dwLowDateTime;
    value.HighPart = mark.dwHighDateTime;
    value.QuadPart -= (86400ULL + offsetSeconds) * 10000000ULL;
    mark.dwLowDateTime = value.LowPart;
    mark.dwHighDateTime = value.HighPart;
    HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::SetFileTime(file, nullptr, nullptr, &mark);
        ::CloseHandle(file);
    }
    return LastWrite(path);
}

TEST_F(ServiceProgramTest, AddsConfiguresOnlyItsOwnProviderAndRemovesIt) {
    Seed("provider 1 unimdm.tsp\nprovider 2 QuellTAPIvoxOther.tsp\n");
    const std::string names[] = {"QuellTAPIvox_GUI_de.xml", "QuellTAPIvox_GUI_en.xml"};
    FILETIME marks[2];
    for (int i = 0; i < 2; ++i) {
        marks[i] = MarkWritten(VyOwnFolder() + "\\program\\" + names[i], ::GetCurrentProcessId() % 997 + i);
    }
    SRun add = Run("-ti");
    EXPECT_EQ(add.exitCode, 0u) << add.output;
    EXPECT_EQ(add.output.find("WARNING"), std::string::npos) << add.output;
    // The dialog's GUI descriptions now lie in the provider's data folder, as shipped.
    for (int i = 0; i < 2; ++i) {
        const std::string copy = ProviderDataFolder() + "\\" + names[i];
        EXPECT_EQ(VyReadWhole(copy), VyReadWhole(VyOwnFolder() + "\\program\\" + names[i])) << copy;
        EXPECT_FALSE(VyReadWhole(copy).empty()) << copy;
        const FILETIME written = LastWrite(copy);
        EXPECT_EQ(::CompareFileTime(&marks[i], &written), 0) << copy;
    }
    EXPECT_NE(add.output.find(">>> SERVICE QuellTAPIvox_CIDservice - Enter [-ti]\n" + kTspLines), std::string::npos)
        << add.output;
    EXPECT_NE(add.output.find(">>> TSP QuellTAPIvox installed.\n>>> TSP QuellTAPIvox installiert.\n"
                              ">>> SERVICE QuellTAPIvox_CIDservice - Leave\n"),
              std::string::npos)
        << add.output;
    EXPECT_NE(List().find("provider 3 QuellTAPIvox.tsp"), std::string::npos) << List();

    SRun configure = Run("-tc");
    EXPECT_EQ(configure.exitCode, 0u) << configure.output;
    EXPECT_GE(Logged("configured", "3"), 0) << List();
    EXPECT_LT(Logged("configured", "2"), 0) << List();

    SRun remove = Run("-tu");
    EXPECT_EQ(remove.exitCode, 0u) << remove.output;
    EXPECT_NE(remove.output.find(">>> TSP QuellTAPIvox uninstalled\n>>> TSP QuellTAPIvox entfernt\n"),
              std::string::npos)
        << remove.output;
    EXPECT_EQ(List().find("QuellTAPIvox.tsp"), std::string::npos) << List();
    EXPECT_NE(List().find("provider 2 QuellTAPIvoxOther.tsp"), std::string::npos) << List();

    SRun again = Run("-tu");
    EXPECT_EQ(again.exitCode, 1u) << again.output;
    EXPECT_NE(again.output.find("### TSP QuellTAPIvox ERROR: Could not remove !!!\n### TSP QuellTAPIvox ERROR: "
                                "konnte nicht entfernt werden !!!\n    Error (0) [VY_LINEERR_UNKNOWN]\n"),
              std::string::npos)
        << again.output;
}

TEST_F(ServiceProgramTest, AddAndConfigureWaitsThreeSecondsBetween) {
    Seed("next 40\n");
    SRun run = Run("-tic");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find(">>> TSP QuellTAPIvox installed\n>>> TSP QuellTAPIvox installiert.\n"), std::string::npos)
        << run.output;
    const long long added = Logged("added", "40");
    const long long configured = Logged("configured", "40");
    ASSERT_GE(added, 0) << List();
    EXPECT_GE(configured - added, 3000) << List();
}

TEST_F(ServiceProgramTest, AListedNameIsRefusedAndRemovedWhateverItsFolderAndCase) {
    Seed("provider 7 C:\\Windows\\System32\\QUELLTAPIVOX.TSP\n");
    SRun add = Run("-ti");
    EXPECT_EQ(add.exitCode, 1u) << add.output;
    EXPECT_NE(add.output.find("### TSP QuellTAPIvox ERROR: failed to install !!!\n### TSP QuellTAPIvox ERROR: konnte "
                              "nicht installiert werden !!!\n    Error (-2147483562) [LINEERR_NOMULTIPLEINSTANCE]\n"),
              std::string::npos)
        << add.output;
    SRun remove = Run("-tu");
    EXPECT_EQ(remove.exitCode, 0u) << remove.output;
    EXPECT_EQ(List().find("provider 7"), std::string::npos) << List();
}

// Lists beyond the first buffers (2000 bytes to remove, 1048 to configure), answered both ways
// TAPI says "too small"; then a corrupt offset on our entry: not found, and no crash.
TEST_F(ServiceProgramTest, LongListsUnderBothConventionsAndACorruptOffset) {
    std::string many;
    for (int i = 1; i <= 150; ++i) many += "provider " + std::to_string(i) + " provider" + std::to_string(i) + ".tsp\n";
    Seed(many + "provider 200 QuellTAPIvox.tsp\ntoosmall tapi\n");
    SRun configure = Run("-tc");
    EXPECT_EQ(configure.exitCode, 0u) << configure.output;
    EXPECT_GE(Logged("configured", "200"), 0) << List();
    SRun remove = Run("-tu");
    EXPECT_EQ(remove.exitCode, 0u) << remove.output;
    EXPECT_EQ(List().find("provider 200 "), std::string::npos);

    Seed("provider 5 QuellTAPIvox.tsp\n" + many + "toosmall error\ncorrupt\n");
    SRun corrupt = Run("-tu");
    EXPECT_EQ(corrupt.exitCode, 1u) << corrupt.output;
    EXPECT_NE(corrupt.output.find("Error (0) [VY_LINEERR_UNKNOWN]"), std::string::npos) << corrupt.output;
    EXPECT_NE(List().find("provider 5 QuellTAPIvox.tsp"), std::string::npos);
}

// The program's own service in wine's service manager, switch by switch: the log file of the
// running service appears in the profile folder, and -e returns only once it is stopped.
TEST_F(ServiceProgramTest, InstallsStartsReportsStopsAndRemovesItsService) {
    const std::string name = "QuellTAPIvox_CIDservice";
    const std::string S = ">>> SERVICE " + name;
    RemoveLeftOver(name);
    char profile[MAX_PATH] = {};
    ::ExpandEnvironmentStringsA("%USERPROFILE%", profile, MAX_PATH);
    const std::string logFile = std::string(profile) + "\\QuellTAPIvox_CIDservice.dlg";
    ::DeleteFileA(logFile.c_str());

    SRun install = Run("-i");
    EXPECT_EQ(install.exitCode, 0u) << install.output;
    EXPECT_NE(install.output.find(S + " installed\n" + S + " installiert\n"), std::string::npos) << install.output;
    SRun version = Run("-v");
    EXPECT_NE(version.output.find(S + " - Version 1.12.02.01\n" + S + " is already installed.\n"), std::string::npos)
        << version.output;

    SRun start = Run("-s");
    EXPECT_EQ(start.exitCode, 0u) << start.output;
    EXPECT_NE(start.output.find(S + " started\n" + S + " gestartet\n"), std::string::npos) << start.output;
    SRun running = Run("-v");
    EXPECT_NE(running.output.find(S + " is already runing.\n" + S + " l\xE4uft bereits.\n"), std::string::npos)
        << running.output;
    EXPECT_TRUE(WaitFor([&] { return ::GetFileAttributesA(logFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000))
        << logFile;

    SRun stop = Run("-e");
    EXPECT_EQ(stop.exitCode, 0u) << stop.output;
    EXPECT_NE(stop.output.find(S + " stoped\n" + S + " beendet\n"), std::string::npos) << stop.output;
    SRun stopped = Run("-v");
    EXPECT_EQ(stopped.output.find("State["), std::string::npos) << stopped.output;  // STOPPED prints no state
    EXPECT_EQ(stopped.output.find("runing"), std::string::npos) << stopped.output;

    SRun remove = Run("-u");
    EXPECT_EQ(remove.exitCode, 0u) << remove.output;
    EXPECT_NE(remove.output.find(S + " uninstalled\n" + S + " entfernt\n"), std::string::npos) << remove.output;
    SRun gone = Run("-s");
    EXPECT_EQ(gone.exitCode, 0u) << gone.output;
    EXPECT_NE(gone.output.find(S + " is not installed\n"), std::string::npos) << gone.output;

    // Install and start in one, then stop and remove in one, then the waiting form.
    SRun both = Run("-is");
    EXPECT_EQ(both.exitCode, 0u) << both.output;
    EXPECT_NE(both.output.find(S + " installed\n" + S + " installiert\n" + S + " started\n"), std::string::npos)
        << both.output;
    SRun end = Run("-eu");
    EXPECT_EQ(end.exitCode, 0u) << end.output;
    EXPECT_NE(end.output.find(S + " stoped\n" + S + " beendet\n" + S + " uninstalled\n"), std::string::npos)
        << end.output;
    SRun waiting = Run("-isw");
    EXPECT_EQ(waiting.exitCode, 0u) << waiting.output;
    EXPECT_NE(waiting.output.find("\n>>> " + name + " installed\n"), std::string::npos) << waiting.output;
    EXPECT_NE(waiting.output.find("\n>>> " + name + " started.\n"), std::string::npos) << waiting.output;
    SRun last = Run("-eu");
    EXPECT_EQ(last.exitCode, 0u) << last.output;
}

}  // namespace
