// CVyCIDserviceWORKER: the service itself. When the service control manager starts the
// program, ServerMain sets up the message framework on the service thread (2049), starts the
// log-to-file thread (2180) and the pipe manager (2135) and runs the service dialog (2050)
// modally as the thread's message loop. A stop request reaches the dialog as the INFODATA
// "SERVICE_NOTIFICATION" (value 1); once the dialog has ended, the pipe manager and then the
// log thread are stopped and the service reports itself stopped.
//
// Registry (local machine, "SYSTEM\CurrentControlSet\Services\<name>"): "Parameters" holds
// "Start" and "Inc" (REG_DWORD only; other types are ignored), "Status" the "Current" value
// that the user control code 128 saves.
//
// A start that fails (sockets, the pipe manager, the log thread) ends with
// ERROR_SERVICE_SPECIFIC_ERROR and the status code as the service-specific exit code: never
// a message box, which would block a service for ever.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "service/nt_service_win32.h"
#include "threads/distributor.h"

class CVyWThrdLOGtoFILE;
class CVyWinThread;
class IVyTestJobFactory;

constexpr const char* K_VYSERVICE_PIPE_MANAGER_NAME = "PIPE_MANAGER ";
constexpr DWORD K_VYSERVICE_THREAD_STOP_MS = 10000;

class CVyCIDserviceWORKER : public CNTService {
public:
    explicit CVyCIDserviceWORKER(const char* serviceName);
    ~CVyCIDserviceWORKER() override;

    // ServerMain.
    void Run() override;
    // Reads "Start" and "Inc" of the Parameters key; current value := start value. TRUE.
    BOOL OnInit() override;
    // Posts the stop notification to the dialog (2050) and returns at once.
    void OnStop() override;
    // 128: SaveStatus, TRUE; any other code FALSE (event 106 follows).
    BOOL OnUserControl(DWORD control) override;

    // The service body (see the header comment): 0.
    int ServerMain();
    // Writes "Current" (REG_DWORD) of the Status key: 0, or the registry's error.
    LONG SaveStatus();
    // Creates and starts the log thread when none exists: the status code (0;
    // K_VYRES_FAIL when it did not start; K_VYRES_NOMEMORY).
    VyResult StartLogThread();
    // Stops the log thread and waits for its end: status 0, or K_VYRES_FAIL when the stop
    // request failed.
    VyResult StopLogThread();
    // Posts a trace line to the log thread (2180) from the service thread's id.
    void SendTraceLine(const char* method, const std::string& text);

    // Before the start: the log file's folder (empty: the profile folder), the test-job
    // factory of the dialog (the program's own, service/service_test_jobs.h, unless set;
    // null: DIAL and LISTEN post nothing).
    void SetLogFolder(const std::string& folder) { m_logFolder = folder; }
    void SetTestJobFactory(IVyTestJobFactory* factory) { m_jobFactory = factory; }

    std::uint32_t GetStartValue() const { return m_startValue; }
    std::uint32_t GetIncrement() const { return m_increment; }
    std::uint32_t GetCurrentValue() const { return m_currentValue; }
    VyResult GetStatusCode() const { return m_statusCode.load(); }
    std::string GetLogFilePath() const;
    CVyMsgDistributor& GetDistributor() { return m_distributor; }

protected:
    DWORD ServiceSpecificCode() const override;
    // Seams of the start: sockets (WSAStartup 1.1) and the pipe manager, which a test can
    // make fail. TRUE / a started thread, or null.
    virtual bool InitSockets();
    virtual std::unique_ptr<CVyWinThread> StartPipeManager();

private:
    void StopPipeManager();
    std::string ServiceKey(const char* subkey) const;

    CVyMsgDistributor m_distributor;
    std::uint32_t m_startValue = 0;
    std::uint32_t m_increment = 1;
    std::uint32_t m_currentValue = 0;
    std::atomic<VyResult> m_statusCode{K_VYRES_OK};
    std::unique_ptr<CVyWThrdLOGtoFILE> m_logThread;
    std::unique_ptr<CVyWinThread> m_pipeManager;
    std::string m_logFolder;
    IVyTestJobFactory* m_jobFactory;
    bool m_socketsUp = false;
};
