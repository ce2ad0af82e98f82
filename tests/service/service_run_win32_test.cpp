// Services that wine's service manager runs: the test program service_host.exe as a plain
// service and as the service worker, started, controlled and stopped through the manager.
// The host writes its events and control codes as lines to a record file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "result/result_codes.h"
#include "service_doubles_win32.h"
#include "service_scm_win32.h"

namespace {

class ServiceRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = VyTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        record = folder + "\\record.txt";
        ::DeleteFileA(record.c_str());
        ::DeleteFileA(LogFile().c_str());
    }
    std::string Arguments(const char* mode) const {
        return std::string(mode) + " " + name + " \"" + record + "\" \"" + folder + "\"";
    }
    bool RecordHas(const std::string& line) const {
        const std::vector<std::string> lines = VyReadLines(record);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool WaitRecord(const std::string& line) const {
        return WaitFor([&] { return RecordHas(line); }, 60000);
    }
    std::string LogFile() const { return folder + "\\QuellTAPIvox_CIDservice.dlg"; }
    // Position of the text in the log file, npos when absent.
    std::size_t LogPosition(const std::string& text) const { return VyReadWhole(LogFile()).find(text); }

    const std::string name = VyUniqueServiceName("Run");
    std::string folder;
    std::string record;
};

TEST_F(ServiceRunTest, APlainServiceStartsTakesUserControlsAndStops) {
    CVyHostService service(name, Arguments("base"));
    ASSERT_TRUE(service.IsCreated());
    ASSERT_TRUE(service.Start()) << ::GetLastError();
    ASSERT_TRUE(service.WaitState(SERVICE_RUNNING));
    EXPECT_TRUE(WaitRecord("event 105 4"));

    ASSERT_TRUE(service.Control(128)) << ::GetLastError();
    EXPECT_TRUE(WaitRecord("control 128"));
    ASSERT_TRUE(service.Control(129)) << ::GetLastError();
    EXPECT_TRUE(WaitRecord("control 129"));
    EXPECT_TRUE(WaitRecord("event 106 1"));

    ASSERT_TRUE(service.Control(SERVICE_CONTROL_STOP));
    ASSERT_TRUE(service.WaitState(SERVICE_STOPPED));
    EXPECT_EQ(service.Status().dwWin32ExitCode, 0u);
    EXPECT_TRUE(WaitRecord("dispatcher 1"));
    const std::vector<std::string> lines = VyReadLines(record);
    // Exactly one 106: the handled 128 wrote none.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "event 106 1"), 1);
    const auto started = std::find(lines.begin(), lines.end(), "event 105 4");
    const auto stopped = std::find(lines.begin(), lines.end(), "event 108 4");
    EXPECT_LT(started, stopped);
    EXPECT_NE(stopped, lines.end());
}

TEST_F(ServiceRunTest, AFailingStartStopsWithAServiceSpecificExitCode) {
    const struct {
        const char* mode;
        DWORD specific;
    } cases[] = {
        {"failinit", K_VYRES_FAIL},
        // The worker whose pipe manager, or whose sockets, cannot start.
        {"nopipe", K_VYRES_FAIL},
        {"nosockets", K_VYRES_FAIL},
    };
    for (const auto& c : cases) {
        ::DeleteFileA(record.c_str());
        CVyHostService service(name, Arguments(c.mode));
        ASSERT_TRUE(service.IsCreated()) << c.mode;
        // The start may be refused once the service has stopped again already.
        service.Start();
        ASSERT_TRUE(WaitRecord("dispatcher 1")) << c.mode;
        ASSERT_TRUE(service.WaitState(SERVICE_STOPPED)) << c.mode;
        const SERVICE_STATUS status = service.Status();
        EXPECT_EQ(status.dwWin32ExitCode, static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR)) << c.mode;
        EXPECT_EQ(status.dwServiceSpecificExitCode, c.specific) << c.mode;
        EXPECT_TRUE(RecordHas("event 104 1")) << c.mode;
    }
}

TEST_F(ServiceRunTest, TheWorkerRunsItsThreadsLogsToItsFileAndStopsInOrder) {
    CVyHostService service(name, Arguments("worker"));
    ASSERT_TRUE(service.IsCreated());
    ASSERT_TRUE(service.Start()) << ::GetLastError();
    ASSERT_TRUE(service.WaitState(SERVICE_RUNNING));
    EXPECT_TRUE(WaitRecord("logpath " + LogFile()));
    // The dialog runs as the message loop and its trace lines reach the log file.
    ASSERT_TRUE(WaitFor([&] { return LogPosition("CVyCIDserviceDlg::OnInitDialog()") != std::string::npos; }, 60000));
    EXPECT_NE(LogPosition("] PIPEManager created"), std::string::npos);

    // 128 saves "Current" (no Parameters key: the start value 0); 129 is not handled.
    ASSERT_TRUE(service.Control(128));
    const std::string statusKey = "SYSTEM\\CurrentControlSet\\Services\\" + name + "\\Status";
    DWORD current = 0xFFFF;
    DWORD type = 0;
    ASSERT_TRUE(WaitFor([&] { return VyReadRegistryDword(statusKey, "Current", current, type); }, 60000));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(current, 0u);
    ASSERT_TRUE(service.Control(129));
    EXPECT_TRUE(WaitRecord("event 106 1"));

    ASSERT_TRUE(service.Control(SERVICE_CONTROL_STOP));
    ASSERT_TRUE(service.WaitState(SERVICE_STOPPED));
    EXPECT_EQ(service.Status().dwWin32ExitCode, 0u);
    EXPECT_TRUE(WaitRecord("dispatcher 1"));
    EXPECT_TRUE(RecordHas("event 108 4"));

    // The stop went handler, OnStop, dialog, worker; the log thread wrote last.
    const char* const order[] = {
        "[CVyCIDserviceWORKER::OnStop()",
        "Got SERVICE_NOTIFICATION:K_SERVICE_NOTIF_STOP !",
        "] Leave DIALOG DoModal",
        "] Thread PIPEManager: Killthread",
        "Helper ended and deleted",
    };
    std::size_t previous = 0;
    for (const char* text : order) {
        const std::size_t at = LogPosition(text);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_GT(at, previous) << text;
        previous = at;
    }
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, statusKey.c_str());
}

}  // namespace
