// The service framework in the test process: install and remove under wine's service
// manager, the control handler's mapping of control codes onto the virtual operations, the
// failed start, the dispatcher from a console, and the worker's registry values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_event_log_win32.h"
#include "result/result_codes.h"
#include "service/nt_service_win32.h"
#include "service/worker_win32.h"
#include "service_scm_win32.h"

namespace {

// A service object whose status reports and operations the test sees.
class CProbeService : public CNTService {
public:
    explicit CProbeService(const char* name) : CNTService(name) {}
    BOOL OnInit() override {
        ::SetLastError(initError);
        return initResult;
    }
    void OnStop() override { calls.push_back("stop"); }
    void OnPause() override { calls.push_back("pause"); }
    void OnContinue() override { calls.push_back("continue"); }
    void OnInterrogate() override { calls.push_back("interrogate"); }
    void OnShutdown() override { calls.push_back("shutdown"); }
    BOOL OnUserControl(DWORD control) override {
        calls.push_back("user " + std::to_string(control));
        return control == 200 ? FALSE : TRUE;
    }

    void MarkRunning() { SetRunning(true); }

    BOOL initResult = TRUE;
    DWORD initError = 0;
    std::vector<std::string> calls;
    std::vector<SERVICE_STATUS> reports;

protected:
    BOOL ReportStatus(const SERVICE_STATUS& status) override {
        reports.push_back(status);
        return TRUE;
    }
};

class ServiceFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { service.SetEventLog(&events); }

    CMemoryEventLog events;
    CProbeService service{VyUniqueServiceName("Probe").c_str()};
};

TEST_F(ServiceFrameworkTest, ControlCodesReachTheirOperationsAndEveryOneReportsTheStatusAgain) {
    const struct {
        DWORD control;
        const char* call;  // null: none
        std::vector<std::uint32_t> events;
    } cases[] = {
        {SERVICE_CONTROL_PAUSE, "pause", {}},
        {SERVICE_CONTROL_CONTINUE, "continue", {}},
        {SERVICE_CONTROL_INTERROGATE, "interrogate", {}},
        {SERVICE_CONTROL_SHUTDOWN, "shutdown", {}},
        {128, "user 128", {}},
        {255, "user 255", {}},
        // Not handled by the service: event 106.
        {200, "user 200", {K_VYEVMSG_BADREQUEST}},
        // Below the user range: 106 without asking the service.
        {127, nullptr, {K_VYEVMSG_BADREQUEST}},
        {6, nullptr, {K_VYEVMSG_BADREQUEST}},
    };
    for (const auto& c : cases) {
        service.calls.clear();
        service.reports.clear();
        CMemoryEventLog caseEvents;
        service.SetEventLog(&caseEvents);
        CNTService::Handler(c.control);
        if (c.call != nullptr) {
            EXPECT_EQ(service.calls, std::vector<std::string>{c.call}) << c.control;
        } else {
            EXPECT_TRUE(service.calls.empty()) << c.control;
        }
        EXPECT_EQ(caseEvents.Ids(), c.events) << c.control;
        // The unchanged status goes to the manager once more.
        ASSERT_EQ(service.reports.size(), 1u) << c.control;
        EXPECT_EQ(service.reports[0].dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED)) << c.control;
        EXPECT_EQ(service.reports[0].dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP)) << c.control;
    }
}

