// CNTService: the base that turns the program into a Windows service. It registers and
// removes the service with the service control manager, registers the program as an event
// source and writes its events, runs the service control dispatcher, and maps the manager's
// requests onto virtual operations. One object exists per process: the static ServiceMain
// and Handler reach the most recently constructed one.
//
// Status: own-process service, stop the only accepted control. ServiceMain reports start
// pending, then running (Initialize) or stopped; a stop request reports stop pending, calls
// OnStop and clears the running flag; when Run returns, stopped is reported with the exit
// code standing then. The status record is shared by the handler's and the service's threads
// and kept under a lock; the running flag and the sequence counter are atomic.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/event_win32.h"
#include "service/event_log.h"

class CVyMsgDistributor;

constexpr std::size_t K_VYSERVICE_NAME_MAX = 63;
constexpr DWORD K_VYSERVICE_CONTROL_SAVE_STATUS = 128;

class CNTService {
public:
    // Keeps at most 63 characters of the name (service, display and event-source name),
    // creates both events and becomes the process's service object.
    explicit CNTService(const char* serviceName);
    // Closes the events; the event log releases its source. The process's service object is
    // cleared when it is this one.
    virtual ~CNTService();
    CNTService(const CNTService&) = delete;
    CNTService& operator=(const CNTService&) = delete;

    // TRUE when the manager can be opened to connect and the service opened by name to query
    // its configuration (a user without administrator rights gets the right answer).
    BOOL IsServiceInstalled() const;
    // Registers an auto-start own-process service of the local system account whose binary is
    // the program's quoted full path, writes the event-source key (EventMessageFile: the
    // program's path; TypesSupported 7) and event 100. FALSE when the manager cannot be
    // opened, the service cannot be created, or the key cannot be written (the service then
    // stays registered); the last Windows error tells why.
    BOOL InstallService();
    // Deletes the service: event 101 and TRUE; event 102 and FALSE when the deletion fails;
    // FALSE and no event when the manager or the service cannot be opened. The event-source
    // key stays, so that events already written keep their texts.
    BOOL UninstallService();
    // Writes one event with the non-null insertion strings; dropped when the event log
    // refuses it.
    void ReportServiceEvent(WORD type, DWORD eventId, const char* text1 = nullptr, const char* text2 = nullptr,
                            const char* text3 = nullptr);
    // Connects the process to the manager and returns when the service has ended: non-zero.
    // In a process the manager did not start: 0 at once.
    BOOL RunServiceDispatcher();

    // The entry points given to the manager.
    static void WINAPI ServiceMain(DWORD argc, LPSTR* argv);
    static void WINAPI Handler(DWORD control);

    // Stores the state as the current state and reports the whole record.
    void SetStatus(DWORD state);
    // Start pending, OnInit, then running (event 105): TRUE; or event 104 and stopped: FALSE.
    // A failed OnInit stops with its last Windows error as exit code, or, when that is 0, with
    // ERROR_SERVICE_SPECIFIC_ERROR and ServiceSpecificCode().
    BOOL Initialize();

    // The service body; the base sleeps in 5 s steps while the running flag is set.
    virtual void Run();
    virtual BOOL OnInit();
    // Must only ask the body to end and return at once: it runs on the handler's thread.
    virtual void OnStop();
    virtual void OnInterrogate();
    virtual void OnPause();
    virtual void OnContinue();
    virtual void OnShutdown();
    // A user-defined control code (128 or more): TRUE when handled; FALSE makes the handler
    // write event 106. Base: FALSE.
    virtual BOOL OnUserControl(DWORD control);

    const std::string& GetServiceName() const { return m_serviceName; }
    SERVICE_STATUS GetStatus() const;
    bool IsRunning() const { return m_running.load(); }
    // The event log used from now on (null: the system's); it must outlive its use.
    void SetEventLog(IVyEventLog* eventLog);
    // Set by the body when it has ended.
    HANDLE GetBodyEndedEvent() const { return m_bodyEndedEvent.GetHandle(); }
    std::uint16_t GetThreadId() const { return m_threadId; }
    void SetThreadId(std::uint16_t id) { m_threadId = id; }
    CVyMsgDistributor* GetMessageManager() const { return m_messageManager.load(); }
    // The process's service object, or null.
    static CNTService* Instance() { return s_instance.load(); }

protected:
    // The trace hook of every operation, called with the operation's trace text; it writes
    // nothing (the worker keeps it so: these texts reach no output).
    virtual void TraceMessage(const char* method, const std::string& text);
    // Hands the status record to the manager. Base: SetServiceStatus with the status handle.
    virtual BOOL ReportStatus(const SERVICE_STATUS& status);
    // The specific code of a failed start; the worker's status code. Base: 0x80000000.
    virtual DWORD ServiceSpecificCode() const;
    // The body ends in failure: the stop is reported with ERROR_SERVICE_SPECIFIC_ERROR and code.
    void SetServiceSpecificExit(DWORD code);
    void SetMessageManager(CVyMsgDistributor* manager) { m_messageManager.store(manager); }
    std::uint32_t NextSequenceNumber() { return ++m_sequenceCounter; }
    void SetRunning(bool running) { m_running.store(running); }

private:
    void HandleControl(DWORD control);
    void ReportCurrentStatus();
    IVyEventLog& EventLog();

    static std::atomic<CNTService*> s_instance;

    std::string m_serviceName;
    DWORD m_majorVersion = 1;
    DWORD m_minorVersion = 0;
    SERVICE_STATUS_HANDLE m_statusHandle = nullptr;
    mutable std::mutex m_statusMutex;
    SERVICE_STATUS m_status{};
    std::atomic<bool> m_running{false};
    CVyEvent m_firstEvent;
    CVyEvent m_bodyEndedEvent;
    std::uint16_t m_threadId = 0;
    std::atomic<std::uint32_t> m_sequenceCounter{0};
    // Read by the handler's thread too (OnStop, traces).
    std::atomic<CVyMsgDistributor*> m_messageManager{nullptr};
    std::unique_ptr<IVyEventLog> m_systemEventLog;
    std::atomic<IVyEventLog*> m_eventLog{nullptr};
};