TEST_F(ServiceFrameworkTest, AStopReportsStopPendingCallsOnStopAndClearsTheRunningFlag) {
    ASSERT_TRUE(service.Initialize());
    service.MarkRunning();
    ASSERT_TRUE(service.IsRunning());
    service.reports.clear();
    CNTService::Handler(SERVICE_CONTROL_STOP);
    EXPECT_EQ(service.calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(service.IsRunning());
    ASSERT_EQ(service.reports.size(), 2u);
    EXPECT_EQ(service.reports[0].dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(service.reports[1].dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_EQ(events.Ids(), (std::vector<std::uint32_t>{K_VYEVMSG_STARTED, K_VYEVMSG_STOPPED}));
}

TEST_F(ServiceFrameworkTest, ASucceedingStartReportsStartPendingThenRunning) {
    ASSERT_TRUE(service.Initialize());
    ASSERT_EQ(service.reports.size(), 2u);
    EXPECT_EQ(service.reports[0].dwCurrentState, static_cast<DWORD>(SERVICE_START_PENDING));
    EXPECT_EQ(service.reports[1].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(service.reports[1].dwWin32ExitCode, 0u);
    EXPECT_EQ(events.Ids(), std::vector<std::uint32_t>{K_VYEVMSG_STARTED});
}

TEST_F(ServiceFrameworkTest, AFailedStartNeverStopsWithExitCodeZero) {
    const struct {
        DWORD lastError;
        DWORD exitCode;
        DWORD specificCode;
    } cases[] = {
        {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, 0},
        // No last error: the failure is reported as the service's own.
        {0, ERROR_SERVICE_SPECIFIC_ERROR, K_VYRES_FAIL},
    };
    for (const auto& c : cases) {
        CMemoryEventLog caseEvents;
        service.SetEventLog(&caseEvents);
        service.reports.clear();
        service.initResult = FALSE;
        service.initError = c.lastError;
        EXPECT_FALSE(service.Initialize());
        ASSERT_EQ(service.reports.size(), 2u);
        const SERVICE_STATUS& stopped = service.reports[1];
        EXPECT_EQ(stopped.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
        EXPECT_EQ(stopped.dwWin32ExitCode, c.exitCode) << c.lastError;
        EXPECT_EQ(stopped.dwServiceSpecificExitCode, c.specificCode) << c.lastError;
        EXPECT_EQ(caseEvents.Ids(), std::vector<std::uint32_t>{K_VYEVMSG_FAILEDINIT});
    }
}

TEST_F(ServiceFrameworkTest, TheDispatcherFromAConsoleReturnsZeroAtOnce) {
    EXPECT_EQ(service.RunServiceDispatcher(), FALSE);
    EXPECT_TRUE(events.Ids().empty());
    EXPECT_TRUE(service.calls.empty());
}

TEST(ServiceName, IsCutTo63Characters) {
    const std::string longName(80, 'n');
    CNTService service(longName.c_str());
    EXPECT_EQ(service.GetServiceName(), std::string(63, 'n'));
    CNTService exact(std::string(63, 'e').c_str());
    EXPECT_EQ(exact.GetServiceName(), std::string(63, 'e'));
}

TEST(ServiceInstall, RegistersAnAutoStartOwnProcessServiceWithItsEventSourceAndRemovesIt) {
    const std::string name = VyUniqueServiceName("Install");
    CMemoryEventLog events;
    CNTService service(name.c_str());
    service.SetEventLog(&events);
    EXPECT_FALSE(service.IsServiceInstalled());
    ASSERT_TRUE(service.InstallService()) << ::GetLastError();
    EXPECT_TRUE(service.IsServiceInstalled());

    CVyServiceConfig config;
    ASSERT_TRUE(VyQueryServiceConfig(name, config));
    EXPECT_EQ(config.type, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(config.startType, static_cast<DWORD>(SERVICE_AUTO_START));
    EXPECT_EQ(config.binaryPath, "\"" + VyOwnModulePath() + "\"");

    const std::string sourceKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + name;
    DWORD type = 0;
    std::string messageFile;
    ASSERT_TRUE(VyReadRegistryString(sourceKey, "EventMessageFile", messageFile, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(messageFile, VyOwnModulePath());
    DWORD typesSupported = 0;
    ASSERT_TRUE(VyReadRegistryDword(sourceKey, "TypesSupported", typesSupported, type));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(typesSupported, 7u);

    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].id, K_VYEVMSG_INSTALLED);
    EXPECT_EQ(events.Events()[0].type, K_VYEVTYPE_INFORMATION);
    EXPECT_EQ(events.Events()[0].strings, std::vector<std::string>{name});

    EXPECT_TRUE(service.UninstallService());
    EXPECT_FALSE(service.IsServiceInstalled());
    EXPECT_EQ(events.Ids(), (std::vector<std::uint32_t>{K_VYEVMSG_INSTALLED, K_VYEVMSG_REMOVED}));
    // The source stays, so that events written before keep their texts.
    EXPECT_TRUE(VyReadRegistryDword(sourceKey, "TypesSupported", typesSupported, type));
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, sourceKey.c_str());

    // A service that is not there: FALSE and no event.
    EXPECT_FALSE(service.UninstallService());
    EXPECT_EQ(events.Ids().size(), 2u);
}

// The worker's registry values, read and written in the test process.
class WorkerRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ServiceKey() + "\\Parameters").c_str());
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ServiceKey() + "\\Status").c_str());
        ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, ServiceKey().c_str());
    }
    std::string ServiceKey() const { return "SYSTEM\\CurrentControlSet\\Services\\" + name; }
    void SetParameter(const char* value, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyA(HKEY_LOCAL_MACHINE, (ServiceKey() + "\\Parameters").c_str(), &key), ERROR_SUCCESS);
        ::RegSetValueExA(key, value, 0, type, static_cast<const BYTE*>(data), size);
        ::RegCloseKey(key);
    }

    const std::string name = VyUniqueServiceName("Registry");
};

TEST_F(WorkerRegistryTest, ParametersAreTakenOnlyAsNumbersAndUserControl128SavesTheCurrentValue) {
    const DWORD five = 5;
    const DWORD three = 3;
    const struct {
        const char* what;
        int setup;  // 0 no key, 1 numbers, 2 a text "Start"
        std::uint32_t start, increment;
    } cases[] = {{"no key", 0, 0, 1}, {"numbers", 1, 5, 3}, {"text", 2, 0, 1}};
    for (const auto& c : cases) {
        TearDown();
        if (c.setup == 1) {
            SetParameter("Start", REG_DWORD, &five, sizeof five);
            SetParameter("Inc", REG_DWORD, &three, sizeof three);
        } else if (c.setup == 2) {
            SetParameter("Start", REG_SZ, "7", 2);
        }
        CMemoryEventLog events;
        CVyCIDserviceWORKER worker(name.c_str());
        worker.SetEventLog(&events);
        ASSERT_TRUE(worker.OnInit());
        EXPECT_EQ(worker.GetStartValue(), c.start) << c.what;
        EXPECT_EQ(worker.GetIncrement(), c.increment) << c.what;
        EXPECT_EQ(worker.GetCurrentValue(), c.start) << c.what;

        EXPECT_TRUE(worker.OnUserControl(128));
        EXPECT_FALSE(worker.OnUserControl(129));
        DWORD type = 0;
        DWORD current = 0xFFFF;
        ASSERT_TRUE(VyReadRegistryDword(ServiceKey() + "\\Status", "Current", current, type)) << c.what;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(current, c.start) << c.what;
    }
}

}  // namespace
